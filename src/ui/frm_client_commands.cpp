// The main window's menus and toolbar buttons and what their entries run.

#include "commands/menu_item_key.h"
#include "commands/ts_run_menu_item.h"
#include "dbpages/ez_result_paging.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "ui/frm_about.h"
#include "ui/frm_client.h"

namespace folia::ui {

void frmClient::RunMenuItem(const std::string& key) {
    if (!menuSettings_) return;
    tsMenuRun run = ResolveMenuItem(*menuSettings_, key);
    lyBrowserObject* main = DefaultBrowserObject();
    switch (run.Operation) {
        case tsMenuOperation::BuiltIn:
            DoBuiltInAction(run.Data1);
            break;
        case tsMenuOperation::LoadSpineAndLeaf:
            if (main && main->SpineCurrent()) {
                lyLinkElement link;
                link.ActionData = run.Data1;
                link.ActionData2 = run.Data2;
                main->actionGoToSpineLeaf(link);
            }
            break;
        default:
            DebugLog("Menu entry " + key + " runs nothing in this window");
            break;
    }
}

void frmClient::DoBuiltInAction(const std::string& code) {
    lyBrowserObject* main = DefaultBrowserObject();
    BuiltInDispatch dispatch = DispatchBuiltInAction(code);
    Pane* pane = main ? main->WebBrowser() : nullptr;
    switch (dispatch.Operation) {
        case BuiltInOperation::Quit:
            tmrQuit_.start();
            break;
        case BuiltInOperation::GoHome:
            if (main) main->GoHome();
            break;
        case BuiltInOperation::GoSearch:
            if (main) main->GoSearch();
            break;
        case BuiltInOperation::ShowAbout:
            (new frmAbout(this))->show();
            break;
        case BuiltInOperation::HistoryBack:
            if (main) main->HistoryBack();
            EnableDisableButtons();
            break;
        case BuiltInOperation::HistoryForward:
            if (main) main->HistoryForward();
            EnableDisableButtons();
            break;
        case BuiltInOperation::MoveInSpine:
            if (main) main->actionMoveInSpine(dispatch.MoveDirection);
            break;
        case BuiltInOperation::JumpToLeaf:
            if (main) main->actionJumpToLeaf();
            break;
        case BuiltInOperation::JumpToPage:
            if (main) main->actionJumpToPage();
            break;
        case BuiltInOperation::PrintPreview:
            if (pane) pane->PrintPreview();
            break;
        case BuiltInOperation::ExecWB:
            if (pane) pane->ExecWB(dispatch.ExecWBCommand);
            break;
        case BuiltInOperation::FindOnPage:
            if (pane) {
                pane->FocusPane();
                pane->ShowFind();
            }
            break;
        case BuiltInOperation::ShowHideToolbar:
            tsSwitchToolbarHide();
            break;
        case BuiltInOperation::ChangeToolbarPosition:
            tsSwitchToolbarPosition();
            break;
        case BuiltInOperation::Unrecognised:
            DebugLog("Action not found: " + code);
            break;
        default:
            RunDatabaseAction(dispatch.Operation);
            break;
    }
}

void frmClient::RunDatabaseAction(BuiltInOperation operation) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!main) return;
    ezResultPaging& results = main->Results();
    switch (operation) {
        case BuiltInOperation::resNext5:
            if (results.resCanDoNext()) results.resNext5();
            break;
        case BuiltInOperation::resPrev5:
            if (results.resCanDoPrev()) results.resPrev5();
            break;
        case BuiltInOperation::resFirst5:
            if (results.resCanDoFirst()) results.resFirst5();
            break;
        case BuiltInOperation::resLast5:
            if (results.resCanDoLast()) results.resLast5();
            break;
        case BuiltInOperation::ShowAllRecords:
            if (results.resCanDoAll()) results.resShowAll();
            break;
        default:
            DebugLog("Built-in operation " + std::to_string(static_cast<int>(operation)) +
                     " is not available in this window");
            break;
    }
}

}  // namespace folia::ui
