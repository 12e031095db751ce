#pragma once
// The spine's access to page definitions (deleting pages, the enciphering passes), over ezcObject.

#include <memory>
#include <string>

#include "spine/ez_spine_page_definitions.h"

namespace folia {

class UserInterface;

class ezcSpinePageDefinitions : public ezSpinePageDefinitions {
  public:
    // Definitions are read against the given library and temporary folders.
    ezcSpinePageDefinitions(std::string libraryFolder, std::string tempFolder,
                            UserInterface* ui = nullptr);
    std::unique_ptr<ezSpinePageDefinition> Open(const std::string& path) override;

  private:
    std::string libraryFolder_;
    std::string tempFolder_;
    UserInterface* ui_;
};

}  // namespace folia
