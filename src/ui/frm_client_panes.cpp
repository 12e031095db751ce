// The main window's panes: one frame pane per frame of the frame set, browser panes with their
// scroll columns wired to their browser objects, and the table-of-contents tree.
#include <QUrl>

#include "layout/default_layout.h"
#include "search/full_text_search.h"
#include "search/search_and_highlight.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/annotations/window_annotations.h"
#include "ui/course/course_runtime.h"
#include "ui/frm_client.h"
#include "ui/frm_jump_to.h"
#include "ui/frm_scroll_set.h"
#include "ui/search/live_page_marks.h"
#include "ui/twips.h"

namespace folia::ui {

// ---------------------------------------------------------------------------------------------
// Panes

QFrame* frmClient::NewFramePane(int index) {
    auto* pane = new QFrame(frpTop_);
    // Named by index, as in frpFrame0, and given a provisional 2000 by 2000 twip square until
    // drawCurrentLayout places it.
    pane->setObjectName(QStringLiteral("frpFrame%1").arg(index));
    lyPoint at = ProvisionalPanePosition(index);
    pane->setGeometry(TwipsRect(at.X, at.Y, 2000, 2000));
    pane->show();
    pane->raise();
    // Pushed in index order, so frpFrame_[i] is the pane made for index i.
    frpFrame_.push_back(pane);
    return pane;
}

int frmClient::NewBrowserPane(QFrame* host, lyBrowserObject& browser) {
    // The new pane's index is the current count, so after push_back it equals its place in
    // browsers_.
    int index = BrowserPaneCount();
    BrowserPane pane;
    pane.wb = new WebEnginePane(host);
    pane.wb->setObjectName(QStringLiteral("wbStandard%1").arg(index));
    SetAccessibleText(pane.wb, tr("Page"));
    // The scroll column is built only when the project allows it. Otherwise the pane has no scroll
    // bar, which drawCurrentLayout checks through bp.vsc.
    if (!CurrentProject().ScrollSetDoNotUseCustom) {
        pane.vsc = new QScrollBar(Qt::Vertical, host);
        pane.vsc->setObjectName(QStringLiteral("vscStandard%1").arg(index));
        pane.vsc->setEnabled(false);
        pane.vsc->setPageStep(1);
        auto button = [&](const char* name, Qt::ArrowType arrow) {
            auto* b = new QToolButton(host);
            // Each button is named with the pane index, for example cmdScrollUp0.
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
        // The handlers capture the index, not the browser object. Each event looks up the browser
        // by index through BrowserByAssocIndex, and does nothing if no browser has that index.
        connect(pane.vsc, &QScrollBar::valueChanged, this, [this, index](int value) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->ScrollBroswer(value);
        });
        // The column's buttons jump by the pane's scroll set and choose it.
        connect(pane.up, &QToolButton::clicked, this, [this, index] {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->DoScrollSetUp();
            // The up and down jumps refresh the button states afterwards; choosing the set does
            // not.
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
        SetAccessibleText(pane.up, tr("Back by the scroll set"));
        SetAccessibleText(pane.down, tr("On by the scroll set"));
        SetAccessibleText(pane.set, tr("Scroll set"), pane.set->toolTip());
        SetAccessibleText(pane.vsc, tr("Place in the page"));
    }
    browsers_.push_back(pane);
    browser.SetWebBrowser(pane.wb);
    // Binds the browser to this index; BrowserByAssocIndex finds it through this binding.
    browser.SetAssocBrowserControlIndex(index);

    // Events of pane i go to the browser object that drives pane i.
    pane.wb->SetHandlers(
        [this, index](const std::string& url) {
            lyBrowserObject* b = BrowserByAssocIndex(index);
            // When no browser has the index, navigation proceeds.
            return b ? b->BeforeNavigate(url) : NavigationVerdict::Proceed;
        },
        [this, index](const std::string& url) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->ExamineNavigation(url);
        },
        [this, index](const std::string& url) {
            if (lyBrowserObject* b = BrowserByAssocIndex(index)) b->NavigateComplete(url);
            // The time to the first page is recorded once, from pane 0 only, and only while
            // startClock_ is running; a negative firstPageMs_ means it has not been measured yet.
            if (index == 0 && firstPageMs_ < 0 && startClock_.isValid()) {
                firstPageMs_ = startClock_.elapsed();
            }
            EnableDisableButtons();
            // Emitted after the button states are refreshed, with the pane index and address.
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
    // Opens a link outside only when the browser's web browser is a WebEnginePane; otherwise the
    // hook does nothing.
    hooks.openExternal = [&browser](const std::string& url) {
        // Only from the reader's own click on the link (see WebEnginePane::OpenOutside).
        if (auto* pane = dynamic_cast<WebEnginePane*>(browser.WebBrowser()))
            pane->OpenOutside(QUrl(QString::fromStdString(url)));
    };
    // Lists two addresses per pane, the current one and the requested one, so that a page still
    // loading counts as in use; two panes give four entries.
    hooks.pagesInUse = [this] {
        std::vector<std::string> pages;
        for (const BrowserPane& pane : browsers_) {
            pages.push_back(pane.wb->CurrentAddress());
            pages.push_back(WebEnginePane::AddressFromUrl(pane.wb->page()->requestedUrl()));
        }
        return pages;
    };
    hooks.synchroniseTree = [this](lyBrowserObject& b, const ezLeafPtr& leaf) {
        // Only the default browser's moves keep the contents tree in step.
        if (&b == DefaultBrowserObject()) SynchroniseTree(leaf);
    };
    hooks.spineChanged = [this](lyBrowserObject& b) { OnSpineChanged(b); };
    hooks.createRuntime = [this](lyBrowserObject& b) { return CreateCourseRuntime(*this, b); };
    if (WebEnginePane* pane = wbStandard(browser.AssocBrowserControlIndex())) {
        // Created once, for the first browser that has a pane, and shared by every browser wired
        // after it.
        if (!annotations_) {
            annotations_ = new WindowAnnotations(
                this, ui_, [this](int index) { return BrowserByAssocIndex(index); },
                [this] { return DefaultBrowserObject(); });
        }
        annotations_->Wire(browser, pane);
    }
    hooks.searchAndHighlight = [](lyBrowserObject& b) {
        if (auto* pane = dynamic_cast<WebEnginePane*>(b.WebBrowser())) MarkLastSearchInPage(*pane);
    };
}

void frmClient::LoadFrameSet(const std::string& path) {
    // The factory captures a copy of definitions_ and a pointer to ui_, and every frame's browser
    // object is made with them.
    auto definitions = definitions_;
    QtUserInterface* ui = &ui_;
    frameSet_ = std::make_unique<lyFrameSet>([definitions, ui](lyFrame&) {
        return std::make_unique<lyBrowserObject>(definitions, *ui);
    });
    frameSet_->Load(path, &ui_);
    // Load has already run even when the file is missing. The flag decides whether default frames
    // are added, and LoadLayoutSet reads it later.
    builtInFrames_ = !FileExists(path);
    if (builtInFrames_) {
        DebugLog("No frame set file " + path +
                 ": the reader's own frames are used, the contents tree beside one page pane");
        AddDefaultFrames(*frameSet_);
    }

    int paneIndex = 0;
    for (lyFrame& frame : frameSet_->Frames()) {
        QFrame* pane = NewFramePane(paneIndex);
        // Each frame's FRPid is the index of the pane just made, which drawCurrentLayout uses to
        // find that pane.
        frame.SetFRPid(paneIndex);
        ++paneIndex;
        lyBrowserObject* browser = AsBrowserObject(&frame.Browser());
        // Only browsers in use get a browser pane and their hooks.
        if (browser && browser->InUse()) {
            NewBrowserPane(pane, *browser);
            WireBrowserObject(*browser);
        }
        const std::string& type = frame.FrameType();
        if (type == "defaultBrowser") {
            if (browser) browser->LaunchProject();
        } else if (type == "TOC") {
            lyBrowserObject* main = DefaultBrowserObject();
            // The tree is built only if the default browser has a spine at this point in the loop.
            // Otherwise tvSpine_ keeps its parent, and PlaceTree leaves it alone.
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

// ---------------------------------------------------------------------------------------------
// Tree

void frmClient::PressTOCButton(int n) {
    // Called by level button n: the tree is opened to depth n and then takes the focus.
    tvSpine_->hide();
    tree_.ExpandToDepth(n);
    tvSpine_->show();
    tvSpine_->setFocus();
}

void frmClient::OnTreeItemClicked(QTreeWidgetItem* item) {
    lyBrowserObject* main = DefaultBrowserObject();
    // A click counts only while the tree was built from the default browser's current spine.
    if (!item || !main || !main->SpineCurrent() || main->SpineCurrent() != tree_.Spine()) return;
    ui_.SetBusyPointer(true);
    ezLeafPtr leaf = tree_.LeafToShow(item);
    ui_.SetBusyPointer(false);
    if (leaf) main->actionGoToThisLeaf(leaf, false);
}

void frmClient::SynchroniseTree(const ezLeafPtr& leaf) {
    lyBrowserObject* main = DefaultBrowserObject();
    // Same guard as a click, so a tree built from an older spine is not moved.
    if (!main || !main->SpineCurrent() || main->SpineCurrent() != tree_.Spine()) return;
    tree_.Synchronise(leaf);
}

void frmClient::OnSpineChanged(lyBrowserObject& browser) {
    // A project that started without a spine has its index loaded with its first one.
    if (&browser == DefaultBrowserObject()) InitFullTextSearch();
    // Only the default browser's spine is shown, and only by a tree built at start.
    if (&browser != DefaultBrowserObject() || !tree_.Spine()) return;
    // A new spine rebuilds the tree, and losing the spine clears it.
    if (ezSpine* spine = browser.SpineCurrent()) {
        tree_.Build(*spine, CurrentProject().ConfigFolder);
    } else {
        tree_.Clear();
    }
    // Only the tree is placed again: the pane is on its way to the new spine's page, and a
    // whole drawing would measure its scroll bar in the middle of that load.
    PlaceTree(qobject_cast<QFrame*>(tvSpine_->parentWidget()));
}

}  // namespace folia::ui
