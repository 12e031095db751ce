// The main window's command bars: the menu bar and the toolbar built from the menu settings,
// the toolbar buttons' states, the toolbar's hidden flag and position (kept across restarts by
// marker files), and the work area left beside the bars.

#include <QCoreApplication>
#include <QMenuBar>
#include <QProcess>

#include "annotations/usg_usr_sig.h"
#include "commands/toolbar_images.h"
#include "commands/ts_run_menu_item.h"
#include "commands/ts_toolbar_plan.h"
#include "commands/ts_toolbar_work_area.h"
#include "dbpages/ez_result_paging.h"
#include "dbpages/ezdb_sources.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "startup/project_settings.h"
#include "startup/startup_flags.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/user_folders.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/frm_client.h"
#include "ui/search/quick_search_bar.h"
#include "ui/ts_command_bars.h"
#include "ui/twips.h"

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
    bool FullTextResultsAvailable() const override {
        return FullTextSearchComponent().FullTextResultsAvailable;
    }
    bool FullTextIndexUsable() const override {
        const FullTextSearch& search = FullTextSearchComponent();
        return search.SearchInitialised && search.IndexLoadState != kIndexFailed;
    }
    bool FullTextNextResultExists() const override { return FindResult(+1); }
    bool FullTextPreviousResultExists() const override { return FindResult(-1); }
    bool resCanDoFirst() const override { return browser_->Results().resCanDoFirst(); }
    bool resCanDoLast() const override { return browser_->Results().resCanDoLast(); }
    bool resCanDoNext() const override { return browser_->Results().resCanDoNext(); }
    bool resCanDoPrev() const override { return browser_->Results().resCanDoPrev(); }
    bool resCanDoAll() const override { return browser_->Results().resCanDoAll(); }
    bool HasHistory() const override { return browser_->HasHistory(); }
    bool HasForwardHistory() const override { return browser_->HasForwardHistory(); }

  private:
    bool FindResult(long direction) const {
        return browser_ && FindFullTextResult(FullTextSearchComponent(),
                                              browser_->LastResultIndex(), direction) >= 0;
    }
    lyBrowserObject* browser_;
};

bool IsFullTextMove(const std::string& code) {
    return code == "GO_LastResultsPage" || code == "GO_FullText_NextResult" ||
           code == "GO_FullText_PrevResult";
}

// A fresh reader with the arguments of this one.
bool StartNewInstance() {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1));
}

}  // namespace

void frmClient::EnableDisableButtons() {
    if (!actionStates_) {
        const ProjectSettings& project = CurrentProject();
        actionStates_ =
            std::make_unique<tsBuiltInActionStates>(project.ConfigFolder, project.SearchPage);
    }
    lyBrowserObject* main = DefaultBrowserObject();
    WindowStateSources sources(main);
    // The quick search follows the state of the standard search; a course searches itself.
    if (quickSearch_) {
        const std::string state =
            main && main->Runtime()
                ? std::string(kActionEnabled)
                : actionStates_->GetBuiltInActionState("SHOW_SearchFullTextStandard", sources);
        quickSearch_->setVisible(state != kActionNotVisible);
        quickSearch_->setEnabled(state == kActionEnabled);
    }
    if (!menuSettings_ || !commandBars_) return;
    // The menu entries of the full-text moves and the database commands follow their states
    // as the buttons do.
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        const std::string key = action->objectName().toStdString();
        if (key.empty()) continue;
        tsMenuRun run = ResolveMenuItem(*menuSettings_, key);
        if (run.Operation != tsMenuOperation::BuiltIn ||
            (!IsFullTextMove(run.Data1) && !IsDatabaseCommand(run.Data1)))
            continue;
        action->setEnabled(actionStates_->GetBuiltInActionState(run.Data1, sources) !=
                           kActionDisabled);
    }
    for (tsCommandBars::Button& button : commandBars_->Buttons()) {
        tsButtonState state = ButtonState(*menuSettings_, button.key, *actionStates_, sources);
        if (!state.Touched) continue;
        button.action->setEnabled(state.Enabled);
        // An enabled button shows its ENABLED picture again (the icon's normal mode).
        if (state.SetEnabledImage) button.action->setIcon(button.icon);
    }
}

void frmClient::BuildCommandBars() {
    if (!commandBars_) {
        commandBars_ = new tsCommandBars(
            *this, *toolbar_, [this](const std::string& key) { RunMenuItem(key); },
            [this]() -> const tsMenuSettings* { return menuSettings_.get(); });
    }
    if (!menuSettings_) return;
    const ProjectSettings& project = CurrentProject();
    toolbarState_ = tsGetSettings(UserFolders::FromEnvironment(), menuSettings_->Position);
    menuSettings_->Position = toolbarState_.Position;
    // A course's pictures come from the folder of its language under dmrroot.
    lyBrowserObject* main = DefaultBrowserObject();
    std::string language = main && main->Runtime() ? main->Runtime()->GetProp("lang") : "";
    commandBars_->LoadImages(
        tsToolbarImageFolder(project.LibraryFolder, project.ConfigFolder, language),
        QColor(std::clamp(menuSettings_->MaskRed, 0, 255),
               std::clamp(menuSettings_->MaskGreen, 0, 255),
               std::clamp(menuSettings_->MaskBlue, 0, 255)));
    commandBars_->Build(*menuSettings_, toolbarState_, CurrentStartupFlags().PlainToolbarFile,
                        project.ConfigFolder);
    desktop_->AddMenus();
    EnableDisableButtons();
}

void frmClient::tsSwitchToolbarHide() {
    tsToolbarState next = toolbarState_;
    folia::tsSwitchToolbarHide(next);
    tsShowHideToolbar(next);
}

void frmClient::tsSwitchToolbarPosition() {
    tsToolbarState next = toolbarState_;
    folia::tsSwitchToolbarPosition(next);
    tsShowHideToolbar(next);
}

void frmClient::tsShowHideToolbar(const tsToolbarState& next) {
    try {
        tsWriteToolbarMarkers(UserFolders::FromEnvironment(), next);
    } catch (const Error& e) {
        ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    toolbarState_ = next;
    if (menuSettings_) menuSettings_->Position = next.Position;
    // The new presentation takes effect in a fresh reader; this one closes. The user's notes are
    // saved first, so the fresh reader reads them as they are now.
    if (usgUsrSig* signature = CurrentUserSignature()) {
        try {
            signature->Save(&ui_);
        } catch (const Error& e) {
            ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok,
                            MessageIcon::Exclamation);
            return;
        }
    }
    if (!(restart_ ? restart_() : StartNewInstance())) {
        ui_.ShowMessage(tr("The reader could not be started again; the toolbar changes when it "
                           "is next started.")
                            .toStdString(),
                        kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    // Closed from the quit timer, once the command that asked for it has returned.
    tmrQuit_.start();
}

void frmClient::PlaceWorkArea() {
    if (isMinimized()) return;
    // The toolbar lies where Qt docked it, outside the central widget: the window's inside is the
    // central widget together with the toolbar's band or side host, and the work area's
    // coordinates start at the central widget's corner.
    const Qt::ToolBarArea area =
        toolbar_->isVisibleTo(this) ? toolBarArea(toolbar_) : Qt::NoToolBarArea;
    const bool band = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    const bool side = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    const std::string& position = toolbarState_.Position;
    tsWorkAreaInput in;
    in.BandHeight = band ? PixelsToTwips(toolbar_->height()) : 0;
    in.SideWidth = side ? PixelsToTwips(toolbar_->width()) : 0;
    in.InnerWidth = PixelsToTwips(host_->width()) + in.SideWidth;
    in.InnerHeight = PixelsToTwips(host_->height()) + in.BandHeight;
    in.TabHeight =
        tabLayouts_->isVisibleTo(this) ? PixelsToTwips(tabLayouts_->sizeHint().height()) : 0;
    tsWorkAreaPlacement placement = tsPlaceWorkArea(position, in);
    const long originX = position == "LEFT" ? in.SideWidth : 0;
    const long originY = position == "BOTTOM" ? 0 : in.BandHeight;
    auto local = [&](const tsRect& r) {
        return TwipsRect(r.Left - originX, r.Top - originY, r.Width, r.Height);
    };
    frpTop_->setGeometry(local(placement.WorkArea));
    tabLayouts_->setGeometry(local(placement.TabStrip));
    drawCurrentLayout();
}

}  // namespace folia::ui
