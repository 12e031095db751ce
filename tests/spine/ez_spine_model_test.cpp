// The spine model: numbering, ordered views, lookups, moves, deletion and repair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.h"
#include "spine/ez_spine.h"
#include "spine/spine_audit.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Exercises the in-memory spine model: ID allocation, views ordered by ArrayIndex, key lookup, the
// single default leaf, moves within and between collections, deletion with renumbering, repair,
// CRD items, the leaf log and the enciphering lists. AddLeaf derives the page name p<id>.ezc and
// the name Leaf <id> from the ID and passes the ID, index and key through to ezLeaves::Add, while
// Ids and Indexes list a collection's IDs or ArrayIndex values in iteration order. Leaves and
// branches of one spine draw fresh IDs from one sequence, so every Add call is given the spine.
// Only the leaf log and the deletion test touch files, in a temporary folder.
ezLeafPtr AddLeaf(ezLeaves& leaves, ezSpine& spine, const std::string& id, const std::string& index,
                  const std::string& key = {}) {
    return leaves.Add("p" + id + ".ezc", "", "", "Leaf " + id, id, "", index, key, &spine, false);
}

std::vector<std::string> Ids(const ezLeaves& leaves) {
    std::vector<std::string> ids;
    for (const auto& leaf : leaves) ids.push_back(leaf->ID());
    return ids;
}

std::vector<int32_t> Indexes(const ezLeaves& leaves) {
    std::vector<int32_t> out;
    for (const auto& leaf : leaves) out.push_back(leaf->ArrayIndex());
    return out;
}

TEST(SpineModel, FreshIdsAreOneAboveTheHighestInUse) {
    ezSpine spine;
    // The first leaf of an empty spine with no ID gets 1.
    EXPECT_EQ(AddLeaf(spine.Leaves(), spine, "", "")->ID(), "1");

    ezSpine other;
    AddLeaf(other.Leaves(), other, "3", "");
    AddLeaf(other.Leaves(), other, "7", "");
    other.Branches().Add("9", "", "Chapter", &other);
    // GetLastID counts branch IDs too, so the highest is the branch's 9, not leaf 7.
    EXPECT_EQ(other.GetLastID(), 9);
    auto fresh = AddLeaf(other.Leaves(), other, "", "");
    EXPECT_EQ(fresh->ID(), "10");
    // Index 3 because the two earlier leaves, added without an index, took 1 and 2.
    EXPECT_EQ(fresh->ArrayIndex(), 3);
    // Branch IDs are int32_t where leaf IDs are strings; the next fresh one is 11, above the
    // leaf's 10.
    EXPECT_EQ(other.Branches().Add("", "", "Next", &other)->ID(), 11);

    // Deleting the highest ID makes it available again only when nothing higher exists.
    other.Leaves().Delete(10, false, false);
    other.Branches().Delete(11);
    // With 10 and 11 gone the highest is 9 again, so a fresh ID would again be 10.
    EXPECT_EQ(other.GetLastID(), 9);
}

TEST(SpineModel, OrderedViewsStopAtTheFirstGap) {
    struct Case {
        std::vector<std::string> indexes;
        std::vector<std::string> expected;  // IDs in order
    };
    // In the second case leaves 1, 2, 3 get indexes 3, 5, 4, so the walk starts at 3 with leaf 1,
    // then leaf 3 at 4, then leaf 2 at 5.
    const std::vector<Case> cases = {
        {{"2", "1", "4"}, {"2", "1"}},       // 1, 2, then a gap before 4
        {{"3", "5", "4"}, {"1", "3", "2"}},  // starts at the lowest index found
        {{"0", "1"}, {"1", "2"}},            // index 0 is a valid start
        {{"50", "51"}, {}},                  // nothing in 0..49
        {{"1", "1", "2"}, {"1", "3"}},       // a repeated index: the first one inserted
    };
    for (const auto& c : cases) {
        ezSpine spine;
        // A leaf's ID is its 1-based position in the case, so expected IDs tell which index each
        // came with.
        for (size_t i = 0; i < c.indexes.size(); ++i)
            AddLeaf(spine.Leaves(), spine, std::to_string(i + 1), c.indexes[i]);
        EXPECT_EQ(Ids(spine.Leaves().LeavesInOrder()), c.expected);
    }
}

TEST(SpineModel, ReadingOrderAndInsertionOrderWalks) {
    ezSpine spine;
    AddLeaf(spine.Leaves(), spine, "1", "1");
    // Branches and B1's leaves are added out of index order, so walks in insertion order and in
    // ArrayIndex order differ.
    auto b2 = spine.Branches().Add("20", "2", "B2", &spine);
    auto b1 = spine.Branches().Add("10", "1", "B1", &spine);
    auto b11 = b1->ChildBranches().Add("11", "1", "B1.1", &spine);
    AddLeaf(b11->Leaves(), spine, "5", "1");
    AddLeaf(b1->Leaves(), spine, "4", "2");
    AddLeaf(b1->Leaves(), spine, "3", "1");
    AddLeaf(b2->Leaves(), spine, "6", "1");
    auto b21 = b2->ChildBranches().Add("21", "1", "B2.1", &spine);

    // Insertion order, depth first, with a branch's leaves before its children's: 1; B2's 6 (B2.1
    // has none); B1's 4, 3; then B1.1's 5.
    EXPECT_EQ(Ids(spine.AllLeaves()), (std::vector<std::string>{"1", "6", "4", "3", "5"}));
    // ArrayIndex order at each level: leaf 1, then B1 at index 1 with leaves 3 and 4 before child
    // B1.1's 5, then B2's 6.
    EXPECT_EQ(Ids(spine.AllLeavesInOrder()), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
    EXPECT_EQ(Ids(b1->AllLeaves()), (std::vector<std::string>{"4", "3", "5"}));
    std::vector<int32_t> branchIds;
    for (const auto& b : spine.AllBranches()) branchIds.push_back(b->ID());
    // Top-level branches come before children, each level in insertion order: 20, 10, then 21
    // under B2 and 11 under B1.
    EXPECT_EQ(branchIds, (std::vector<int32_t>{20, 10, 21, 11}));
    EXPECT_EQ(spine.GetLastID(), 21);
    (void)b21;
}

TEST(SpineModel, LeafByKeyNormalisesWithWordExcludeChars) {
    ezSpine spine;
    AddLeaf(spine.Leaves(), spine, "1", "", "abc1");
    auto b = spine.Branches().Add("5", "", "B", &spine);
    AddLeaf(b->Leaves(), spine, "2", "", "ab-c1");
    // Keys are stored upper case.
    EXPECT_EQ(spine.Leaves().item("1")->key(), "ABC1");

    // With an empty set the blank and hyphen are dropped, so "ab-c 1" matches leaf 1's ABC1; with
    // "-" set the hyphen stays and leaf 2's AB-C1 matches; the blank is dropped both times.
    spine.SetWordExcludeChars("");
    ASSERT_TRUE(spine.LeafByKey("ab-c 1"));
    EXPECT_EQ(spine.LeafByKey("ab-c 1")->ID(), "1");
    spine.SetWordExcludeChars("-");
    ASSERT_TRUE(spine.LeafByKey("ab-c 1"));
    EXPECT_EQ(spine.LeafByKey("ab-c 1")->ID(), "2");
    EXPECT_FALSE(spine.LeafByKey("nothing"));

    // The index follows key changes and new leaves.
    spine.Leaves().item("1")->SetKey("zz");
    AddLeaf(spine.Leaves(), spine, "3", "", "q9");
    spine.SetWordExcludeChars("");
    // With an empty set Z-Z normalises to ZZ, the new key of leaf 1.
    EXPECT_EQ(spine.LeafByKey("Z-Z")->ID(), "1");
    EXPECT_EQ(spine.LeafByKey("q9")->ID(), "3");
    // The old key no longer finds leaf 1.
    EXPECT_FALSE(spine.LeafByKey("abc1"));
}

TEST(SpineModel, DefaultLeafIsUniqueAndItsAbsenceIsError512) {
    ezSpine spine;
    auto a = AddLeaf(spine.Leaves(), spine, "1", "");
    auto b = spine.Branches().Add("2", "", "B", &spine);
    auto c = AddLeaf(b->Leaves(), spine, "3", "");
    try {
        spine.DefaultLeaf();
        FAIL() << "no default leaf must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 512);
        EXPECT_EQ(e.Source(), "DefaultLeaf");
        EXPECT_STREQ(e.what(), "No Default Leaf");
    }
    a->SetDefaultLeaf(true);
    // Marking a leaf in another collection clears the earlier default anywhere in the spine, so
    // one leaf at most is default.
    c->SetDefaultLeaf(true);
    EXPECT_FALSE(a->DefaultLeaf());
    EXPECT_EQ(spine.DefaultLeaf(), c);
    a->SetDefaultLeaf(true);
    EXPECT_FALSE(c->DefaultLeaf());
    EXPECT_EQ(spine.DefaultLeaf(), a);
}

TEST(SpineModel, LookupsReturnTheFirstMatchAndFollowEdits) {
    ezSpine spine;
    auto& leaves = spine.Leaves();
    auto a = AddLeaf(leaves, spine, "1", "1", "k");
    auto b = AddLeaf(leaves, spine, "2", "2", "k");
    // ID "007" is stored as written yet is found by the number 7 as well.
    auto c = AddLeaf(leaves, spine, "007", "3");
    EXPECT_EQ(leaves.ItemByKey("K"), a);
    EXPECT_TRUE(leaves.CheckItemByKey("K"));
    EXPECT_FALSE(leaves.CheckItemByKey("k"));  // exact: stored keys are upper case
    EXPECT_EQ(leaves.ItemByID(7), c);
    EXPECT_EQ(leaves.item("007"), c);
    EXPECT_EQ(leaves.item(2), b);
    EXPECT_FALSE(leaves.item(4));
    EXPECT_EQ(leaves.ItemByName("Leaf 2"), b);
    EXPECT_EQ(leaves.ItemByArrayIndex("2"), b);
    // A non-numeric index finds nothing rather than throwing.
    EXPECT_FALSE(leaves.ItemByArrayIndex("x"));

    // SwapLeaves exchanges the two leaves' ArrayIndex values.
    leaves.SwapLeaves(*a, *b);
    EXPECT_EQ(leaves.ItemByArrayIndex("1"), b);
    EXPECT_EQ(leaves.ItemByArrayIndex("2"), a);
    // A view made before the swap follows it too.
    ezLeaves view = leaves.LeavesInOrder();
    leaves.SwapLeaves(*a, *b);
    // The view holds the same leaf objects, so the swap back, putting a at 1 again, is seen
    // through it.
    EXPECT_EQ(view.ItemByArrayIndex("1"), a);

    a->SetKey("other");
    // ItemByKey returns the first match in insertion order, so once a's key changes, b is found.
    EXPECT_EQ(leaves.ItemByKey("K"), b);
    c->SetTempIndex(4);
    EXPECT_EQ(leaves.ItemByTempIndex(4), c);

    // ID 2 is already in use, and the next call gives the non-numeric ID x1; Add throws for both.
    EXPECT_THROW(AddLeaf(leaves, spine, "2", ""), Error);  // duplicate key
    EXPECT_THROW(AddLeaf(leaves, spine, "x1", ""), Error);
}

TEST(SpineModel, DeletingRenumbersTheLaterSiblings) {
    ezSpine spine;
    for (int i = 1; i <= 4; ++i) AddLeaf(spine.Leaves(), spine, std::to_string(i), "");
    // Leaf 2 goes and leaves 3 and 4 move down by one, so indexes stay 1 to 3 with no gap.
    spine.Leaves().Delete(2, false, false);
    EXPECT_EQ(Ids(spine.Leaves().LeavesInOrder()), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(Indexes(spine.Leaves()), (std::vector<int32_t>{1, 2, 3}));
    spine.Leaves().Delete(99, false, false);  // unknown: nothing happens
    EXPECT_EQ(spine.Leaves().Count(), 3);

    // These branches get indexes 1 to 3; after deleting ID 11, the remaining two are numbered 1
    // and 2.
    for (int i = 1; i <= 3; ++i) spine.Branches().Add(std::to_string(10 + i), "", "B", &spine);
    spine.Branches().Delete(11);
    std::vector<int32_t> branchIndexes;
    for (const auto& b : spine.Branches()) branchIndexes.push_back(b->ArrayIndex());
    EXPECT_EQ(branchIndexes, (std::vector<int32_t>{1, 2}));

    // Captures the debug log so the unknown branch ID is seen to be logged rather than thrown.
    InitDebugLogCapture();
    spine.Branches().Delete(77);
    EXPECT_NE(CapturedDebugLog().find("delete branch: branch not found"), std::string::npos);
    EXPECT_EQ(spine.Branches().Count(), 2);
}

TEST(SpineModel, DeletingWithFilesNeedsThePageDefinitions) {
    test::TempDir dir;
    ezSpine spine;
    spine.SetLibraryFolder(dir.path());
    auto a = AddLeaf(spine.Leaves(), spine, "1", "");
    // Creates the leaf's page file so the check below can show the failed delete left it in place.
    dir.Write(a->PageName(), "<x/>");
    // Without a way to open page definitions nothing is deleted and the leaf stays.
    EXPECT_THROW(spine.Leaves().Delete(1, true, false), Error);
    EXPECT_TRUE(FileExists(dir / a->PageName()));
    EXPECT_EQ(spine.Leaves().Count(), 1);
}

TEST(SpineModel, LeavesMoveWithinTheirCollection) {
    ezSpine spine;
    for (int i = 1; i <= 5; ++i) AddLeaf(spine.Leaves(), spine, std::to_string(i), "");
    auto& leaves = spine.Leaves();
    // MoveTo takes a 1-based position: leaf 2 becomes fourth and leaves 3 and 4 move up one.
    leaves.item("2")->MoveTo(4);
    EXPECT_EQ(Ids(leaves.LeavesInOrder()), (std::vector<std::string>{"1", "3", "4", "2", "5"}));
    leaves.item("5")->MoveTo(1);
    EXPECT_EQ(Ids(leaves.LeavesInOrder()), (std::vector<std::string>{"5", "1", "3", "4", "2"}));
    // A first leaf's MoveUp returns true, while a first branch's MoveUp below returns false.
    EXPECT_TRUE(leaves.item("5")->MoveUp());  // first already: reports true, stays
    EXPECT_TRUE(leaves.item("5")->MoveDown());
    EXPECT_EQ(Ids(leaves.LeavesInOrder()), (std::vector<std::string>{"1", "5", "3", "4", "2"}));

    auto b1 = spine.Branches().Add("10", "", "B1", &spine);
    auto b2 = spine.Branches().Add("11", "", "B2", &spine);
    EXPECT_FALSE(b1->MoveUp());
    EXPECT_TRUE(b1->MoveDown());
    EXPECT_EQ(b2->ArrayIndex(), 1);
    // b1 is now last, so MoveDown fails.
    EXPECT_FALSE(b1->MoveDown());
}

TEST(SpineModel, LeavesAndBranchesMoveBetweenCollections) {
    ezSpine spine;
    auto source = spine.Branches().Add("100", "", "Source", &spine);
    auto target = spine.Branches().Add("200", "", "Target", &spine);
    for (int i = 1; i <= 3; ++i) AddLeaf(source->Leaves(), spine, std::to_string(i), "");
    for (int i = 4; i <= 5; ++i) AddLeaf(target->Leaves(), spine, std::to_string(i), "");

    auto moved = source->Leaves().item("2");
    // The third argument is the leaf to go before, so moved goes ahead of 4 and takes the target's
    // branch ID and leaf collection.
    spine.MoveLeafToOtherBranch(moved, target, target->Leaves().item("4"));
    EXPECT_EQ(moved->BranchID(), "200");
    EXPECT_EQ(moved->ParentLeaves(), &target->Leaves());
    EXPECT_EQ(Ids(target->Leaves().LeavesInOrder()), (std::vector<std::string>{"2", "4", "5"}));
    EXPECT_EQ(Ids(source->Leaves().LeavesInOrder()), (std::vector<std::string>{"1", "3"}));

    // Moving to the top-level leaves renumbers what stays in source, so leaf 3 drops to index 1.
    spine.MoveLeafToSpine(source->Leaves().item("1"));
    EXPECT_EQ(Ids(spine.Leaves()), (std::vector<std::string>{"1"}));
    EXPECT_EQ(source->Leaves().item("3")->ArrayIndex(), 1);

    auto child = source->ChildBranches().Add("300", "", "Child", &spine);
    auto grandChild = child->ChildBranches().Add("301", "", "Grandchild", &spine);
    // Moving a branch under one of its own descendants throws.
    EXPECT_THROW(spine.MoveBranch(source, grandChild), Error);
    spine.MoveBranchToRoot(child);
    EXPECT_EQ(child->ParentBranches(), &spine.Branches());
    // At root it goes after Source and Target, at index 3.
    EXPECT_EQ(child->ArrayIndex(), 3);
    EXPECT_EQ(source->ChildBranches().Count(), 0);
    spine.MoveBranch(child, target);
    EXPECT_EQ(spine.Branches().Count(), 2);
    EXPECT_EQ(target->ChildBranches().item("300"), child);

    // Merging moves leaves and sub-branches, then drops the source and renumbers its siblings.
    spine.MergeBranch(target, source);
    // MergeBranch(target, source) empties target into source and removes target, leaving source
    // alone at index 1.
    EXPECT_EQ(spine.Branches().Count(), 1);
    EXPECT_EQ(source->ArrayIndex(), 1);
    // Source's remaining leaf 3 stays first; target's leaves 2, 4, 5 follow in their order and
    // take branch ID 100.
    EXPECT_EQ(Ids(source->Leaves().LeavesInOrder()),
              (std::vector<std::string>{"3", "2", "4", "5"}));
    EXPECT_EQ(source->ChildBranches().item("300"), child);
    for (const char* id : {"2", "4", "5"}) EXPECT_EQ(source->Leaves().item(id)->BranchID(), "100");
}

TEST(SpineModel, RepairRenumbersEveryBranchInArrayIndexOrder) {
    ezSpine spine;
    auto top = spine.Branches().Add("1", "2", "Top", &spine);
    auto& kids = top->ChildBranches();
    // Children get indexes 7, 3, 3, 9; repair numbers them 1 to 4 by index.
    kids.Add("10", "7", "c", &spine);
    kids.Add("11", "3", "a", &spine);
    kids.Add("12", "3", "b", &spine);  // same index: insertion order decides
    kids.Add("13", "9", "d", &spine);
    EXPECT_EQ(spine.repairSpine(), 5);  // the top-level branch 2 -> 1 and four children
    std::vector<std::string> names;
    for (const auto& b : kids.BranchesInOrder()) names.push_back(b->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    // repairSpine returns how many branches it renumbered; a second call finds all in place.
    EXPECT_EQ(spine.repairSpine(), 0);
}

// A node placed after the greatest index (2147483647) shares it instead of wrapping round to a
// negative index, and the renumbering keeps it after the node that was there.
TEST(SpineModel, TheGreatestIndexHasNoOverflow) {
    constexpr const char* kMax = "2147483647";
    struct Case {
        std::vector<std::string> indexes;  // of leaves 1, 2, 3 ... in insertion order
        std::vector<std::string> order;    // IDs after renumbering
    };
    // Third case: leaf 1 gets 1, leaf 2 the greatest index, leaf 3 gets 5 and leaf 4 shares the
    // greatest, so renumbering orders them 1, 3, 2, 4.
    const std::vector<Case> cases = {
        {{kMax, ""}, {"1", "2"}},
        {{"1", kMax, "", ""}, {"1", "2", "3", "4"}},
        {{"", kMax, "5", ""}, {"1", "3", "2", "4"}},
    };
    for (const auto& c : cases) {
        ezSpine spine;
        for (size_t i = 0; i < c.indexes.size(); ++i)
            AddLeaf(spine.Leaves(), spine, std::to_string(i + 1), c.indexes[i]);
        // No index wrapped round to zero or below.
        for (const auto& leaf : spine.Leaves()) EXPECT_GT(leaf->ArrayIndex(), 0);
        // Needed before reading the ordered view, because it takes only the first of two leaves
        // sharing an index.
        RenumberLeaves(spine);
        EXPECT_EQ(Ids(spine.Leaves().LeavesInOrder()), c.order) << c.indexes.size();
    }

    ezSpine spine;
    spine.Branches().Add("1", kMax, "first", &spine);
    auto second = spine.Branches().Add("2", "", "second", &spine);
    EXPECT_EQ(second->ArrayIndex(), INT32_MAX);
    // second is last, so MoveDown fails.
    EXPECT_FALSE(second->MoveDown());
    // A leaf moved into a collection whose last index is the greatest one goes last.
    auto target = spine.Branches().Add("3", "1", "target", &spine);
    AddLeaf(target->Leaves(), spine, "10", kMax);
    auto moved = AddLeaf(spine.Leaves(), spine, "11", "1");
    // A null before-leaf puts moved last; since leaf 10 holds INT32_MAX, moved shares it.
    spine.MoveLeafToOtherBranch(moved, target, nullptr);
    EXPECT_EQ(moved->ArrayIndex(), INT32_MAX);
    // repairSpine renumbers the branches and RenumberLeaves the leaves, so target at index 1 leads
    // and each view lists every node.
    spine.repairSpine();
    RenumberLeaves(spine);
    std::vector<std::string> names;
    for (const auto& b : spine.Branches().BranchesInOrder()) names.push_back(b->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"target", "first", "second"}));
    EXPECT_EQ(Ids(target->Leaves().LeavesInOrder()), (std::vector<std::string>{"10", "11"}));
}

TEST(SpineModel, CrdItems) {
    ezSpine spine;
    auto leaf = AddLeaf(spine.Leaves(), spine, "1", "");
    // A new leaf has only column 0, so the upper bound is 0 and index 1 reads as empty.
    EXPECT_EQ(leaf->CRDubound(), 0);
    EXPECT_EQ(leaf->CRDnameAtIndex(1), "");
    leaf->AddCRDdata("abc", "x");
    // Names are matched after normalising, so ABC replaces the data and name of the abc item
    // instead of adding one.
    leaf->AddCRDdata("ABC", "y");
    EXPECT_EQ(leaf->CRDubound(), 1);
    EXPECT_EQ(leaf->CRDnameAtIndex(1), "ABC");
    // The lookup also ignores the hyphen and blank.
    EXPECT_EQ(leaf->CRDdata("a-b c"), "y");
    EXPECT_TRUE(leaf->CRDNameExists("Abc"));
    EXPECT_FALSE(leaf->CRDNameExists("abd"));
    leaf->AddCRDdata("", "");  // column 0 takes it: no new item
    EXPECT_EQ(leaf->CRDubound(), 1);
    EXPECT_EQ(leaf->CRDnameAtIndex(0), "");
}

TEST(SpineModel, LeafLogFileNameAndLines) {
    test::TempDir dir;
    ezSpine spine;
    auto leaf = AddLeaf(spine.Leaves(), spine, "4", "", "key4");
    leaf->SetBranchID("9");
    leaf->SetTempIndex(2);
    // ExportLeafLog writes a file in the given folder and returns its path.
    std::string path = spine.Leaves().ExportLeafLog(dir.path());
    std::string name = GetFileName(path);
    // The name holds a time-dependent part, so only its length, prefix and the double underscore
    // at 21 are checked.
    ASSERT_EQ(name.size(), std::string("log_leaves_04_12_2026__20_58_03.txt").size());
    EXPECT_EQ(name.rfind("log_leaves_", 0), 0u);
    EXPECT_EQ(name.substr(21, 2), "__");
    // A header, a rule of 52 dashes, then one line per leaf with the upper-case key and the temp
    // index and branch ID set above.
    std::string expected = "\n ID | TempIndex | ArrayIndex | BranchID | Key | PageName | Name\n\n" +
                           std::string(52, '-') + "\n\n\n" +
                           "4  |  2 | 1  |  9  |  KEY4  |  p4.ezc  |  Leaf 4\n";
    EXPECT_EQ(test::ReadFile(path), expected);
}

TEST(SpineModel, EncipheringListsKeepOneEntryPerName) {
    ezSpine spine;
    // A new spine's list already holds one empty entry.
    EXPECT_EQ(spine.EncList().size(), 1u);
    spine.AddToEncList("a.jpg");
    spine.AddToEncList("a.jpg");
    spine.AddToEncList("A.jpg");
    // Duplicates are dropped case-sensitively: a.jpg is kept once, A.jpg separately.
    EXPECT_EQ(spine.EncList(), (std::vector<std::string>{"", "a.jpg", "A.jpg"}));
    // AddToDoneList returns false for a new name and true when it is already listed; an empty name
    // gives true.
    EXPECT_FALSE(spine.AddToDoneList("p.ezc"));
    EXPECT_TRUE(spine.AddToDoneList("p.ezc"));
    EXPECT_TRUE(spine.AddToDoneList(""));
}

}  // namespace
}  // namespace folia
