/*
 * Wraps an ezcObject as the spine's page-definition interface. Open sets up the object with the
 * given folders and user interface, and each wrapper call reads or changes that object's required
 * files and page state, then saves it in place without a wait window.
 */
#include "dbpages/ezc_spine_page_definitions.h"

#include "dbpages/ezc_object.h"
#include "spine/page_cipher.h"
#include "support/error.h"

namespace folia {

namespace {

class ezcSpinePageDefinition : public ezSpinePageDefinition {
  public:
    explicit ezcSpinePageDefinition(std::unique_ptr<ezcObject> object)
        : object_(std::move(object)) {}

    std::string AssocPagePath() const override { return object_->StoredAssocPage(); }
    std::string AssocRelativePath() const override { return object_->AssocHTMLRelativePath; }
    std::vector<std::string> EncipheredRequiredFiles() const override {
        std::vector<std::string> names;
        for (const auto& file : object_->RequiredFiles)
            if (file->Encrypted) names.push_back(file->FileName);
        return names;
    }
    void AddRequiredFile(const std::string& fileName, const std::string& fileType,
                         bool encrypted) override {
        // An entry that already exists keeps its file type; only its enciphered flag is updated.
        if (ezReqdFile* existing = object_->RequiredFiles.item(fileName)) {
            existing->Encrypted = encrypted;
            return;
        }
        object_->RequiredFiles.Add(fileName, fileType, encrypted);
    }
    void SetRequiredFileEncrypted(const std::string& fileName, bool encrypted) override {
        // A file name that is not listed is ignored.
        if (ezReqdFile* existing = object_->RequiredFiles.item(fileName))
            existing->Encrypted = encrypted;
    }
    void SetAssocEncrypted(bool encrypted) override {
        // The page's own header decides what is done: the state the definition records is
        // stale when a run was cut short between the page and its definition.
        const std::string page = object_->StoredAssocPage();
        const PageCipherState state = GetPageCipherState(page);
        if (state == PageCipherState::OtherKey)
            throw Error(page + ": the file was enciphered with another key");
        // The recorded flag is first matched to the page's actual header, so EncryptAssocPage and
        // DecryptAssocPage skip a page already in the target state; for example, a page found
        // enciphered with encrypted true is left untouched.
        object_->assocEncrypted = state == PageCipherState::Enciphered;
        if (encrypted)
            object_->EncryptAssocPage();
        else
            object_->DecryptAssocPage();
    }
    // suppressWait is true, so no progress window is shown during these passes.
    void Save() override { object_->Save({}, {}, true); }

  private:
    std::unique_ptr<ezcObject> object_;
};

}  // namespace

ezcSpinePageDefinitions::ezcSpinePageDefinitions(std::string libraryFolder, std::string tempFolder,
                                                 UserInterface* ui)
    : libraryFolder_(std::move(libraryFolder)), tempFolder_(std::move(tempFolder)), ui_(ui) {}

std::unique_ptr<ezSpinePageDefinition> ezcSpinePageDefinitions::Open(const std::string& path) {
    auto object = std::make_unique<ezcObject>();
    object->SetLibraryFolder(libraryFolder_);
    object->SetTempFolder(tempFolder_);
    object->SetUserInterface(ui_);
    // A missing file, or a document with no root (which leaves PageType empty), gives null instead
    // of a definition.
    if (object->OpenFromFile(path) != 0 || object->PageType.empty()) return nullptr;
    return std::make_unique<ezcSpinePageDefinition>(std::move(object));
}

}  // namespace folia
