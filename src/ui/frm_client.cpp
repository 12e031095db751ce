/*
 * Implements the main window's construction, start-up, event handling and ordered close. The
 * constructor makes the fixed controls, the window-level key actions and the helpers that share
 * the toolbar, tree and panes. StartProject then loads the frame set, layouts and menu settings
 * from the project's configuration folder, draws and shows the window, and hands over to the
 * runtime, full-text search and the desktop layer. The pane accessors go through a bounds check
 * and return nullptr for an index out of range, and closeEvent tears things down once, cutting the
 * panes off before the core objects they report to are released.
 */
#include "ui/frm_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

#include "annotations/usg_usr_sig.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/accessibility/high_contrast_pages.h"
#include "ui/accessibility/pane_focus_cycle.h"
#include "ui/accessibility/read_aloud.h"
#include "ui/annotations/window_annotations.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/frm_jump_to.h"
#include "ui/frm_scroll_set.h"
#include "ui/twips.h"

namespace folia::ui {

frmClient::frmClient(QtUserInterface& ui, std::shared_ptr<lyPageDefinitions> definitions,
                     QWidget* parent)
    : QMainWindow(parent),
      ui_(ui),
      definitions_(std::move(definitions)),
      host_(new QWidget(this)),
      frpTop_(new QWidget(host_)),
      tabLayouts_(new QTabBar(host_)),
      toolbar_(new QToolBar(this)),
      frpResultBar_(new QWidget(host_)),
      frpOBXtoolbar_(new QWidget(host_)),
      tvSpine_(new QTreeWidget(this)),
      jumpTo_(new frmJumpTo(this)),
      scrollSet_(new frmScrollSet(
          [this](int index, long& top, long& left) {
              // Just right of the pane's chooser button, level with its top.
              if (QToolButton* b = cmdScrollSet(index)) {
                  // The top-right corner of the chooser button in screen pixels, converted to
                  // twips for the scroll-set dialog; with no button for that index, top and left
                  // keep the values the caller passed in.
                  QPoint at = b->mapToGlobal(QPoint(b->width(), 0));
                  left = PixelsToTwips(at.x());
                  top = PixelsToTwips(at.y());
              }
          },
          this)),
      tree_(tvSpine_) {
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setCentralWidget(host_);
    host_->installEventFilter(this);
    frpTop_->setObjectName(QStringLiteral("frpTop"));
    tabLayouts_->setObjectName(QStringLiteral("tabLayouts"));
    tabLayouts_->hide();
    SetAccessibleText(tabLayouts_, tr("Layouts"));
    connect(tabLayouts_, &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked reports -1 for a click outside any tab, which is ignored; each tab's data
        // holds the layout ID handed to ChangeLayout.
        if (index >= 0) ChangeLayout(tabLayouts_->tabData(index).toString().toStdString());
    });
    toolbar_->setObjectName(QStringLiteral("tbrStandard"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setWindowTitle(tr("Toolbar"));
    SetAccessibleText(toolbar_, tr("Toolbar"));
    addToolBar(Qt::TopToolBarArea, toolbar_);
    // The scripted runtime's navigation bar and the full-text results bar start hidden.
    frpOBXtoolbar_->setObjectName(QStringLiteral("frpOBXtoolbar"));
    frpOBXtoolbar_->hide();
    frpResultBar_->setObjectName(QStringLiteral("frpResultBar"));
    frpResultBar_->hide();

    tvSpine_->setObjectName(QStringLiteral("tvSpine"));
    tvSpine_->setProperty("tag", QStringLiteral("spine"));
    tvSpine_->setHeaderHidden(true);
    SetAccessibleText(tvSpine_, tr("Contents"),
                      tr("The sections of the publication; Enter shows the section chosen"));
    tvSpine_->hide();
    connect(tvSpine_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeItemClicked(item); });
    // Enter and Space open the current node as a click does.
    tvSpine_->installEventFilter(this);

    tmrQuit_.setInterval(10);
    tmrQuit_.setSingleShot(true);
    // Single shot: once started, the window closes 10 ms later from the event loop rather than
    // inside the code that started the timer.
    connect(&tmrQuit_, &QTimer::timeout, this, &QWidget::close);
    tmrShowSearch_.setInterval(200);
    // Not single shot: OnShowSearchTick is called every 200 ms for as long as the timer runs.
    connect(&tmrShowSearch_, &QTimer::timeout, this, &frmClient::OnShowSearchTick);

    // The reader's keys for the built-in moves: actions of the window, so that Help > Keyboard
    // Shortcuts lists them with the rest.
    const struct {
        QKeySequence key;
        const char* code;
        QString text;
    } keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), "GO_HistoryBack", tr("Back")},
        {QKeySequence(Qt::ALT | Qt::Key_Right), "GO_HistoryForward", tr("Forward")},
        {QKeySequence(Qt::Key_PageDown), "GO_SPINE_NextPage", tr("Next Page")},
        {QKeySequence(Qt::Key_PageUp), "GO_SPINE_PreviousPage", tr("Previous Page")},
        {QKeySequence::Print, "SHOW_IE_Print", tr("Print")},
        {QKeySequence::Find, "SHOW_IE_Find", tr("Find in Page")},
        {QKeySequence::Quit, "DO_QUIT", tr("Quit")},
    };
    // Each entry becomes an action named "key_" plus its code, such as key_GO_HistoryBack; the
    // code is copied into a std::string for the lambda because the array is gone once the
    // constructor returns.
    for (const auto& [sequence, code, text] : keys) {
        auto* shortcut = new QAction(text, this);
        shortcut->setObjectName(QStringLiteral("key_%1").arg(QLatin1String(code)));
        shortcut->setShortcut(sequence);
        shortcut->setShortcutContext(Qt::WindowShortcut);
        addAction(shortcut);
        std::string action = code;
        connect(shortcut, &QAction::triggered, this, [this, action] { DoBuiltInAction(action); });
    }
    // browsers_ is still empty here; the lambda reads it again at each call, so panes made later
    // are included.
    focusCycle_ = new PaneFocusCycle(*this, *toolbar_, *tvSpine_, [this] {
        std::vector<QWidget*> panes;
        for (const BrowserPane& pane : browsers_) panes.push_back(pane.wb);
        return panes;
    });
    // The desktop is made before the high-contrast and read-aloud helpers because both take its
    // View menu.
    desktop_ = new ReaderDesktop(*this, ui_);
    highContrast_ = new HighContrastPages(*this, *desktop_->ViewMenu());
    readAloud_ = new ReadAloud(*this, *desktop_->ViewMenu());
}

frmClient::~frmClient() {
    // The focus moves while the controls go: the cycle, which reads them, goes first.
    delete focusCycle_;
    focusCycle_ = nullptr;
    // The panes outlive nothing of the core: cut them off before the browser objects go.
    for (auto& pane : browsers_) pane.wb->SetHandlers({}, {}, {});
}

QFrame* frmClient::frpFrame(int index) const {
    // Valid indices run from 0 to FramePaneCount()-1; with 3 panes, both 3 and -1 give nullptr.
    return index >= 0 && index < FramePaneCount() ? frpFrame_[static_cast<size_t>(index)] : nullptr;
}

const frmClient::BrowserPane* frmClient::PaneControls(int index) const {
    return index >= 0 && index < BrowserPaneCount() ? &browsers_[static_cast<size_t>(index)]
                                                    : nullptr;
}

WebEnginePane* frmClient::wbStandard(int index) const {
    const BrowserPane* p = PaneControls(index);
    return p ? p->wb : nullptr;
}

QToolButton* frmClient::cmdScrollSet(int index) const {
    const BrowserPane* p = PaneControls(index);
    return p ? p->set : nullptr;
}

QToolButton* frmClient::cmdScrollUp(int index) const {
    const BrowserPane* p = PaneControls(index);
    return p ? p->up : nullptr;
}

QToolButton* frmClient::cmdScrollDown(int index) const {
    const BrowserPane* p = PaneControls(index);
    return p ? p->down : nullptr;
}

QScrollBar* frmClient::vscStandard(int index) const {
    const BrowserPane* p = PaneControls(index);
    return p ? p->vsc : nullptr;
}

lyBrowserObject* frmClient::DefaultBrowserObject() const {
    // Null before a frame set is loaded, after closeEvent has reset it, and when the default
    // browser is not an lyBrowserObject.
    return frameSet_ ? AsBrowserObject(frameSet_->DefaultBrowserObject()) : nullptr;
}

void frmClient::GetDefaultBrowserOffset(long& x, long& y) const {
    x = y = 0;
    QFrame* pane = nullptr;
    if (frameSet_) {
        for (lyFrame& frame : frameSet_->Frames()) {
            // The first frame of type defaultBrowser decides; without one, or without a pane for
            // its FRPid, the offset stays 0,0.
            if (frame.FrameType() == "defaultBrowser") {
                pane = frpFrame(frame.FRPid());
                break;
            }
        }
    }
    if (!pane) return;
    QRect outer = frameGeometry();
    // The host's origin in window coordinates; frpTop_ is the host's child, so adding it to
    // frpTop_'s position gives the top area's rectangle in the same window frame.
    QPoint inner = host_->mapTo(this, QPoint(0, 0));
    lyPoint at = folia::GetDefaultBrowserOffset(
        RectInTwips(outer), PixelsToTwips(width()), PixelsToTwips(height()),
        RectInTwips(QRect(frpTop_->pos() + inner, frpTop_->size())),
        lyPoint{PixelsToTwips(pane->x()), PixelsToTwips(pane->y())});
    x = at.X;
    y = at.Y;
}

lyBrowserObject* frmClient::BrowserByAssocIndex(int index) const {
    return frameSet_ ? AsBrowserObject(frameSet_->BrowserByAssocIndex(index)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start

void frmClient::StartProject() {
    const ProjectSettings& project = CurrentProject();
    startClock_.start();
    DebugLog("StartProject: " + project.ProjectFile);
    std::string waitPicture = JoinPath(project.ConfigFolder, "pwimg.ezh");
    ui_.WaitWindow().SetPictureFile(waitPicture);
    ui_.ShowProgress(std::string());

    LoadFrameSet(JoinPath(project.ConfigFolder, "deffset.ezh"));
    // The layout set is loaded before FillLayoutTabs lists it and before drawCurrentLayout draws
    // it.
    LoadLayoutSet(JoinPath(project.ConfigFolder, "deflyset.ezh"), "ly1");
    FillLayoutTabs();
    LoadMenuSettings(JoinPath(project.ConfigFolder, "defts.tbx"));
    BuildQuickSearch();
    drawCurrentLayout();
    // The reader's usual size, unless the project's window settings size the window.
    if (QScreen* screen = this->screen()) resize(screen->availableSize() * 3 / 4);
    ApplyWindowSettings();
    PlaceWorkArea();
    show();
    ui_.HideProgress();
    lyBrowserObject* main = DefaultBrowserObject();
    // The reader's keys work at once: the window is active and the default pane has the focus.
    activateWindow();
    raise();
    // Focus is set only when a default browser exists and its associated pane index has a pane.
    if (WebEnginePane* pane = main ? wbStandard(main->AssocBrowserControlIndex()) : nullptr) {
        pane->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (main && main->Runtime()) main->Runtime()->DMRFinalSetup();
    InitFullTextSearch();
    // Called last, when the window and its panes exist, since the desktop layer applies the stored
    // layout and zoom at once.
    desktop_->Started();
    DebugLog("StartProject done in " + std::to_string(startClock_.elapsed()) + " ms");
}

// ---------------------------------------------------------------------------------------------
// Events

bool frmClient::eventFilter(QObject* watched, QEvent* event) {
    // The work area follows the window's inside on every resize (not while minimised).
    if (watched == host_ && event->type() == QEvent::Resize && !closing_) PlaceWorkArea();
    // Enter, keypad Enter and Space on the tree open the current item as a click does; the event
    // is consumed so the tree does not also act on it.
    if (watched == tvSpine_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                     key->key() == Qt::Key_Space;
        // KeypadModifier is masked out so keypad Enter counts as unmodified, while Shift, Ctrl or
        // Alt with these keys pass on to the tree.
        if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            OnTreeItemClicked(tvSpine_->currentItem());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmClient::keyReleaseEvent(QKeyEvent* event) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (main && main->Runtime()) {
        // Qt's Shift, Control and Alt modifiers are bits 25, 26 and 27, so the shift turns them
        // into 1, 2 and 4 for the runtime.
        main->Runtime()->KeyPress(event->key(), static_cast<int>(event->modifiers() >> 25));
    }
    QMainWindow::keyReleaseEvent(event);
}

void frmClient::closeEvent(QCloseEvent* event) {
    // A second close, after the first has torn things down, is accepted at once without repeating
    // the teardown.
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // A course keeps the answers typed on its progress page, read while the page is still there.
    if (lyBrowserObject* main = DefaultBrowserObject(); main && main->Runtime()) {
        main->Runtime()->ProjectClosing();
    }
    // An open note is written into the user signature before it is saved.
    if (annotations_) annotations_->Close();
    // The desktop layer writes the reading position while the default browser still exists.
    desktop_->Closing();
    ui_.SetBusyPointer(true);
    StopFullTextSearch();
    // The event connections of the panes go first, so that nothing reaches a released object.
    for (auto& pane : browsers_) {
        pane.wb->SetHandlers({}, {}, {});
        pane.wb->stop();
    }
    // The tree is emptied before the frame set and layouts are released, and the layout pointer is
    // cleared with them, so no pointer outlives its set.
    tree_.Clear();
    frameSet_.reset();
    layoutSet_.reset();
    currentLayout_ = nullptr;
    menuSettings_.reset();
    // A failed save is reported but does not stop the window from closing.
    if (usgUsrSig* signature = CurrentUserSignature()) {
        try {
            signature->Save(&ui_);
        } catch (const Error& e) {
            ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok,
                            MessageIcon::Exclamation);
        }
    }
    ui_.SetBusyPointer(false);
    event->accept();
}

}  // namespace folia::ui
