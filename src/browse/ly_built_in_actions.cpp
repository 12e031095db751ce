// The browser object's dispatcher of built-in actions, the print preview, and the steps through
// the engine's own history.

#include <cerrno>

#include <optional>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "browse/ly_full_text_host.h"
#include "dbpages/ez_result_paging.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/user_interface.h"

namespace folia {

namespace {

// Writes each line that BuiltInActionFailureLines gives for the failure to the debug log, and
// shows nothing to the reader.
void LogFailure(const std::string& code, long number, const std::string& description,
                const std::string& source, long lastError) {
    for (const std::string& line :
         BuiltInActionFailureLines(code, number, description, source, lastError)) {
        DebugLog(line);
    }
}

}  // namespace

// The busy pointer goes on before dispatch and comes off at the end, after either catch has run,
// so a failure caught here still clears it. DispatchBuiltInAction turns the code into an
// operation, and RunBuiltInOperation carries it out.
void lyBrowserObject::DoBuiltInAction(const std::string& code) {
    ui_.SetBusyPointer(true);
    try {
        RunBuiltInOperation(code, DispatchBuiltInAction(code));
    } catch (const Error& e) {
        // errno is read first, before the logging calls can change it.
        long lastError = errno;
        LogFailure(code, e.Number(), e.what(), e.Source(), lastError);
    } catch (const std::exception& e) {
        long lastError = errno;
        // A plain std::exception has no number or source, so the log gets 0 and empty text for
        // them.
        LogFailure(code, 0, e.what(), std::string(), lastError);
    }
    ui_.SetBusyPointer(false);
}

// Window operations do nothing when windowCommands_ is null, and pane operations do nothing when
// pane_ is null. An unrecognised code falls through like Nothing and gives no error.
void lyBrowserObject::RunBuiltInOperation(const std::string& code,
                                          const BuiltInDispatch& dispatch) {
    using Op = BuiltInOperation;
    lyWindowCommands* window = windowCommands_;
    switch (dispatch.Operation) {
        case Op::Unrecognised:
        case Op::Nothing:
            break;
        case Op::Quit:
            if (window) window->StartQuitTimer();
            break;
        case Op::GoHome:
            GoHome();
            break;
        case Op::ShowFullTextSearch:
            if (window) window->ShowFullTextSearch();
            break;
        case Op::ExecWB:
            // A command the pane cannot run is logged with its number and the action code, and the
            // reader sees nothing.
            if (pane_ && !pane_->ExecWB(dispatch.ExecWBCommand)) {
                DebugLog("The pane has no browser command " +
                         std::to_string(dispatch.ExecWBCommand) + " for " + code);
            }
            break;
        case Op::PrintPreview:
            PrintPreview();
            break;
        case Op::GoSearch:
            GoSearch();
            break;
        case Op::resNext5:
        case Op::resPrev5:
        case Op::resLast5:
        case Op::resFirst5:
        case Op::ShowAllRecords:
            // The five paging operations share one helper, which checks that each move is possible
            // before making it.
            RunDatabasePaging(dispatch.Operation);
            break;
        case Op::HistoryBack:
            HistoryBack();
            break;
        case Op::HistoryForward:
            HistoryForward();
            break;
        case Op::MoveInSpine:
            actionMoveInSpine(dispatch.MoveDirection);
            break;
        case Op::JumpToLeaf:
            actionJumpToLeaf();
            break;
        case Op::JumpToPage:
            actionJumpToPage();
            break;
        case Op::LastResultsPage:
            ShowFullTextResultsPage();
            break;
        case Op::FullTextPreviousResult:
            // fullTextHost_ is dereferenced without a check, so it must be set before either
            // full-text step is dispatched.
            actionGotoPreviousFullTextResult(*fullTextHost_, FullTextSearchComponent());
            break;
        case Op::FullTextNextResult:
            actionGotoNextFullTextResult(*fullTextHost_, FullTextSearchComponent());
            break;
        case Op::FindOnPage:
            if (pane_) {
                // The pane gets focus before the find bar is shown.
                pane_->FocusPane();
                pane_->ShowFind();
            }
            break;
        case Op::ChangeToolbarPosition:
            if (window) window->tsSwitchToolbarPosition();
            break;
        case Op::ShowHideToolbar:
            if (window) window->tsSwitchToolbarHide();
            break;
        case Op::ShowAbout:
            if (window) window->ShowAbout();
            break;
        case Op::AddBookmark:
            // A bookmark that was added is confirmed. A refused one is explained only when a user
            // signature exists and the current page has no page reference; any other refusal stays
            // silent.
            if (BookmarkThis()) {
                if (window) window->ShowBookmarkAdded();
            } else if (CurrentUserSignature() && CurrentPageRef().empty()) {
                Tell(
                    "Only pages of the publication's contents can be bookmarked, so this page "
                    "was not.");
            }
            break;
        case Op::UsgChangeState:
            UsgChangeState(dispatch.UsgState);
            break;
        case Op::ManageNotes:
            if (window) window->ShowManageNotes();
            break;
        case Op::ManageBookmarks:
            if (window) window->ShowManageBookmarks();
            break;
    }
}

// results_ must be set. Each move runs only when its resCanDo check allows it, so Next on the last
// group does nothing. Any operation that is not paging falls to default and is ignored.
void lyBrowserObject::RunDatabasePaging(BuiltInOperation operation) {
    ezResultPaging& results = *results_;
    switch (operation) {
        case BuiltInOperation::resNext5:
            if (results.resCanDoNext()) results.resNext5();
            break;
        case BuiltInOperation::resPrev5:
            if (results.resCanDoPrev()) results.resPrev5();
            break;
        case BuiltInOperation::resLast5:
            if (results.resCanDoLast()) results.resLast5();
            break;
        case BuiltInOperation::resFirst5:
            if (results.resCanDoFirst()) results.resFirst5();
            break;
        case BuiltInOperation::ShowAllRecords:
            if (results.resCanDoAll()) results.resShowAll();
            break;
        default:
            break;
    }
}

// A preview failure appears as a message box titled with the application name. The pane gets focus
// back whether or not the preview worked.
void lyBrowserObject::PrintPreview() {
    if (!pane_) return;
    try {
        pane_->PrintPreview();
    } catch (const std::exception& e) {
        ui_.ShowMessage(std::string("Print Preview Error: ") + e.what(), kApplicationTitle);
    }
    pane_->FocusPane();
}

// ---------------------------------------------------------------------------------------------
// The full-text results page

std::string lyBrowserObject::BuildResultsPage() {
    // Filled in by BuildFullTextResultsPage and read afterwards for bLogNextAsFTS.
    FullTextNavigationFlags flags;
    const FullTextSearch& search = FullTextSearchComponent();
    // The places of the results in the spine, for a page that shows them.
    std::optional<ResultPlaces> places;
    // Result places are passed only when the extracts-page option is on and a spine is current;
    // otherwise the builder gets nullptr.
    if (search.Options.extractsPage && SpineCurrent()) places.emplace(*SpineCurrent());
    std::string definition = BuildFullTextResultsPage(search, CurrentProject().TempFolder, flags,
                                                      places ? &*places : nullptr);
    // The page shown next enters the history as the results page.
    if (flags.bLogNextAsFTS) history_.SetFullText(true);
    return definition;
}

// An empty definition means no page is shown, and the return counter keeps its value.
void lyBrowserObject::ShowFullTextResultsPage() {
    std::string definition = BuildResultsPage();
    if (definition.empty()) return;
    // Page loads are counted from the results page on.
    ftsReturnCounter_ = 0;
    // true tells actionGoToEZCpage to take the definition from the temporary folder.
    actionGoToEZCpage(definition, true);
}

// ---------------------------------------------------------------------------------------------
// The engine's own history

void lyBrowserObject::GoBack() {
    // While full-text results exist, each Back lowers the return counter. When it reaches 1 (from
    // 2, for example), the results page is rebuilt and shown instead of the pane stepping back.
    if (FullTextSearchComponent().FullTextResultsAvailable) {
        --ftsReturnCounter_;
        if (ftsReturnCounter_ == 1) {
            try {
                ShowFullTextResultsPage();
            } catch (const Error& e) {
                // A failure to build the results page is told to the reader, and the step still
                // counts toward engineHistoryDepth_.
                Tell(e.what());
            }
            ++engineHistoryDepth_;
            return;
        }
    }
    // When database results are active, Back returns to the results list. Otherwise the pane steps
    // back, and ignoreNextNav_ marks the navigation that this step causes.
    if (ResultsActive()) {
        GoToResults(nullptr, std::string(), std::string());
    } else {
        ignoreNextNav_ = true;
        if (pane_) pane_->GoBack();
    }
    // engineHistoryDepth_ counts the steps taken back; GoForward takes one off.
    ++engineHistoryDepth_;
}

void lyBrowserObject::GoForward() {
    // This mirrors GoBack: the return counter goes up, the pane steps forward with ignoreNextNav_
    // set, and the depth comes down by one.
    if (FullTextSearchComponent().FullTextResultsAvailable) ++ftsReturnCounter_;
    ignoreNextNav_ = true;
    if (pane_) pane_->GoForward();
    --engineHistoryDepth_;
}

}  // namespace folia
