// The spine file: loading in any element order, saving in the defined order, round trips and
// the refusal of values that are not numbers or Booleans.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/test_support.h"
#include "spine/ez_spine.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

// Exercises ezSpine's reading and writing of .ezs files against fixture files and temporary files.
// Each test builds or loads an ezSpine, often with a test::RecordingUserInterface attached so that
// posted messages and progress texts can be inspected, then checks the model or the saved text.
// Describe flattens a spine into one comparable string, which lets the round-trip test compare a
// saved-and-reloaded spine field by field with the one it came from. Failures are checked along
// two paths: a bad value or a repeated leaf ID makes Load throw an Error naming the file, element
// and value, while a parse failure, an oversized file or an entity declaration makes Load return
// false, post one message and set LoadError.
const std::string kFixtures = std::string(FOLIA_FIXTURES) + "/spine/";

// Every value of every leaf and branch, in insertion order, as one text.
std::string Describe(const ezSpine& spine) {
    // Spine-level fields come first, on one line; numbers and Booleans go through std::to_string,
    // so true appears as 1.
    std::string out = spine.SpineType() + "|" + spine.Name() + "|" + spine.Description() + "|" +
                      std::to_string(spine.SearchPageLimit()) + "|" +
                      std::to_string(spine.TOCbuttonLimit()) + "|" +
                      std::to_string(spine.Encrypted()) + "\n";
    // The lambdas are held in std::function so that branches can call itself for child branches
    // and call leaves; both capture out by reference and append to it.
    std::function<void(const ezLeaves&, const std::string&)> leaves =
        [&](const ezLeaves& ls, const std::string& indent) {
            for (const auto& l : ls) {
                out += indent + "leaf " + l->ID() + "|" + l->BranchID() + "|" +
                       std::to_string(l->ArrayIndex()) + "|" + l->key() + "|" + l->Name() + "|" +
                       l->PageElementID() + "|" + l->PageName() + "|" + l->RelativeRoot() + "|" +
                       std::to_string(l->DefaultLeaf()) + std::to_string(l->Hidden()) + "|crd";
                // CRDubound is the highest index, not a count, so the loop is inclusive and also
                // prints the empty column 0 item; a leaf with nothing else prints a lone " =".
                for (long i = 0; i <= l->CRDubound(); ++i)
                    out += " " + l->CRDnameAtIndex(i) + "=" + l->CRDdataAtIndex(i);
                out += "\n";
            }
        };
    std::function<void(const ezBranches&, const std::string&)> branches =
        [&](const ezBranches& bs, const std::string& indent) {
            for (const auto& b : bs) {
                out += indent + "branch " + b->KeyText() + "|" + std::to_string(b->ArrayIndex()) +
                       "|" + b->Name() + "\n";
                // A branch's own leaves come before its child branches, both indented two more
                // blanks, so nesting shows in the text.
                leaves(b->Leaves(), indent + "  ");
                branches(b->ChildBranches(), indent + "  ");
            }
        };
    leaves(spine.Leaves(), "");
    branches(spine.Branches(), "");
    return out;
}

// Loaded leaves share their memory; a leaf kept after its spine is gone, or after the spine is
// loaded again, is still whole, and leaves added after loading are made one by one.
TEST(SpineFile, LoadedLeavesOutliveTheirSpine) {
    // Declared outside the block so the leaf can still be used after the spine that loaded it has
    // been destroyed.
    ezLeafPtr kept;
    {
        ezSpine spine;
        ASSERT_TRUE(spine.Load(kFixtures + "free_order.ezs"));
        kept = spine.Branches().item("5")->Leaves().item("6");
        // A second load into the same spine while kept still refers to a leaf from the first load.
        ASSERT_TRUE(spine.Load(kFixtures + "free_order.ezs"));
        // An empty ID argument makes Add choose one, which is then used to look the new leaf up by
        // its string ID.
        auto added =
            spine.Leaves().Add("added.ezc", "pages", "", "Added", "", "", "", "k", &spine, false);
        EXPECT_EQ(spine.Leaves().item(added->ID())->Name(), "Added");
    }
    // The spine is gone here, yet the leaf's branch ID and CRD data still read back as loaded.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->BranchID(), "5");
    EXPECT_EQ(kept->CRDdata("Colour"), "grey");
}

TEST(SpineFile, LoadsInDocumentOrderWhateverTheOrderOfElements) {
    // Records messages so the test can show that a well-formed file with elements in an unusual
    // order posts none.
    test::RecordingUserInterface ui;
    ezSpine spine;
    spine.SetUserInterface(&ui);
    ASSERT_TRUE(spine.Load(kFixtures + "free_order.ezs"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(spine.SpineType(), "someOtherSpine");
    EXPECT_EQ(spine.Name(), "Free order");
    // FileName holds only the file's name, not the fixtures folder it was loaded from.
    EXPECT_EQ(spine.FileName(), "free_order.ezs");
    EXPECT_EQ(spine.Leaves().Count(), 1);
    auto branch = spine.Branches().item("5");
    ASSERT_TRUE(branch);
    auto inside = branch->Leaves().item("6");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->BranchID(), "5");  // the file said 777
    EXPECT_TRUE(inside->Hidden());
    // An upper bound of 1 means column 0 plus one named item.
    EXPECT_EQ(inside->CRDubound(), 1);
    EXPECT_EQ(inside->CRDdata("Colour"), "grey");
    // The later default wins.
    EXPECT_EQ(spine.DefaultLeaf(), inside);
    EXPECT_FALSE(spine.Leaves().item("4")->DefaultLeaf());
    // The column 0 item adds nothing.
    EXPECT_EQ(spine.Leaves().item("4")->CRDubound(), 0);
    // Empty ID and index: one above the highest ID so far, the next index.
    auto fresh = branch->Leaves().ItemByName("No ID, no index");
    ASSERT_TRUE(fresh);
    // With 6 the highest ID read before it, the new leaf gets 7; index 2 is the next one in its
    // branch.
    EXPECT_EQ(fresh->ID(), "7");
    EXPECT_EQ(fresh->ArrayIndex(), 2);
}

TEST(SpineFile, RoundTripKeepsEveryValue) {
    test::TempDir dir;
    ezSpine spine;
    // An empty spine type is filled in when saving, as the check after Save shows.
    spine.SetSpineType("");
    // Markup characters, quotes, a newline, a vertical tab and non-ASCII bytes test that escaping
    // survives the round trip.
    spine.SetName("Marsh <guide> & \"notes\"");
    spine.SetDescription("Line one\nline\x0btwo, caf\xc3\xa9");
    spine.SetSearchPageLimit(250);
    spine.SetTOCbuttonLimit(3);
    spine.SetEncrypted(true);
    // A top-level leaf whose relative root holds a backslash, given two CRD items beyond column 0.
    auto top = spine.Leaves().Add("intro.ezc", "\\pages", "top", "Intro", "1", "", "", "intro",
                                  &spine, false);
    top->AddCRDdata("author", "R. Reed");
    top->AddCRDdata("year", "2026");
    auto b = spine.Branches().Add("10", "", "Birds", &spine);
    // Kept only so the saved text holds a branch with no leaves and no children.
    auto empty = spine.Branches().Add("11", "", "Empty", &spine);
    auto sub = b->ChildBranches().Add("12", "", "Waders", &spine);
    // Hidden here and made default below, so both Boolean leaf fields are written as true at least
    // once.
    auto l1 = sub->Leaves().Add("heron.ezc", "pages", "h1", "Grey heron", "20", "12", "", "heron",
                                &spine, true);
    l1->SetDefaultLeaf(true);
    // Same page name as l1 with another ID and an empty key; Add accepts the repeated page name.
    sub->Leaves().Add("heron.ezc", "pages", "h2", "Heron nests", "21", "12", "", "", &spine, false);
    b->Leaves().Add("birds.ezc", "", "", "Birds", "22", "10", "", "", &spine, false);
    (void)empty;

    std::string first = dir / "a.ezs";
    // Save fills in ezSpineNormal as the spine type, which the next line checks.
    ASSERT_TRUE(spine.Save(first));
    EXPECT_EQ(spine.SpineType(), "ezSpineNormal");
    ezSpine loaded;
    ASSERT_TRUE(loaded.Load(first));
    // The vertical tab became a blank on saving; everything else is kept.
    std::string expected = ReplaceAll(Describe(spine), "\x0b", " ");
    // Comparing Describe output checks every leaf and branch field, IDs, indexes and CRD items
    // included, in the same order.
    EXPECT_EQ(Describe(loaded), expected);
    std::string second = dir / "b.ezs";
    ASSERT_TRUE(loaded.Save(second));
    // Saving the reloaded spine gives identical text, so a load then save reproduces the file
    // exactly.
    EXPECT_EQ(test::ReadFile(first), test::ReadFile(second));

    std::string text = test::ReadFile(first);
    // The root element is named after the spine type, with an empty initNode before the name, at
    // two-blank indentation.
    EXPECT_NE(text.find("<ezSpineNormal>\n  <initNode/>\n  <ezsName>"), std::string::npos);
    // A branch without leaves or children holds its three fields only.
    EXPECT_NE(text.find("<ezBranch>\n      <ezBranchArrayIndex>2</ezBranchArrayIndex>\n"
                        "      <ezBranchID>11</ezBranchID>\n      <ezBranchName>Empty"
                        "</ezBranchName>\n    </ezBranch>"),
              std::string::npos);
    // Every leaf has a CRD element whose first item is the empty column 0.
    EXPECT_NE(text.find("<ezLeafName>Birds</ezLeafName>"), std::string::npos);
    // Column 0 is written as a CRDi with empty n and d elements.
    EXPECT_NE(text.find("<CRD>\n        <CRDi>\n          <n/>\n          <d/>"),
              std::string::npos);
    // Leaf children in the defined order.
    size_t at = text.find("<ezLeafArrayIndex>");
    // Each search starts where the previous match was found, so this passes only if the elements
    // follow one another in this order after the first ezLeafArrayIndex.
    for (const char* name :
         {"<ezLeafBranchID", "<ezLeafID", "<ezLeafKey", "<ezLeafName", "<ezLeafPageElementID",
          "<ezLeafPageName", "<ezLeafRelativeRoot", "<ezLeafDefault", "<ezLh", "<CRD>"}) {
        size_t next = text.find(name, at);
        ASSERT_NE(next, std::string::npos) << name;
        at = next;
    }
}

TEST(SpineFile, SavingToTheDefaultNameNeverOverwrites) {
    test::TempDir dir;
    test::RecordingUserInterface ui;
    ezSpine spine;
    spine.SetUserInterface(&ui);
    // With no file name given, Save builds the path from the library folder and the spine's name,
    // here giving guide.ezs.
    spine.SetLibraryFolder(dir.path());
    spine.SetName("guide");
    ASSERT_TRUE(spine.Save());
    EXPECT_TRUE(FileExists(dir / "guide.ezs"));
    EXPECT_TRUE(ui.messages.empty());

    std::string before = test::ReadFile(dir / "guide.ezs");
    ezSpine again;
    again.SetUserInterface(&ui);
    again.SetLibraryFolder(dir.path());
    again.SetName("guide");
    again.SetDescription("changed");
    // A second new spine with the same name refuses to overwrite: Save returns false, posts one OK
    // message and leaves the file as it was.
    EXPECT_FALSE(again.Save());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "File exists or file name not available. Spine Save.");
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(test::ReadFile(dir / "guide.ezs"), before);
    // The progress text is set even though this save failed.
    EXPECT_EQ(ui.progressTexts.back(), "Saving Spine File");

    // A loaded spine saves back to its own file.
    ezSpine loaded;
    // Loading sets the spine's file name, so this Save writes to that file instead of refusing as
    // a new spine did.
    loaded.Load(dir / "guide.ezs");
    loaded.SetDescription("changed");
    EXPECT_TRUE(loaded.Save());
    EXPECT_NE(test::ReadFile(dir / "guide.ezs").find("changed"), std::string::npos);
}

TEST(SpineFile, ValuesThatAreNotNumbersOrBooleansStopTheLoad) {
    // Each case gives text appended after a valid leaves section, the element expected in the
    // error and the value expected, in quotes, in it.
    struct Case {
        std::string body;
        std::string element;
        std::string value;
    };
    // The last case holds no bad value but a second leaf with ID 2, reported the same way.
    const std::vector<Case> cases = {
        {"<ezsSearchPageLimit>ten</ezsSearchPageLimit>", "ezsSearchPageLimit", "ten"},
        {"<ezsTOCbuttonLimit>3x</ezsTOCbuttonLimit>", "ezsTOCbuttonLimit", "3x"},
        {"<ezsEnc>maybe</ezsEnc>", "ezsEnc", "maybe"},
        {"<ezsBranches><ezBranch><ezBranchID>b1</ezBranchID></ezBranch></ezsBranches>",
         "ezBranchID", "b1"},
        {"<ezsBranches><ezBranch><ezBranchArrayIndex>first</ezBranchArrayIndex></ezBranch>"
         "</ezsBranches>",
         "ezBranchArrayIndex", "first"},
        {"<ezsLeaves><ezLeaf><ezLeafArrayIndex>1.5</ezLeafArrayIndex></ezLeaf></ezsLeaves>",
         "ezLeafArrayIndex", "1.5"},
        {"<ezsLeaves><ezLeaf><ezLeafID>7</ezLeafID><ezLh>yes</ezLh></ezLeaf></ezsLeaves>", "ezLh",
         "yes"},
        {"<ezsLeaves><ezLeaf><ezLeafDefault>x</ezLeafDefault></ezLeaf></ezsLeaves>",
         "ezLeafDefault", "x"},
        {"<ezsLeaves><ezLeaf><ezLeafID>2</ezLeafID></ezLeaf><ezLeaf><ezLeafID>2</ezLeafID>"
         "</ezLeaf></ezsLeaves>",
         "ezLeafID", "2"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // The fixed part already holds one leaf with ID 1 and a name, so the empty counts and name
        // checked below show that nothing read before the error is kept.
        std::string path = dir.Write("bad.ezs",
                                     "<ezSpineNormal><ezsName>N</ezsName><ezsLeaves>"
                                     "<ezLeaf><ezLeafID>1</ezLeafID></ezLeaf>"
                                     "</ezsLeaves>" +
                                         c.body + "</ezSpineNormal>");
        ezSpine spine;
        // These make Load throw rather than return false, so reaching the next line means the
        // value was accepted.
        try {
            spine.Load(path);
            ADD_FAILURE() << c.element << " was accepted";
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.element), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + c.value + "\""), std::string::npos) << message;
        }
        // Checked whether or not Load threw, so an accepted value also fails here if it left
        // content behind.
        EXPECT_EQ(spine.Leaves().Count(), 0) << c.element;
        EXPECT_EQ(spine.Branches().Count(), 0) << c.element;
        EXPECT_EQ(spine.Name(), "") << c.element;
    }
}

TEST(SpineFile, UnreadableAndMissingFiles) {
    test::RecordingUserInterface ui;
    ezSpine spine;
    spine.SetUserInterface(&ui);
    EXPECT_FALSE(spine.Load(kFixtures + "broken.ezs"));
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind from position 0 is a starts-with test.
    EXPECT_EQ(ui.messages[0].text.rfind("XML Parser Error:", 0), 0u);
    EXPECT_NE(ui.messages[0].text.find("broken.ezs"), std::string::npos);
    // A parse failure sets LoadError and leaves no partial contents.
    ASSERT_TRUE(spine.LoadError());
    EXPECT_EQ(spine.Leaves().Count(), 0);
    EXPECT_EQ(spine.Name(), "");

    ezSpine missing;
    missing.SetUserInterface(&ui);
    EXPECT_FALSE(missing.Load(kFixtures + "no_such_file.ezs"));
    // Still one message: the missing file makes Load return false without posting to the shared
    // interface.
    EXPECT_EQ(ui.messages.size(), 1u);
    // FileName is set even though the file does not exist.
    EXPECT_EQ(missing.FileName(), "no_such_file.ezs");
}

// A spine over the size limit is refused before it is parsed, with a message naming it.
TEST(SpineFile, OversizedSpineIsRefused) {
    test::TempDir dir;
    const std::string path = dir.Write("huge.ezs", "<ezSpineNormal/>");
    // truncate extends the file to one byte past kSpineFileLimit, padding with zero bytes, so only
    // its size is wrong.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kSpineFileLimit + 1)), 0);
    test::RecordingUserInterface ui;
    ezSpine spine;
    spine.SetUserInterface(&ui);
    EXPECT_FALSE(spine.Load(path));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << ui.messages[0].text;
    // The message gives the path and a size in MB.
    EXPECT_NE(ui.messages[0].text.find("MB"), std::string::npos) << ui.messages[0].text;
}

// A spine that declares entities is refused before anything is expanded: a file of a kilobyte
// that would grow to gigabytes, and one that would pull in another file.
TEST(SpineFile, EntityDeclarationsAreRefused) {
    test::TempDir dir;
    // A settings fixture becomes a spine by renaming its root element and replacing its frame list
    // with an ezsName that references lol9.
    std::string bomb =
        test::ReadFile(std::string(FOLIA_FIXTURES) + "/settings/entity_expansion.ezh");
    bomb = ReplaceAll(bomb, "lyFrameSet_Standard", "ezSpineNormal");
    bomb = ReplaceAll(bomb, "<lyFrames><lyFrame><ID>&lol9;</ID></lyFrame></lyFrames>",
                      "<ezsName>&lol9;</ezsName>");
    struct Case {
        std::string text, entity;
    };
    const std::vector<Case> cases = {
        {bomb, "lol0"},
        {"<!DOCTYPE ezSpineNormal [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
         "<ezSpineNormal><ezsName>&secret;</ezsName></ezSpineNormal>",
         "secret"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("entities.ezs", c.text);
        test::RecordingUserInterface ui;
        ezSpine spine;
        spine.SetUserInterface(&ui);
        EXPECT_FALSE(spine.Load(path));
        ASSERT_TRUE(spine.LoadError()) << c.entity;
        // The reason names lol0 rather than the referenced lol9, so the refusal comes from the
        // declarations, not from expanding the reference.
        EXPECT_NE(spine.LoadError()->reason.find("declares the entity \"" + c.entity + "\""),
                  std::string::npos)
            << spine.LoadError()->reason;
        // Nothing from the file reaches the spine.
        EXPECT_EQ(spine.Name(), "");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind("XML Parser Error:", 0), 0u);
    }
}

// The fixture has no encoding declaration, and the name must come out as the UTF-8 bytes given
// here, so its text is converted from the code page rather than kept as raw bytes.
TEST(SpineFile, TextWithoutEncodingDeclarationIsReadInTheCodePage) {
    ezSpine spine;
    ASSERT_TRUE(spine.Load(kFixtures + "windows1252.ezs"));
    EXPECT_EQ(spine.Name(), "Caf\xc3\xa9 cr\xc3\xa8me");
}

}  // namespace
}  // namespace folia
