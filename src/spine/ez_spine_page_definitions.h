#pragma once
// What the spine needs of the leaves' page definitions (deleting pages, the enciphering passes).
// The page definition layer provides the implementation; the spine only sees this interface.

#include <memory>
#include <string>
#include <vector>

namespace folia {

class ezSpinePageDefinition {
  public:
    virtual ~ezSpinePageDefinition() = default;

    // Absolute native path of the page file the definition names.
    virtual std::string AssocPagePath() const = 0;
    // Folder of that page relative to the library folder, as written in the definition.
    virtual std::string AssocRelativePath() const = 0;
    // Names of the required files marked enciphered.
    virtual std::vector<std::string> EncipheredRequiredFiles() const = 0;
    // Adds a required file, or updates the type and flag of one already listed.
    virtual void AddRequiredFile(const std::string& fileName, const std::string& fileType,
                                 bool encrypted) = 0;
    // Marks one listed required file as enciphered or not.
    virtual void SetRequiredFileEncrypted(const std::string& fileName, bool encrypted) = 0;
    // Enciphers or deciphers the page in place and records the state. Throws folia::Error.
    virtual void SetAssocEncrypted(bool encrypted) = 0;
    // Writes the definition back to its file. Throws folia::Error.
    virtual void Save() = 0;
};

class ezSpinePageDefinitions {
  public:
    virtual ~ezSpinePageDefinitions() = default;
    // The definition at path; nullptr when the file does not exist or cannot be read.
    virtual std::unique_ptr<ezSpinePageDefinition> Open(const std::string& path) = 0;
};

}  // namespace folia
