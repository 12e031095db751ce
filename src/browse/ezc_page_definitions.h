#pragma once
// The browser object's page definitions over ezcObject, the page definition of the database
// pages.

#include <memory>
#include <unordered_map>

#include "browse/ly_page_definition.h"
#include "dbpages/ezc_object.h"

namespace folia {

class UserInterface;

class ezcPageDefinition : public lyPageDefinition {
  public:
    explicit ezcPageDefinition(std::shared_ptr<ezcObject> object);

    std::string FilePath() const override { return object_->FilePath; }
    std::string ActualAssocPage() override { return object_->ActualAssocPage(); }
    std::string AssocHTMLRelativePath() const override { return object_->AssocHTMLRelativePath; }
    std::string AssocHTMLFileName() const override { return object_->AssocHTMLFileName; }
    const lyLinkElement* LinkElement(const std::string& id) const override;
    bool HasCustomLinks() const override { return hasCustomLinks_; }

    // The definition itself, for the database pages.
    ezcObject& Object() { return *object_; }
    const std::shared_ptr<ezcObject>& Shared() const { return object_; }

  private:
    std::shared_ptr<ezcObject> object_;
    std::unordered_map<std::string, lyLinkElement> links_;
    bool hasCustomLinks_ = false;
};

class ezcPageDefinitions : public lyPageDefinitions {
  public:
    explicit ezcPageDefinitions(UserInterface* ui) : ui_(ui) {}
    std::unique_ptr<lyPageDefinition> Open(const std::string& path) override;
    std::unique_ptr<lyPageDefinition> Empty() override;

  private:
    UserInterface* ui_;
};

// The ezcObject behind a browser object's page definition; nullptr for none.
std::shared_ptr<ezcObject> PageDefinitionObject(lyPageDefinition* definition);

}  // namespace folia
