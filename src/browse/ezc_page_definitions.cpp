/*
 * Adapts ezcObject to the browser object's page definition interface. The constructor copies the
 * object's link elements into a map keyed by ID, so LinkElement is a single lookup.
 * ezcPageDefinitions makes objects bound to its user interface, read from a file or empty, and
 * PageDefinitionObject gets the shared object back from a generic definition.
 */
#include "browse/ezc_page_definitions.h"

namespace folia {

ezcPageDefinition::ezcPageDefinition(std::shared_ptr<ezcObject> object)
    : object_(std::move(object)) {
    for (const auto& link : object_->HTMLLinkElements) {
        lyLinkElement copy;
        copy.ID = link->ID;
        copy.Link = link->Link;
        copy.isCustomLink = link->isCustomLink;
        copy.LinkAction = link->LinkAction;
        copy.ActionData = link->ActionData;
        copy.ActionData2 = link->ActionData2;
        hasCustomLinks_ = hasCustomLinks_ || copy.isCustomLink;
        // emplace keeps the first link of a repeated ID and drops the later ones.
        links_.emplace(copy.ID, std::move(copy));
    }
}

const lyLinkElement* ezcPageDefinition::LinkElement(const std::string& id) const {
    auto it = links_.find(id);
    return it == links_.end() ? nullptr : &it->second;
}

std::unique_ptr<lyPageDefinition> ezcPageDefinitions::Open(const std::string& path) {
    auto object = std::make_shared<ezcObject>();
    object->SetUserInterface(ui_);
    // Only a missing file gives nullptr; any other result of OpenFromFile still gives a
    // definition.
    if (object->OpenFromFile(path) == kEzcFileMissing) return nullptr;
    return std::make_unique<ezcPageDefinition>(std::move(object));
}

std::unique_ptr<lyPageDefinition> ezcPageDefinitions::Empty() {
    auto object = std::make_shared<ezcObject>();
    object->SetUserInterface(ui_);
    return std::make_unique<ezcPageDefinition>(std::move(object));
}

std::shared_ptr<ezcObject> PageDefinitionObject(lyPageDefinition* definition) {
    auto* ezc = dynamic_cast<ezcPageDefinition*>(definition);
    // Definitions of other kinds give nullptr.
    return ezc ? ezc->Shared() : nullptr;
}

}  // namespace folia
