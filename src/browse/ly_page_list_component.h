#pragma once
// The page-list component of a publication whose start page ends in "cpl": it chooses the first
// page, answers every link followed and hears of every page loaded. The component itself lives
// outside the core; the programs that can run one set the factory.

#include <functional>
#include <memory>
#include <string>

namespace folia {

struct ProjectSettings;

// A component's answer to a link: an address to show (kind 0) or a built-in action (kind 1).
struct lyPageListAnswer {
    enum Kind { Address = 0, Action = 1 };
    Kind kind = Address;
    std::string value;
};

// Every call throws folia::Error, with a message naming the component, when the component
// fails, stops or does not answer in time.
class lyPageListComponent {
  public:
    virtual ~lyPageListComponent() = default;
    // Initialises the list: the start page's path in the library folder, the project settings
    // ("Key=Value" lines) and the library folder.
    virtual void Start(const std::string& startPagePath, const std::string& settings,
                       const std::string& libraryFolder) = 0;
    // The address of the first page ("" when the list has none).
    virtual std::string FirstAddress() = 0;
    // What a link with that text leads to.
    virtual lyPageListAnswer LinkClicked(const std::string& linkText) = 0;
    // A page has finished loading.
    virtual void PageLoaded(const std::string& address) = 0;
};

// Creates the component a start page names; throws folia::Error naming the start page when there
// is none for it.
using lyPageListFactory = std::function<std::unique_ptr<lyPageListComponent>(const std::string&)>;

// The program's factory (empty when the program runs no components).
void SetPageListFactory(lyPageListFactory factory);
const lyPageListFactory& PageListFactory();

// The project's settings as "Key=Value" lines, one per setting (ProjectSettings' names; booleans
// "True"/"False"; the highlight colours that are set as HighlightColourNBGcolor and
// HighlightColourNFontColor), in the project file's order followed by the derived folders; line
// breaks inside a value become spaces.
std::string ProjectSettingsText(const ProjectSettings& project);

}  // namespace folia
