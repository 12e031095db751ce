// Full-text search in the main window: the index loads in the background from the start of the
// project; "Show Standard Full Text Search Dialog" waits for it with the wait window and then
// opens the standard search dialog, whose searches show the results page in the default pane.

#include <QApplication>

#include "search/full_text_result_navigation.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
#include "search/spine_index_pages.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "ui/frm_client.h"
#include "ui/search/frm_standard_search.h"
#include "ui/search/quick_search_bar.h"

namespace folia::ui {

void frmClient::InitFullTextSearch() {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!main || !main->SpineCurrent()) return;
    FullTextSearch& search = FullTextSearchComponent();
    folia::InitFullTextSearch(*main->SpineCurrent(), search);
    // The window lists the best pages first, each with its place and an extract.
    search.Options.order = ResultOrder::Relevance;
    search.Options.extractsPage = true;
}

bool frmClient::SearchInitialisedOrTell() {
    FullTextSearch& search = FullTextSearchComponent();
    if (!search.SearchInitialised) InitFullTextSearch();
    if (search.SearchInitialised) return true;
    ui_.ShowMessage(tr("This publication has no spine to search.").toStdString(), kApplicationTitle,
                    MessageButtons::Ok, MessageIcon::Information);
    return false;
}

bool frmClient::IndexUsableOrTell() {
    FullTextSearch& search = FullTextSearchComponent();
    if (search.IndexLoadState != kIndexFailed) return true;
    ui_.ShowMessage(tr("The search index cannot be used: %1")
                        .arg(QString::fromStdString(search.IndexError()))
                        .toStdString(),
                    kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
    return false;
}

void frmClient::ShowFullTextSearch() {
    FullTextSearch& search = FullTextSearchComponent();
    if (!SearchInitialisedOrTell()) return;
    if (!search.IndexLoaded && !tmrShowSearch_.isActive()) {
        ui_.SetBusyPointer(true);
        tmrShowSearch_.start();
    }
    OnShowSearchTick();
}

void frmClient::OnShowSearchTick() {
    FullTextSearch& search = FullTextSearchComponent();
    if (!search.IndexLoaded) {
        ui_.ShowProgress(
            tr("Loading search index (%1%)").arg(search.IndexLoadPercent.load()).toStdString());
        return;
    }
    bool waited = tmrShowSearch_.isActive();
    tmrShowSearch_.stop();
    if (waited) {
        ui_.HideProgress();
        ui_.SetBusyPointer(false);
    }
    if (!IndexUsableOrTell()) return;
    if (!standardSearch_) {
        standardSearch_ = new frmStandardSearch(search, ui_, this);
        standardSearch_->SetSearchRunner(
            [this](const std::string& criteria) { RunFullTextSearch(criteria); });
    }
    standardSearch_->zelShow();
}

void frmClient::RunFullTextSearch(const std::string& criteria, const std::string& publicationData,
                                  const std::string& waitText) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!main) return;
    FullTextSearch& search = FullTextSearchComponent();
    if (!waitText.empty()) ui_.ShowProgress(waitText);
    try {
        search.Search(criteria, publicationData);
    } catch (const Error& e) {
        if (!waitText.empty()) ui_.HideProgress();
        ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    if (!waitText.empty()) ui_.HideProgress();
    // The walk from hit to hit starts again at the first result of the new search.
    main->FullTextHost().lLastResultIndex = -1;
    // A search refused or cut short says why; a cut search still shows what it found.
    if (!search.SearchMessage.empty()) {
        ui_.ShowMessage(search.SearchMessage, kApplicationTitle, MessageButtons::Ok,
                        MessageIcon::Information);
    }
    DebugLog("Full-text search for " + criteria + ": " +
             std::to_string(search.FullTextResults.size()) + " page(s)");
    if (search.LastSearchOutcome == SearchOutcome::Refused) return;
    // A search that finds nothing leaves the page as it is and says so.
    if (!search.FullTextResultsAvailable) {
        ui_.ShowMessage(
            search.DidYouMean.empty()
                ? std::string(kNoResultsFound)
                : std::string(kNoResultsFound) + ". Did you mean: " + search.DidYouMean + "?",
            kApplicationTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    DoBuiltInAction("GO_LastResultsPage");
}

void frmClient::StopFullTextSearch() {
    if (quickSearch_) quickSearch_->Stop();
    if (standardSearch_) standardSearch_->KillForm();
    if (tmrShowSearch_.isActive()) ui_.SetBusyPointer(false);
    tmrShowSearch_.stop();
    // The next project starts with a search state of its own.
    FullTextSearchComponent().Reset();
}

}  // namespace folia::ui
