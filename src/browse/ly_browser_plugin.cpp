// Plug-in mode: a publication whose start page ends in "cpl" moves from page to page through a
// page-list component. Every navigation is cancelled and its link text handed to the component,
// which answers with a page to show or a built-in action; each page loaded is reported to it.
// A component that fails costs a message, never the reader.
#include "browse/address_parts.h"
#include "browse/ly_browser_object.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

void lyBrowserObject::LaunchPlugIn(const std::string& startPage) {
    const ProjectSettings& project = CurrentProject();
    mode_ = lyBrowserMode::PlugIn;
    const lyPageListFactory& factory = PageListFactory();
    if (!factory) {
        Tell("The start page " + startPage +
             " needs a page-list component, and this program runs none.");
        return;
    }
    try {
        std::unique_ptr<lyPageListComponent> list = factory(startPage);
        if (!list) return;
        list->Start(JoinPath(project.LibraryFolder, startPage), ProjectSettingsText(project),
                    project.LibraryFolder);
        pageList_ = std::move(list);
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    PlugInStartOver();
}

void lyBrowserObject::PlugInStartOver() {
    std::string first;
    try {
        first = pageList_->FirstAddress();
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    if (first.empty()) {
        Tell("The page-list component of " + CurrentProject().StartupFile +
             " has no first page to show.");
        return;
    }
    // The first address is a navigation like any other: the component decides it.
    PlugInDecide(first);
}

NavigationVerdict lyBrowserObject::BeforeNavigatePlugIn(const std::string& url) {
    if (pluginSkip_) {
        // The flag is for the page the component chose; a step within a page that never reached
        // here must not let the next link pass.
        bool expected =
            pluginSkipTarget_.empty() || AddressPath(url) == AddressPath(pluginSkipTarget_);
        pluginSkip_ = false;
        pluginSkipTarget_.clear();
        if (expected) return NavigationVerdict::Proceed;
    }
    // The link text comes from the page's active element.
    return NavigationVerdict::Examine;
}

void lyBrowserObject::ExaminePlugIn(const std::string& url) {
    // Every navigation goes to the component: a link text that does not name the address's
    // file is replaced by the address.
    PlugInDecide(LinkTextOf(url).value_or(url));
}

void lyBrowserObject::PlugInDecide(const std::string& linkText) {
    lyPageListAnswer answer;
    ui_.ShowProgress("Please Wait...");
    try {
        answer = pageList_->LinkClicked(linkText);
    } catch (const Error& e) {
        ui_.HideProgress();
        Tell(e.what());
        return;
    }
    ui_.HideProgress();
    if (answer.kind == lyPageListAnswer::Action) {
        DoBuiltInAction(answer.value);
        return;
    }
    // The component chooses among the publication's pages only.
    const ProjectSettings& project = CurrentProject();
    std::string target = answer.value;
    if (StartsWith(target, "file://")) target = target.substr(7);
    std::string page = AddressPath(target);
    bool inside = false;
    try {
        if (!page.empty() && page[0] == '/') {
            inside = IsInsideFolder(project.RootFolder, page);
        } else if (!page.empty()) {
            target =
                ResolvePublicationPath(project.LibraryFolder, page) + target.substr(page.size());
            inside = true;
        }
    } catch (const Error&) {
        inside = false;
    }
    if (!inside) {
        Tell("The page-list component of " + project.StartupFile + " chose the page \"" +
             answer.value + "\", which lies outside the publication, so it is not shown.");
        return;
    }
    pluginSkip_ = true;
    pluginSkipTarget_ = target;
    NavigatePane(target);
}

void lyBrowserObject::PlugInPageLoaded(const std::string& url) {
    try {
        pageList_->PageLoaded(url);
    } catch (const Error& e) {
        Tell(e.what());
    }
}

}  // namespace folia
