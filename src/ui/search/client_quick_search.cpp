// The quick search of the main window: the box searches the text typed (through the scripted
// runtime's navigation in a course), and its lists run a recent search again or open a result.

#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>

#include "runtime/dmr_query.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "search/recent_searches.h"
#include "support/error.h"
#include "ui/course/course_runtime.h"
#include "ui/frm_client.h"
#include "ui/search/quick_search_bar.h"

namespace folia::ui {

namespace {
const char* const kQuickSearchWaitText = "Searching, please wait...";
}  // namespace

void frmClient::BuildQuickSearch() {
    if (quickSearch_) return;
    QuickSearchBar::Actions actions;
    actions.search = [this](const std::string& text) { RunQuickSearch(text); };
    actions.choose = [this](const ResultListChoice& choice) {
        lyBrowserObject* main = DefaultBrowserObject();
        if (!main) return;
        // A course's lists search again, and open its results, through its runtime.
        if (lyScriptedRuntime* runtime = main->Runtime()) {
            if (choice.kind == ResultListChoice::Kind::RunSearch) {
                RunQuickSearch(choice.criteria);
            } else if (choice.kind == ResultListChoice::Kind::OpenResult) {
                bool cancel = false;
                runtime->DMRnavigate(choice.url, cancel);
            }
            return;
        }
        if (choice.kind == ResultListChoice::Kind::RunSearch) {
            // The dialog's options for searching in earlier results do not carry over.
            FullTextSearchComponent().Options.searchPreviousResults = false;
            RunFullTextSearch(choice.criteria, choice.publicationData, kQuickSearchWaitText);
        } else if (choice.kind == ResultListChoice::Kind::OpenResult) {
            actionGotoResultIndex(main->FullTextHost(), FullTextSearchComponent(),
                                  choice.resultIndex);
        }
    };
    actions.indexChanged = [this] { EnableDisableButtons(); };
    actions.lists = [this] { return CourseSearchLists(*this); };
    quickSearch_ = new QuickSearchBar(FullTextSearchComponent(), std::move(actions), this);
    // At the right end of the menu bar, which has room to spare; a publication that shows no
    // menus shows no quick search either.
    menuBar()->setCornerWidget(quickSearch_, Qt::TopRightCorner);
    EnableDisableButtons();
}

void frmClient::RunQuickSearch(const std::string& text) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!main) return;
    // A scripted course searches through its runtime's navigation.
    if (lyScriptedRuntime* runtime = main->Runtime()) {
        ui_.ShowProgress(kQuickSearchWaitText);
        bool cancel = false;
        // Encoded, so that an "&" or "%" typed stays part of the criteria.
        runtime->DMRnavigate("dmrnav.htm?action=search&criteria=" + EncodeQueryValue(text), cancel);
        ui_.HideProgress();
        return;
    }
    FullTextSearch& search = FullTextSearchComponent();
    if (!SearchInitialisedOrTell()) return;
    // An index still loading is waited for with its progress shown; the window stays alive.
    if (!search.IndexLoaded) {
        ui_.SetBusyPointer(true);
        while (!search.IndexLoaded.load(std::memory_order_acquire)) {
            ui_.ShowProgress(
                tr("Loading search index (%1%)").arg(search.IndexLoadPercent.load()).toStdString());
            QEventLoop wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
            if (closing_) break;
        }
        ui_.HideProgress();
        ui_.SetBusyPointer(false);
        if (closing_) return;
    }
    if (!IndexUsableOrTell()) return;
    search.Options.searchPreviousResults = false;
    RunFullTextSearch(text, std::string(), kQuickSearchWaitText);
}

}  // namespace folia::ui
