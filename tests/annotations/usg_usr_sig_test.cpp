// The annotation collections and the user signature file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "annotations/usg_usr_sig.h"
#include "common/test_support.h"
#include "startup/project_settings.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

// Patterns for the locale-dependent date form: date with time first, then date alone.
const std::vector<std::string> kGermanLike = {"%d.%m.%Y %H:%M:%S", "%d.%m.%Y"};
const usgDateTime kWhen{2026, 3, 4, 5, 6, 7};

TEST(UsgCollections, AddGivesTheNextFreeID) {
    usgNotes notes;
    for (int32_t id : {1, 2, 7}) notes.Add("p", "", kWhen, 0, true, "all", id);
    // IDs 1, 2 and 7 are taken, so the next is 8: one past the largest, not the gap at 3.
    EXPECT_EQ(notes.Add("p", "", kWhen, 0, true, "all", 0)->ID, 8);
    // An explicit ID already in use is refused with null and nothing is added, so the count stays
    // 4.
    EXPECT_EQ(notes.Add("p", "", kWhen, 0, true, "all", 2), nullptr);  // the key refuses it
    EXPECT_EQ(notes.Count(), 4);

    usgColorSets sets;
    // An empty collection starts at ID 1.
    EXPECT_EQ(sets.Add("#000", "#FF0", 0, false, false, false)->ID, 1);
    usgNoteEntries entries;
    entries.Add("all", kWhen, "a", 5);
    // After an explicit entry ID 5, the next free ID is 6.
    EXPECT_EQ(entries.Add("all", kWhen, "b")->ID, 6);
}

TEST(UsgCollections, FilteredViewsMatchExactlyAndShare) {
    // A folder that does not exist is fine, since this signature is never loaded or saved.
    usgUsrSig sig("/nonexistent");
    sig.Notes().Add("Page.htm", "\\lib", kWhen, 1, true, "all", 0);
    sig.Notes().Add("page.htm", "\\lib", kWhen, 2, true, "all", 0);
    sig.Notes().Add("page.htm", "\\LIB", kWhen, 3, true, "all", 0);
    sig.Notes().Add("page.htm", "\\lib", kWhen, 4, true, "all", 0);
    // Page and root must match exactly, letter case included. Of the four notes, only IDs 2 and 4
    // match.
    usgNotes view = sig.Notes().FilteredNotes("page.htm", "\\lib");
    ASSERT_EQ(view.Count(), 2);
    // The view keeps the original IDs.
    EXPECT_NE(view.item(2), nullptr);
    EXPECT_NE(view.item(4), nullptr);
    EXPECT_EQ(sig.Notes().FilteredNotes("PAGE.HTM", "\\lib").Count(), 0);
    // The view holds the same note objects, so an entry added through it shows in the signature.
    view.item(2)->NoteEntries().Add("all", kWhen, "shared");
    EXPECT_EQ(sig.Notes().item(2)->NoteEntries().Count(), 1);

    sig.Highlights().Add("a.htm", "", kWhen, 5, true, "all", 0, 5, 2, 3, 1);
    sig.Highlights().Add("b.htm", "", kWhen, 5, true, "all", 0, 5, 2, 3, 1);
    usgHighlights h = sig.Highlights().FilteredHighlights("b.htm", "");
    ASSERT_EQ(h.Count(), 1);
    // The second highlight got ID 2, and the view keeps it.
    EXPECT_EQ(h.item(2)->PageRef, "b.htm");

    usgNotes other;
    // AddObject keeps the object's own ID, which is 0 for a default note. The second default note
    // is refused as a duplicate key.
    ASSERT_NE(other.AddObject(std::make_shared<usgNote>()), nullptr);
    EXPECT_EQ(other.AddObject(std::make_shared<usgNote>()), nullptr);  // two with ID 0
}

// Maps a source index to the element's top in pixels. An index missing from the map stands for an
// element not in the page.
struct FakeDocument : usgPageDocument {
    std::map<int32_t, long> tops;
    std::optional<long> OffsetTop(int32_t sourceIndex) const override {
        auto it = tops.find(sourceIndex);
        if (it == tops.end()) return std::nullopt;
        return it->second;
    }
};

// An exact source index match comes first. With nearby set, a note on the same page whose element
// is less than 50 pixels above or below also counts. For example, index 11 at 149 is 49 from note
// 1's 100 and gives 1. Index 12 at 150 is exactly 50 and gives 0.
TEST(UsgCollections, GetNoteIDNearbyRule) {
    usgNotes notes;
    notes.Add("p.htm", "", kWhen, 10, true, "all", 1);  // element at 100
    notes.Add("q.htm", "", kWhen, 20, true, "all", 2);  // other page
    notes.Add("p.htm", "", kWhen, 30, true, "all", 3);  // element at 300
    notes.Add("p.htm", "", kWhen, 99, true, "all", 4);  // element not in the document
    FakeDocument doc;
    // Index 13 at 51 is 49 above note 1. Index 31 at 260 is 40 above note 3. Index 20 at 500
    // matches only q.htm's note, which is on another page.
    doc.tops = {{10, 100}, {11, 149}, {12, 150}, {13, 51}, {20, 500}, {30, 300}, {31, 260}};
    struct {
        int32_t sourceIndex;
        bool nearby;
        int32_t expected;
    } cases[] = {
        {10, false, 1}, {30, false, 3}, {11, false, 0}, {11, true, 1},  // 49 pixels
        {12, true, 0},                                                  // 50 pixels
        {13, true, 1},  {31, true, 3},  {20, true, 0},                  // q.htm's note is elsewhere
        {77, true, 0},                                                  // element not in the page
    };
    for (const auto& c : cases) {
        EXPECT_EQ(notes.GetNoteID("p.htm", "", c.sourceIndex, c.nearby, &doc), c.expected)
            << c.sourceIndex;
    }
    EXPECT_EQ(notes.GetNoteID("p.htm", "", 99, true, &doc), 4);  // exact match needs no element
    // Without a document there is no nearby search, so only an exact index could match.
    EXPECT_EQ(notes.GetNoteID("p.htm", "", 11, true, nullptr), 0);
}

// One record of each kind, with values that stress the format: a blank in a page name, a leap day,
// a negative source index, CRLF text with XML special characters, an empty entry with a null date,
// and a group with a null date and order -1.
void Fill(usgUsrSig& sig) {
    sig.Highlights().Add("chapter 1.htm", "\\library\\x", {2025, 1, 31, 23, 59, 58}, 40, true,
                         "all", 0, 41, 7, 12, 3);
    usgNote* note =
        sig.Notes().Add("chapter1.htm", "", {2024, 2, 29, 0, 0, 0}, 17, false, "all", 5);
    note->NoteEntries().Add("all", kWhen, "first line\r\nsecond & <third>\r\n\r\nlast", 0);
    note->NoteEntries().Add("other", {}, "", 9);
    sig.Bookmarks().Add("a.htm", "r", kWhen, -3, true, "all", 0, "Start here", 2, kWhen, 4);
    sig.BookmarkGroups().Add("Reading", false, "all", 2, kWhen, 1);
    sig.BookmarkGroups().Add("Work", true, "me", 0, {}, -1);
    sig.ColorSets().Add("#000000", "#FFFF00", 1, true, false, true);
}

// Records are paired by ID, not by position, so the order in the file does not matter.
void ExpectSame(const usgUsrSig& a, const usgUsrSig& b) {
    EXPECT_EQ(a.DateCreated, b.DateCreated);
    EXPECT_EQ(a.ProjectFileName, b.ProjectFileName);
    EXPECT_EQ(a.ProjectVersion, b.ProjectVersion);
    ASSERT_EQ(a.Highlights().Count(), b.Highlights().Count());
    for (const auto& h : a.Highlights()) {
        const usgHighlight* o = b.Highlights().item(h.ID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(h.PageRef, o->PageRef);
        EXPECT_EQ(h.PageRelRoot, o->PageRelRoot);
        EXPECT_EQ(h.PageVersion, o->PageVersion);
        EXPECT_EQ(h.SourceIndex, o->SourceIndex);
        EXPECT_EQ(h.IsPublic, o->IsPublic);
        EXPECT_EQ(h.UserName, o->UserName);
        EXPECT_EQ(h.OffsetSourceIndex, o->OffsetSourceIndex);
        EXPECT_EQ(h.OffsetCharStart, o->OffsetCharStart);
        EXPECT_EQ(h.CharLength, o->CharLength);
        EXPECT_EQ(h.ColorSetID, o->ColorSetID);
    }
    ASSERT_EQ(a.Notes().Count(), b.Notes().Count());
    for (const auto& n : a.Notes()) {
        const usgNote* o = b.Notes().item(n.ID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(n.PageRef, o->PageRef);
        EXPECT_EQ(n.PageVersion, o->PageVersion);
        EXPECT_EQ(n.SourceIndex, o->SourceIndex);
        EXPECT_EQ(n.IsPublic, o->IsPublic);
        ASSERT_EQ(n.NoteEntries().Count(), o->NoteEntries().Count());
        for (const auto& e : n.NoteEntries()) {
            const usgNoteEntry* oe = o->NoteEntries().item(e.ID);
            ASSERT_NE(oe, nullptr);
            EXPECT_EQ(e.Text, oe->Text);
            EXPECT_EQ(e.EntryDate, oe->EntryDate);
            EXPECT_EQ(e.UserName, oe->UserName);
        }
    }
    ASSERT_EQ(a.Bookmarks().Count(), b.Bookmarks().Count());
    for (const auto& bm : a.Bookmarks()) {
        const usgBookmark* o = b.Bookmarks().item(bm.ID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(bm.Text, o->Text);
        EXPECT_EQ(bm.GroupID, o->GroupID);
        EXPECT_EQ(bm.DateCreated, o->DateCreated);
        EXPECT_EQ(bm.OrderIndex, o->OrderIndex);
        EXPECT_EQ(bm.SourceIndex, o->SourceIndex);
        EXPECT_EQ(bm.PageRelRoot, o->PageRelRoot);
    }
    ASSERT_EQ(a.BookmarkGroups().Count(), b.BookmarkGroups().Count());
    for (const auto& g : a.BookmarkGroups()) {
        const usgBookmarkGroup* o = b.BookmarkGroups().item(g.ID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(g.GroupTitle, o->GroupTitle);
        EXPECT_EQ(g.IsPublic, o->IsPublic);
        EXPECT_EQ(g.UserName, o->UserName);
        EXPECT_EQ(g.DateCreated, o->DateCreated);
        EXPECT_EQ(g.OrderIndex, o->OrderIndex);
    }
    ASSERT_EQ(a.ColorSets().Count(), b.ColorSets().Count());
    for (const auto& s : a.ColorSets()) {
        const usgColorSet* o = b.ColorSets().item(s.ID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(s.ForeHTML, o->ForeHTML);
        EXPECT_EQ(s.BackHTML, o->BackHTML);
        EXPECT_EQ(s.Bold, o->Bold);
        EXPECT_EQ(s.Italic, o->Italic);
        EXPECT_EQ(s.Underline, o->Underline);
    }
}

TEST(UserSignatureFile, NewSignatureIsStampedAndRoundTrips) {
    test::TempDir dir;
    const std::string project = dir.Write("pub/demo.ezp", "<ezProject/>");
    FileTime modified{};
    // The project file's modification time becomes the signature's ProjectVersion.
    ASSERT_TRUE(FileDateModified(project, modified));

    usgUsrSig sig(dir / "UsrBin");
    sig.SetProjectFile(project);
    EXPECT_FALSE(sig.Load(nullptr));  // no file yet
    Fill(sig);
    // Save creates the missing folder with owner-only permissions and returns the path it wrote.
    EXPECT_EQ(sig.Save(nullptr), dir / "UsrBin/UsrSig.ezh");
    EXPECT_EQ(std::filesystem::status(dir / "UsrBin").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(sig.ProjectFileName, "demo.ezp");
    EXPECT_EQ(sig.ProjectVersion, usgDateTime::FromFileTime(modified));
    EXPECT_FALSE(sig.DateCreated.IsNull());

    // A folder whose name holds a backslash is no separator on this system.
    const std::string odd = dir.Write("odd\\folder/book.ezp", "<ezProject/>");
    // Only '/' separates folders, so the name after the last '/' is the project file name.
    usgUsrSig other(dir / "Other");
    other.SetProjectFile(odd);
    Fill(other);
    other.Save(nullptr);
    EXPECT_EQ(other.ProjectFileName, "book.ezp");

    const std::string text = test::ReadFile(dir / "UsrBin/UsrSig.ezh");
    // The layout is fixed: two-space indentation, an empty initNode first, then the creation date.
    EXPECT_NE(text.find("<usgUsrSig>\n  <initNode/>\n  <usgDateCreated>"), std::string::npos);
    // Highlight fields come in name order, cl, cs, id, with ID 1 given by Add.
    EXPECT_NE(text.find("<h>\n      <cl>12</cl>\n      <cs>3</cs>\n      <id>1</id>"),
              std::string::npos)
        << text;
    // CRLF is written as LF, and &, < and > are escaped.
    EXPECT_NE(text.find("<t>first line\nsecond &amp; &lt;third&gt;\n\nlast</t>"),
              std::string::npos);
    // Dates are written in the portable ISO form, which is why the regional patterns below do not
    // matter.
    EXPECT_NE(text.find("<pv>2024-02-29T00:00:00</pv>"), std::string::npos);
    EXPECT_NE(text.find("<si>-3</si>"), std::string::npos);
    // Booleans are written as True and False.
    EXPECT_NE(text.find("<p>False</p>"), std::string::npos);

    usgUsrSig again(dir / "UsrBin");
    again.SetRegionalPatterns(kGermanLike);  // another locale: the portable form still reads
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_TRUE(again.LoadProblems().empty());
    ExpectSame(sig, again);
    // LF in the file reads back as CRLF.
    EXPECT_EQ(again.Notes().item(5)->NoteEntries().item(1)->Text,
              "first line\r\nsecond & <third>\r\n\r\nlast");

    // A loaded signature keeps its header when saved again, even for another project file.
    again.SetProjectFile(dir.Write("other.ezp", ""));
    again.Save(nullptr);
    // The file is byte for byte the same, so the loaded header won over the new project file.
    EXPECT_EQ(test::ReadFile(dir / "UsrBin/UsrSig.ezh"), text);
}

TEST(UserSignatureFile, ControlCharactersAreWrittenAsBlanks) {
    test::TempDir dir;
    usgUsrSig sig(dir.path());
    sig.Bookmarks().Add("a\x01.htm", "", kWhen, 1, true, "all", 0, "tab\there\vvt\x1f!", 0, kWhen,
                        1);
    sig.Save(nullptr);
    usgUsrSig again(dir.path());
    ASSERT_TRUE(again.Load(nullptr));
    // The tab stays. The vertical tab and the control bytes each become one blank.
    EXPECT_EQ(again.Bookmarks().item(1)->Text, "tab\there vt !");
    EXPECT_EQ(again.Bookmarks().item(1)->PageRef, "a .htm");
}

TEST(UserSignatureFile, ReadsTheRegionalFormatAndKeepsFirstOfDuplicates) {
    test::TempDir dir;
    CopyFile(std::string(FOLIA_FIXTURES) + "/settings/UsrSig-regional.ezh",
             dir.Write("UsrSig.ezh", ""), true);
    test::RecordingUserInterface ui;
    usgUsrSig sig(dir.path());
    sig.SetRegionalPatterns(kGermanLike);
    ASSERT_TRUE(sig.Load(&ui));
    // The creation date and project version are read with the regional patterns.
    EXPECT_EQ(sig.DateCreated, (usgDateTime{2025, 12, 31, 13, 5, 9}));
    EXPECT_EQ(sig.ProjectVersion, (usgDateTime{2024, 2, 1, 0, 0, 0}));
    ASSERT_EQ(sig.Highlights().Count(), 1);
    // The one highlight left is the first with ID 3. The later duplicate is dropped and reported.
    EXPECT_EQ(sig.Highlights().item(3)->PageRef, "chapter1.htm");
    const usgNote* note = sig.Notes().item(2);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->IsPublic);
    EXPECT_EQ(note->NoteEntries().item(1)->Text, "first line\r\nsecond line");
    EXPECT_EQ(note->NoteEntries().item(1)->EntryDate, (usgDateTime{2025, 3, 15, 9, 30, 0}));
    const usgBookmark* bm = sig.Bookmarks().item(1);
    ASSERT_NE(bm, nullptr);
    // A missing date reads as null, and a missing order index as 0.
    EXPECT_TRUE(bm->DateCreated.IsNull());
    EXPECT_EQ(bm->OrderIndex, 0);
    const usgColorSet* cs = sig.ColorSets().item(1);
    EXPECT_FALSE(cs->Bold);
    EXPECT_FALSE(cs->Italic);
    EXPECT_TRUE(cs->Underline);

    // Three problems are collected, but the user gets one message that names the file.
    ASSERT_EQ(sig.LoadProblems().size(), 3u);
    EXPECT_NE(sig.LoadProblems()[0].find("highlight 2: another record has the ID 3"),
              std::string::npos);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("UsrSig.ezh"), std::string::npos);
}

TEST(UserSignatureFile, UnreadableFileIsMovedAsideNotOverwritten) {
    test::TempDir dir;
    const std::string broken = "<usgUsrSig><usgNotes><n><id>1</id>";
    dir.Write("UsrSig.ezh", broken);
    test::RecordingUserInterface ui;
    usgUsrSig sig(dir.path());
    // Load fails, and the unreadable file is renamed with an "UsrSig-unreadable-" prefix. The
    // message names the new path.
    EXPECT_FALSE(sig.Load(&ui));
    EXPECT_FALSE(sig.Loaded());
    ASSERT_FALSE(sig.MovedAsidePath().empty());
    EXPECT_EQ(test::ReadFile(sig.MovedAsidePath()), broken);
    EXPECT_NE(sig.MovedAsidePath().find("UsrSig-unreadable-"), std::string::npos);
    EXPECT_FALSE(FileExists(dir / "UsrSig.ezh"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(sig.MovedAsidePath()), std::string::npos);

    sig.Notes().Add("p.htm", "", kWhen, 1, true, "all", 0);
    // The next save writes a fresh UsrSig.ezh, and the moved file keeps its broken content.
    EXPECT_EQ(sig.Save(nullptr), dir / "UsrSig.ezh");
    EXPECT_EQ(test::ReadFile(sig.MovedAsidePath()), broken);
    usgUsrSig again(dir.path());
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.Notes().Count(), 1);
}

TEST(UserSignatureFile, LoaderStepCreatesTheProcessSignature) {
    test::TempDir home;
    setenv("FOLIA_HOME", home.path().c_str(), 1);
    ProjectSettings project;
    project.ProjectFile = home.Write("pub/book.ezp", "<x/>");
    test::RecordingUserInterface ui;
    // With no store yet, the step still sets a signature, not loaded, that can be filled and
    // saved.
    UserSignatureLoadStep (&ui)(project);
    usgUsrSig* sig = CurrentUserSignature();
    ASSERT_NE(sig, nullptr);
    EXPECT_FALSE(sig->Loaded());
    sig->Bookmarks().Add("a.htm", "", kWhen, 1, true, "all", 0, "t", 0, kWhen, 1);
    const std::string written = sig->Save(&ui);
    EXPECT_EQ(GetFileName(written, true), "UsrSig.ezh");
    // The store is under FOLIA_HOME, not beside the publication.
    EXPECT_TRUE(StartsWith(written, home.path()));
    EXPECT_EQ(sig->ProjectFileName, "book.ezp");
    EXPECT_TRUE(ui.messages.empty());

    // Running the step again loads the file saved above.
    UserSignatureLoadStep (&ui)(project);
    EXPECT_TRUE(CurrentUserSignature()->Loaded());
    EXPECT_EQ(CurrentUserSignature()->Bookmarks().Count(), 1);
}

}  // namespace
}  // namespace folia
