/*
 * Shared plumbing of the browser object: it builds the results pager and full-text host, reports
 * errors, defers work to the pane, issues the pane's navigations and launches a project or a frame
 * page. Navigations the object starts go through NavigatePane, which counts them in
 * navigationsIssued_ (callers compare that count to learn whether an action showed a page) and
 * drops any pending plain load. LaunchProject chooses the scripted runtime, a spine, a plug-in
 * page list or a page definition from the project's files. launched_ is set at the end, so earlier
 * navigations proceed without any link checks.
 */
#include "browse/ly_browser_object.h"

#include <algorithm>

#include "browse/address_parts.h"
#include "browse/ezc_page_definitions.h"
#include "browse/ly_full_text_host.h"
#include "browse/ly_reading_order.h"
#include "dbpages/ez_result_paging.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "search/term_highlighter.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

bool IsExternalAddressAllowed(const std::string& address) {
    std::string lower = ToLowerAscii(TrimBlanks(address));
    return StartsWith(lower, "http://") || StartsWith(lower, "https://") ||
           StartsWith(lower, "mailto:");
}

// The results pager and the full-text host both hold this object, so both are owned by it and live
// exactly as long as it does.
lyBrowserObject::lyBrowserObject(std::shared_ptr<lyPageDefinitions> definitions, UserInterface& ui)
    : definitions_(std::move(definitions)),
      ui_(ui),
      results_(std::make_unique<ezResultPaging>(static_cast<ezResultPane&>(*this), ui)),
      fullTextHost_(std::make_unique<lyFullTextHost>(*this)) {
    DebugLog("lyBroswerObject initialized successfuly");
}

bool lyBrowserObject::ResultsActive() const {
    return results_->ResultsActive();
}
void lyBrowserObject::SetResultsActive(bool value) {
    results_->SetResultsActive(value);
}

std::optional<std::string> lyBrowserObject::ElementProperty(const std::string& id,
                                                            const std::string& property) {
    return pane_ ? pane_->ElementProperty(id, property) : std::nullopt;
}

void lyBrowserObject::NavigateSelfStarted(const std::string& path) {
    ShowGeneratedPage(path);
}

void lyBrowserObject::ShowGeneratedPage(const std::string& path) {
    // ignoreNextNav_ lets the generated page load without link checks.
    ignoreNextNav_ = true;
    NavigatePane(path);
}

void lyBrowserObject::NavigatePassingThrough(const std::string& target) {
    // passThrough_ lets exactly this address through BeforeNavigate once, ahead of every mode's
    // checks.
    passThrough_ = target;
    NavigatePane(target);
}

lyBrowserObject::~lyBrowserObject() {
    ForgetReadingOrderOf(spine_.get());
}

void lyBrowserObject::ForgetReadingOrderOf(const ezSpine* spine) {
    // The cached order holds the leaves of one spine: it cannot outlive that spine.
    if (spine && ReadingOrderCache().Source() == spine) ReadingOrderCache().Clear();
}

void lyBrowserObject::Tell(const std::string& message) {
    DebugLog(message);
    ui_.ShowMessage(message, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

void lyBrowserObject::Later(std::function<void()> work) {
    // Without a pane the work runs at once, before Later returns.
    if (!pane_) {
        work();
        return;
    }
    // The object may be gone (window closed) before deferred work runs.
    std::weak_ptr<bool> alive = alive_;
    pane_->Defer([alive, work = std::move(work)] {
        if (alive.lock()) work();
    });
}

void lyBrowserObject::NavigatePane(const std::string& target) {
    // Callers compare this count before and after an action to learn whether it showed a page.
    ++navigationsIssued_;
    // A page the object shows itself replaces a page load the reader started.
    plainLoad_.reset();
    if (pane_) pane_->Navigate(target);
}

bool lyBrowserObject::initHdoc() {
    // No pane counts as ready; otherwise it waits for the pane's document.
    return pane_ == nullptr || pane_->WaitReady();
}

// ---------------------------------------------------------------------------------------------
// Launching

void lyBrowserObject::LaunchProject() {
    const ProjectSettings& project = CurrentProject();
    const std::string& start = project.StartupFile;
    // The scripted runtime is chosen only when a dmrroot folder exists and a runtime can be
    // created; otherwise the start file's ending decides.
    if (FolderExists(JoinPath(project.LibraryFolder, "dmrroot")) && hooks_.createRuntime) {
        mode_ = lyBrowserMode::ScriptedRuntime;
        runtime_ = hooks_.createRuntime(*this);
        if (runtime_) runtime_->dmrStartProject();
    } else if (EndsWith(start, "ezs")) {
        if (spiSetupCurrent(start)) {
            ezLeafPtr leaf;
            try {
                leaf = spine_->DefaultLeaf();
            } catch (const Error&) {
                DebugLog("The spine " + start + " has no default leaf");
            }
            if (leaf) actionGoToThisLeaf(leaf, false);
        }
        // Before launched_ is set, navigations proceed before ignoreNextNav_ is looked at, so the
        // flag ShowLeaf set is cleared; left set, it would let the first navigation after launch
        // through unexamined.
        spinePageFlag_ = true;
        ignoreNextNav_ = false;
    } else if (EndsWith(start, "cpl")) {
        // Plug-in launch returns before initHdoc and before launched_ is set.
        LaunchPlugIn(start);
        return;
    } else {
        actionGoToEZCpage(JoinPath(project.LibraryFolder, start), false);
        SetResultsActive(false);
    }
    initHdoc();
    launched_ = true;
}

bool lyBrowserObject::spiSetupCurrent(const std::string& fileName) {
    const ProjectSettings& project = CurrentProject();
    // The new spine is fully loaded before it replaces the current one, so any failure leaves the
    // current spine in place.
    auto spine = std::make_unique<ezSpine>();
    spine->SetUserInterface(&ui_);
    std::string path = fileName;
    try {
        path = ResolvePublicationPath(project.LibraryFolder, fileName);
        if (!FileExists(path)) {
            Tell("The spine file " + path + " does not exist, so it could not be loaded.");
            return false;
        }
        if (!spine->Load(path)) {
            Tell("The spine file " + path + " could not be loaded.");
            return false;
        }
    } catch (const Error& e) {
        Tell("The spine file " + path + " could not be loaded: " + e.what());
        return false;
    }
    // The old spine lives until those who looked at it have let go.
    std::unique_ptr<ezSpine> old = std::move(spine_);
    spine_ = std::move(spine);
    // The name is kept as given, not resolved; GoHome and actionGoToSpineLeaf compare it with the
    // spine's FileName.
    spineName_ = fileName;
    pageLeaves_.Clear();
    ForgetReadingOrderOf(old.get());
    if (hooks_.spineChanged) hooks_.spineChanged(*this);
    return true;
}

void lyBrowserObject::OpenFramePage(const std::string& defaultPage) {
    // A frame's default page is a page definition, or the page itself (whose definition beside
    // it is read when it has loaded).
    if (EndsWith(ToLowerAscii(defaultPage), ".ezc")) {
        try {
            actionGoToEZCpage(ResolvePublicationPath(CurrentProject().LibraryFolder, defaultPage),
                              false);
        } catch (const Error& e) {
            Tell(e.what());
        }
    } else if (!defaultPage.empty()) {
        try {
            std::string page = ResolvePublicationPath(CurrentProject().LibraryFolder, defaultPage);
            if (!FileExists(page)) {
                Tell("The page " + page + " of a frame does not exist.");
            } else {
                SetResultsActive(false);
                ignoreNextNav_ = true;
                NavigatePane(page);
            }
        } catch (const Error& e) {
            Tell(e.what());
        }
    }
    // Both are set on every path, so the navigation after opening the frame also proceeds without
    // link checks.
    launched_ = true;
    ignoreNextNav_ = true;
}

}  // namespace folia
