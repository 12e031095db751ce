#pragma once
// What the browser object needs of a page definition (ezcObject): the page to display and the
// link elements that run link actions. The database pages provide the implementation over
// ezcObject; the tests provide their own.

#include <memory>
#include <string>

namespace folia {

// One link element of a page definition (ezHTMLLinkElement).
struct lyLinkElement {
    std::string ID;
    std::string Link;
    bool isCustomLink = false;
    std::string LinkAction;
    std::string ActionData;
    std::string ActionData2;
};

class lyPageDefinition {
  public:
    virtual ~lyPageDefinition() = default;

    // Full path of the definition file.
    virtual std::string FilePath() const = 0;
    // The path to display: the stored page, or its deciphered copy in the temporary folder.
    // Throws folia::Error naming the file when the copy cannot be made.
    virtual std::string ActualAssocPage() = 0;
    virtual std::string AssocHTMLRelativePath() const = 0;
    virtual std::string AssocHTMLFileName() const = 0;
    // The link element with that id; nullptr when there is none.
    virtual const lyLinkElement* LinkElement(const std::string& id) const = 0;
    // True when at least one link element is a custom link.
    virtual bool HasCustomLinks() const = 0;
};

class lyPageDefinitions {
  public:
    virtual ~lyPageDefinitions() = default;
    // Opens a definition file; nullptr when the file does not exist. Throws folia::Error naming
    // the file when it cannot be read.
    virtual std::unique_ptr<lyPageDefinition> Open(const std::string& path) = 0;
    // A new, empty definition.
    virtual std::unique_ptr<lyPageDefinition> Empty() = 0;
};

}  // namespace folia
