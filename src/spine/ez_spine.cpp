/*
 * Implements the spine's tree-wide operations on top of its root leaf and branch collections.
 * Walks in ForEachLeaf and ForEachBranch order feed flat views (AllLeaves, AllBranches), the
 * cached greatest ID and the key index that LeafByKey rebuilds when the model_generation key or
 * structure counters move. Moves and merges add a node to its new collection before taking it out
 * of the old one, then renumber the old one's ArrayIndex gap. The file-name lists keep a hash
 * index beside each vector for duplicate checks.
 */
#include "spine/ez_spine.h"

#include <algorithm>

#include "spine/model_generation.h"
#include "spine/spine_numbers.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

namespace {

// Built on first use and shared by every spine that has no interface set, so UI() always has
// something to call.
SilentUserInterface& Silent() {
    static SilentUserInterface silent;
    return silent;
}

}  // namespace

ezSpine::ezSpine() {
    branches_.SetIsSpineChild(true);
    const ProjectSettings& project = CurrentProject();
    libraryFolder_ = project.LibraryFolder;
    // Fills keepChar_ as well; without this call the table would stay all false and NormaliseKey
    // would return empty text for every key.
    SetWordExcludeChars(project.WordExcludeChars);
}

ezSpine::~ezSpine() {
    kill();
}

std::string ezSpine::FileName() const {
    return GetFileName(filePath_, true);
}

void ezSpine::SetWordExcludeChars(std::string value) {
    wordExcludeChars_ = std::move(value);
    // Letters and digits are always kept; the bytes of WordExcludeChars are then added. With "-"
    // as the only extra character, "a-b 1" normalises to "A-B1".
    for (int c = 0; c < 256; ++c) {
        keepChar_[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    for (unsigned char c : wordExcludeChars_) keepChar_[c] = true;
    // Marks the key index as out of date, so the next LeafByKey rebuilds it unless the key
    // generation counter is still 0.
    leafKeyIndexKeyGen_ = 0;
}

UserInterface& ezSpine::UI() const {
    return ui_ ? *ui_ : Silent();
}

ezLeaves ezSpine::AllLeaves() const {
    ezLeaves all;
    // A view takes repeated IDs without failing and leaves each leaf's parent links unchanged. The
    // order is the spine's own leaves, then each branch's leaves followed by its child branches,
    // depth first.
    ForEachLeaf([&all](const ezLeafPtr& leaf) { all.AppendToView(leaf); });
    return all;
}

namespace {

// A branch's ordered leaves come before those of its child branches, recursively. Only what
// LeavesInOrder and BranchesInOrder return is added.
void AddBranchInOrder(const ezBranch& branch, ezLeaves& out) {
    for (const auto& leaf : branch.Leaves().LeavesInOrder()) out.AppendToView(leaf);
    for (const auto& child : branch.ChildBranches().BranchesInOrder())
        AddBranchInOrder(*child, out);
}

}  // namespace

ezLeaves ezSpine::AllLeavesInOrder() const {
    ezLeaves all;
    for (const auto& leaf : leaves_.LeavesInOrder()) all.AppendToView(leaf);
    for (const auto& branch : branches_.BranchesInOrder()) AddBranchInOrder(*branch, all);
    return all;
}

ezBranches ezSpine::AllBranches() const {
    ezBranches all;
    ForEachBranch([&all](const ezBranchPtr& branch) { all.AppendToView(branch); });
    return all;
}

std::string ezSpine::NormaliseKey(const std::string& key) const {
    std::string upper = ToUpperAscii(key);
    std::string out;
    out.reserve(upper.size());
    for (unsigned char c : upper)
        if (keepChar_[c]) out.push_back(static_cast<char>(c));
    return out;
}

ezLeafPtr ezSpine::LeafByKey(const std::string& key) const {
    // The index borrows each leaf's key text, so it is used only while both counters match the
    // values saved at the last rebuild.
    if (leafKeyIndexKeyGen_ != model_generation::Key() ||
        leafKeyIndexStructGen_ != model_generation::Structure()) {
        leafKeyIndex_.clear();
        ForEachLeaf([this](const ezLeafPtr& leaf) {
            // With a repeated key, the first leaf in ForEachLeaf order keeps it.
            leafKeyIndex_.try_emplace(std::string_view(leaf->key()), leaf.get());
        });
        leafKeyIndexKeyGen_ = model_generation::Key();
        leafKeyIndexStructGen_ = model_generation::Structure();
    }
    // Only the query is normalised; leaf keys are indexed as stored.
    auto it = leafKeyIndex_.find(NormaliseKey(key));
    return it == leafKeyIndex_.end() ? nullptr : it->second->shared_from_this();
}

ezLeafPtr ezSpine::DefaultLeaf() const {
    ezLeafPtr found;
    ForEachLeaf([&found](const ezLeafPtr& leaf) {
        if (!found && leaf->DefaultLeaf()) found = leaf;
    });
    if (!found) throw Error(kNoDefaultLeafText, kNoDefaultLeafError, kNoDefaultLeafSource);
    return found;
}

void ezSpine::NoteID(long id) {
    // An invalid cache is ignored, since the next GetLastID rescans every node anyway. With
    // lastId_ at 7, NoteID(12) raises it to 12, and NoteID(5) leaves it at 7.
    if (lastIdValid_ && id > lastId_) lastId_ = id;
}

long ezSpine::GetLastID() const {
    // The scan runs only after ForgetIDs; until then NoteID keeps the value current.
    if (!lastIdValid_) {
        long last = 0;
        ForEachLeaf([&last](const ezLeafPtr& leaf) { last = std::max(last, leaf->NumericID()); });
        ForEachBranch(
            [&last](const ezBranchPtr& branch) { last = std::max(last, branch->NumericID()); });
        lastId_ = last;
        lastIdValid_ = true;
    }
    return lastId_;
}

void ezSpine::NoteDefaultLeaf(ezLeaf* leaf) {
    // Every mark is set through here, so at most one leaf carries it: the one remembered.
    // Without one remembered, every leaf is looked at once.
    if (auto marked = defaultMarked_.lock()) {
        // The weak pointer fails to lock once the remembered leaf is destroyed, and the full scan
        // then takes over.
        if (marked.get() != leaf) marked->SetDefaultLeaf(false);
    } else {
        ForEachLeaf([leaf](const ezLeafPtr& other) {
            if (other.get() != leaf && other->DefaultLeaf()) other->SetDefaultLeaf(false);
        });
    }
    defaultMarked_ = leaf->weak_from_this();
}

long ezSpine::repairSpine() {
    UserInterface& ui = UI();
    ui.SetBusyPointer(true);
    ui.ShowProgress("Repairing Spine...");
    ezBranches all = AllBranches();
    long total = branches_.FixArrayIndexes();
    long done = 0;
    // The root collection is fixed first, then each branch's children; total sums what every
    // FixArrayIndexes call returns.
    for (const auto& branch : all) {
        total += branch->ChildBranches().FixArrayIndexes();
        ++done;
        // all holds at least the branch being visited, so the divisor is never zero.
        ui.SetProgress(static_cast<double>(done) / static_cast<double>(all.Count()), {});
    }
    ui.HideProgress();
    ui.SetBusyPointer(false);
    return total;
}

void ezSpine::MoveLeafToOtherBranch(const ezLeafPtr& leaf, const ezBranchPtr& targetBranch,
                                    const ezLeafPtr& beforeLeaf) {
    if (!leaf || !targetBranch) return;
    ezLeaves* oldCollection = leaf->ParentLeaves();
    // Within the same collection only the position changes; nothing is added or removed.
    if (oldCollection == &targetBranch->Leaves()) {
        if (beforeLeaf) leaf->MoveTo(beforeLeaf->ArrayIndex());
        return;
    }
    // Read before SetArrayIndex overwrites it, because FixLeafOrder needs the index the leaf left
    // behind.
    int32_t oldIndex = leaf->ArrayIndex();
    int32_t newIndex = NextArrayIndex(targetBranch->Leaves().GetLastArrayIndex());
    // Added before anything else changes: if AddObject throws for a key the target already holds,
    // the leaf stays where it was.
    targetBranch->Leaves().AddObject(leaf);
    leaf->SetBranchID(targetBranch->KeyText());
    leaf->SetParentLeaves(&targetBranch->Leaves());
    leaf->SetArrayIndex(newIndex);
    if (beforeLeaf) leaf->MoveTo(beforeLeaf->ArrayIndex());
    if (oldCollection) {
        // Removed and renumbered only after the leaf is fully placed in the target.
        oldCollection->Remove(leaf.get());
        oldCollection->FixLeafOrder(oldIndex);
    }
}

void ezSpine::MoveLeafToSpine(const ezLeafPtr& leaf) {
    if (!leaf) return;
    ezLeaves* oldCollection = leaf->ParentLeaves();
    if (oldCollection == &leaves_) return;
    int32_t oldIndex = leaf->ArrayIndex();
    int32_t newIndex = NextArrayIndex(leaves_.GetLastArrayIndex());
    leaves_.AddObject(leaf);
    leaf->SetParentLeaves(&leaves_);
    leaf->SetArrayIndex(newIndex);
    if (oldCollection) {
        oldCollection->Remove(leaf.get());
        oldCollection->FixLeafOrder(oldIndex);
    }
}

namespace {

bool IsWithin(const ezBranch& candidate, const ezBranch& ancestor) {
    // Depth-first search of ancestor's subtree, ancestor itself included.
    if (&candidate == &ancestor) return true;
    for (const auto& child : ancestor.ChildBranches())
        if (IsWithin(candidate, *child)) return true;
    return false;
}

}  // namespace

void ezSpine::MoveBranchToRoot(const ezBranchPtr& branch) {
    if (!branch || branch->ParentBranches() == &branches_) return;
    ezBranches* oldParent = branch->ParentBranches();
    int32_t newIndex = NextArrayIndex(branches_.GetLastArrayIndex());
    branches_.AddObject(branch);
    // The branch is already held by the root collection when its old parent deletes it.
    if (oldParent) oldParent->Delete(branch->ID());
    branch->SetParentBranches(&branches_);
    branch->SetArrayIndex(newIndex);
}

void ezSpine::MoveBranch(const ezBranchPtr& branch, const ezBranchPtr& targetBranch) {
    if (!branch || !targetBranch) return;
    ezBranches* target = &targetBranch->ChildBranches();
    if (branch->ParentBranches() == target) return;
    // A branch cannot become its own descendant.
    if (IsWithin(*targetBranch, *branch))
        throw Error("The branch \"" + branch->Name() + "\" cannot be moved into itself");
    ezBranches* oldParent = branch->ParentBranches();
    int32_t newIndex = NextArrayIndex(target->GetLastArrayIndex());
    target->AddObject(branch);
    if (oldParent) oldParent->Delete(branch->ID());
    branch->SetParentBranches(target);
    branch->SetArrayIndex(newIndex);
}

void ezSpine::MergeBranch(const ezBranchPtr& source, const ezBranchPtr& target) {
    if (!source || !target || source == target) return;
    if (IsWithin(*target, *source))
        throw Error("The branch \"" + source->Name() + "\" cannot be merged into its own part");
    // In reading order, so the merged pages keep their order; nodes outside the ordered view
    // follow in insertion order.
    std::vector<ezLeafPtr> leaves;
    // Both nodes lists are copied first, because every move removes from the source collections
    // being walked.
    for (const auto& leaf : source->Leaves().LeavesInOrder()) leaves.push_back(leaf);
    for (const auto& leaf : source->Leaves())
        if (std::find(leaves.begin(), leaves.end(), leaf) == leaves.end()) leaves.push_back(leaf);
    for (const auto& leaf : leaves) MoveLeafToOtherBranch(leaf, target, nullptr);
    std::vector<ezBranchPtr> children;
    for (const auto& child : source->ChildBranches().BranchesInOrder()) children.push_back(child);
    for (const auto& child : source->ChildBranches())
        if (std::find(children.begin(), children.end(), child) == children.end())
            children.push_back(child);
    for (const auto& child : children) MoveBranch(child, target);
    // The emptied source is taken out of its parent and then killed.
    if (ezBranches* parent = source->ParentBranches()) parent->Delete(source->ID());
    source->kill();
}

bool ezSpine::AddToEncList(const std::string& fileName) {
    // The index is built from the vector on the first call, so entries already present count as
    // listed.
    if (encListIndex_.empty())
        for (size_t i = 0; i < encList_.size(); ++i) encListIndex_.try_emplace(encList_[i], i);
    if (!encListIndex_.try_emplace(fileName, encList_.size()).second) return false;
    encList_.push_back(fileName);
    return true;
}

bool ezSpine::AddToDoneList(const std::string& fileName) {
    if (doneListIndex_.empty())
        for (size_t i = 0; i < doneList_.size(); ++i) doneListIndex_.try_emplace(doneList_[i], i);
    // Unlike AddToEncList, this returns true when the name was already listed and false when it
    // was added.
    if (!doneListIndex_.try_emplace(fileName, doneList_.size()).second) return true;
    doneList_.push_back(fileName);
    return false;
}

void ezSpine::ResetContent() {
    leaves_.kill();
    branches_.kill();
    spineType_.clear();
    name_.clear();
    description_.clear();
    searchPageLimit_ = 0;
    tocButtonLimit_ = 0;
    encrypted_ = false;
    lastId_ = 0;
    // A cleared spine has no IDs, so 0 is valid and no rescan is needed. The file path and both
    // file-name lists are kept.
    lastIdValid_ = true;
}

void ezSpine::kill() {
    leaves_.kill();
    branches_.kill();
    // Same ID reset as ResetContent; the name, settings and file-name lists are kept.
    lastId_ = 0;
    lastIdValid_ = true;
}

}  // namespace folia
