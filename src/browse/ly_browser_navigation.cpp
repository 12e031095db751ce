// The browser object around each navigation: the decisions before it and the finishing after the
// page has loaded.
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

// ---------------------------------------------------------------------------------------------
// Before navigation

NavigationVerdict lyBrowserObject::BeforeNavigate(const std::string& url) {
    if (!passThrough_.empty() && url == passThrough_) {
        passThrough_.clear();
        return NavigationVerdict::Proceed;
    }
    if (mode_ == lyBrowserMode::ScriptedRuntime && runtime_) return BeforeNavigateScripted(url);
    if (mode_ == lyBrowserMode::PlugIn && pageList_) return BeforeNavigatePlugIn(url);
    return BeforeNavigateStandard(url);
}

NavigationVerdict lyBrowserObject::BeforeNavigateStandard(const std::string& url) {
    // 1. A leaf load keeps the page name, folder and relative root it has just set.
    if (!leafLoadMarker_) {
        currentPageName_.clear();
        currentPageFolder_.clear();
        currentRelativeRoot_.clear();
        currentPageVersion_ = usgDateTime{};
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
    // A navigation of the reader or the page replaces whatever a history step was bringing.
    plainLoad_.reset();
    pendingScrollTop_ = -1;
    // 8.-10. The active element's id matters only when the page has custom links, or when a
    // page without a definition leads to a definition file.
    bool ezc = AddressExtension(url) == "ezc";
    bool needsElement = currentPageDef_ ? currentPageDef_->HasCustomLinks() : ezc;
    if (needsElement) return NavigationVerdict::Examine;
    NavigationVerdict verdict = DecideByActiveElement(url, std::string());
    if (verdict == NavigationVerdict::Proceed) NotePlainLoad(url);
    return verdict;
}

void lyBrowserObject::NotePlainLoad(const std::string& url) {
    plainLoad_ = PlainLoad{url, PaneScrollTop()};
}

void lyBrowserObject::ExamineNavigation(const std::string& url) {
    if (mode_ == lyBrowserMode::ScriptedRuntime && runtime_) {
        ExamineScripted(url);
        return;
    }
    if (mode_ == lyBrowserMode::PlugIn && pageList_) {
        ExaminePlugIn(url);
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
        NotePlainLoad(url);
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

std::optional<std::string> lyBrowserObject::LinkTextOf(const std::string& url) {
    std::optional<ActiveElementInfo> active;
    if (pane_ && initHdoc()) active = pane_->ActiveElement();
    if (!active) return url;
    std::string linkText;
    if (active->tagName == "INPUT") {
        linkText = url + "?";
    } else {
        size_t at = active->outerHTML.find("href=");
        if (at != std::string::npos) {
            size_t start = at + 5 + 1;  // after "href=" and its opening quote
            size_t end = active->outerHTML.find('>', start);
            if (start <= active->outerHTML.size() && end != std::string::npos && end > start)
                linkText = active->outerHTML.substr(start, end - start - 1);
        }
    }
    std::string fileName = LastSegment(AddressPath(url));
    if (linkText.find(fileName) == std::string::npos) return std::nullopt;
    return linkText;
}

void lyBrowserObject::ExamineScripted(const std::string& url) {
    std::optional<std::string> found = LinkTextOf(url);
    if (!found) {
        passThrough_ = url;
        NavigatePane(url);
        return;
    }
    const std::string& linkText = *found;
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
    if (mode_ == lyBrowserMode::PlugIn && pageList_) {
        PlugInPageLoaded(url);
        return;
    }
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
        if (pendingScrollTop_ >= 0) {
            // A page revisited from the history opens where the reader left it.
            if (pane_) pane_->SetScrollTop(pendingScrollTop_);
        } else if (!pendingElement_.empty()) {
            if (pane_) {
                pane_->ScrollIntoView(pendingElement_, [url, id = pendingElement_](bool found) {
                    if (!found) DebugLog("The page " + url + " has no element " + id);
                });
            }
        }
        pendingScrollTop_ = -1;
        pendingElement_.clear();
    }
    actionFlag_ = false;
    if (!scripted) results_->PageLoaded(AddressPath(url));
    initScrollFunctions();
    if (!scripted) {
        if (plainLoad_ && AddressPath(plainLoad_->address) == AddressPath(url))
            AdoptPlainPage(url, plainLoad_->leftScrollTop);
        plainLoad_.reset();
        // The tree shows the leaf only while its page is the one in the pane.
        shownLeaf_ = !leafPage_.empty() && AddressPath(url) == leafPage_ ? currentLeaf_ : nullptr;
        if (hooks_.synchroniseTree) hooks_.synchroniseTree(*this, shownLeaf_);
        if (hooks_.drawNotes) hooks_.drawNotes(*this);
        if (!project.TempFolder.empty()) CleanTempFolderSparingShownPages(url);
        // A leaf of a plain spine has its search terms marked in the live page (once the leaf's
        // own page has loaded: a late completion of the page before it must not take the turn).
        if (markLivePage_ && shownLeaf_) {
            markLivePage_ = false;
            if (hooks_.searchAndHighlight) hooks_.searchAndHighlight(*this);
        }
    }
    if (FullTextSearchComponent().FullTextResultsAvailable) ++ftsReturnCounter_;
}

void lyBrowserObject::AdoptPlainPage(const std::string& url, long leftScrollTop) {
    // A page with a fragment or a query is still its leaf's page.
    ezLeafPtr leaf;
    if (spine_) {
        if (pageLeaves_.Source() != spine_.get())
            pageLeaves_.Build(*spine_, CurrentProject().LibraryFolder);
        leaf = pageLeaves_.LeafFor(url, currentLeaf_);
    }
    if (!leaf) {
        // A page of the temporary folder (a deciphered or generated page) is gone once the
        // folder is cleaned: only a page of the publication can be shown again by its address.
        const std::string& temp = CurrentProject().TempFolder;
        if (temp.empty() || !IsInsideFolder(temp, AddressPath(url)))
            RecordHistory(url, "HTM", std::string(), leftScrollTop);
        return;
    }
    std::string page = AddressPath(url);
    NoteLeafPage(leaf, JoinPath(FolderOf(page), leaf->PageName()), page);
    RecordHistory(leaf->ID(), "LEAF", url.substr(page.size()), leftScrollTop);
}

void lyBrowserObject::CleanTempFolderSparingShownPages(const std::string& url) {
    // A generated page and its definition share a base name; other panes may still show theirs.
    std::vector<std::string> shown =
        hooks_.pagesInUse ? hooks_.pagesInUse() : std::vector<std::string>{};
    shown.push_back(url);
    std::vector<std::string> spared;
    for (const std::string& address : shown) {
        std::string page = AddressPath(address);
        if (!page.empty())
            spared.push_back(JoinPath(FolderOf(page), BaseNameOf(LastSegment(page))));
    }
    CleanTempFolder(CurrentProject().TempFolder, false, [&spared](const std::string& path) {
        std::string base = JoinPath(FolderOf(path), BaseNameOf(LastSegment(path)));
        for (const std::string& s : spared) {
            if (s == base) return true;
        }
        return false;
    });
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

}  // namespace folia
