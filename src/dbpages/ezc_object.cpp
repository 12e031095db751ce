/*
 * Loads a page definition from its XML file into plain fields and four keyed collections, writes
 * them back into the same or a fresh document, and finds the page it belongs to in the library,
 * deciphering it into the temporary folder when it is enciphered. OpenFromFile clears the object,
 * loads the document and passes its root to Read, which handles each child by element name and
 * uses ItemReader to turn items into collection entries whose errors name the file and item. Save
 * writes the fields back, using KeyedItems to update each stored item in place by its key or
 * append a new one. The loaded document stays in document_ between OpenFromFile and Save, and the
 * database calls pass EZDBid to the database seam.
 */
#include "dbpages/ezc_object.h"

#include <filesystem>
#include <unordered_map>

#include "dbpages/ezc_database_seam.h"
#include "spine/leaf_file_path.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

namespace {

// Reads the items of one container, naming the file and item in every error.
class ItemReader {
  public:
    ItemReader(const std::string& path, xmlNodePtr item, const char* itemName)
        : path_(path), item_(item), itemName_(itemName) {}

    std::string Text(const char* name) const { return xGetNodeText(item_, name); }
    std::string Where() const {
        // Required files are named by their fn element and all other items by id; for example an
        // ezHFE with id "q1" in a.ezc gives 'a.ezc: ezHFE "q1"', and one with no id gives just
        // 'a.ezc: ezHFE'.
        std::string id = xGetNodeText(item_, itemName_ == std::string("RF") ? "fn" : "id");
        return path_ + ": " + itemName_ + (id.empty() ? std::string() : " \"" + id + "\"");
    }
    // "True"/"False" (or a number); empty or missing is false.
    bool Bool(const char* name) const {
        // The location string goes to TextToBool so that a value it cannot read is reported with
        // its file, item and element.
        return TextToBool(Text(name), Where() + ", element " + name);
    }
    // A Boolean that must be present.
    bool RequiredBool(const char* name) const {
        std::string text = Text(name);
        // An empty text counts as absent, so an element that is present but has no text fails here
        // too, before any parsing.
        if (text.empty()) throw Error(Where() + " has no " + name + " value");
        return TextToBool(text, Where() + ", element " + name);
    }
    int32_t RequiredNumber(const char* name) const {
        std::string text = Text(name);
        if (text.empty()) throw Error(Where() + " has no " + name + " value");
        return static_cast<int32_t>(TextToLong(text, Where() + ", element " + name));
    }
    // True only for "TRUE" in any letter case.
    bool IsTrueText(const char* name) const { return ToUpperAscii(Text(name)) == "TRUE"; }

    // Runs one Add call and turns the collection's duplicate-key error (number 457) into one that
    // names the file and item; every other error passes through unchanged. The return type follows
    // the callback, so the reference to the new entry reaches the caller.
    template <typename F>
    auto Adding(F&& add) const -> decltype(add()) {
        try {
            return add();
        } catch (const Error& e) {
            if (e.Number() == 457) throw Error(Where() + " appears twice");
            throw;
        }
    }

  private:
    // Held by reference, so a reader must not outlive the path string; Read creates each reader
    // inside its loops, where the path is still alive.
    const std::string& path_;
    xmlNodePtr item_;
    const char* itemName_;
};

// Returns the named child of root, appending an empty one when it is absent, so Save always has a
// container to fill, even in a document that never had one.
xmlNodePtr Container(xmlDocPtr doc, xmlNodePtr root, const char* name) {
    xmlNodePtr node = xGetNode(root, name);
    return node ? node : xAddElement(doc, root, name);
}

// The items of a container by their key text, read in one pass so that saving a definition
// with many items stays linear. The first item with a key wins, as a search from the top finds.
class KeyedItems {
  public:
    KeyedItems(xmlDocPtr doc, xmlNodePtr container, const char* itemName, const char* keyName)
        : doc_(doc), container_(container), itemName_(itemName) {
        // Only direct element children with the item name are indexed; text nodes and other
        // elements are passed over.
        for (xmlNodePtr n = container->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST itemName) == 0)
                byKey_.emplace(xGetChildText(n, keyName), n);
        }
    }
    // The item with that key, or a new one at the end.
    xmlNodePtr FindOrAdd(const std::string& key) {
        // One emplace both looks up the key and reserves it. A new element is appended only when
        // the key was absent, and it is stored under that key, so a repeated FindOrAdd for the
        // same key returns the same node.
        auto [it, added] = byKey_.emplace(key, nullptr);
        if (added) it->second = xAddElement(doc_, container_, itemName_);
        return it->second;
    }

  private:
    xmlDocPtr doc_;
    xmlNodePtr container_;
    const char* itemName_;
    std::unordered_map<std::string, xmlNodePtr> byKey_;
};

}  // namespace

// The folders are copied from the project when the object is built; SetLibraryFolder and
// SetTempFolder can replace them afterwards.
ezcObject::ezcObject() {
    const ProjectSettings& project = CurrentProject();
    libraryFolder_ = project.LibraryFolder;
    tempFolder_ = project.TempFolder;
}

// Resets what describes the loaded definition and drops the XML document, but keeps FilePath, the
// status, the temporary-copy paths, the folders and the user interface.
void ezcObject::Clear() {
    PageType.clear();
    EZDBid.clear();
    AssocHTMLFileName.clear();
    AssocHTMLRelativePath.clear();
    AssocHTMLoriginalSourceFilePath.clear();
    assocEncrypted = false;
    HTMLFormElements.Clear();
    HTMLLinkElements.Clear();
    ResultCells.Clear();
    RequiredFiles.Clear();
    document_ = XmlDocument();
}

int32_t ezcObject::OpenFromFile(const std::string& path, const std::string& tempCopyPath,
                                const std::string& finalPath) {
    status_ = "loading";
    // The copy paths are recorded before the existence check; Save later writes to them instead of
    // FilePath.
    if (!tempCopyPath.empty()) {
        openedFromTempCopy_ = true;
        tempCopyPath_ = tempCopyPath;
        finalPath_ = finalPath;
    }
    // A missing file is reported through the return value, not an exception, and leaves the
    // current contents untouched because Clear has not run yet.
    if (!FileExists(path)) {
        status_ = "ready";
        return kEzcFileMissing;
    }
    Clear();
    FilePath = path;
    // When the document has no root, Read is skipped and PageType stays empty after Clear, which
    // callers can test.
    document_ = xLoadXML(path, ui_);
    try {
        if (xmlNodePtr root = document_.Root()) Read(root, path);
    } catch (...) {
        Clear();
        status_ = "ready";
        throw;
    }
    status_ = "ready";
    return 0;
}

// PageType is the name of the root element. Inside each item, flags and numbers are read before
// Add, so an invalid value fails before the entry is inserted; item containers skip children with
// other element names.
void ezcObject::Read(xmlNodePtr root, const std::string& path) {
    PageType = NodeName(root);
    for (xmlNodePtr child : ChildElements(root)) {
        const std::string name = NodeName(child);
        if (name == "AssociatedHTMLfileName") {
            AssocHTMLFileName = NodeText(child);
        } else if (name == "AssociatedHTMLrelativePath") {
            AssocHTMLRelativePath = NodeText(child);
        } else if (name == "AssociatedHTMLoriginalSourceFilePath") {
            AssocHTMLoriginalSourceFilePath = NodeText(child);
        } else if (name == "EZDBid") {
            EZDBid = NodeText(child);
        } else if (name == "assocEncrypted") {
            assocEncrypted = TextToBool(NodeText(child), path + ": element assocEncrypted");
        } else if (name == "ezHTMLFormElements") {
            for (xmlNodePtr item : ChildElements(child)) {
                if (NodeName(item) != "ezHFE") continue;
                ItemReader r(path, item, "ezHFE");
                // IsMultiLine must be present, mCase counts only the text TRUE, and UseRepWords is
                // false when missing.
                bool multiLine = r.RequiredBool("IsMultiLine");
                bool matchCase = r.IsTrueText("mCase");
                bool replaceWords = r.Bool("UseRepWords");
                auto& element = r.Adding([&]() -> ezHTMLFormElement& {
                    return HTMLFormElements.Add(r.Text("Type"), multiLine, r.Text("tagName"),
                                                r.Text("id"), r.Text("ElementName"),
                                                r.Text("AssocEZDBF"));
                });
                // These fields are assigned after Add because Add takes only the identifying
                // fields.
                element.SearchInstructions = r.Text("searchIns");
                element.InstructionData = r.Text("insData");
                element.MatchCase = matchCase;
                element.ReplaceWords = replaceWords;
            }
        } else if (name == "ezHTMLLinkElements") {
            for (xmlNodePtr item : ChildElements(child)) {
                if (NodeName(item) != "ezHLE") continue;
                ItemReader r(path, item, "ezHLE");
                auto& link = r.Adding([&]() -> ezHTMLLinkElement& {
                    return HTMLLinkElements.Add(r.Text("Link"), r.Text("Text"),
                                                r.IsTrueText("hasImage"), r.Text("ImageSrc"),
                                                r.Text("ImageDescription"), r.Text("id"));
                });
                // customLink, like hasImage above, counts as true only for the text TRUE and never
                // raises an error.
                link.isCustomLink = r.IsTrueText("customLink");
                link.LinkAction = r.Text("linkAction");
                link.ActionData = r.Text("actionData");
                link.ActionData2 = r.Text("actionData2");
            }
        } else if (name == "ezResultCells") {
            for (xmlNodePtr item : ChildElements(child)) {
                if (NodeName(item) != "EZRC") continue;
                ItemReader r(path, item, "EZRC");
                // Height, width, iMAR and iicell are all required, so a cell missing any one of
                // them makes the whole open fail.
                int32_t height = r.RequiredNumber("iHeight");
                int32_t width = r.RequiredNumber("iWidth");
                bool keepAspect = r.RequiredBool("iMAR");
                bool imageCell = r.RequiredBool("iicell");
                bool asHtml = r.Bool("InsertAsHTML");
                bool noComma = r.Bool("NoComma");
                bool currency = r.Bool("FormatAsCurrency");
                // Cells are keyed by id; desc is only their description.
                auto& cell = r.Adding([&]() -> ezResultCell& {
                    return ResultCells.Add(r.Text("desc"), r.Text("id"));
                });
                cell.AssocEZDBF = r.Text("AssocEZDBF");
                cell.DefaultValue = r.Text("def");
                cell.ImageHeight = height;
                cell.ImageWidth = width;
                cell.ImageMaintainAspect = keepAspect;
                cell.IsImageCell = imageCell;
                cell.ViewSpecialAction = r.Text("vspa");
                cell.ViewSpecialData = r.Text("vspaData");
                cell.ImageSetID = r.Text("imageSetID");
                cell.IfTrue = r.Text("IfTrue");
                cell.IfFalse = r.Text("IfFalse");
                cell.Prefix = r.Text("Prefix");
                cell.Suffix = r.Text("Suffix");
                cell.IfResultIsMissing = r.Text("IfResultIsMissing");
                cell.InsertAsHTML = asHtml;
                cell.NoComma = noComma;
                cell.FormatAsCurrency = currency;
            }
        } else if (name == "ezRFS") {
            for (xmlNodePtr item : ChildElements(child)) {
                if (NodeName(item) != "RF") continue;
                ItemReader r(path, item, "RF");
                bool encrypted = r.Bool("ec");
                // The returned entry is not needed, because Add already sets every field a
                // required file stores.
                r.Adding([&]() -> ezReqdFile& {
                    return RequiredFiles.Add(r.Text("fn"), r.Text("ft"), encrypted);
                });
            }
        } else if (name != "initNode") {
            TraceUnsupportedNode(name, path);
        }
    }
}

void ezcObject::Save(const std::string& targetFile, const std::string& pageType,
                     bool suppressWait) {
    SilentUserInterface silent;
    // Progress is shown on ui_ unless suppressWait is set or no interface is set, in which case a
    // silent one takes its place; the Hide guard below hides it on every exit, including a throw.
    UserInterface& ui = (ui_ && !suppressWait) ? *ui_ : silent;
    ui.ShowProgress("Saving Options...");
    struct Hide {
        UserInterface& ui;
        ~Hide() { ui.HideProgress(); }
    } hide{ui};

    // The root name is taken first from the pageType argument, then from the loaded PageType, then
    // ezHTMLStaticPage; for example, an empty pageType with PageType "X" gives the root "X".
    const std::string rootName =
        !pageType.empty() ? pageType : (!PageType.empty() ? PageType : "ezHTMLStaticPage");
    XmlDocument fresh;
    XmlDocument* doc = &document_;
    // A target file always gets a fresh document, so elements of the loaded document that are not
    // modelled here are not carried over, and document_ stays unchanged.
    if (!targetFile.empty()) {
        fresh = xInitDocument(rootName);
        xAddElement(fresh.get(), fresh.Root(), "initNode");
        doc = &fresh;
    } else if (document_.Empty()) {
        document_ = xInitDocument(rootName);
        xAddElement(document_.get(), document_.Root(), "initNode");
    }
    xmlDocPtr d = doc->get();
    xmlNodePtr root = doc->Root();
    xSetNodeText(d, root, "AssociatedHTMLfileName", AssocHTMLFileName);
    xSetNodeText(d, root, "AssociatedHTMLrelativePath", AssocHTMLRelativePath);
    xSetNodeText(d, root, "AssociatedHTMLoriginalSourceFilePath", AssocHTMLoriginalSourceFilePath);
    xSetNodeText(d, root, "EZDBid", EZDBid);
    xSetNodeText(d, root, "assocEncrypted", BoolToText(assocEncrypted));

    // Stored items are matched by id and overwritten field by field; in the loaded document, items
    // that no collection entry names are left in place.
    KeyedItems forms(d, Container(d, root, "ezHTMLFormElements"), "ezHFE", "id");
    for (const auto& e : HTMLFormElements) {
        xmlNodePtr item = forms.FindOrAdd(e->ID);
        xSetNodeText(d, item, "Type", e->hfeType);
        xSetNodeText(d, item, "IsMultiLine", BoolToText(e->MultiLine));
        xSetNodeText(d, item, "tagName", e->TagName);
        // id is written as well, so a newly appended item carries the key that the next KeyedItems
        // pass matches on.
        xSetNodeText(d, item, "id", e->ID);
        xSetNodeText(d, item, "ElementName", e->ElementName());
        xSetNodeText(d, item, "AssocEZDBF", e->AssocDBFieldName);
        xSetNodeText(d, item, "searchIns", e->SearchInstructions);
        xSetNodeText(d, item, "insData", e->InstructionData);
        xSetNodeText(d, item, "mCase", BoolToText(e->MatchCase));
        xSetNodeText(d, item, "UseRepWords", BoolToText(e->ReplaceWords));
    }
    KeyedItems links(d, Container(d, root, "ezHTMLLinkElements"), "ezHLE", "id");
    for (const auto& l : HTMLLinkElements) {
        xmlNodePtr item = links.FindOrAdd(l->ID);
        xSetNodeText(d, item, "Link", l->Link);
        xSetNodeText(d, item, "Text", l->Text);
        xSetNodeText(d, item, "hasImage", BoolToText(l->hasImage));
        xSetNodeText(d, item, "ImageSrc", l->ImageSrc);
        xSetNodeText(d, item, "ImageDescription", l->ImageDescription);
        xSetNodeText(d, item, "id", l->ID);
        xSetNodeText(d, item, "customLink", BoolToText(l->isCustomLink));
        xSetNodeText(d, item, "linkAction", l->LinkAction);
        xSetNodeText(d, item, "actionData", l->ActionData);
        xSetNodeText(d, item, "actionData2", l->ActionData2);
    }
    KeyedItems cells(d, Container(d, root, "ezResultCells"), "EZRC", "id");
    for (const auto& c : ResultCells) {
        xmlNodePtr item = cells.FindOrAdd(c->ID);
        xSetNodeText(d, item, "desc", c->Description);
        xSetNodeText(d, item, "id", c->ID);
        xSetNodeText(d, item, "AssocEZDBF", c->AssocEZDBF);
        xSetNodeText(d, item, "def", c->DefaultValue);
        xSetNodeText(d, item, "iHeight", std::to_string(c->ImageHeight));
        xSetNodeText(d, item, "iWidth", std::to_string(c->ImageWidth));
        xSetNodeText(d, item, "iMAR", BoolToText(c->ImageMaintainAspect));
        xSetNodeText(d, item, "iicell", BoolToText(c->IsImageCell));
        xSetNodeText(d, item, "vspa", c->ViewSpecialAction);
        xSetNodeText(d, item, "vspaData", c->ViewSpecialData);
        xSetNodeText(d, item, "imageSetID", c->ImageSetID);
        xSetNodeText(d, item, "IfTrue", c->IfTrue);
        xSetNodeText(d, item, "IfFalse", c->IfFalse);
        xSetNodeText(d, item, "Prefix", c->Prefix);
        xSetNodeText(d, item, "Suffix", c->Suffix);
        xSetNodeText(d, item, "IfResultIsMissing", c->IfResultIsMissing);
        xSetNodeText(d, item, "InsertAsHTML", BoolToText(c->InsertAsHTML));
        xSetNodeText(d, item, "NoComma", BoolToText(c->NoComma));
        xSetNodeText(d, item, "FormatAsCurrency", BoolToText(c->FormatAsCurrency));
    }
    // Required files are matched by fn, the same key the collection uses.
    KeyedItems files(d, Container(d, root, "ezRFS"), "RF", "fn");
    for (const auto& f : RequiredFiles) {
        xmlNodePtr item = files.FindOrAdd(f->FileName);
        xSetNodeText(d, item, "fn", f->FileName);
        xSetNodeText(d, item, "ft", f->FileType);
        xSetNodeText(d, item, "ec", BoolToText(f->Encrypted));
    }

    // Saving to a target file returns here and never touches the temporary copy or FilePath.
    if (!targetFile.empty()) {
        doc->Save(targetFile);
        return;
    }
    // A definition opened from a temporary copy is written to that copy and never to FilePath.
    if (openedFromTempCopy_) {
        doc->Save(tempCopyPath_);
        // With no final path, only the copy is updated. A final path that is an existing folder
        // gets the copy's file name added: copy /t/a.ezc with final path /lib/x gives
        // /lib/x/a.ezc; otherwise the final path is the target file itself.
        if (!finalPath_.empty()) {
            // The definition and its page go from the copy's folder to their final place.
            std::string finalFile = FolderExists(finalPath_)
                                        ? JoinPath(finalPath_, GetFileName(tempCopyPath_))
                                        : finalPath_;
            if (!CopyFile(tempCopyPath_, finalFile, true))
                throw Error(finalFile + ": the page definition cannot be copied there");
            // The page is looked for beside the temporary copy and is placed beside the final
            // definition; an empty page name, or a page missing from the copy's folder, is skipped
            // without error.
            std::string page = JoinPath(GetParentFolder(tempCopyPath_), AssocHTMLFileName);
            if (!AssocHTMLFileName.empty() && FileExists(page)) {
                std::string finalPage = JoinPath(GetParentFolder(finalFile), AssocHTMLFileName);
                if (!CopyFile(page, finalPage, true))
                    throw Error(finalPage + ": the page cannot be copied there");
            }
        }
        return;
    }
    // FilePath is used only when there is neither a target file nor a temporary copy.
    if (FilePath.empty()) throw Error("The page definition has no file to be saved to");
    doc->Save(FilePath);
}

// Empties three of the four collections, leaving the result cells and the loaded document as they
// are, and marks the status.
void ezcObject::cancel() {
    HTMLFormElements.Clear();
    HTMLLinkElements.Clear();
    RequiredFiles.Clear();
    status_ = "cancelled";
}

void ezcObject::CopyFieldDataToEZDB() const {
    // Values of an earlier submission (of this or another page) never narrow this one.
    RequireDatabaseSeam("CopyFieldDataToEZDB").ClearFieldData(EZDBid);
    // Elements are copied in insertion order, and each one decides for itself whether it is bound
    // to a field.
    for (const auto& element : HTMLFormElements) element->CopyDataToEZDB(EZDBid);
}

// Like the two methods that follow, this passes EZDBid to the database seam and gives
// RequireDatabaseSeam its own name.
std::shared_ptr<ezRecordset> ezcObject::RunQuery() const {
    return RequireDatabaseSeam("RunQuery").RunQuery(EZDBid);
}

std::shared_ptr<ezRecordset> ezcObject::SetupRegSearch(const std::string& sCountyName) const {
    return RequireDatabaseSeam("SetupRegSearch").SetupRegSearch(EZDBid, sCountyName);
}

std::string ezcObject::GetEZDBqueryString() const {
    return RequireDatabaseSeam("GetEZDBqueryString").GetEZDBqueryString(EZDBid);
}

std::string ezcObject::StoredAssocPage() const {
    return LibraryFilePath(libraryFolder_, AssocHTMLRelativePath, AssocHTMLFileName);
}

// A page that is not enciphered is returned where it is. Otherwise the page is deciphered into the
// temporary folder under its file name alone, and each enciphered required file is deciphered
// under the same folder by its own relative name, with backslashes turned into slashes; for
// example img\logo.gif goes to img/logo.gif inside the temporary folder.
std::string ezcObject::ActualAssocPage() const {
    const std::string stored = StoredAssocPage();
    if (!assocEncrypted) return stored;
    if (tempFolder_.empty()) throw Error(stored + ": no temporary folder to decipher it into");
    const std::string copy = ResolvePublicationPath(tempFolder_, AssocHTMLFileName);
    DecipherCopy(stored, copy);
    for (const auto& file : RequiredFiles) {
        if (!file->Encrypted) continue;
        std::string source = LibraryFilePath(libraryFolder_, AssocHTMLRelativePath, file->FileName);
        std::string target =
            ResolvePublicationPath(tempFolder_, ReplaceAll(file->FileName, "\\", "/"));
        std::error_code ec;
        // The error_code overload does not throw, so a folder that already exists is not an error
        // here.
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
        DecipherCopy(source, target);
    }
    // The deciphered copy is returned, not the stored page.
    return copy;
}

void ezcObject::EncryptAssocPage() {
    if (assocEncrypted) return;
    const std::string stored = StoredAssocPage();
    // A page left enciphered by an interrupted pass is only recorded as such.
    if (GetPageCipherState(stored) != PageCipherState::Enciphered) Encipher(stored);
    // The flag is set only after Encipher returns, so an Encipher that throws leaves the
    // definition still recorded as plain.
    assocEncrypted = true;
}

void ezcObject::DecryptAssocPage() {
    if (!assocEncrypted) return;
    const std::string stored = StoredAssocPage();
    // Every header state other than Plain is passed to Decipher, and the flag is cleared only
    // after it returns.
    if (GetPageCipherState(stored) != PageCipherState::Plain) Decipher(stored);
    assocEncrypted = false;
}

}  // namespace folia
