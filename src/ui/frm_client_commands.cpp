// The main window's menus and toolbar buttons and what their entries run.

#include <QMenuBar>

#include "commands/menu_item_key.h"
#include "commands/ts_run_menu_item.h"
#include "dbpages/ez_result_paging.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "ui/frm_about.h"
#include "ui/frm_client.h"

namespace folia::ui {

namespace {

// What the action states read of the reader at the moment of asking.
class WindowStateSources : public tsActionStateSources, public tsBrowserCapabilities {
  public:
    explicit WindowStateSources(lyBrowserObject* browser) : browser_(browser) {}
    const tsBrowserCapabilities* DefaultBrowser() const override {
        return browser_ ? this : nullptr;
    }
    long DatabaseSourceCount() const override { return CurrentSources().Databases().Count(); }
    bool FullTextResultsAvailable() const override { return false; }
    bool resCanDoFirst() const override { return browser_->Results().resCanDoFirst(); }
    bool resCanDoLast() const override { return browser_->Results().resCanDoLast(); }
    bool resCanDoNext() const override { return browser_->Results().resCanDoNext(); }
    bool resCanDoPrev() const override { return browser_->Results().resCanDoPrev(); }
    bool resCanDoAll() const override { return browser_->Results().resCanDoAll(); }
    bool HasHistory() const override { return browser_->HasHistory(); }
    bool HasForwardHistory() const override { return browser_->HasForwardHistory(); }

  private:
    lyBrowserObject* browser_;
};

}  // namespace

void frmClient::EnableDisableButtons() {
    if (!menuSettings_ || commandActions_.empty()) return;
    if (!actionStates_) {
        const ProjectSettings& project = CurrentProject();
        actionStates_ =
            std::make_unique<tsBuiltInActionStates>(project.ConfigFolder, project.SearchPage);
    }
    lyBrowserObject* main = DefaultBrowserObject();
    WindowStateSources sources(main);
    for (auto& [action, key] : commandActions_) {
        tsButtonState state = ButtonState(*menuSettings_, key, *actionStates_, sources);
        if (state.Touched) action->setEnabled(state.Enabled);
    }
}

void frmClient::BuildCommandBars() {
    menuBar()->clear();
    toolbar_->clear();
    commandActions_.clear();
    if (!menuSettings_ || !menuSettings_->GetShow()) return;
    // Buttons show their captions; button images belong to the toolbar presentation.
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const tsMenu& menu : menuSettings_->Menus()) {
        QMenu* top = nullptr;
        if (menu.Show) top = menuBar()->addMenu(QString::fromStdString(menu.Name));
        for (const auto& entry : menu.MenuItems().itemsInOrder()) {
            if (top && entry.ShowOnMenu) {
                std::string key = MenuItemKey('i', entry.ID, menu.ID);
                QAction* a = top->addAction(QString::fromStdString(entry.Name));
                connect(a, &QAction::triggered, this, [this, key] { RunMenuItem(key); });
            }
            if (entry.ShowOnToolbar) {
                std::string key = MenuItemKey('t', entry.ID, menu.ID);
                std::string caption = entry.ToolBarText.empty() ? entry.Name : entry.ToolBarText;
                QAction* a = toolbar_->addAction(QString::fromStdString(caption));
                a->setToolTip(QString::fromStdString(entry.ToolTipText));
                a->setObjectName(QString::fromStdString(key));
                connect(a, &QAction::triggered, this, [this, key] { RunMenuItem(key); });
                commandActions_.emplace_back(a, key);
            }
        }
    }
    EnableDisableButtons();
}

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
            if (pane && dispatch.ExecWBCommand == 6) pane->Print();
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
