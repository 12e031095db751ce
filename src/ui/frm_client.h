#pragma once
// The main window: starts the project, builds one pane per frame of the frame set (browser panes
// with their scroll columns, the table-of-contents tree), divides the work area by the current
// layout, switches layouts with the tab strip, follows the project's window settings, and closes
// in order.

#include <QElapsedTimer>
#include <QFrame>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/ly_browser_object.h"
#include "browse/ly_window_commands.h"
#include "commands/built_in_actions.h"
#include "commands/ts_menu_settings.h"
#include "commands/ts_toolbar_state.h"
#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"
#include "ui/qt_user_interface.h"
#include "ui/spine_tree.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

inline lyBrowserObject* AsBrowserObject(lyFrameBrowser* browser) {
    return dynamic_cast<lyBrowserObject*>(browser);
}

class frmJumpTo;
class HighContrastPages;
class ReadAloud;
class PaneFocusCycle;
class frmScrollSet;
class frmStandardSearch;
class QuickSearchBar;
class ReaderDesktop;
class tsCommandBars;
class WindowAnnotations;

class frmClient : public QMainWindow, public lyWindowCommands {
    Q_OBJECT
  public:
    frmClient(QtUserInterface& ui, std::shared_ptr<lyPageDefinitions> definitions,
              QWidget* parent = nullptr);
    ~frmClient() override;

    // Builds the panes, layouts and commands of the current project and shows the window.
    void StartProject();

    void LoadFrameSet(const std::string& path);
    void LoadLayoutSet(const std::string& path, const std::string& layoutID);
    void FillLayoutTabs();
    void ChangeLayout(const std::string& layoutID);
    void drawCurrentLayout();
    void ShowFirstLayout();
    void ApplyWindowSettings();
    // Moves the work area to the inside of the window (less the tab strip) and redraws.
    void PlaceWorkArea();

    // The screen position (twips) of the default browser's frame pane.
    void GetDefaultBrowserOffset(long& x, long& y) const;
    lyBrowserObject* DefaultBrowserObject() const;
    lyBrowserObject* BrowserByAssocIndex(int index) const;
    lyFrameSet* FrameSet() const { return frameSet_.get(); }
    lyLayoutSet* LayoutSet() const { return layoutSet_.get(); }
    lyLayout* CurrentLayout() const { return currentLayout_; }
    tsMenuSettings* MenuSettings() const { return menuSettings_.get(); }

    // Controls, by their names in the window.
    QWidget* frpTop() const { return frpTop_; }
    QFrame* frpFrame(int index) const;
    int FramePaneCount() const { return static_cast<int>(frpFrame_.size()); }
    WebEnginePane* wbStandard(int index) const;
    int BrowserPaneCount() const { return static_cast<int>(browsers_.size()); }
    QScrollBar* vscStandard(int index) const;
    QTreeWidget* tvSpine() const { return tvSpine_; }
    frmJumpTo* JumpDialog() const { return jumpTo_; }
    frmScrollSet* ScrollSetChooser() const { return scrollSet_; }
    QToolButton* cmdScrollSet(int index) const;
    QToolButton* cmdScrollUp(int index) const;
    QToolButton* cmdScrollDown(int index) const;
    QTabBar* tabLayouts() const { return tabLayouts_; }
    QToolBar* Toolbar() const { return toolbar_; }
    // Command bars (frm_client_toolbar.cpp): the toggles of "DO_ShowHideToolbar" and
    // "DO_ChangeToolbarPosition". Each writes the marker files, starts a fresh reader and closes.
    void tsSwitchToolbarHide() override;
    void tsSwitchToolbarPosition() override;
    // Replaces the start of a fresh reader (tests); the function returns false when it fails.
    void SetRestartHook(std::function<bool()> hook) { restart_ = std::move(hook); }
    tsCommandBars* CommandBars() const { return commandBars_; }
    const tsToolbarState& ToolbarState() const { return toolbarState_; }
    QTimer& tmrQuit() { return tmrQuit_; }
    // Runs a menu entry or toolbar button by its key ("t" item "m" menu).
    void RunMenuKey(const std::string& key) { RunMenuItem(key); }
    QWidget* frpResultBar() const { return frpResultBar_; }
    // The reader's own File and View commands, resume, zoom and the status bar.
    ReaderDesktop* Desktop() const { return desktop_; }
    // F6 and Shift+F6 between the toolbar, the tree and the page panes.
    PaneFocusCycle* FocusCycle() const { return focusCycle_; }
    // View > High Contrast Pages.
    HighContrastPages* HighContrast() const { return highContrast_; }
    // View > Read Aloud (its entries only when a speech engine exists).
    ReadAloud* Speech() const { return readAloud_; }

    // The tree selects the node of the leaf shown, or nothing when the page shown is no leaf's.
    void SynchroniseTree(const ezLeafPtr& leaf);
    SpineTree& Tree() { return tree_; }
    // Opens the tree to the depth of TOC button n.
    void PressTOCButton(int n);
    // Milliseconds from StartProject to the first completed page of the default browser.
    qint64 FirstPageMilliseconds() const { return firstPageMs_; }

  signals:
    // A page of browser pane `index` has loaded and its browser object has finished it.
    void pageCompleted(int index, const QString& address);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct BrowserPane {
        WebEnginePane* wb = nullptr;
        QScrollBar* vsc = nullptr;
        QToolButton* up = nullptr;
        QToolButton* set = nullptr;
        QToolButton* down = nullptr;
    };

    // Measures every browser pane's scroll bar once the current drawing is over.
    void QueueScrollRefresh();
    // The controls of browser pane `index`, or nullptr.
    const BrowserPane* PaneControls(int index) const;
    QFrame* NewFramePane(int index);
    int NewBrowserPane(QFrame* host, lyBrowserObject& browser);
    void WireBrowserObject(lyBrowserObject& browser);
    void OnTreeItemClicked(QTreeWidgetItem* item);
    // Places the tree and its level buttons in the TOC frame's pane, when the tree lives there.
    void PlaceTree(QFrame* pane);
    // The default browser object loaded another spine: a tree in use is built anew from it.
    void OnSpineChanged(lyBrowserObject& browser);
    void LoadMenuSettings(const std::string& path);

    // Command bars (frm_client_toolbar.cpp): menus and toolbar buttons from the menu settings.
    void BuildCommandBars();
    // Refreshes the enabled state of the toolbar buttons after every completed navigation.
    void EnableDisableButtons();
    // Writes the marker files of the new state, starts a fresh reader and closes this window.
    void tsShowHideToolbar(const tsToolbarState& next);

    // Commands (frm_client_commands.cpp).
    void RunMenuItem(const std::string& key);
    void DoBuiltInAction(const std::string& code);

  public:
    // Runs a built-in action code on the default browser object.
    void RunBuiltInAction(const std::string& code) { DoBuiltInAction(code); }

    // lyWindowCommands (frm_client_commands.cpp).
    void StartQuitTimer() override;
    void ShowAbout() override;
    void ShowFullTextSearch() override;
    void ShowManageNotes() override;
    void ShowManageBookmarks() override;
    void ShowBookmarkAdded() override;
    // Notes, highlights and bookmarks of the panes (ui/annotations).
    WindowAnnotations* Annotations() const { return annotations_; }

    // Full-text search (frm_client_search.cpp).
    // Asks the search component to load the index of the default browser's current spine (once
    // per run; it loads in the background).
    void InitFullTextSearch();
    frmStandardSearch* StandardSearch() const { return standardSearch_; }
    // Runs a search and shows its results page in the default pane; waitText, when given, is
    // shown meanwhile.
    void RunFullTextSearch(const std::string& criteria, const std::string& publicationData = {},
                           const std::string& waitText = {});
    QTimer& tmrShowSearch() { return tmrShowSearch_; }
    // The quick search box and the recent-searches and results buttons.
    QuickSearchBar* QuickSearch() const { return quickSearch_; }

  private:
    QtUserInterface& ui_;
    std::shared_ptr<lyPageDefinitions> definitions_;
    std::unique_ptr<lyFrameSet> frameSet_;
    std::unique_ptr<lyLayoutSet> layoutSet_;
    lyLayout* currentLayout_ = nullptr;
    std::unique_ptr<tsMenuSettings> menuSettings_;

    QWidget* host_;
    QWidget* frpTop_;
    QTabBar* tabLayouts_;
    QToolBar* toolbar_;
    QWidget* frpResultBar_;
    QWidget* frpOBXtoolbar_;
    std::vector<QFrame*> frpFrame_;
    std::vector<BrowserPane> browsers_;
    QTreeWidget* tvSpine_;
    frmJumpTo* jumpTo_;
    frmScrollSet* scrollSet_;
    bool scrollRefreshQueued_ = false;
    std::vector<QToolButton*> cmdTOC1_;
    SpineTree tree_;
    // Command bars.
    tsCommandBars* commandBars_ = nullptr;
    tsToolbarState toolbarState_;
    std::function<bool()> restart_;
    std::unique_ptr<tsBuiltInActionStates> actionStates_;
    QTimer tmrQuit_;
    // Waits for the index, then shows the standard search dialog.
    QTimer tmrShowSearch_;
    frmStandardSearch* standardSearch_ = nullptr;
    void OnShowSearchTick();
    // The search component set up for the current spine; false, with a message, when there is
    // no spine to search.
    bool SearchInitialisedOrTell();
    // False, with a message naming the reason, when the loaded index cannot be used.
    bool IndexUsableOrTell();
    QuickSearchBar* quickSearch_ = nullptr;
    void BuildQuickSearch();
    void RunQuickSearch(const std::string& text);
    // Stops the index loader and unloads the dialog (the window closes).
    void StopFullTextSearch();
    QElapsedTimer startClock_;
    qint64 firstPageMs_ = -1;
    bool closing_ = false;
    WindowAnnotations* annotations_ = nullptr;
    ReaderDesktop* desktop_ = nullptr;
    PaneFocusCycle* focusCycle_ = nullptr;
    HighContrastPages* highContrast_ = nullptr;
    ReadAloud* readAloud_ = nullptr;
    // The reader's own frames or layouts stand in for a missing file.
    bool builtInFrames_ = false;
};

}  // namespace folia::ui
