#include "browse/ly_browser_object.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The part of an address after its last "/".
std::string LastSegment(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The address without its query and fragment.
std::string AddressPath(const std::string& url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

// The file extension of an address (after the last "." of its last segment), as written.
std::string AddressExtension(const std::string& url) {
    std::string segment = LastSegment(AddressPath(url));
    size_t dot = segment.rfind('.');
    return dot == std::string::npos ? std::string() : segment.substr(dot + 1);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

long RoundHalfEvenDiv(double value) {
    return static_cast<long>(std::nearbyint(value));
}

}  // namespace

bool IsExternalAddressAllowed(const std::string& address) {
    std::string lower = ToLowerAscii(TrimBlanks(address));
    return StartsWith(lower, "http://") || StartsWith(lower, "https://") ||
           StartsWith(lower, "mailto:");
}

lyScrollRange ScrollBarRange(long scrollHeight, long scrollTop, long visibleHeight) {
    lyScrollRange range;
    scrollHeight = ClampToZero(scrollHeight);
    scrollTop = ClampToZero(scrollTop);
    if (visibleHeight > scrollHeight) return range;
    range.enabled = true;
    // Rounded to the nearest whole number, halves to even (the default rounding mode).
    range.maximum = RoundHalfEvenDiv(scrollHeight / 100.0 - visibleHeight / 100.0);
    range.value = RoundHalfEvenDiv(scrollTop / 100.0);
    return range;
}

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
    ignoreNextNav_ = true;
    NavigatePane(path);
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
    ++navigationsIssued_;
    if (pane_) pane_->Navigate(target);
}

bool lyBrowserObject::initHdoc() {
    return pane_ == nullptr || pane_->WaitReady();
}

// ---------------------------------------------------------------------------------------------
// Launching

void lyBrowserObject::LaunchProject() {
    const ProjectSettings& project = CurrentProject();
    const std::string& start = project.StartupFile;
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
        spinePageFlag_ = true;
        ignoreNextNav_ = false;
    } else if (EndsWith(start, "cpl")) {
        // The page-list component of such start pages is not part of this reader.
        mode_ = lyBrowserMode::PlugIn;
        Tell("The start page " + start +
             " needs a page-list component that this reader does not include.");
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
    auto spine = std::make_unique<ezSpine>();
    spine->SetUserInterface(&ui_);
    try {
        std::string path = ResolvePublicationPath(project.LibraryFolder, fileName);
        spine->Load(path);
    } catch (const Error& e) {
        Tell(e.what());
        ForgetReadingOrderOf(spine_.get());
        spine_ = std::move(spine);
        return false;
    }
    ForgetReadingOrderOf(spine_.get());
    spine_ = std::move(spine);
    return true;
}

void lyBrowserObject::OpenFramePage(const std::string& defaultPage) {
    // A frame's default page is a page definition, or the page itself (whose definition beside
    // it is read when it has loaded).
    if (EndsWith(ToLowerAscii(defaultPage), ".ezc")) {
        actionGoToEZCpage(JoinPath(CurrentProject().LibraryFolder, defaultPage), false);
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
    launched_ = true;
    ignoreNextNav_ = true;
}

// ---------------------------------------------------------------------------------------------
// Before navigation

NavigationVerdict lyBrowserObject::BeforeNavigate(const std::string& url) {
    if (!passThrough_.empty() && url == passThrough_) {
        passThrough_.clear();
        return NavigationVerdict::Proceed;
    }
    if (mode_ == lyBrowserMode::ScriptedRuntime && runtime_) return BeforeNavigateScripted(url);
    return BeforeNavigateStandard(url);
}

NavigationVerdict lyBrowserObject::BeforeNavigateStandard(const std::string& url) {
    // 1. A leaf load keeps the page name, folder and relative root it has just set.
    if (!leafLoadMarker_) {
        currentPageName_.clear();
        currentPageFolder_.clear();
        currentRelativeRoot_.clear();
    }
    leafLoadMarker_ = false;

    // 2.-4. Links to result details and form submissions.
    std::string segment = LastSegment(url);
    if (segment.size() >= 6 && StartsWith(segment, "filter")) {
        std::string filter = segment.substr(6);
        Later([this, filter] { GoToResults(nullptr, filter, std::string()); });
        return NavigationVerdict::Cancel;
    }
    if (StartsWith(segment, "ezsubmitform")) {
        std::string submit = segment.size() > 13 ? segment.substr(13) : "";
        Later([this, submit] {
            long before = navigationsIssued_;
            GoToResults(nullptr, std::string(), submit);
            // Only a page the action shows keeps the definition; a failed one leaves none behind.
            if (navigationsIssued_ != before) actionFlag_ = true;
        });
        return NavigationVerdict::Cancel;
    }
    // 5. Redirect to the page of a definition.
    if (redirectToDefinition_) {
        redirectToDefinition_ = false;
        std::string target = url.size() >= 3 ? url.substr(0, url.size() - 3) + "ezc" : url;
        Later([this, target] { actionGoToEZCpage(target, false); });
        return NavigationVerdict::Cancel;
    }
    // 6.-7.
    if (!launched_) return NavigationVerdict::Proceed;
    if (ignoreNextNav_) {
        ignoreNextNav_ = false;
        return NavigationVerdict::Proceed;
    }
    // 8.-10. The active element's id matters only when the page has custom links, or when a
    // page without a definition leads to a definition file.
    bool ezc = AddressExtension(url) == "ezc";
    bool needsElement = currentPageDef_ ? currentPageDef_->HasCustomLinks() : ezc;
    if (needsElement) return NavigationVerdict::Examine;
    return DecideByActiveElement(url, std::string());
}

void lyBrowserObject::ExamineNavigation(const std::string& url) {
    if (mode_ == lyBrowserMode::ScriptedRuntime && runtime_) {
        ExamineScripted(url);
        return;
    }
    if (!pane_) return;
    std::optional<ActiveElementInfo> active;
    if (initHdoc()) active = pane_->ActiveElement();
    if (!active) {
        Tell("The page did not answer in time, so the link to " + url +
             " was not followed. Please try again.");
        return;
    }
    if (DecideByActiveElement(url, active->id) == NavigationVerdict::Proceed) {
        ignoreNextNav_ = true;
        NavigatePane(url);
    }
}

NavigationVerdict lyBrowserObject::DecideByActiveElement(const std::string& url,
                                                         const std::string& id) {
    if (!id.empty()) {
        if (!currentPageDef_) return NavigationVerdict::Proceed;
        const lyLinkElement* link = currentPageDef_->LinkElement(id);
        if (link && link->isCustomLink) {
            // The definition may be replaced by the action: work on a copy.
            lyLinkElement copy = *link;
            long before = navigationsIssued_;
            RunLinkAction(copy, url);
            if (navigationsIssued_ != before) actionFlag_ = true;
            return NavigationVerdict::Cancel;
        }
    }
    if (AddressExtension(url) != "ezc") return NavigationVerdict::Proceed;
    SetResultsActive(false);
    std::string definition = AddressPath(url);
    Later([this, definition] { actionGoToEZCpage(definition, false); });
    return NavigationVerdict::Cancel;
}

void lyBrowserObject::RunLinkAction(const lyLinkElement& link, const std::string& url) {
    const std::string& action = link.LinkAction;
    if (action == kActionGoToResultsPage) {
        GoToResults(&link, std::string(), std::string());
    } else if (action == kActionGoToSpineLeaf) {
        actionGoToSpineLeaf(link);
        spinePageFlag_ = true;
        SetResultsActive(false);
    } else if (action == kActionGoToFullTextResult) {
        auto index = ParseLong(TrimBlanks(link.ActionData));
        if (!index) {
            DebugLog("Full-text result link " + link.ID +
                     " has no result number: " + link.ActionData);
        } else if (hooks_.gotoResultIndex) {
            hooks_.gotoResultIndex(*this, *index);
        } else {
            actionGotoResultIndex(*fullTextHost_, FullTextSearchComponent(), *index);
        }
    } else if (action == kActionExternalLink) {
        if (!IsExternalAddressAllowed(url)) {
            Tell("The link " + link.ID + " leads to " + url +
                 ", which is not a web or e-mail address, so it is not opened.");
        } else if (hooks_.openExternal) {
            hooks_.openExternal(url);
        }
    } else if (action == kActionRegSearchCounty) {
        if (hooks_.registerSearchOnCounty) {
            hooks_.registerSearchOnCounty(*this, link);
        } else {
            results_->SetCurrentPageDef(PageDefinitionObject(currentPageDef_.get()));
            results_->RegisterSearchOnCounty(link.ActionData);
        }
    } else {
        DebugLog("Action not found: " + action);
        SetResultsActive(false);
    }
}

void lyBrowserObject::GoToResults(const lyLinkElement* link, const std::string& filter,
                                  const std::string& submit) {
    if (hooks_.goToResults) {
        hooks_.goToResults(*this, link, filter, submit);
        return;
    }
    results_->SetCurrentPageDef(PageDefinitionObject(currentPageDef_.get()));
    results_->actionGoToResults(link ? link->ActionData : std::string(), filter, submit);
}

NavigationVerdict lyBrowserObject::BeforeNavigateScripted(const std::string& url) {
    if (runtime_->TakeCancelNext()) {
        // Already cancelled: the runtime is told the address itself.
        Later([this, url] {
            bool cancel = true;
            runtime_->DMRnavigate(url, cancel);
        });
        return NavigationVerdict::Cancel;
    }
    // The link text comes from the page's active element.
    return NavigationVerdict::Examine;
}

void lyBrowserObject::ExamineScripted(const std::string& url) {
    std::string linkText = url;
    std::optional<ActiveElementInfo> active;
    if (pane_ && initHdoc()) active = pane_->ActiveElement();
    if (active) {
        if (active->tagName == "INPUT") {
            linkText = url + "?";
        } else {
            size_t at = active->outerHTML.find("href=");
            if (at != std::string::npos) {
                size_t start = at + 5 + 1;  // after "href=" and its opening quote
                size_t end = active->outerHTML.find('>', start);
                if (start <= active->outerHTML.size() && end != std::string::npos && end > start) {
                    linkText = active->outerHTML.substr(start, end - start - 1);
                } else {
                    linkText.clear();
                }
            } else {
                linkText.clear();
            }
        }
        std::string fileName = LastSegment(AddressPath(url));
        if (linkText.find(fileName) == std::string::npos) {
            passThrough_ = url;
            NavigatePane(url);
            return;
        }
    }
    bool cancel = false;
    runtime_->DMRnavigate(linkText, cancel);
    if (!cancel) {
        passThrough_ = url;
        NavigatePane(url);
    }
}

// ---------------------------------------------------------------------------------------------
// After loading

void lyBrowserObject::NavigateComplete(const std::string& url) {
    const ProjectSettings& project = CurrentProject();
    bool scripted = mode_ == lyBrowserMode::ScriptedRuntime && runtime_;
    if (scripted) {
        runtime_->DMRdocumentComplete(url);
    } else {
        if (!project.ScrollSetDoNotUseCustom) DestroyIEScrollBar();
        if (!actionFlag_ || spinePageFlag_) {
            spinePageFlag_ = false;
            LoadDefinitionBeside(url);
        }
        if (!pendingElement_.empty()) {
            if (pane_ && !pane_->ScrollIntoView(pendingElement_)) {
                DebugLog("The page " + url + " has no element " + pendingElement_);
            }
            pendingElement_.clear();
        }
    }
    actionFlag_ = false;
    initScrollFunctions();
    if (!scripted) {
        if (hooks_.synchroniseTree) hooks_.synchroniseTree(*this, currentLeaf_);
        if (hooks_.drawNotes) hooks_.drawNotes(*this);
        if (!project.TempFolder.empty()) CleanTempFolder(project.TempFolder, false);
        // A leaf of a plain spine has its search terms marked in the live page.
        if (markLivePage_) {
            markLivePage_ = false;
            if (hooks_.searchAndHighlight) hooks_.searchAndHighlight(*this);
        }
    }
    if (FullTextSearchComponent().FullTextResultsAvailable) ++ftsReturnCounter_;
}

void lyBrowserObject::LoadDefinitionBeside(const std::string& url) {
    currentPageDef_.reset();
    std::string page = AddressPath(url);
    if (page.empty() || page[0] != '/') return;
    std::string base = BaseNameOf(LastSegment(page));
    std::string path = JoinPath(FolderOf(page), base + ".ezc");
    const std::string& temp = CurrentProject().TempFolder;
    // A deciphered copy in the temporary folder has its definition beside the original.
    if (!FileExists(path) && !temp.empty() && IsInsideFolder(temp, page) &&
        !currentPageFolder_.empty()) {
        path = JoinPath(currentPageFolder_, base + ".ezc");
    }
    if (!FileExists(path)) return;
    try {
        currentPageDef_ = definitions_->Open(path);
    } catch (const Error& e) {
        Tell(e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Pages and leaves

void lyBrowserObject::actionGoToEZCpage(const std::string& sEZCfileSpec, bool bOpenFromTempfiles) {
    if (sEZCfileSpec.empty()) return;
    std::string page;
    try {
        auto def = definitions_->Open(sEZCfileSpec);
        if (!def) {
            Tell("The page definition " + sEZCfileSpec + " does not exist.");
            return;
        }
        if (bOpenFromTempfiles) {
            std::string relative = def->AssocHTMLRelativePath();
            std::string folder = CurrentProject().TempFolder;
            if (!relative.empty()) folder = ResolvePublicationPath(folder, relative);
            page = JoinPath(folder, def->AssocHTMLFileName());
        } else {
            page = def->ActualAssocPage();
        }
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    SetResultsActive(false);
    ignoreNextNav_ = true;
    NavigatePane(page);
}

void lyBrowserObject::actionGoToThisLeaf(const ezLeafPtr& leaf, bool highlight) {
    if (!leaf) return;
    const ProjectSettings& project = CurrentProject();
    std::string file;
    std::string page;
    try {
        std::string relative = leaf->RelativeRoot();
        if (!relative.empty()) relative += "\\";
        file = ResolvePublicationPath(project.LibraryFolder, relative + leaf->PageName());
        auto def = definitions_->Open(file);
        if (!def) {
            Tell("The page definition " + file + " of the leaf \"" + leaf->Name() +
                 "\" does not exist.");
            return;
        }
        page = def->ActualAssocPage();
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    if (!FileExists(page)) {
        Tell("The page " + page + " of the leaf \"" + leaf->Name() + "\" does not exist.");
        return;
    }
    bool enciphered = spine_ && spine_->Encrypted();
    if (highlight && enciphered) MarkTermsInCopy(page);
    markLivePage_ = highlight && !enciphered;
    pendingElement_ = leaf->PageElementID();
    currentLeaf_ = leaf;
    ignoreNextNav_ = true;
    NavigatePane(page);
    RecordHistory(leaf->ID(), "LEAF");
    currentPageName_ = leaf->PageName();
    currentPageFolder_ = FolderOf(file);
    currentRelativeRoot_ = leaf->RelativeRoot();
    leafLoadMarker_ = true;
}

void lyBrowserObject::actionGoToSpineLeaf(const lyLinkElement& link) {
    if (!spine_ || spine_->FileName() != link.ActionData) {
        if (!spiSetupCurrent(link.ActionData)) return;
    }
    const std::string& target = link.ActionData2;
    ezLeafPtr leaf = LeafByReference(target);
    if (!leaf) {
        DebugLog("Leaf link " + link.ID + " finds no leaf " + target + " in " + link.ActionData);
        return;
    }
    actionGoToThisLeaf(leaf, false);
}

ezLeafPtr lyBrowserObject::LeafByReference(const std::string& reference) const {
    if (!spine_) return nullptr;
    if (reference.find("-%-") != std::string::npos) {
        auto id = ParseLong(reference.size() > 3 ? reference.substr(3) : std::string());
        return id ? spine_->AllLeaves().ItemByID(*id) : nullptr;
    }
    return spine_->LeafByKey(TrimBlanks(reference));
}

void lyBrowserObject::actionLoadSpineAndLeaf(const std::string& spineFileName,
                                             const std::string& key) {
    if (!spine_ || spine_->FilePath().empty()) return;
    // Names stored on Windows may differ from the file in backslashes and letter case; both sides
    // are resolved the same way, so a name of another folder is another spine.
    std::string path;
    try {
        path = ResolvePublicationPath(CurrentProject().LibraryFolder, spineFileName);
    } catch (const Error& e) {
        DebugLog(e.what());
        return;
    }
    if (FindCaseInsensitive(path) != FindCaseInsensitive(spine_->FilePath())) return;
    ezLeafPtr leaf = spine_->LeafByKey(key);
    if (!leaf) {
        DebugLog("The spine " + spineFileName + " has no leaf with the key " + key);
        return;
    }
    actionGoToThisLeaf(leaf, false);
}

void lyBrowserObject::MarkTermsInCopy(const std::string& page) {
    // Only a deciphered copy in the temporary folder is ever rewritten, never the publication.
    const std::string& temp = CurrentProject().TempFolder;
    if (temp.empty() || !IsInsideFolder(temp, page)) {
        DebugLog("The page " + page + " is not a deciphered copy, so its terms are not marked");
        return;
    }
    const FullTextSearch& search = FullTextSearchComponent();
    std::string text = search.sFTSlastCriteria;
    bool wildcards = text.find_first_of("*?") != std::string::npos;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '*' || c == '?'; }, ' ');
    int32_t mode = wildcards ? kMatchAnywhere : static_cast<int32_t>(search.Options.match);
    try {
        HighlightFileTerms(page, text, search.bFTSlastIgnoreCase, mode);
    } catch (const Error& e) {
        // The page is still shown, only without its terms marked.
        DebugLog(e.what());
    }
}

std::string lyBrowserObject::CurrentSpineFileName() const {
    return spine_ ? spine_->FileName() : std::string();
}

bool lyBrowserObject::ShowResultLeaf(const std::string& leafReference) {
    ezLeafPtr leaf = LeafByReference(leafReference);
    if (!leaf) return false;
    actionGoToThisLeaf(leaf, true);
    return true;
}

FullTextResultHost& lyBrowserObject::FullTextHost() {
    return *fullTextHost_;
}

long lyBrowserObject::LastResultIndex() const {
    return fullTextHost_->lLastResultIndex;
}

void lyBrowserObject::actionJumpToLeaf() {
    if (!jumpDialog_ || !spine_) return;
    ui_.SetBusyPointer(false);
    std::string text = jumpDialog_->zelShow(
        "Jump to section", "Section Name:", currentLeaf_ ? currentLeaf_->key() : std::string());
    if (text.empty()) return;
    ui_.SetBusyPointer(true);
    ezLeafPtr leaf = spine_->LeafByKey(text);
    if (!leaf) {
        ui_.SetBusyPointer(false);
        ui_.ShowMessage("Section Not Found", CurrentProject().Name);
        return;
    }
    actionGoToThisLeaf(leaf, false);
    ui_.SetBusyPointer(false);
}

void lyBrowserObject::actionJumpToPage() {
    if (!jumpDialog_ || !spine_) return;
    std::string defaultText;
    if (currentLeaf_) {
        const std::string& page = currentLeaf_->PageName();
        defaultText = page.substr(0, page.find('.'));
    }
    std::string text = jumpDialog_->zelShow("Jump to page", "Page Name:", defaultText);
    if (text.empty()) return;
    ui_.ShowProgress("Searching For Page...");
    ezLeafPtr found;
    spine_->ForEachLeaf([&](const ezLeafPtr& leaf) {
        if (!found && leaf->PageName().find(text) != std::string::npos) found = leaf;
    });
    ui_.HideProgress();
    if (!found) {
        ui_.ShowMessage("Could not find page", CurrentProject().Name);
        return;
    }
    actionGoToThisLeaf(found, false);
}

void lyBrowserObject::actionMoveInSpine(const std::string& direction) {
    if (!spine_ || spine_->Name().empty() || !currentLeaf_) return;
    if (direction != "next" && direction != "prev" && direction != "nextPage" &&
        direction != "prevPage") {
        return;
    }
    lyReadingOrder& order = ReadingOrderCache();
    if (!order.Built()) order.Build(*spine_);
    ezLeafPtr target = order.Step(currentLeaf_->NumericID(), currentLeaf_->PageName(), direction);
    if (target) actionGoToThisLeaf(target, false);
}

void lyBrowserObject::LoadPage(const std::string& path) {
    try {
        std::string file = ResolvePublicationPath(CurrentProject().LibraryFolder, path);
        auto def = definitions_->Open(file);
        if (!def) {
            Tell("The page definition " + file + " does not exist.");
            return;
        }
        std::string page = def->ActualAssocPage();
        currentPageDef_ = std::move(def);
        ignoreNextNav_ = true;
        NavigatePane(page);
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    RecordHistory(path, "LIBPAGE");
    SetResultsActive(false);
}

void lyBrowserObject::GoHome() {
    const ProjectSettings& project = CurrentProject();
    // A start page that is a spine file shows the spine's default leaf.
    if (EndsWith(project.StartupFile, "ezs")) {
        if (!spine_ || spine_->FileName() != project.StartupFile) {
            if (!spiSetupCurrent(project.StartupFile)) return;
        }
        try {
            actionGoToThisLeaf(spine_->DefaultLeaf(), false);
        } catch (const Error& e) {
            Tell(e.what());
        }
        spinePageFlag_ = true;
        SetResultsActive(false);
        return;
    }
    currentPageDef_ = definitions_->Empty();
    actionGoToEZCpage(JoinPath(project.LibraryFolder, project.StartupFile), false);
    SetResultsActive(false);
}

void lyBrowserObject::GoSearch() {
    const ProjectSettings& project = CurrentProject();
    if (project.SearchPage.empty()) return;
    currentPageDef_ = definitions_->Empty();
    actionGoToEZCpage(JoinPath(project.LibraryFolder, project.SearchPage), false);
    SetResultsActive(false);
}

// ---------------------------------------------------------------------------------------------
// History

void lyBrowserObject::RecordHistory(const std::string& value, const std::string& pageType) {
    history_.Record(value, pageType);
    if (hooks_.recordHistory) hooks_.recordHistory(*this, value, pageType);
}

lyHistoryRevisits lyBrowserObject::Revisits() {
    lyHistoryRevisits r;
    r.showLeaf = [this](long id) {
        if (!spine_) return false;
        ezLeafPtr leaf = spine_->AllLeaves().ItemByID(id);
        if (!leaf) return false;
        actionGoToThisLeaf(leaf, false);
        return true;
    };
    r.loadPage = [this](const std::string& path) { LoadPage(path); };
    r.goToEZCpage = [this](const std::string& def, bool fromTemp) {
        actionGoToEZCpage(def, fromTemp);
    };
    r.fullTextResultsPage = hooks_.fullTextResultsPage;
    if (!r.fullTextResultsPage) {
        // Returning to the results page rebuilds it: the temporary folder is emptied after
        // every page.
        r.fullTextResultsPage = [this] {
            std::string definition;
            try {
                definition = BuildResultsPage();
            } catch (const Error& e) {
                Tell(e.what());
            }
            if (!definition.empty()) ftsReturnCounter_ = 0;
            return definition;
        };
    }
    return r;
}

bool lyBrowserObject::HistoryBack() {
    if (mode_ == lyBrowserMode::PlugIn) {
        if (!pane_) return false;
        GoBack();
        return true;
    }
    return history_.Back(Revisits());
}

bool lyBrowserObject::HistoryForward() {
    if (mode_ == lyBrowserMode::PlugIn) {
        if (!pane_) return false;
        GoForward();
        return true;
    }
    return history_.Forward(Revisits());
}

bool lyBrowserObject::HasHistory() const {
    return mode_ == lyBrowserMode::PlugIn || history_.HasHistory();
}

bool lyBrowserObject::HasForwardHistory() const {
    return mode_ == lyBrowserMode::PlugIn || history_.HasForwardHistory();
}

}  // namespace folia
