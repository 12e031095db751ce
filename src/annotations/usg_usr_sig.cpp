/*
 * Reads, writes and keeps in step the user signature file, the XML file of a user's highlights,
 * notes, bookmarks, bookmark groups and colour sets. Load parses it into the collections through
 * RecordReader, which reads bad values as empty and notes them, and ExplicitIDs, which settles
 * missing and repeated IDs. Load also keeps a stamp of the file and a snapshot (base_) of what it
 * read. Save writes only when something changed, and under the lock merges first when another
 * reader has written the file since, or writes beside a file that cannot be read. Refresh merges
 * outside changes without writing, TakeSharedRecords moves a publication's records out of a shared
 * file, and the load step installs the single current signature.
 */
#include "annotations/usg_usr_sig.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "annotations/usg_file_lock.h"
#include "annotations/usg_publication.h"
#include "annotations/usg_text.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/load_problems.h"
#include "support/publication_path.h"
#include "support/settings_io.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// Reads the children of one record by name; unreadable values read as the empty value and are
// noted with the record and the child.
class RecordReader {
  public:
    // patterns and problems are held by reference and must outlive the reader; where names the
    // record in every note.
    RecordReader(xmlNodePtr node, std::string where, const std::vector<std::string>& patterns,
                 std::vector<std::string>& problems)
        : node_(node), where_(std::move(where)), patterns_(patterns), problems_(problems) {}

    std::string Text(const char* name) const { return xGetNodeText(node_, name); }
    int32_t Int(const char* name) const {
        const std::string text = Text(name);
        // An empty value reads as 0 without a note; other text that is not a whole number is noted
        // and reads as 0.
        if (text.empty()) return 0;
        if (auto value = ReadInt32Value(text)) return *value;
        Note(name, text, "a whole number");
        return 0;
    }
    bool Bool(const char* name) const {
        const std::string text = Text(name);
        if (auto value = ReadBoolValue(text)) return *value;
        Note(name, text, "True or False");
        return false;
    }
    usgDateTime Date(const char* name) const {
        const std::string text = Text(name);
        if (auto value = ParseDateTime(text, patterns_)) return *value;
        Note(name, text, "a date");
        // A value that does not parse reads as the default usgDateTime.
        return {};
    }
    const std::string& Where() const { return where_; }
    // Returns the shared list as mutable from a const reader, so helpers given a const
    // RecordReader can still add notes.
    std::vector<std::string>& Problems() const { return problems_; }

  private:
    void Note(const char* name, const std::string& text, const char* expected) const {
        problems_.push_back(where_ + ": " + name + " '" + text + "' is not " + expected +
                            "; read as empty");
    }

    xmlNodePtr node_;
    std::string where_;
    const std::vector<std::string>& patterns_;
    std::vector<std::string>& problems_;
};

// Fills an anchor's quote, page place and orphaned flag from the q, pl and lost children that
// AddFindingFields writes. A null anchor, from a record that was not added, is passed over.
void ReadFindingFields(xmlNodePtr record, const RecordReader& r, usgAnchor* a) {
    if (!a) return;
    if (xmlNodePtr q = xGetNode(record, "q")) {
        a->Quote.Exact = xGetNodeText(q, "x");
        a->Quote.Prefix = xGetNodeText(q, "b");
        a->Quote.Suffix = xGetNodeText(q, "a");
        const std::string start = xGetNodeText(q, "o");
        const auto value = ReadInt32Value(start);
        if (!start.empty() && !value) {
            r.Problems().push_back(r.Where() + ": the quote's position '" + start +
                                   "' is not a whole number; read as unknown");
        }
        // Start is -1 (unknown) when o is missing, empty or not a whole number. A problem is noted
        // only when o held text that did not read.
        a->Quote.Start = value && !start.empty() ? *value : -1;
    }
    if (xmlNodePtr place = xGetNode(record, "pl")) {
        a->Place.Title = xGetNodeText(place, "t");
        a->Place.LeafKey = xGetNodeText(place, "k");
        for (xmlNodePtr title : ChildElements(xGetNode(place, "br")))
            a->Place.Branches.push_back(NodeText(title));
    }
    // A record without lost reads as not orphaned, since Bool returns false for anything it cannot
    // read.
    a->Orphaned = r.Bool("lost");
}

// Relies on FormatDateTime's fixed layout YYYY-MM-DDTHH:MM:SS and picks its digits by position (0,
// 5, 8, 11, 14, 17) to give YYYYMMDD-HHMMSS.
std::string Stamp14(const usgDateTime& t) {
    std::string s = FormatDateTime(t);  // YYYY-MM-DDTHH:MM:SS
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2) + "-" + s.substr(11, 2) +
           s.substr(14, 2) + s.substr(17, 2);
}

// A free dated name beside the file: UsrSig-<what>-YYYYMMDD-HHMMSS[-n].ezh.
std::string DatedName(const std::string& folder, const std::string& what) {
    const std::string base = "UsrSig-" + what + "-" + Stamp14(usgDateTime::Now());
    std::string candidate = JoinPath(folder, base + ".ezh");
    // The first candidate has no suffix; the next free ones end in -2, then -3 and so on, and a
    // name is taken only when no file has it.
    for (int n = 2; FileExists(candidate); ++n)
        candidate = JoinPath(folder, base + "-" + std::to_string(n) + ".ezh");
    return candidate;
}

// Note entry text is written through ToLf and read back through ToCrLf, so after a round trip its
// line ends are CR LF.
std::string ToLf(const std::string& text) {
    return ReplaceAll(text, "\r\n", "\n");
}
std::string ToCrLf(const std::string& text) {
    return ReplaceAll(text, "\n", "\r\n");
}

void AddInt(xmlDocPtr doc, xmlNodePtr parent, const char* name, int32_t value) {
    xAddElement(doc, parent, name, std::to_string(value));
}
void AddBool(xmlDocPtr doc, xmlNodePtr parent, const char* name, bool value) {
    xAddElement(doc, parent, name, BoolToText(value));
}
void AddDate(xmlDocPtr doc, xmlNodePtr parent, const char* name, const usgDateTime& value) {
    xAddElement(doc, parent, name, FormatDateTime(value));
}

// The fields that find an annotation again in a new edition follow the children of the stored
// form, each in an element of its own, so a reader that knows only the stored form passes over
// them: "q" (the quote: "x" the words, "b" those before, "a" those after, "o" their position),
// "pl" (the page: "t" title, "k" leaf key, "br" the branch titles, one "t" each) and "lost"
// ("True" for a record whose words the page no longer has).
void AddFindingFields(xmlDocPtr doc, xmlNodePtr record, const usgAnchor& a) {
    // A record without quote words writes no q and reads back without a quote.
    if (!a.Quote.Exact.empty()) {
        xmlNodePtr q = xAddElement(doc, record, "q");
        AddSettingText(doc, q, "x", a.Quote.Exact);
        AddSettingText(doc, q, "b", a.Quote.Prefix);
        AddSettingText(doc, q, "a", a.Quote.Suffix);
        AddInt(doc, q, "o", a.Quote.Start);
    }
    // pl is written only when the place differs from an empty usgPagePlace; br is written even
    // with no branch titles.
    if (a.Place != usgPagePlace{}) {
        xmlNodePtr place = xAddElement(doc, record, "pl");
        AddSettingText(doc, place, "t", a.Place.Title);
        AddSettingText(doc, place, "k", a.Place.LeafKey);
        xmlNodePtr branches = xAddElement(doc, place, "br");
        for (const auto& title : a.Place.Branches) AddSettingText(doc, branches, "t", title);
    }
    // lost is written only for an orphaned record.
    if (a.Orphaned) AddBool(doc, record, "lost", true);
}

void Refused(const std::string& where, int32_t id, std::vector<std::string>& problems) {
    problems.push_back(where + ": another record has the ID " + std::to_string(id) +
                       "; the first is kept and this one is left out");
}

// Tells one version of a file from another: a save renames a new file over the old one, so the
// device, inode, size and modification time change with every write. Empty when there is none.
std::string FileStamp(const std::string& path) {
    // stat fails for a missing file and the stamp is then empty, which Save treats as changed.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// The IDs the records of one container give, read before any record is added, so a record
// without an ID takes an ID that no later record of the file holds.
class ExplicitIDs {
  public:
    // Collects every nonzero ID that reads as a whole number, and the largest of them, before any
    // record is added, so that a free ID given to an earlier record cannot clash with an explicit
    // ID further down the same list.
    explicit ExplicitIDs(xmlNodePtr list) {
        for (xmlNodePtr node : ChildElements(list)) {
            const auto id = ReadInt32Value(xGetNodeText(node, "id"));
            if (id && *id != 0) {
                ids_.insert(*id);
                largest_ = std::max(largest_, *id);
            }
        }
    }
    // The record's ID, a free one for a record without an ID; 0 (the record is left out, and
    // noted) when the ID is held by an earlier record.
    template <class Collection>
    int32_t Take(const RecordReader& r, const Collection& collection) const {
        int32_t id = r.Int("id");
        // An ID of 0, or one that did not read and so came back as 0, asks the collection for a
        // free ID, avoiding every ID claimed in this list.
        if (id == 0) return collection.NextFreeID(&ids_, largest_);
        // A nonzero ID already in the collection belongs to an earlier record: this one is refused
        // and 0 returned.
        if (collection.item(id)) {
            Refused(r.Where(), id, r.Problems());
            return 0;
        }
        return id;
    }

  private:
    std::unordered_set<int32_t> ids_;
    int32_t largest_ = 0;
};

}  // namespace

// An empty folder falls back to the user's signature folder from the environment; the file is
// always the standard name in the folder.
usgUsrSig::usgUsrSig(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = UserFolders::FromEnvironment().UserSignatureFolder();
    fileName_ = JoinPath(folder_, kUserSignatureFileName);
}

// A bare file name has no parent folder, so the current folder "." is used. The given path
// replaces the standard file name.
std::unique_ptr<usgUsrSig> usgUsrSig::FromFile(const std::string& path) {
    auto sig =
        std::make_unique<usgUsrSig>(GetParentFolder(path).empty() ? "." : GetParentFolder(path));
    sig->fileName_ = path;
    return sig;
}

// A fresh, empty signature on the same file with the same date patterns. It reads what is on disk
// without touching this signature's records or state.
usgUsrSig usgUsrSig::OnSameFile() const {
    usgUsrSig other(folder_);
    other.fileName_ = fileName_;
    if (patternsSet_) other.SetRegionalPatterns(patterns_);
    return other;
}

std::unique_ptr<usgUsrSig> usgUsrSig::ForPublication(const ProjectSettings& project,
                                                     const std::string& userSignatureFolder) {
    auto sig = std::make_unique<usgUsrSig>(usgPublicationFolder(project, userSignatureFolder));
    sig->SetProjectFile(project.ProjectFile);
    return sig;
}

bool usgUsrSig::Load(UserInterface* ui, bool moveAsideUnreadable) {
    // Results of an earlier Load are cleared first; the collections themselves are not emptied
    // here.
    problems_.clear();
    movedAside_.clear();
    unreadableReason_.clear();
    if (!FileExists(fileName_)) return false;
    // Taken before reading: a file replaced meanwhile then reads as changed at the next Save.
    const std::string stamp = FileStamp(fileName_);
    XmlDocument doc = xLoadXML(fileName_, nullptr, kNoFileLimit);
    // An empty document stands for a file that did not parse. The parser's error, when it gives
    // one, replaces the generic reason.
    if (doc.Empty()) {
        unreadableReason_ = "it is empty";
        if (const auto& e = doc.ParseError()) {
            unreadableReason_ = e->reason + " (line " + std::to_string(e->line) + ", position " +
                                std::to_string(e->linePos) + ")";
        }
        std::string text =
            "Your annotations file " + fileName_ + " could not be read: " + unreadableReason_;
        std::error_code ec;
        if (moveAsideUnreadable) {
            const std::string aside = DatedName(folder_, "unreadable");
            std::filesystem::rename(fileName_, aside, ec);
            if (!ec) {
                movedAside_ = aside;
                text += ".\r\nIt has been kept as " + aside +
                        "; the reader starts without annotations.";
            } else {
                text += ".\r\nIt could not be moved aside (" + ec.message() +
                        "), so it is left as it is and new annotations will be saved beside it.";
            }
        }
        // keepUnreadable_ is set whenever the file stays in place, either because moving it aside
        // was not asked for or because the rename failed. Save then writes beside it rather than
        // over it.
        if (!moveAsideUnreadable || ec) keepUnreadable_ = true;
        DebugLog(text);
        if (ui) {
            ui->ShowMessage(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        }
        return false;
    }
    // Regional date patterns are used unless SetRegionalPatterns gave others.
    if (!patternsSet_) patterns_ = RegionalDateTimePatterns();

    xmlNodePtr root = doc.Root();
    RecordReader header(root, fileName_, patterns_, problems_);
    DateCreated = header.Date("usgDateCreated");
    ProjectFileName = header.Text("usgProjectFileName");
    ProjectVersion = header.Date("usgProjectVersion");

    // position numbers records from 1 within each list for the problem notes, and is reset for
    // every list.
    long position = 0;
    xmlNodePtr list = xGetNode(root, "usgHighlights");
    // Each list, and each note's entries, get their own ExplicitIDs, so an ID is only checked
    // against records of the same collection.
    ExplicitIDs ids(list);
    for (xmlNodePtr node : ChildElements(list)) {
        RecordReader r(node, fileName_ + ": highlight " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = ids.Take(r, highlights_);
        if (id == 0) continue;
        // Each child is looked up by the name WriteTo gives it, so the order of children in the
        // file does not matter.
        ReadFindingFields(
            node, r,
            highlights_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"), r.Bool("p"),
                            r.Text("un"), id, r.Int("oi"), r.Int("os"), r.Int("cl"), r.Int("cs")));
    }
    position = 0;
    list = xGetNode(root, "usgNotes");
    ids = ExplicitIDs(list);
    for (xmlNodePtr node : ChildElements(list)) {
        RecordReader r(node, fileName_ + ": note " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = ids.Take(r, notes_);
        if (id == 0) continue;
        usgNote* note = notes_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"),
                                   r.Bool("p"), r.Text("un"), id);
        ReadFindingFields(node, r, note);
        long entryPosition = 0;
        xmlNodePtr entries = xGetNode(node, "es");
        ExplicitIDs entryIDs(entries);
        for (xmlNodePtr entry : ChildElements(entries)) {
            RecordReader e(entry, r.Where() + ", entry " + std::to_string(++entryPosition),
                           patterns_, problems_);
            const int32_t entryID = entryIDs.Take(e, note->NoteEntries());
            if (entryID == 0) continue;
            // Entry text gets CR LF line ends, undoing the LF that WriteTo stores.
            note->NoteEntries().Add(e.Text("un"), e.Date("d"), ToCrLf(e.Text("t")), entryID);
        }
    }
    position = 0;
    list = xGetNode(root, "usgBookmarks");
    ids = ExplicitIDs(list);
    for (xmlNodePtr node : ChildElements(list)) {
        RecordReader r(node, fileName_ + ": bookmark " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = ids.Take(r, bookmarks_);
        if (id == 0) continue;
        ReadFindingFields(
            node, r,
            bookmarks_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"), r.Bool("p"),
                           r.Text("un"), id, r.Text("t"), r.Int("gi"), r.Date("dc"), r.Int("oi")));
    }
    position = 0;
    list = xGetNode(root, "usgBookmarkGroups");
    ids = ExplicitIDs(list);
    for (xmlNodePtr node : ChildElements(list)) {
        RecordReader r(node, fileName_ + ": bookmark group " + std::to_string(++position),
                       patterns_, problems_);
        const int32_t id = ids.Take(r, groups_);
        if (id == 0) continue;
        groups_.Add(r.Text("t"), r.Bool("p"), r.Text("un"), id, r.Date("d"), r.Int("oi"));
    }
    position = 0;
    list = xGetNode(root, "usgColorSets");
    ids = ExplicitIDs(list);
    for (xmlNodePtr node : ChildElements(list)) {
        RecordReader r(node, fileName_ + ": colour set " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = ids.Take(r, colorSets_);
        if (id == 0) continue;
        colorSets_.Add(r.Text("fh"), r.Text("bh"), id, r.Bool("b"), r.Bool("i"), r.Bool("u"));
    }
    // Only a complete read marks the signature loaded and sets the stamp and the base_ snapshot.
    // dirty_ is cleared so that Dirty() reports only later changes.
    loaded_ = true;
    fileStamp_ = stamp;
    base_ = TakeSnapshot(*this);
    dirty_ = false;
    ReportLoadProblems(ui, fileName_, problems_);
    return true;
}

namespace {
// The project file is a native path: a "\\" in a folder's name is part of that name.
std::string NativeFileName(const std::string& path) {
    // Only '/' separates folders here. A path without one is returned whole, since rfind's npos +
    // 1 wraps to 0.
    return path.substr(path.rfind('/') + 1);
}
}  // namespace

std::string usgUsrSig::ProjectFile() const {
    // A project file set on this signature wins; otherwise the current project's is used.
    return projectFile_.empty() ? CurrentProject().ProjectFile : projectFile_;
}

// Header for a signature that never loaded a file: the time now, the project's file name, and the
// project file's modification time, or the default date when that cannot be read.
void usgUsrSig::Stamp() {
    DateCreated = usgDateTime::Now();
    const std::string project = ProjectFile();
    ProjectFileName = NativeFileName(project);
    FileTime modified{};
    ProjectVersion =
        FileDateModified(project, modified) ? usgDateTime::FromFileTime(modified) : usgDateTime{};
}

// Edits made through the collections show as a difference from the base_ snapshot; dirty_ counts
// as changed even when the snapshot matches.
bool usgUsrSig::Dirty() const {
    return dirty_ || TakeSnapshot(*this) != base_;
}

std::string usgUsrSig::Save(UserInterface* ui) {
    // With nothing changed, nothing is written and the usual file name is returned.
    if (!Dirty()) return fileName_;
    // Texts are normalised to storable UTF-8 before writing, the header's project file name
    // through usgStoreText.
    NormaliseTexts(*this);
    ProjectFileName = usgStoreText(ProjectFileName);
    // The folders hold personal annotations: only the user may look into folders made here.
    MakePrivateFolder(folder_);
    std::string target = fileName_;
    std::string reason;
    bool firstAside = false;
    {
        // The stamp check, any merge and the write all happen while the lock object is alive.
        usgFileLock lock(fileName_ + ".lock");
        changedByOthers_ = false;
        if (keepUnreadable_ && FileExists(fileName_)) {
            reason = " could not be read and is left as it is.";
        } else if (fileStamp_.empty() || FileStamp(fileName_) != fileStamp_) {
            // Another reader wrote the file since this one last read or wrote it.
            usgUsrSig disk = OnSameFile();
            // The disk copy is read without messages. MergeFromDisk brings its records into this
            // signature, using base_ to tell changes made here from changes made there; its result
            // is kept as changedByOthers_.
            if (disk.Load(nullptr, false)) {
                changedByOthers_ = MergeFromDisk(*this, disk, base_);
                // A signature that never loaded a file takes the header of the file it merges
                // with, rather than stamping a new one.
                if (!loaded_) {
                    DateCreated = disk.DateCreated;
                    ProjectFileName = disk.ProjectFileName;
                    ProjectVersion = disk.ProjectVersion;
                    loaded_ = true;
                }
            } else if (!disk.UnreadableReason().empty()) {
                reason = " can no longer be read (" + disk.UnreadableReason() +
                         ") and is left as it is.";
                keepUnreadable_ = true;
            }
        }
        // Later saves go to the same dated file, and say so once.
        firstAside = !reason.empty() && asideTarget_.empty();
        if (firstAside) asideTarget_ = DatedName(folder_, "saved");
        if (!reason.empty()) target = asideTarget_;
        if (!loaded_) {
            Stamp();
            loaded_ = true;
        }
        WriteTo(target);
        // After writing the real file its new stamp is kept. After writing aside the stamp is
        // emptied, so it never matches the file.
        fileStamp_ = target == fileName_ ? FileStamp(fileName_) : std::string();
    }
    // Taken after the lock is released; it holds what was just written, merges included.
    base_ = TakeSnapshot(*this);
    dirty_ = false;
    if (firstAside) {
        const std::string text =
            "Your annotations are saved to " + target + " because " + fileName_ + reason;
        DebugLog(text);
        if (ui)
            ui->ShowMessage(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
    }
    return target;
}

// Returns the merge result. An unchanged stamp, a file kept as unreadable, or a failed read leave
// everything as it was and return false.
bool usgUsrSig::Refresh() {
    changedByOthers_ = false;
    if (keepUnreadable_ || FileStamp(fileName_) == fileStamp_) return false;
    usgUsrSig disk = OnSameFile();
    if (!disk.Load(nullptr, false)) return false;
    changedByOthers_ = MergeFromDisk(*this, disk, base_);
    // The file as read is what later changes here are told from.
    base_ = TakeSnapshot(disk);
    // The stamp of the file as read goes with the new base_, so the next Save or Refresh compares
    // against that version.
    fileStamp_ = disk.fileStamp_;
    return changedByOthers_;
}

// Builds the whole document from the records in memory and saves it to target, without reading or
// merging what is on disk.
std::string usgUsrSig::WriteTo(const std::string& target) const {
    SettingsWriter writer("usgUsrSig", "", nullptr, true);
    xmlDocPtr doc = writer.Document();
    xmlNodePtr root = writer.Root();
    AddDate(doc, root, "usgDateCreated", DateCreated);
    AddSettingText(doc, root, "usgProjectFileName", ProjectFileName);
    AddDate(doc, root, "usgProjectVersion", ProjectVersion);

    xmlNodePtr list = xAddElement(doc, root, "usgHighlights");
    for (const auto& h : highlights_) {
        xmlNodePtr n = xAddElement(doc, list, "h");
        AddInt(doc, n, "cl", h.CharLength);
        AddInt(doc, n, "cs", h.ColorSetID);
        AddInt(doc, n, "id", h.ID);
        AddBool(doc, n, "p", h.IsPublic);
        AddInt(doc, n, "os", h.OffsetCharStart);
        AddInt(doc, n, "oi", h.OffsetSourceIndex);
        AddSettingText(doc, n, "pr", h.PageRef);
        AddSettingText(doc, n, "rr", h.PageRelRoot);
        AddDate(doc, n, "pv", h.PageVersion);
        AddInt(doc, n, "si", h.SourceIndex);
        AddSettingText(doc, n, "un", h.UserName);
        AddFindingFields(doc, n, h);
    }
    list = xAddElement(doc, root, "usgNotes");
    for (const auto& note : notes_) {
        xmlNodePtr n = xAddElement(doc, list, "n");
        AddInt(doc, n, "id", note.ID);
        AddBool(doc, n, "p", note.IsPublic);
        AddSettingText(doc, n, "pr", note.PageRef);
        AddSettingText(doc, n, "rr", note.PageRelRoot);
        AddDate(doc, n, "pv", note.PageVersion);
        AddInt(doc, n, "si", note.SourceIndex);
        AddSettingText(doc, n, "un", note.UserName);
        xmlNodePtr entries = xAddElement(doc, n, "es");
        for (const auto& entry : note.NoteEntries()) {
            xmlNodePtr e = xAddElement(doc, entries, "e");
            AddDate(doc, e, "d", entry.EntryDate);
            AddInt(doc, e, "id", entry.ID);
            AddSettingText(doc, e, "t", ToLf(entry.Text));
            AddSettingText(doc, e, "un", entry.UserName);
        }
        AddFindingFields(doc, n, note);
    }
    list = xAddElement(doc, root, "usgBookmarks");
    for (const auto& b : bookmarks_) {
        xmlNodePtr n = xAddElement(doc, list, "b");
        AddDate(doc, n, "dc", b.DateCreated);
        AddInt(doc, n, "gi", b.GroupID);
        AddInt(doc, n, "id", b.ID);
        AddBool(doc, n, "p", b.IsPublic);
        AddInt(doc, n, "oi", b.OrderIndex);
        AddSettingText(doc, n, "pr", b.PageRef);
        AddSettingText(doc, n, "rr", b.PageRelRoot);
        AddDate(doc, n, "pv", b.PageVersion);
        AddInt(doc, n, "si", b.SourceIndex);
        AddSettingText(doc, n, "t", b.Text);
        AddSettingText(doc, n, "un", b.UserName);
        AddFindingFields(doc, n, b);
    }
    list = xAddElement(doc, root, "usgBookmarkGroups");
    for (const auto& g : groups_) {
        xmlNodePtr n = xAddElement(doc, list, "g");
        AddDate(doc, n, "d", g.DateCreated);
        AddSettingText(doc, n, "t", g.GroupTitle);
        AddInt(doc, n, "id", g.ID);
        AddBool(doc, n, "p", g.IsPublic);
        AddInt(doc, n, "oi", g.OrderIndex);
        AddSettingText(doc, n, "un", g.UserName);
    }
    list = xAddElement(doc, root, "usgColorSets");
    for (const auto& s : colorSets_) {
        xmlNodePtr n = xAddElement(doc, list, "s");
        AddSettingText(doc, n, "bh", s.BackHTML);
        AddBool(doc, n, "b", s.Bold);
        AddSettingText(doc, n, "fh", s.ForeHTML);
        AddInt(doc, n, "id", s.ID);
        AddBool(doc, n, "i", s.Italic);
        AddBool(doc, n, "u", s.Underline);
    }

    writer.SaveTo(target);
    return target;
}

// Moves this publication's notes, highlights and bookmarks from the signature in a shared folder
// into this one and returns how many AddAllRecords added. With ownPage, only the records it
// accepts are taken. Without ownPage, every record is taken, but only when the shared file names
// this project file, letter case aside. With persist the result is saved, the taken records are
// removed from the shared file, and the old file is kept under a dated name.
long usgUsrSig::TakeSharedRecords(const std::string& sharedFolder, UserInterface* ui, bool persist,
                                  const OwnPage& ownPage) {
    const std::string shared = JoinPath(sharedFolder, kUserSignatureFileName);
    // Nothing is taken when there is no shared file or when it is this signature's own file.
    if (!FileExists(shared) || shared == fileName_) return 0;
    std::optional<usgFileLock> lock;
    // The shared file is locked only when it will be changed.
    if (persist) lock.emplace(shared + ".lock");
    usgUsrSig old(sharedFolder);
    if (patternsSet_) old.SetRegionalPatterns(patterns_);
    // Taken once: a reader that waited for the lock finds the file moved.
    if (!old.Load(nullptr, false)) return 0;
    // Project files are compared by their last path part in lower-case ASCII.
    const std::string mine = ToLowerAscii(NativeFileName(ProjectFile()));
    const bool named = !old.ProjectFileName.empty() && ToLowerAscii(old.ProjectFileName) == mine;
    if (!ownPage && !named) return 0;

    // The records of this publication's pages come here; those of other publications stay.
    usgRecords taken;
    std::vector<int32_t> notes, highlights, bookmarks;
    // Each accepted record is copied into taken, and its ID is kept so it can be removed from the
    // shared file later.
    auto split = [&](auto& from, auto& into, std::vector<int32_t>& ids) {
        for (const auto& record : from) {
            if (ownPage && !ownPage(record)) continue;
            auto copy = std::make_shared<std::decay_t<decltype(record)>>(record);
            into.AddObject(copy);
            ids.push_back(record.ID);
        }
    };
    split(old.Notes(), taken.Notes(), notes);
    split(old.Highlights(), taken.Highlights(), highlights);
    split(old.Bookmarks(), taken.Bookmarks(), bookmarks);
    // Groups and colour sets are copied whole, only when some record was taken, and are not
    // removed from the shared file.
    if (notes.empty() && highlights.empty() && bookmarks.empty()) return 0;
    for (const auto& g : old.BookmarkGroups())
        taken.BookmarkGroups().AddObject(std::make_shared<usgBookmarkGroup>(g));
    for (const auto& c : old.ColorSets())
        taken.ColorSets().AddObject(std::make_shared<usgColorSet>(c));
    const long added = AddAllRecords(*this, taken);
    // The shared header is taken only when this signature loaded no file of its own and the shared
    // file names this project.
    if (!loaded_ && named) {
        DateCreated = old.DateCreated;
        ProjectFileName = old.ProjectFileName;
        ProjectVersion = old.ProjectVersion;
    }
    // Without persist the records are added in memory only and the shared file is left untouched.
    if (!persist) return added;
    MarkChanged();
    // Saving comes before the shared file is touched, so the records are in this signature's file
    // before they leave the shared one.
    Save(ui);
    for (int32_t id : notes) old.Notes().Remove(id);
    for (int32_t id : highlights) old.Highlights().Remove(id);
    for (int32_t id : bookmarks) old.Bookmarks().Remove(id);
    const bool othersLeft =
        old.Notes().Count() + old.Highlights().Count() + old.Bookmarks().Count() > 0;
    // The file as it was is kept under a dated name; what belongs to other publications stays
    // in the shared file for them (and for the reader to list and export).
    const std::string moved = DatedName(sharedFolder, "moved");
    std::error_code ec;
    // With other publications' records left, the original is copied aside and the shared file
    // rewritten without the taken records, but only when the copy succeeded. With none left, the
    // file itself is renamed aside.
    if (othersLeft) {
        std::filesystem::copy_file(shared, moved, ec);
        if (!ec) old.WriteTo(shared);
    } else {
        std::filesystem::rename(shared, moved, ec);
    }
    // A failure here comes after the save, so the records are then in both files; it is raised as
    // an Error.
    if (ec) {
        throw Error("Your annotations of " + shared + " were copied to " + fileName_ + ", but " +
                    shared + " could not be " + (othersLeft ? "kept aside: " : "renamed: ") +
                    ec.message());
    }
    DebugLog("The annotations of this publication in " + shared + " were moved to " + fileName_ +
             "; the old file is " + moved);
    return added;
}

namespace {
// The one signature of the process, owned here. CurrentUserSignature hands out a raw pointer that
// ReleaseUserSignature or the next load step invalidates.
std::unique_ptr<usgUsrSig>& Instance() {
    static std::unique_ptr<usgUsrSig> instance;
    return instance;
}
}  // namespace

usgUsrSig* CurrentUserSignature() {
    return Instance().get();
}

void ReleaseUserSignature() {
    Instance().reset();
}

// Accepts a record whose page file exists under the library folder. Backslashes in the relative
// root become slashes and leading slashes are dropped before joining, the file is looked up with
// letter case aside, and its real path must lie inside the library folder. A record without a page
// reference, or an empty library folder, is never accepted.
usgUsrSig::OwnPage PageOfPublication(const std::string& libraryFolder) {
    return [libraryFolder](const usgAnchor& a) {
        if (a.PageRef.empty() || libraryFolder.empty()) return false;
        std::string relative = a.PageRelRoot;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        const std::string page =
            FindCaseInsensitive(JoinPath(JoinPath(libraryFolder, relative), a.PageRef));
        return FileExists(page) && RealPathInside(page, {libraryFolder}).has_value();
    };
}

// The step run for a project: it loads the project's signature, takes this publication's records
// from the user's shared signature folder and installs the signature as the current one. An Error
// from taking is logged and shown, and the signature is installed all the same.
std::function<void(const ProjectSettings&)> UserSignatureLoadStep(UserInterface* ui) {
    return [ui](const ProjectSettings& project) {
        auto signature = usgUsrSig::ForPublication(project);
        signature->Load(ui);
        try {
            signature->TakeSharedRecords(UserFolders::FromEnvironment().UserSignatureFolder(), ui,
                                         true, PageOfPublication(project.LibraryFolder));
        } catch (const Error& e) {
            DebugLog(e.what());
            if (ui) {
                ui->ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok,
                                MessageIcon::Exclamation);
            }
        }
        Instance() = std::move(signature);
    };
}

}  // namespace folia
