// The main window's layouts: the layout set and its tab strip, drawing the current layout into
// the work area, and the project's window settings.
#include <QGuiApplication>
#include <QScreen>

#include "layout/default_layout.h"
#include "layout/layout_geometry.h"
#include "layout/window_settings.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/frm_client.h"
#include "ui/twips.h"

namespace folia::ui {

namespace {

// Sizes of the scroll column in twips.
constexpr long kScrollBarWidth = 255;
constexpr long kScrollButtonHeight = 255;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layouts

void frmClient::LoadLayoutSet(const std::string& path, const std::string& layoutID) {
    // A new set replaces the old one here, so currentLayout_ still points into the freed set until
    // the StartLayout call at the end reassigns it from the new one.
    layoutSet_ = std::make_unique<lyLayoutSet>();
    layoutSet_->Load(path, &ui_);
    // The file's layouts are thrown away when the frames are the built-in ones (LoadFrameSet found
    // no frame set file) or when the layout file is missing, but only if a frame set exists to
    // build defaults from. Without frameSet_ the loaded set stays as Load left it. LoadFrameSet
    // must therefore run first.
    if ((builtInFrames_ || !FileExists(path)) && frameSet_) {
        DebugLog(builtInFrames_
                     ? "The reader's own layouts go with its own frames"
                     : "No layout set file " + path + ": the reader's own layouts are used");
        // Starts from a fresh set so the default layouts are not added on top of whatever Load
        // read.
        layoutSet_ = std::make_unique<lyLayoutSet>();
        AddDefaultLayouts(*layoutSet_, *frameSet_);
    }
    // The code below treats a null currentLayout_ as no layout: drawCurrentLayout and
    // ShowFirstLayout return, and FillLayoutTabs selects no tab.
    currentLayout_ = layoutSet_->StartLayout(layoutID);
}

void frmClient::FillLayoutTabs() {
    while (tabLayouts_->count() > 0) tabLayouts_->removeTab(0);
    // With no layout set, a default-constructed strip is used, so no tabs are added.
    lyTabStrip strip = layoutSet_ ? LayoutTabs(*layoutSet_) : lyTabStrip{};
    for (const lyTab& tab : strip.Tabs) {
        int i = tabLayouts_->addTab(QString::fromStdString(tab.Caption));
        // The tab keeps the layout's key as its data; ShowFirstLayout reads tab 0's key back to
        // pass to ChangeLayout.
        tabLayouts_->setTabData(i, QString::fromStdString(tab.Key));
    }
    tabLayouts_->setVisible(strip.Visible);
    if (strip.Visible && currentLayout_) {
        for (int i = 0; i < tabLayouts_->count(); ++i) {
            if (tabLayouts_->tabData(i).toString().toStdString() == currentLayout_->ID()) {
                // Blocks the tab bar's signals while the tab is selected to match the layout
                // already drawn, so selecting it raises no tab-change signal.
                QSignalBlocker block(tabLayouts_);
                tabLayouts_->setCurrentIndex(i);
            }
        }
    }
}

void frmClient::ChangeLayout(const std::string& layoutID) {
    // With no set, or an ID the set does not hold, the current layout stays and nothing is
    // redrawn.
    if (!layoutSet_) return;
    lyLayout* layout = layoutSet_->Layouts().item(layoutID);
    if (!layout) return;
    currentLayout_ = layout;
    drawCurrentLayout();
}

void frmClient::ShowFirstLayout() {
    // Does nothing with no current layout, when the current layout's ID is "ly1", or when the
    // strip has no tabs.
    if (!currentLayout_ || currentLayout_->ID() == "ly1" || tabLayouts_->count() == 0) return;
    tabLayouts_->setCurrentIndex(0);
    ChangeLayout(tabLayouts_->tabData(0).toString().toStdString());
}

// The new settings replace the old ones. RunMenuItem reads them, and so does drawCurrentLayout to
// see whether toolbars are shown.
void frmClient::LoadMenuSettings(const std::string& path) {
    menuSettings_ = std::make_unique<tsMenuSettings>();
    menuSettings_->Load(path, &ui_);
    // Must follow Load, since the command bars are built from the settings just read.
    BuildCommandBars();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void frmClient::drawCurrentLayout() {
    // Quietly draws nothing until a frame set, a layout set and a current layout are all in place.
    if (!frameSet_ || !layoutSet_ || !currentLayout_) return;
    const ProjectSettings& project = CurrentProject();
    // PlanLayout works in twips. The work area is measured from frpTop_, and each placement comes
    // back in twips relative to it, then converted by PixelRect.
    lyRect workArea = RectInTwips(frpTop_->geometry());
    bool toolbarsShown = menuSettings_ && menuSettings_->GetShow();
    std::vector<std::string> skipped;
    auto placements =
        PlanLayout(*frameSet_, *currentLayout_, *layoutSet_, workArea, toolbarsShown, &skipped);
    // PlanLayout fills skipped with messages, and each one is logged.
    for (const auto& line : skipped) DebugLog(line);
    if (layoutSet_->FullScreen()) frpResultBar_->hide();

    for (const lyFramePlacement& placement : placements) {
        // FRPid is the index LoadFrameSet gave the frame, and that index is also the pane's place
        // in frpFrame_. A frame with no pane is skipped.
        QFrame* pane = frpFrame(placement.frame->FRPid());
        if (!pane) continue;
        // Frame rectangles are relative to the work area, the frame panes' parent.
        pane->setGeometry(PixelRect(placement.rect));
        lyBrowserObject* browser = AsBrowserObject(&placement.frame->Browser());
        if (browser && browser->InUse()) {
            int i = browser->AssocBrowserControlIndex();
            // The browser's pane index is range-checked before browsers_ is indexed.
            if (i >= 0 && i < BrowserPaneCount()) {
                const BrowserPane& bp = browsers_[static_cast<size_t>(i)];
                lyScrollColumn column;
                // A pane gets a scroll bar from NewBrowserPane only when ScrollSetDoNotUseCustom
                // is false, so a null bp.vsc also means no custom column.
                column.custom = !project.ScrollSetDoNotUseCustom && bp.vsc;
                column.scrollBarWidth = kScrollBarWidth;
                column.upHeight = column.setHeight = column.downHeight = kScrollButtonHeight;
                // The pane size is turned into twips for PlaceBrowserPane, and its rectangles are
                // turned back into pixels.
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
                        // The bar and its three buttons are shown or hidden together, by
                        // place.scrollShown.
                        w->setVisible(place.scrollShown);
                    }
                }
            }
        }
        if (placement.frame->FrameType() == "TOC") PlaceTree(pane);
        pane->show();
        // Raised so that the pane lies above its siblings in the work area.
        pane->raise();
    }
    // Queued only after every pane has its geometry, so the scroll bars are measured against the
    // final sizes.
    QueueScrollRefresh();
}

void frmClient::PlaceTree(QFrame* pane) {
    lyBrowserObject* main = DefaultBrowserObject();
    // Returns unless the tree has been reparented into this pane. LoadFrameSet does that only for
    // a TOC frame when the default browser has a spine.
    if (!pane || !main || !main->SpineCurrent() || tvSpine_->parentWidget() != pane) return;
    lyTreePlacement tree = PlaceTOC(PixelsToTwips(pane->contentsRect().width()),
                                    PixelsToTwips(pane->contentsRect().height()),
                                    main->SpineCurrent()->TOCbuttonLimit());
    tvSpine_->setGeometry(PixelRect(tree.tree));
    tvSpine_->show();
    tvSpine_->raise();
    for (size_t k = 0; k < tree.levelButtons.size(); ++k) {
        // Level buttons are made only when needed and kept in cmdTOC1_. A spine with more levels
        // than any before adds buttons, and later spines reuse them.
        if (k >= cmdTOC1_.size()) {
            auto* b = new QToolButton(pane);
            b->setObjectName(QStringLiteral("cmdTOC1_%1").arg(k));
            b->setText(QString::number(k));
            SetAccessibleText(b, tr("Contents to level %1").arg(k),
                              tr("Opens the contents tree to this depth"));
            b->setProperty("tag", QStringLiteral("spine"));
            int depth = static_cast<int>(k);
            // depth is captured by value, so button 2 calls PressTOCButton(2) and the tree opens
            // to depth 2.
            connect(b, &QToolButton::clicked, this, [this, depth] { PressTOCButton(depth); });
            cmdTOC1_.push_back(b);
        }
        QToolButton* b = cmdTOC1_[k];
        const lyPoint& at = tree.levelButtons[k];
        b->setGeometry(TwipsRect(at.X, at.Y, 255, 255));
        b->setEnabled(true);
        b->show();
        b->raise();
    }
    // A spine with fewer levels than the one before leaves its extra buttons hidden.
    for (size_t k = tree.levelButtons.size(); k < cmdTOC1_.size(); ++k) cmdTOC1_[k]->hide();
}

void frmClient::QueueScrollRefresh() {
    // The scroll bars are measured once the drawing is over: measuring waits for the engine in
    // a nested event loop, which must not run inside a resize or layout pass.
    if (scrollRefreshQueued_ || !isVisible()) return;
    scrollRefreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared first so that a drawing made during the refresh can queue
            // another.
            scrollRefreshQueued_ = false;
            // The window may have begun closing between queuing and running, so nothing is
            // measured then.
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
    // Falls back to the primary screen when the window has none yet, and to a fixed 1024 by 768
    // area when there is no screen at all.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // WindowGeometry gets the screen size and the current window size in twips; its results are
    // converted back to pixels.
    lyWindowGeometry g =
        WindowGeometry(project, PixelsToTwips(area.width()), PixelsToTwips(area.height()),
                       PixelsToTwips(width()), PixelsToTwips(height()));
    if (g.SizeChanged || g.Maximize) {
        resize(TwipsToPixels(g.Width), TwipsToPixels(g.Height));
    }
    // Left and Top are offsets within the screen, so the screen's origin is added to keep the
    // window on that screen.
    if (g.Centre) move(area.x() + TwipsToPixels(g.Left), area.y() + TwipsToPixels(g.Top));
    if (g.Maximize) setWindowState(windowState() | Qt::WindowMaximized);
    // WindowStyle: 0 is the normal style; 1 keeps the window above others, 2 starts minimised.
    if (g.Style == 1) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (g.Style == 2) setWindowState(windowState() | Qt::WindowMinimized);
    setWindowTitle(QString::fromStdString(WindowCaption(project)));
}

}  // namespace folia::ui
