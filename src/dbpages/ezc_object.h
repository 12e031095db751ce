#pragma once
// The page definition (.ezc): binds a page's form elements to database fields, names its link
// actions, its result cells and the further files it needs.

#include <cstdint>
#include <memory>
#include <string>

#include "dbpages/ezc_html_form_elements.h"
#include "dbpages/ezc_html_link_elements.h"
#include "dbpages/ezc_reqd_files.h"
#include "dbpages/ezc_result_cells.h"
#include "support/xml_document.h"

namespace folia {

class ezRecordset;
class UserInterface;

// OpenFromFile's result for a file that does not exist (the object-defined error base + 513).
inline constexpr int32_t kEzcFileMissing = -2147220991;

class ezcObject {
  public:
    // Takes the library and temporary folders of the current project.
    ezcObject();

    std::string PageType;
    std::string EZDBid;
    std::string AssocHTMLFileName;
    std::string AssocHTMLRelativePath;
    std::string AssocHTMLoriginalSourceFilePath;
    bool assocEncrypted = false;
    ezHTMLFormElements HTMLFormElements;
    ezHTMLLinkElements HTMLLinkElements;
    ezResultCells ResultCells;
    ezReqdFiles RequiredFiles;
    std::string FilePath;

    // "loading", "ready" or "cancelled".
    const std::string& Status() const { return status_; }

    const std::string& LibraryFolder() const { return libraryFolder_; }
    void SetLibraryFolder(std::string folder) { libraryFolder_ = std::move(folder); }
    const std::string& TempFolder() const { return tempFolder_; }
    void SetTempFolder(std::string folder) { tempFolder_ = std::move(folder); }
    // Parse errors and the wait window go here; nothing is shown when none is set.
    void SetUserInterface(UserInterface* ui) { ui_ = ui; }

    // 0 when the file was read, kEzcFileMissing when it does not exist. The two optional paths
    // say that path is a temporary copy being edited (tempCopyPath) and where Save puts the
    // page's files afterwards (finalPath, a file or a folder). Throws folia::Error naming the
    // file and element when a required value is missing or not valid; the definition is then
    // left empty.
    int32_t OpenFromFile(const std::string& path, const std::string& tempCopyPath = {},
                         const std::string& finalPath = {});
    // Writes the definition: to targetFile as a fresh document whose root is pageType, or back
    // into the document as loaded (to the temporary copy, then copied to the final place, when
    // opened that way). Throws folia::Error naming the file when it cannot be written.
    void Save(const std::string& targetFile = {}, const std::string& pageType = {},
              bool suppressWait = false);
    void cancel();

    // Empties the working values of the database's fields, then copies in every bound form
    // element's value.
    void CopyFieldDataToEZDB() const;
    std::shared_ptr<ezRecordset> RunQuery() const;
    std::shared_ptr<ezRecordset> SetupRegSearch(const std::string& sCountyName) const;
    std::string GetEZDBqueryString() const;

    // Library folder, AssocHTMLRelativePath, AssocHTMLFileName. Throws folia::Error when the
    // names would leave the library folder.
    std::string StoredAssocPage() const;
    // The page to display: the stored page, or its deciphered copy (with its enciphered
    // required files) in the temporary folder.
    std::string ActualAssocPage() const;
    // Encipher or decipher the stored page in place and record the state; nothing when the
    // state is already the target one.
    void EncryptAssocPage();
    void DecryptAssocPage();

  private:
    void Clear();
    void Read(xmlNodePtr root, const std::string& path);

    std::string status_;
    XmlDocument document_;
    bool openedFromTempCopy_ = false;
    std::string tempCopyPath_;
    std::string finalPath_;
    std::string libraryFolder_;
    std::string tempFolder_;
    UserInterface* ui_ = nullptr;
};

}  // namespace folia
