#include "ui/frm_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QUrl>

#include "annotations/usg_usr_sig.h"
#include "layout/layout_geometry.h"
#include "layout/window_settings.h"
#include "search/full_text_search.h"
#include "search/search_and_highlight.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "ui/frm_jump_to.h"
#include "ui/frm_scroll_set.h"
#include "ui/twips.h"

namespace folia::ui {

namespace {

// Sizes of the scroll column in twips.
constexpr long kScrollBarWidth = 255;
constexpr long kScrollButtonHeight = 255;

lyRect RectInTwips(const QRect& r) {
    return lyRect{PixelsToTwips(r.left()), PixelsToTwips(r.top()), PixelsToTwips(r.width()),
                  PixelsToTwips(r.height())};
}

QRect PixelRect(const lyRect& r) {
    return TwipsRect(r.Left, r.Top, r.Width, r.Height);
}

lyBrowserObject* AsBrowserObject(lyFrameBrowser* browser) {
    return dynamic_cast<lyBrowserObject*>(browser);
}

}  // namespace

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
    connect(tabLayouts_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) ChangeLayout(tabLayouts_->tabData(index).toString().toStdString());
    });
    toolbar_->setObjectName(QStringLiteral("tbrStandard"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, toolbar_);
    // The scripted runtime's navigation bar and the full-text results bar start hidden.
    frpOBXtoolbar_->setObjectName(QStringLiteral("frpOBXtoolbar"));
    frpOBXtoolbar_->hide();
    frpResultBar_->setObjectName(QStringLiteral("frpResultBar"));
    frpResultBar_->hide();

    tvSpine_->setObjectName(QStringLiteral("tvSpine"));
    tvSpine_->setProperty("tag", QStringLiteral("spine"));
    tvSpine_->setHeaderHidden(true);
    tvSpine_->hide();
    connect(tvSpine_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeItemClicked(item); });

    tmrQuit_.setInterval(10);
    tmrQuit_.setSingleShot(true);
    connect(&tmrQuit_, &QTimer::timeout, this, &QWidget::close);

    // The reader's keys for the built-in moves.
    const std::pair<QKeySequence, const char*> keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), "GO_HistoryBack"},
        {QKeySequence(Qt::ALT | Qt::Key_Right), "GO_HistoryForward"},
        {QKeySequence(Qt::Key_PageDown), "GO_SPINE_NextPage"},
        {QKeySequence(Qt::Key_PageUp), "GO_SPINE_PreviousPage"},
        {QKeySequence::Print, "SHOW_IE_Print"},
        {QKeySequence::Find, "SHOW_IE_Find"},
        {QKeySequence::Quit, "DO_QUIT"},
    };
    for (const auto& [sequence, code] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        std::string action = code;
        connect(shortcut, &QShortcut::activated, this, [this, action] { DoBuiltInAction(action); });
    }
}

frmClient::~frmClient() {
    // The panes outlive nothing of the core: cut them off before the browser objects go.
    for (auto& pane : browsers_) pane.wb->SetHandlers({}, {}, {});
}

QFrame* frmClient::frpFrame(int index) const {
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
    return frameSet_ ? AsBrowserObject(frameSet_->DefaultBrowserObject()) : nullptr;
}

void frmClient::GetDefaultBrowserOffset(long& x, long& y) const {
    x = y = 0;
    QFrame* pane = nullptr;
    if (frameSet_) {
        for (lyFrame& frame : frameSet_->Frames()) {
            if (frame.FrameType() == "defaultBrowser") {
                pane = frpFrame(frame.FRPid());
                break;
            }
        }
    }
    if (!pane) return;
    QRect outer = frameGeometry();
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
    LoadLayoutSet(JoinPath(project.ConfigFolder, "deflyset.ezh"), "ly1");
    FillLayoutTabs();
    LoadMenuSettings(JoinPath(project.ConfigFolder, "defts.tbx"));
    drawCurrentLayout();
    ApplyWindowSettings();
    PlaceWorkArea();
    show();
    ui_.HideProgress();
    lyBrowserObject* main = DefaultBrowserObject();
    if (main && main->Runtime()) main->Runtime()->DMRFinalSetup();
    DebugLog("StartProject done in " + std::to_string(startClock_.elapsed()) + " ms");
}

QFrame* frmClient::NewFramePane(int index) {
    auto* pane = new QFrame(frpTop_);
    pane->setObjectName(QStringLiteral("frpFrame%1").arg(index));
    lyPoint at = ProvisionalPanePosition(index);
    pane->setGeometry(TwipsRect(at.X, at.Y, 2000, 2000));
    pane->show();
    pane->raise();
    frpFrame_.push_back(pane);
    return pane;
}

int frmClient::NewBrowserPane(QFrame* host, lyBrowserObject& browser) {
    int index = BrowserPaneCount();
    BrowserPane pane;
    pane.wb = new WebEnginePane(host);
    pane.wb->setObjectName(QStringLiteral("wbStandard%1").arg(index));
    if (!CurrentProject().ScrollSetDoNotUseCustom) {
        pane.vsc = new QScrollBar(Qt::Vertical, host);
        pane.vsc->setObjectName(QStringLiteral("vscStandard%1").arg(index));
        pane.vsc->setEnabled(false);
        pane.vsc->setPageStep(1);
        auto button = [&](const char* name, Qt::ArrowType arrow) {
            auto* b = new QToolButton(host);
            b->setObjectName(QStringLiteral("%1%2").arg(name).arg(index));
            if (arrow != Qt::NoArrow) b->setArrowType(arrow);
            b->show();
            return b;
        };
        pane.up = button("cmdScrollUp", Qt::UpArrow);
        pane.set = button("cmdScrollSet", Qt::NoArrow);
        pane.set->setText(QStringLiteral("\u2261"));
        pane.down = button("cmdScrollDown", Qt::DownArrow);
        pane.vsc->show();
        pane.wb->SetScrollBarControl(pane.vsc);
        connect(pane.vsc, &QScrollBar::valueChanged, this, [this, index](int value) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->ScrollBroswer(value);
        });
        // The column's buttons jump by the pane's scroll set and choose it.
        connect(pane.up, &QToolButton::clicked, this, [this, index] {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->DoScrollSetUp();
            EnableDisableButtons();
        });
        connect(pane.down, &QToolButton::clicked, this, [this, index] {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->DoScrollSetDown();
            EnableDisableButtons();
        });
        connect(pane.set, &QToolButton::clicked, this, [this, index] {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->DoScrollSet();
        });
        pane.up->setToolTip(tr("Back by the scroll set"));
        pane.down->setToolTip(tr("On by the scroll set"));
        pane.set->setToolTip(tr("Choose how the arrows jump: by page, section or search result"));
    }
    browsers_.push_back(pane);
    browser.SetWebBrowser(pane.wb);
    browser.SetAssocBrowserControlIndex(index);

    // Events of pane i go to the browser object that drives pane i.
    pane.wb->SetHandlers(
        [this, index](const std::string& url) {
            lyBrowserObject* b = BrowserByAssocIndex(index);
            return b ? b->BeforeNavigate(url) : NavigationVerdict::Proceed;
        },
        [this, index](const std::string& url) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->ExamineNavigation(url);
        },
        [this, index](const std::string& url) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->NavigateComplete(url);
            if (index == 0 && firstPageMs_ < 0 && startClock_.isValid()) {
                firstPageMs_ = startClock_.elapsed();
            }
            EnableDisableButtons();
            emit pageCompleted(index, QString::fromStdString(url));
        });
    pane.wb->show();
    pane.wb->raise();
    return index;
}

void frmClient::WireBrowserObject(lyBrowserObject& browser) {
    browser.SetJumpDialog(jumpTo_);
    browser.SetWindowCommands(this);
    browser.SetScrollSetChooser(scrollSet_);
    auto& hooks = browser.Hooks();
    hooks.openExternal = [](const std::string& url) {
        if (IsExternalAddressAllowed(url)) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        }
    };
    hooks.synchroniseTree = [this](lyBrowserObject& b, const ezLeafPtr& leaf) {
        if (&b == DefaultBrowserObject()) SynchroniseTree(leaf);
    };
    hooks.searchAndHighlight = [](lyBrowserObject& b) {
        auto* pane = dynamic_cast<WebEnginePane*>(b.WebBrowser());
        if (!pane) return;
        for (const std::string& word : WordsToMark(FullTextSearchComponent().sFTSlastCriteria)) {
            pane->MarkWord(word);
        }
    };
}

void frmClient::LoadFrameSet(const std::string& path) {
    auto definitions = definitions_;
    QtUserInterface* ui = &ui_;
    frameSet_ = std::make_unique<lyFrameSet>([definitions, ui](lyFrame&) {
        return std::make_unique<lyBrowserObject>(definitions, *ui);
    });
    frameSet_->Load(path, &ui_);

    int paneIndex = 0;
    for (lyFrame& frame : frameSet_->Frames()) {
        QFrame* pane = NewFramePane(paneIndex);
        frame.SetFRPid(paneIndex);
        ++paneIndex;
        lyBrowserObject* browser = AsBrowserObject(&frame.Browser());
        if (browser && browser->InUse()) {
            NewBrowserPane(pane, *browser);
            WireBrowserObject(*browser);
        }
        const std::string& type = frame.FrameType();
        if (type == "defaultBrowser") {
            if (browser) browser->LaunchProject();
        } else if (type == "TOC") {
            lyBrowserObject* main = DefaultBrowserObject();
            if (main && main->SpineCurrent()) {
                tvSpine_->setParent(pane);
                tree_.Build(*main->SpineCurrent(), CurrentProject().ConfigFolder);
                SynchroniseTree(main->CurrentLeaf());
                tvSpine_->show();
            }
        } else if (type == "Browser") {
            if (browser) browser->OpenFramePage(frame.DefaultPage());
        }
    }
}

void frmClient::LoadLayoutSet(const std::string& path, const std::string& layoutID) {
    layoutSet_ = std::make_unique<lyLayoutSet>();
    layoutSet_->Load(path, &ui_);
    currentLayout_ = layoutSet_->StartLayout(layoutID);
}

void frmClient::FillLayoutTabs() {
    while (tabLayouts_->count() > 0) tabLayouts_->removeTab(0);
    lyTabStrip strip = layoutSet_ ? LayoutTabs(*layoutSet_) : lyTabStrip{};
    for (const lyTab& tab : strip.Tabs) {
        int i = tabLayouts_->addTab(QString::fromStdString(tab.Caption));
        tabLayouts_->setTabData(i, QString::fromStdString(tab.Key));
    }
    tabLayouts_->setVisible(strip.Visible);
    if (strip.Visible && currentLayout_) {
        for (int i = 0; i < tabLayouts_->count(); ++i) {
            if (tabLayouts_->tabData(i).toString().toStdString() == currentLayout_->ID()) {
                QSignalBlocker block(tabLayouts_);
                tabLayouts_->setCurrentIndex(i);
            }
        }
    }
}

void frmClient::ChangeLayout(const std::string& layoutID) {
    if (!layoutSet_) return;
    lyLayout* layout = layoutSet_->Layouts().item(layoutID);
    if (!layout) return;
    currentLayout_ = layout;
    drawCurrentLayout();
}

void frmClient::ShowFirstLayout() {
    if (!currentLayout_ || currentLayout_->ID() == "ly1" || tabLayouts_->count() == 0) return;
    tabLayouts_->setCurrentIndex(0);
    ChangeLayout(tabLayouts_->tabData(0).toString().toStdString());
}

void frmClient::LoadMenuSettings(const std::string& path) {
    menuSettings_ = std::make_unique<tsMenuSettings>();
    menuSettings_->Load(path, &ui_);
    BuildCommandBars();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void frmClient::drawCurrentLayout() {
    if (!frameSet_ || !layoutSet_ || !currentLayout_) return;
    const ProjectSettings& project = CurrentProject();
    lyRect workArea = RectInTwips(frpTop_->geometry());
    bool toolbarsShown = menuSettings_ && menuSettings_->GetShow();
    std::vector<std::string> skipped;
    auto placements =
        PlanLayout(*frameSet_, *currentLayout_, *layoutSet_, workArea, toolbarsShown, &skipped);
    for (const auto& line : skipped) DebugLog(line);
    if (layoutSet_->FullScreen()) frpResultBar_->hide();

    for (const lyFramePlacement& placement : placements) {
        QFrame* pane = frpFrame(placement.frame->FRPid());
        if (!pane) continue;
        // The work area's origin is frpTop's top-left corner.
        lyRect r = placement.rect;
        r.Left -= workArea.Left;
        r.Top -= workArea.Top;
        pane->setGeometry(PixelRect(placement.rect).translated(-frpTop_->x(), -frpTop_->y()));
        lyBrowserObject* browser = AsBrowserObject(&placement.frame->Browser());
        if (browser && browser->InUse()) {
            int i = browser->AssocBrowserControlIndex();
            if (i >= 0 && i < BrowserPaneCount()) {
                const BrowserPane& bp = browsers_[static_cast<size_t>(i)];
                lyScrollColumn column;
                column.custom = !project.ScrollSetDoNotUseCustom && bp.vsc;
                column.scrollBarWidth = kScrollBarWidth;
                column.upHeight = column.setHeight = column.downHeight = kScrollButtonHeight;
                lyBrowserPlacement place = PlaceBrowserPane(PixelsToTwips(pane->width()),
                                                            PixelsToTwips(pane->height()), column);
                bp.wb->setGeometry(PixelRect(place.browser));
                if (bp.vsc) {
                    bp.vsc->setGeometry(PixelRect(place.scrollBar));
                    bp.up->setGeometry(PixelRect(place.upButton));
                    bp.set->setGeometry(PixelRect(place.setButton));
                    bp.down->setGeometry(PixelRect(place.downButton));
                    for (QWidget* w :
                         {static_cast<QWidget*>(bp.vsc), static_cast<QWidget*>(bp.up),
                          static_cast<QWidget*>(bp.set), static_cast<QWidget*>(bp.down)}) {
                        w->setVisible(place.scrollShown);
                    }
                }
            }
        }
        lyBrowserObject* main = DefaultBrowserObject();
        if (placement.frame->FrameType() == "TOC" && main && main->SpineCurrent() &&
            tvSpine_->parentWidget() == pane) {
            lyTreePlacement tree = PlaceTOC(PixelsToTwips(pane->contentsRect().width()),
                                            PixelsToTwips(pane->contentsRect().height()),
                                            main->SpineCurrent()->TOCbuttonLimit());
            tvSpine_->setGeometry(PixelRect(tree.tree));
            tvSpine_->show();
            tvSpine_->raise();
            for (size_t k = 0; k < tree.levelButtons.size(); ++k) {
                if (k >= cmdTOC1_.size()) {
                    auto* b = new QToolButton(pane);
                    b->setObjectName(QStringLiteral("cmdTOC1_%1").arg(k));
                    b->setText(QString::number(k));
                    b->setProperty("tag", QStringLiteral("spine"));
                    int depth = static_cast<int>(k);
                    connect(b, &QToolButton::clicked, this,
                            [this, depth] { PressTOCButton(depth); });
                    cmdTOC1_.push_back(b);
                }
                QToolButton* b = cmdTOC1_[k];
                const lyPoint& at = tree.levelButtons[k];
                b->setGeometry(TwipsRect(at.X, at.Y, 255, 255));
                b->setEnabled(true);
                b->show();
                b->raise();
            }
        }
        pane->show();
        pane->raise();
    }
    QueueScrollRefresh();
}

void frmClient::QueueScrollRefresh() {
    // The scroll bars are measured once the drawing is over: measuring waits for the engine in
    // a nested event loop, which must not run inside a resize or layout pass.
    if (scrollRefreshQueued_ || !isVisible()) return;
    scrollRefreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollRefreshQueued_ = false;
            if (closing_) return;
            for (int i = 0; i < BrowserPaneCount(); ++i) {
                lyBrowserObject* browser = BrowserByAssocIndex(i);
                if (browser && browser->InUse()) browser->initScrollFunctions();
            }
        },
        Qt::QueuedConnection);
}

void frmClient::ApplyWindowSettings() {
    const ProjectSettings& project = CurrentProject();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    lyWindowGeometry g =
        WindowGeometry(project, PixelsToTwips(area.width()), PixelsToTwips(area.height()),
                       PixelsToTwips(width()), PixelsToTwips(height()));
    if (g.SizeChanged || g.Maximize) {
        resize(TwipsToPixels(g.Width), TwipsToPixels(g.Height));
    }
    if (g.Centre) move(area.x() + TwipsToPixels(g.Left), area.y() + TwipsToPixels(g.Top));
    if (g.Maximize) setWindowState(windowState() | Qt::WindowMaximized);
    // WindowStyle: 0 is the normal style; 1 keeps the window above others, 2 starts minimised.
    if (g.Style == 1) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (g.Style == 2) setWindowState(windowState() | Qt::WindowMinimized);
    setWindowTitle(QString::fromStdString(WindowCaption(project)));
}

// ---------------------------------------------------------------------------------------------
// Tree

void frmClient::PressTOCButton(int n) {
    tvSpine_->hide();
    tree_.ExpandToDepth(n);
    tvSpine_->show();
    tvSpine_->setFocus();
}

void frmClient::OnTreeItemClicked(QTreeWidgetItem* item) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!item || !main || !main->SpineCurrent() || main->SpineCurrent() != tree_.Spine()) return;
    ui_.SetBusyPointer(true);
    ezLeafPtr leaf = tree_.LeafToShow(item);
    ui_.SetBusyPointer(false);
    if (leaf) main->actionGoToThisLeaf(leaf, false);
}

void frmClient::SynchroniseTree(const ezLeafPtr& leaf) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (!leaf || !main || !main->SpineCurrent() || main->SpineCurrent() != tree_.Spine()) return;
    tree_.Synchronise(leaf);
}

// ---------------------------------------------------------------------------------------------
// Events

bool frmClient::eventFilter(QObject* watched, QEvent* event) {
    // The work area follows the window's inside on every resize (not while minimised).
    if (watched == host_ && event->type() == QEvent::Resize && !closing_) PlaceWorkArea();
    return QMainWindow::eventFilter(watched, event);
}

void frmClient::keyReleaseEvent(QKeyEvent* event) {
    lyBrowserObject* main = DefaultBrowserObject();
    if (main && main->Runtime()) {
        main->Runtime()->KeyPress(event->key(), static_cast<int>(event->modifiers() >> 25));
    }
    QMainWindow::keyReleaseEvent(event);
}

void frmClient::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    ui_.SetBusyPointer(true);
    // The event connections of the panes go first, so that nothing reaches a released object.
    for (auto& pane : browsers_) {
        pane.wb->SetHandlers({}, {}, {});
        pane.wb->stop();
    }
    frameSet_.reset();
    layoutSet_.reset();
    currentLayout_ = nullptr;
    menuSettings_.reset();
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
