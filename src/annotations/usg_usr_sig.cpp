#include "annotations/usg_usr_sig.h"

#include <filesystem>
#include <system_error>

#include "annotations/usg_publication.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/load_problems.h"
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
    RecordReader(xmlNodePtr node, std::string where, const std::vector<std::string>& patterns,
                 std::vector<std::string>& problems)
        : node_(node), where_(std::move(where)), patterns_(patterns), problems_(problems) {}

    std::string Text(const char* name) const { return xGetNodeText(node_, name); }
    int32_t Int(const char* name) const {
        const std::string text = Text(name);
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
        return {};
    }
    const std::string& Where() const { return where_; }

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

std::string Stamp14(const usgDateTime& t) {
    std::string s = FormatDateTime(t);  // YYYY-MM-DDTHH:MM:SS
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2) + "-" + s.substr(11, 2) +
           s.substr(14, 2) + s.substr(17, 2);
}

// A free dated name beside the file: UsrSig-<what>-YYYYMMDD-HHMMSS[-n].ezh.
std::string DatedName(const std::string& folder, const std::string& what) {
    const std::string base = "UsrSig-" + what + "-" + Stamp14(usgDateTime::Now());
    std::string candidate = JoinPath(folder, base + ".ezh");
    for (int n = 2; FileExists(candidate); ++n)
        candidate = JoinPath(folder, base + "-" + std::to_string(n) + ".ezh");
    return candidate;
}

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

void Refused(const std::string& where, int32_t id, std::vector<std::string>& problems) {
    problems.push_back(where + ": another record has the ID " + std::to_string(id) +
                       "; the first is kept and this one is left out");
}

}  // namespace

usgUsrSig::usgUsrSig(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = UserFolders::FromEnvironment().UserSignatureFolder();
    fileName_ = JoinPath(folder_, kUserSignatureFileName);
}

std::unique_ptr<usgUsrSig> usgUsrSig::ForPublication(const ProjectSettings& project,
                                                     const std::string& userSignatureFolder) {
    auto sig = std::make_unique<usgUsrSig>(usgPublicationFolder(project, userSignatureFolder));
    sig->SetProjectFile(project.ProjectFile);
    return sig;
}

bool usgUsrSig::Load(UserInterface* ui, bool moveAsideUnreadable) {
    problems_.clear();
    movedAside_.clear();
    unreadableReason_.clear();
    if (!FileExists(fileName_)) return false;
    XmlDocument doc = xLoadXML(fileName_, nullptr);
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
        if (!moveAsideUnreadable || ec) keepUnreadable_ = true;
        DebugLog(text);
        if (ui) {
            ui->ShowMessage(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        }
        return false;
    }
    if (!patternsSet_) patterns_ = RegionalDateTimePatterns();

    xmlNodePtr root = doc.Root();
    RecordReader header(root, fileName_, patterns_, problems_);
    DateCreated = header.Date("usgDateCreated");
    ProjectFileName = header.Text("usgProjectFileName");
    ProjectVersion = header.Date("usgProjectVersion");

    long position = 0;
    for (xmlNodePtr node : ChildElements(xGetNode(root, "usgHighlights"))) {
        RecordReader r(node, fileName_ + ": highlight " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = r.Int("id");
        if (id != 0 && highlights_.item(id)) {
            Refused(r.Where(), id, problems_);
            continue;
        }
        highlights_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"), r.Bool("p"),
                        r.Text("un"), id, r.Int("oi"), r.Int("os"), r.Int("cl"), r.Int("cs"));
    }
    position = 0;
    for (xmlNodePtr node : ChildElements(xGetNode(root, "usgNotes"))) {
        RecordReader r(node, fileName_ + ": note " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = r.Int("id");
        if (id != 0 && notes_.item(id)) {
            Refused(r.Where(), id, problems_);
            continue;
        }
        usgNote* note = notes_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"),
                                   r.Bool("p"), r.Text("un"), id);
        long entryPosition = 0;
        for (xmlNodePtr entry : ChildElements(xGetNode(node, "es"))) {
            RecordReader e(entry, r.Where() + ", entry " + std::to_string(++entryPosition),
                           patterns_, problems_);
            const int32_t entryID = e.Int("id");
            if (entryID != 0 && note->NoteEntries().item(entryID)) {
                Refused(e.Where(), entryID, problems_);
                continue;
            }
            note->NoteEntries().Add(e.Text("un"), e.Date("d"), ToCrLf(e.Text("t")), entryID);
        }
    }
    position = 0;
    for (xmlNodePtr node : ChildElements(xGetNode(root, "usgBookmarks"))) {
        RecordReader r(node, fileName_ + ": bookmark " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = r.Int("id");
        if (id != 0 && bookmarks_.item(id)) {
            Refused(r.Where(), id, problems_);
            continue;
        }
        bookmarks_.Add(r.Text("pr"), r.Text("rr"), r.Date("pv"), r.Int("si"), r.Bool("p"),
                       r.Text("un"), id, r.Text("t"), r.Int("gi"), r.Date("dc"), r.Int("oi"));
    }
    position = 0;
    for (xmlNodePtr node : ChildElements(xGetNode(root, "usgBookmarkGroups"))) {
        RecordReader r(node, fileName_ + ": bookmark group " + std::to_string(++position),
                       patterns_, problems_);
        const int32_t id = r.Int("id");
        if (id != 0 && groups_.item(id)) {
            Refused(r.Where(), id, problems_);
            continue;
        }
        groups_.Add(r.Text("t"), r.Bool("p"), r.Text("un"), id, r.Date("d"), r.Int("oi"));
    }
    position = 0;
    for (xmlNodePtr node : ChildElements(xGetNode(root, "usgColorSets"))) {
        RecordReader r(node, fileName_ + ": colour set " + std::to_string(++position), patterns_,
                       problems_);
        const int32_t id = r.Int("id");
        if (id != 0 && colorSets_.item(id)) {
            Refused(r.Where(), id, problems_);
            continue;
        }
        colorSets_.Add(r.Text("fh"), r.Text("bh"), id, r.Bool("b"), r.Bool("i"), r.Bool("u"));
    }
    loaded_ = true;
    ReportLoadProblems(ui, fileName_, problems_);
    return true;
}

void usgUsrSig::Stamp() {
    DateCreated = usgDateTime::Now();
    const std::string project = projectFile_.empty() ? CurrentProject().ProjectFile : projectFile_;
    std::string name = GetFileName(project, true, true);
    ProjectFileName = name;
    FileTime modified{};
    ProjectVersion =
        FileDateModified(project, modified) ? usgDateTime::FromFileTime(modified) : usgDateTime{};
}

std::string usgUsrSig::Save(UserInterface* ui) {
    if (!loaded_) {
        Stamp();
        loaded_ = true;
    }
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

    std::error_code ec;
    // The folder holds personal annotations: only the user may look into a folder made here.
    if (std::filesystem::create_directories(folder_, ec)) {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ignored);
    }
    if (ec)
        throw Error("The folder " + folder_ +
                    " for your annotations cannot be created: " + ec.message());
    std::string target = fileName_;
    if (keepUnreadable_ && FileExists(fileName_)) {
        target = DatedName(folder_, "saved");
        const std::string text = "Your annotations are saved to " + target + " because " +
                                 fileName_ + " could not be read and is left as it is.";
        DebugLog(text);
        if (ui)
            ui->ShowMessage(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
    }
    writer.SaveTo(target);
    return target;
}

namespace {
std::unique_ptr<usgUsrSig>& Instance() {
    static std::unique_ptr<usgUsrSig> instance;
    return instance;
}
}  // namespace

usgUsrSig* CurrentUserSignature() {
    return Instance().get();
}

std::function<void(const ProjectSettings&)> UserSignatureLoadStep(UserInterface* ui) {
    return [ui](const ProjectSettings& project) {
        auto signature = std::make_unique<usgUsrSig>();
        signature->SetProjectFile(project.ProjectFile);
        signature->Load(ui);
        Instance() = std::move(signature);
    };
}

}  // namespace folia
