// The main window's command bars: the menu bar and the toolbar built from the menu settings,
// the toolbar buttons' states, and the work area left beside them.

#include <QMenuBar>

#include "commands/menu_item_key.h"
#include "commands/ts_run_menu_item.h"
#include "dbpages/ez_result_paging.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"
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

void frmClient::PlaceWorkArea() {
    if (isMinimized()) return;
    int width = host_->width();
    int height = host_->height();
    int tabHeight = tabLayouts_->isVisibleTo(this) ? tabLayouts_->sizeHint().height() : 0;
    frpTop_->setGeometry(0, 0, width, std::max(0, height - tabHeight));
    tabLayouts_->setGeometry(0, height - tabHeight, width, tabHeight);
    drawCurrentLayout();
}

}  // namespace folia::ui
