// One user signature per publication: its key and folder, taking over the shared file, IDs that
// never overflow or displace a later record, text that always reads back, and saves of two
// readers that merge.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

#include "annotations/usg_publication.h"
#include "annotations/usg_text.h"
#include "annotations/usg_usr_sig.h"
#include "common/test_support.h"
#include "startup/project_settings.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {
namespace {

// The largest int32_t, used as a record ID so that "one past the largest ID" cannot be formed
// without overflow; the tests check that the store then falls back to the smallest free ID.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A fixed timestamp, so records compare equal across a save and a load.
const usgDateTime kWhen{2026, 3, 4, 5, 6, 7};

// Sets only the project file and the title, the two inputs the publication key tests vary; every
// other setting keeps its default.
ProjectSettings Project(const std::string& file, const std::string& name) {
    ProjectSettings p;
    p.ProjectFile = file;
    p.Name = name;
    return p;
}

// ID 0 asks the collection for the next free ID. Source index 1 is what GetNoteID is asked for
// later. The single entry holds the text, so NoteText can read it back.
usgNote* AddNote(usgUsrSig& sig, const std::string& page, const std::string& text) {
    usgNote* note = sig.Notes().Add(page, "", kWhen, 1, true, "all", 0);
    note->NoteEntries().Add("all", kWhen, text);
    return note;
}

// Reads entry 1, the entry AddNote creates. A missing entry gives an empty string, so a test fails
// on the comparison instead of dereferencing null.
std::string NoteText(const usgNote& note) {
    const usgNoteEntry* entry = note.NoteEntries().item(1);
    return entry ? entry->Text : "";
}

// With IDs kMax and 1 taken, the ID after the largest would overflow, so 0 gets the lowest unused
// IDs: first 2, then 3.
TEST(UsgIDs, NextFreeIDAtTheLargestIntegerTakesTheSmallestFree) {
    usgNotes notes;
    notes.Add("p", "", kWhen, 0, true, "all", kMax);
    notes.Add("p", "", kWhen, 0, true, "all", 1);
    EXPECT_EQ(notes.Add("p", "", kWhen, 0, true, "all", 0)->ID, 2);
    EXPECT_EQ(notes.Add("p", "", kWhen, 0, true, "all", 0)->ID, 3);
    EXPECT_EQ(notes.Count(), 4);

    // A removed ID is not given out again while a larger one was given.
    usgBookmarkGroups groups;
    groups.Add("a", true, "all", 0, kWhen, 1);
    groups.Add("b", true, "all", 0, kWhen, 2);
    // The first Remove finds ID 2 and returns true. The second finds nothing and returns false.
    EXPECT_TRUE(groups.Remove(2));
    EXPECT_FALSE(groups.Remove(2));
    // An explicit ID 3 is kept as given, even though it is the next number after the removed 2.
    EXPECT_EQ(groups.Add("c", true, "all", 0, kWhen, 3)->ID, 3);
}

// Records that lack an <id> get an ID only after every record that has one is placed. So the note
// without an ID becomes 3, and note 2 keeps b.htm. The bookmark without an ID gets 2, because kMax
// leaves no larger ID to take.
TEST(UsgIDs, RecordsWithoutIDNeverDisplaceLaterRecords) {
    test::TempDir dir;
    // Written as text, so the file itself carries the largest possible ID.
    const std::string max = std::to_string(kMax);
    dir.Write("UsrSig.ezh",
              "<usgUsrSig><usgNotes>"
              "<n><id>1</id><pr>a.htm</pr></n><n><pr>no-id.htm</pr></n><n><id>2</id><pr>b.htm</pr>"
              "<es><e><t>x</t></e><e><id>1</id><t>y</t></e></es></n>"
              "</usgNotes><usgBookmarks>"
              "<b><id>" +
                  max +
                  "</id><t>max</t></b><b><t>no id</t></b><b><id>1</id><t>one</t></b>"
                  "</usgBookmarks></usgUsrSig>");
    test::RecordingUserInterface ui;
    usgUsrSig sig(dir.path());
    ASSERT_TRUE(sig.Load(&ui));
    // A missing ID is not reported as a load problem.
    EXPECT_TRUE(sig.LoadProblems().empty());
    ASSERT_EQ(sig.Notes().Count(), 3);
    EXPECT_EQ(sig.Notes().item(2)->PageRef, "b.htm");
    EXPECT_EQ(sig.Notes().item(3)->PageRef, "no-id.htm");
    // The entry with ID 1 comes second in the file yet keeps its ID. The entry without an ID, "x",
    // becomes 2.
    EXPECT_EQ(NoteText(*sig.Notes().item(2)), "y");
    EXPECT_EQ(sig.Notes().item(2)->NoteEntries().item(2)->Text, "x");
    ASSERT_EQ(sig.Bookmarks().Count(), 3);
    EXPECT_EQ(sig.Bookmarks().item(1)->Text, "one");
    EXPECT_EQ(sig.Bookmarks().item(2)->Text, "no id");
    // The largest ID is still found by item(); the file order (kMax, none, 1) did not shift it.
    EXPECT_EQ(sig.Bookmarks().item(kMax)->Text, "max");
    // No message reaches the user for records without IDs.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(UsgStoreText, WhatXmlCannotCarryIsConvertedAndReadsBack) {
    struct {
        std::string in, stored;
    } cases[] = {
        {"page\xE9.htm", "page\xC3\xA9.htm"},  // windows-1252 byte
        {"\x80uro", "\xE2\x82\xACuro"},        // windows-1252 euro sign
        {"a\xEF\xBF\xBF"
         "b\xEF\xBF\xBE",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},  // U+FFFF, U+FFFE
        {"tab\there\x01\x1F\r\n", "tab\there  \r\n"},
        {"caf\xC3\xA9 \xF0\x9F\x93\x96", "caf\xC3\xA9 \xF0\x9F\x93\x96"},  // valid UTF-8 stays
    };
    // The second check shows conversion is idempotent: converting an already stored form changes
    // nothing, so saving a loaded file again cannot alter it.
    for (const auto& c : cases) {
        EXPECT_EQ(usgStoreText(c.in), c.stored) << c.in;
        EXPECT_EQ(usgStoreText(c.stored), c.stored);
    }

    test::TempDir dir;
    usgUsrSig sig(dir.path());
    // The page name and text hold bytes that must be converted on save: a non-UTF-8 byte, a
    // noncharacter and a control byte.
    usgNote* note = AddNote(sig, "page\xE9.htm", "odd \xEF\xBF\xBF text\x02");
    // Fields set directly, past Add, are stored the same way.
    usgBookmark* b = sig.Bookmarks().Add("b.htm", "", kWhen, 1, true, "all", 0, "t", 0, kWhen, 1);
    // Assigned after Add, so only Save can convert these fields.
    b->Text = "caf\xE9\x0B";
    b->PageRelRoot = "\\lib\xFF";
    sig.Save(nullptr);
    // Save converts the record in memory as well, not only the text in the file.
    EXPECT_EQ(note->PageRef, "page\xC3\xA9.htm");

    usgUsrSig again(dir.path());
    ASSERT_TRUE(again.Load(nullptr));
    // The control byte at the end comes back as a blank, like the cases above.
    EXPECT_EQ(NoteText(*again.Notes().item(1)), "odd \xEF\xBF\xBD text ");
    EXPECT_EQ(again.Bookmarks().item(1)->Text, "caf\xC3\xA9 ");
    EXPECT_EQ(again.Bookmarks().item(1)->PageRelRoot, "\\lib\xC3\xBF");
    // The page still finds its note, asked with the page's bytes or with UTF-8.
    EXPECT_EQ(again.Notes().FilteredNotes("page\xE9.htm", "").Count(), 1);
    EXPECT_EQ(again.Notes().FilteredNotes("page\xC3\xA9.htm", "").Count(), 1);
    // No document and no nearby search: only an exact source index (1, as AddNote gives) on the
    // raw-byte page name can match.
    EXPECT_EQ(again.Notes().GetNoteID("page\xE9.htm", "", 1, false, nullptr), 1);
}

TEST(UsgStoreText, AnyBytesSavedReadBack) {
    test::TempDir dir;
    // A fixed seed makes the 50 rounds the same on every run.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential step in 32-bit arithmetic, which wraps by design. The byte
        // returned is bits 16 to 23 of the state.
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (int round = 0; round < 50; ++round) {
        std::string bytes;
        for (int i = 0; i < 40; ++i) bytes += static_cast<char>(next());
        usgUsrSig sig(dir.path());
        // The same bytes go into page names, texts, user names and the group title, so every kind
        // of stored text field is tried.
        AddNote(sig, bytes, bytes);
        sig.Bookmarks().Add(bytes, bytes, kWhen, 1, true, bytes, 0, bytes, 0, kWhen, 1);
        sig.BookmarkGroups().Add(bytes, true, bytes, 0, kWhen, 1);
        // Marks the signature changed, so the Save below writes the file.
        sig.MarkChanged();
        sig.Save(nullptr);
        usgUsrSig again(dir.path());
        // On failure, prints why the file could not be read.
        ASSERT_TRUE(again.Load(nullptr)) << again.UnreadableReason();
        // The expected value is the converted form, not the raw bytes; raw bytes that are not
        // valid UTF-8 cannot come back unchanged.
        const std::string stored = usgStoreText(bytes);
        EXPECT_EQ(again.Notes().item(1)->PageRef, stored);
        EXPECT_EQ(again.Bookmarks().item(1)->Text, stored);
        EXPECT_EQ(again.BookmarkGroups().item(1)->GroupTitle, stored);
        // Line ends of note text come back as CR LF.
        EXPECT_EQ(NoteText(*again.Notes().item(1)),
                  ReplaceAll(ReplaceAll(stored, "\r\n", "\n"), "\n", "\r\n"));
        // Removing the file lets the next round start empty, so every record is again ID 1.
        std::filesystem::remove(sig.FileName());
    }
}

TEST(UsgPublication, KeyFollowsFileNameAndTitleNotThePath) {
    const std::string key = usgPublicationKey(Project("/media/cdrom/Salt Marsh!.ezp", "Salt"));
    // The last 16 characters depend on more than the file name: the title changes them, as the
    // third check shows. The prefix is the lowercased file name with the blank and the '!' each
    // turned into '_', then a dash.
    EXPECT_EQ(key.substr(0, key.size() - 16), "salt_marsh_.ezp-");
    // A different folder and a different letter case give the same key, so a moved or re-mounted
    // publication keeps its notes.
    EXPECT_EQ(usgPublicationKey(Project("/home/u/copy/SALT MARSH!.EZP", "Salt")), key);
    EXPECT_NE(usgPublicationKey(Project("/media/cdrom/Salt Marsh!.ezp", "Other")), key);
    EXPECT_NE(usgPublicationKey(Project("/media/cdrom/other.ezp", "Salt")), key);
    // An empty name before the extension becomes "_".
    EXPECT_EQ(usgPublicationKey(Project("/x/.ezp", "")).substr(0, 6), "_.ezp-");
    // ForPublication places UsrSig.ezh in a folder named by the key, under the folder it is given.
    EXPECT_EQ(usgUsrSig::ForPublication(Project("/a/b.ezp", "B"), "/d")->FileName(),
              "/d/" + usgPublicationKey(Project("/a/b.ezp", "B")) + "/UsrSig.ezh");
}

// The shared file of earlier versions: made with book.ezp; group 1 and a bookmark in it.
void WriteSharedFile(const test::TempDir& dir, const std::string& projectFileName) {
    // Written to the UsrBin folder the way the old shared file was. The project file name set here
    // is what TakeSharedRecords matches against. Three records are written: one note, group 1, and
    // a bookmark in group 1.
    usgUsrSig shared(dir / "UsrBin");
    shared.SetProjectFile(dir.Write("old/" + projectFileName, "<x/>"));
    AddNote(shared, "old.htm", "old note");
    shared.BookmarkGroups().Add("Old group", true, "all", 1, kWhen, 1);
    shared.Bookmarks().Add("old.htm", "", kWhen, 1, true, "all", 0, "old mark", 1, kWhen, 1);
    shared.Save(nullptr);
}

TEST(UsgPublication, SharedRecordsMoveToThePublicationTheyWereMadeIn) {
    test::TempDir dir;
    WriteSharedFile(dir, "Book.ezp");
    const std::string shared = dir / "UsrBin/UsrSig.ezh";

    // Another publication leaves the file where it is.
    auto other = usgUsrSig::ForPublication(Project(dir / "pub/other.ezp", "O"), dir / "UsrBin");
    // other.ezp does not match the file name recorded in the shared file, so nothing is taken and
    // the file stays.
    EXPECT_EQ(other->TakeSharedRecords(dir / "UsrBin", nullptr), 0);
    EXPECT_TRUE(FileExists(shared));

    // A different folder and upper case still match Book.ezp.
    auto book = usgUsrSig::ForPublication(Project(dir / "cd/BOOK.EZP", "B"), dir / "UsrBin");
    book->Load(nullptr);
    // Book's own note 1 and group 1 are saved first, so the shared records must be renumbered to
    // fit beside them.
    AddNote(*book, "new.htm", "new note");
    book->BookmarkGroups().Add("New group", true, "all", 0, kWhen, 1);
    book->Save(nullptr);

    // Looking only: records in memory, the shared file untouched.
    auto look = usgUsrSig::ForPublication(Project(dir / "cd/BOOK.EZP", "B"), dir / "UsrBin");
    look->Load(nullptr);
    // With the third argument false, the three records are counted and loaded into memory only.
    EXPECT_EQ(look->TakeSharedRecords(dir / "UsrBin", nullptr, false), 3);
    EXPECT_EQ(look->Notes().Count(), 2);
    EXPECT_TRUE(FileExists(shared));

    // The default call moves the records and removes the shared file. One .ezh remains in UsrBin:
    // the dated copy named below.
    EXPECT_EQ(book->TakeSharedRecords(dir / "UsrBin", nullptr), 3);
    EXPECT_FALSE(FileExists(shared));
    EXPECT_EQ(CountFilesWithExtension(dir / "UsrBin", "ezh"), 1);  // UsrSig-moved-<date>.ezh

    usgUsrSig again(GetParentFolder(book->FileName()));
    ASSERT_TRUE(again.Load(nullptr));
    ASSERT_EQ(again.Notes().Count(), 2);
    EXPECT_EQ(NoteText(*again.Notes().item(1)), "new note");
    EXPECT_EQ(NoteText(*again.Notes().item(2)), "old note");
    ASSERT_EQ(again.BookmarkGroups().Count(), 2);
    EXPECT_EQ(again.BookmarkGroups().item(2)->GroupTitle, "Old group");
    // The old group became 2 because the new group holds 1. The bookmark's GroupID was rewritten
    // to match.
    EXPECT_EQ(again.Bookmarks().item(1)->GroupID, 2);  // followed its renumbered group
    // With the shared file gone, a second call takes nothing.
    EXPECT_EQ(book->TakeSharedRecords(dir / "UsrBin", nullptr), 0);
}

// The shared file held every publication's notes: each publication takes those of its own pages,
// whatever publication the file names; what no publication has stays readable in it.
TEST(UsgPublication, SharedFileIsSplitByThePagesOfEachPublication) {
    test::TempDir dir;
    WriteSharedFile(dir, "Book.ezp");  // a note and a bookmark on old.htm
    {
        usgUsrSig shared(dir / "UsrBin");
        ASSERT_TRUE(shared.Load(nullptr));
        // Two more notes go into the shared file: one on a page only the atlas has, and one on a
        // page no publication has.
        AddNote(shared, "atlas.htm", "atlas note");
        AddNote(shared, "gone.htm", "a page no publication has");
        shared.Save(nullptr);
    }
    dir.Write("book/library/old.htm", "<p>old</p>");
    // The page is named in upper case while the note names atlas.htm, and the atlas still takes
    // the note.
    dir.Write("atlas/library/ATLAS.HTM", "<p>atlas</p>");
    const std::string shared = dir / "UsrBin/UsrSig.ezh";

    auto book = usgUsrSig::ForPublication(Project(dir / "book/Book.ezp", "B"), dir / "UsrBin");
    book->Load(nullptr);
    // The fourth argument decides which pages belong to this publication. The book takes the note
    // and bookmark on old.htm, but not the notes on other pages.
    book->TakeSharedRecords(dir / "UsrBin", nullptr, true, PageOfPublication(dir / "book/library"));
    ASSERT_EQ(book->Notes().Count(), 1);
    EXPECT_EQ(NoteText(*book->Notes().begin()), "old note");
    EXPECT_EQ(book->Bookmarks().Count(), 1);

    auto atlas = usgUsrSig::ForPublication(Project(dir / "atlas/Atlas.ezp", "A"), dir / "UsrBin");
    atlas->Load(nullptr);
    EXPECT_GT(atlas->TakeSharedRecords(dir / "UsrBin", nullptr, true,
                                       PageOfPublication(dir / "atlas/library")),
              0);
    ASSERT_EQ(atlas->Notes().Count(), 1);
    EXPECT_EQ(NoteText(*atlas->Notes().begin()), "atlas note");
    // The bookmark was on old.htm and went to the book, so the atlas gets none.
    EXPECT_EQ(atlas->Bookmarks().Count(), 0);

    // The note of a page neither has is still in the shared file, and the file as it was is
    // kept beside it.
    usgUsrSig left(dir / "UsrBin");
    ASSERT_TRUE(left.Load(nullptr));
    ASSERT_EQ(left.Notes().Count(), 1);
    EXPECT_EQ(NoteText(*left.Notes().begin()), "a page no publication has");
    EXPECT_TRUE(FileExists(shared));
    // At least two files: the shared file with what is left, and the copy kept as it was.
    EXPECT_GE(CountFilesWithExtension(dir / "UsrBin", "ezh"), 2);
    // Taken once.
    EXPECT_EQ(book->TakeSharedRecords(dir / "UsrBin", nullptr, true,
                                      PageOfPublication(dir / "book/library")),
              0);
}

TEST(UsgPublication, LoaderStepUsesThePublicationsStoreAndTakesTheSharedFile) {
    test::TempDir home;
    // The third argument 1 overwrites any value already set. The user folders below are then
    // resolved under the temporary home.
    setenv("FOLIA_HOME", home.path().c_str(), 1);
    const std::string data = UserFolders::FromEnvironment().UserSignatureFolder();
    usgUsrSig shared(data);
    // The shared file records demo.ezp from a different folder. Only the file name has to match.
    shared.SetProjectFile(home.Write("old/demo.ezp", "<x/>"));
    AddNote(shared, "a.htm", "from the shared file");
    shared.Save(nullptr);

    ProjectSettings project = Project(home.Write("mnt1/demo.ezp", "<x/>"), "Demo");
    // The library folder holds a.htm, the page of the shared note, so the loader step can take
    // that note.
    project.LibraryFolder = GetParentFolder(home.Write("mnt1/library/a.htm", "<p>a</p>"));
    test::RecordingUserInterface ui;
    // The step is built with the user interface and then called with the project. It sets the
    // signature returned by CurrentUserSignature.
    UserSignatureLoadStep (&ui)(project);
    usgUsrSig* sig = CurrentUserSignature();
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(sig->FileName(), usgPublicationFolder(project) + "/UsrSig.ezh");
    EXPECT_EQ(sig->Notes().Count(), 1);
    // The shared file was moved into the publication's own store.
    EXPECT_FALSE(FileExists(data + "/UsrSig.ezh"));
    EXPECT_TRUE(ui.messages.empty());

    // The same publication under another mount point finds its notes.
    project.ProjectFile = home.Write("mnt2/demo.ezp", "<x/>");
    // Only the path differs, and the key ignores the path, so this call opens the same store.
    UserSignatureLoadStep (&ui)(project);
    EXPECT_EQ(CurrentUserSignature()->Notes().Count(), 1);
    EXPECT_EQ(NoteText(*CurrentUserSignature()->Notes().item(1)), "from the shared file");
}

TEST(UsgSave, SaveIsCheapWhenNothingChanged) {
    test::TempDir dir;
    usgUsrSig sig(dir.path());
    // With no file yet, Load returns false, and the signature starts clean.
    EXPECT_FALSE(sig.Load(nullptr));
    EXPECT_FALSE(sig.Dirty());
    sig.Save(nullptr);
    EXPECT_FALSE(FileExists(sig.FileName()));  // nothing to write
    sig.MarkChanged();
    EXPECT_TRUE(sig.Dirty());
    sig.Save(nullptr);
    EXPECT_TRUE(FileExists(sig.FileName()));
    EXPECT_FALSE(sig.Dirty());

    std::filesystem::remove(sig.FileName());
    // A Save that is not dirty does nothing, even when the file has gone.
    sig.Save(nullptr);  // not dirty: the file is not written again
    EXPECT_FALSE(FileExists(sig.FileName()));
    usgNote* note = AddNote(sig, "p.htm", "x");
    EXPECT_TRUE(sig.Dirty());
    sig.Save(nullptr);
    EXPECT_FALSE(sig.Dirty());
    // Changing an entry through a pointer also makes Dirty true, so dirtiness cannot depend only
    // on calls to Add or MarkChanged.
    note->NoteEntries().item(1)->Text = "changed in place";
    EXPECT_TRUE(sig.Dirty());
}

TEST(UsgSave, UnreadableFileInTheWayTakesOneDatedFileSaidOnce) {
    test::TempDir dir;
    const std::string broken = "<usgUsrSig><usgNotes>";
    dir.Write("UsrSig.ezh", broken);
    test::RecordingUserInterface ui;
    usgUsrSig sig(dir.path());
    // The second argument false leaves the unreadable file in place. Its one message is the first
    // of the two counted below.
    EXPECT_FALSE(sig.Load(&ui, false));  // left where it is
    ASSERT_EQ(ui.messages.size(), 1u);
    AddNote(sig, "a.htm", "one");
    // Save returns the path it wrote, which here is a dated file beside the unreadable one.
    const std::string first = sig.Save(&ui);
    AddNote(sig, "b.htm", "two");
    // The second save reuses the same dated file. Only the first save added a message, which makes
    // two in all.
    EXPECT_EQ(sig.Save(&ui), first);
    EXPECT_NE(first, sig.FileName());
    EXPECT_EQ(ui.messages.size(), 2u);
    // The unreadable file is never overwritten.
    EXPECT_EQ(test::ReadFile(sig.FileName()), broken);
    std::filesystem::create_directories(dir / "aside");
    // Copying the dated file to the usual name in another folder lets a normal Load read it. It
    // holds both notes.
    std::filesystem::copy_file(first, dir / "aside/UsrSig.ezh");
    usgUsrSig aside(dir / "aside");
    ASSERT_TRUE(aside.Load(nullptr));
    EXPECT_EQ(aside.Notes().Count(), 2);
}

TEST(UsgSave, TwoReadersKeepEachOthersChanges) {
    test::TempDir dir;
    // Both load from an empty folder, so each hands out ID 1 on its own.
    usgUsrSig a(dir.path()), b(dir.path());
    a.Load(nullptr);
    b.Load(nullptr);

    // Both add note 1 and bookmark group 1 with a bookmark in it: both survive.
    AddNote(a, "a.htm", "by a");
    a.BookmarkGroups().Add("A group", true, "all", 0, kWhen, 1);
    a.Bookmarks().Add("a.htm", "", kWhen, 1, true, "all", 0, "a mark", 1, kWhen, 1);
    a.Save(nullptr);
    usgNote* bNote = AddNote(b, "b.htm", "by b");
    b.BookmarkGroups().Add("B group", true, "all", 0, kWhen, 1);
    b.Bookmarks().Add("b.htm", "", kWhen, 1, true, "all", 0, "b mark", 1, kWhen, 1);
    b.Save(nullptr);
    // b's save found a's records in the file and merged them in.
    EXPECT_TRUE(b.ChangedByOthers());
    // a saved first and keeps ID 1. b's note moved to 2 in place, so pointers held by the caller
    // stay valid.
    EXPECT_EQ(bNote->ID, 2);  // renumbered, same object
    ASSERT_NE(b.Notes().item(1), nullptr);
    EXPECT_EQ(NoteText(*b.Notes().item(1)), "by a");
    ASSERT_EQ(b.BookmarkGroups().Count(), 2);
    ASSERT_EQ(b.Bookmarks().Count(), 2);
    // After renumbering, each bookmark still points at its own group.
    for (const auto& mark : b.Bookmarks()) {
        const usgBookmarkGroup* group = b.BookmarkGroups().item(mark.GroupID);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GroupTitle, mark.Text == "a mark" ? "A group" : "B group");
    }

    // a removes note 1 and b changes note 2's text after a's next save: neither is undone.
    a.Notes().Remove(1);
    a.Save(nullptr);
    // a's save also brought in b's note 2.
    EXPECT_TRUE(a.ChangedByOthers());  // took in b's note 2
    b.Notes().item(2)->NoteEntries().item(1)->Text = "by b, changed";
    b.Save(nullptr);
    // b saved after a removed note 1, and the note was not written back.
    EXPECT_EQ(b.Notes().item(1), nullptr);  // a's removal reached b
    ASSERT_NE(a.Bookmarks().item(1), nullptr);
    a.Bookmarks().item(1)->Text = "a mark, changed";
    a.Save(nullptr);
    ASSERT_NE(a.Notes().item(2), nullptr);
    // a's save of an unrelated bookmark brought in b's newer text for note 2.
    EXPECT_EQ(NoteText(*a.Notes().item(2)), "by b, changed");

    usgUsrSig disk(dir.path());
    ASSERT_TRUE(disk.Load(nullptr));
    ASSERT_EQ(disk.Notes().Count(), 1);
    ASSERT_NE(disk.Notes().item(2), nullptr);
    EXPECT_EQ(NoteText(*disk.Notes().item(2)), "by b, changed");
    ASSERT_EQ(disk.Bookmarks().Count(), 2);
    EXPECT_EQ(disk.Bookmarks().item(1)->Text, "a mark, changed");
    // Both groups and both bookmarks survive all three rounds.
    EXPECT_EQ(disk.BookmarkGroups().Count(), 2);
}

TEST(UsgSave, RefreshTakesInOthersChangesAndKeepsOwn) {
    test::TempDir dir;
    usgUsrSig a(dir.path()), b(dir.path());
    a.Load(nullptr);
    b.Load(nullptr);
    // Refresh returns whether anything new was taken in, and there is no file yet.
    EXPECT_FALSE(b.Refresh());  // no file yet
    AddNote(a, "a.htm", "by a");
    a.Save(nullptr);
    EXPECT_TRUE(b.Refresh());
    EXPECT_TRUE(b.ChangedByOthers());
    // Records taken in from others do not make b dirty. Only b's own unsaved changes do.
    EXPECT_FALSE(b.Dirty());
    ASSERT_NE(b.Notes().item(1), nullptr);

    // b's pending change survives a refresh, and is saved over a's later change of another note.
    b.Notes().item(1)->NoteEntries().item(1)->Text = "by b";
    AddNote(a, "a2.htm", "second by a");
    a.Save(nullptr);
    EXPECT_TRUE(b.Refresh());
    // A second refresh with no save between finds nothing new.
    EXPECT_FALSE(b.Refresh());  // nothing new since
    EXPECT_TRUE(b.Dirty());
    EXPECT_EQ(b.Notes().Count(), 2);
    b.Save(nullptr);
    usgUsrSig disk(dir.path());
    ASSERT_TRUE(disk.Load(nullptr));
    ASSERT_EQ(disk.Notes().Count(), 2);
    // b's text on note 1 is saved, and a's note 2 is kept beside it.
    EXPECT_EQ(NoteText(*disk.Notes().item(1)), "by b");
    EXPECT_EQ(NoteText(*disk.Notes().item(2)), "second by a");
}

TEST(UsgSave, ReadersInSeparateProcessesLoseNothing) {
    test::TempDir dir;
    // Three processes each add 15 notes and save after every one, so saves keep overlapping.
    constexpr int kChildren = 3, kNotes = 15;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Exceptions are caught so the child always leaves through _exit with a code. _exit
            // skips atexit handlers and does not flush stdio buffers copied from the parent.
            int code = 0;
            try {
                usgUsrSig sig(dir.path());
                sig.Load(nullptr);
                for (int i = 0; i < kNotes; ++i) {
                    AddNote(sig, "p.htm", std::to_string(c) + "-" + std::to_string(i));
                    sig.Save(nullptr);
                }
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that threw or crashed fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    usgUsrSig sig(dir.path());
    ASSERT_TRUE(sig.Load(nullptr));
    std::set<std::string> texts;
    for (const auto& note : sig.Notes()) texts.insert(NoteText(note));
    // The set shows that every text arrived. The count shows that none was written twice.
    EXPECT_EQ(texts.size(), static_cast<size_t>(kChildren * kNotes));
    EXPECT_EQ(sig.Notes().Count(), kChildren * kNotes);
}

}  // namespace
}  // namespace folia
