/*
 * Connects the annotation features to one window. Each wired pane gets a PageAnnotations held in
 * pages_ and handed to its browser object, whose hooks call back here. A left mouse release on a
 * pane becomes a highlight in mode 1, opens a note whose marker was clicked, or in mode 2 adds a
 * note. Every change marks the user signature changed and restarts a single-shot save timer, and
 * any manage window that is shown is refreshed. The note window exists from construction, while
 * the manage windows are made on first use and reused.
 */
#include "ui/annotations/window_annotations.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "annotations/usg_usr_sig.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "ui/annotations/frm_bookmarks.h"
#include "ui/annotations/frm_manage_notes.h"
#include "ui/annotations/frm_note_view.h"
#include "ui/annotations/page_annotations.h"
#include "ui/qt_user_interface.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {
// Each change restarts the timer, so a burst of changes is saved once, 1000 ms after the last of
// them.
constexpr int kSaveDelayMs = 1000;
// Delay between a left release and reading the selection or the point.
constexpr int kSelectionSettleMs = 30;
}  // namespace

// The note window is parented to the window; its write-back counts as a change, and dropping an
// empty new note redraws the pages so its marker goes.
WindowAnnotations::WindowAnnotations(QWidget* window, QtUserInterface& ui,
                                     std::function<lyBrowserObject*(int)> browserOf,
                                     std::function<lyBrowserObject*()> defaultBrowser)
    : QObject(window),
      window_(window),
      ui_(ui),
      browserOf_(std::move(browserOf)),
      defaultBrowser_(std::move(defaultBrowser)),
      noteView_(new frmNoteView(window)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &WindowAnnotations::Save);
    noteView_->SetChanged([this] { Changed(); });
    noteView_->SetDiscarded([this] { RedrawPages(); });
}

WindowAnnotations::~WindowAnnotations() = default;

// The browser gets only a raw pointer, and pages_ owns the PageAnnotations. The handlers capture
// the browser's index and look it up through browserOf_ each time, and a null result is handled.
void WindowAnnotations::Wire(lyBrowserObject& browser, WebEnginePane* pane) {
    auto page = std::make_unique<PageAnnotations>(pane);
    PageAnnotations* raw = page.get();
    pages_.emplace_back(pane, std::move(page));
    browser.SetAnnotationPage(raw);
    int index = browser.AssocBrowserControlIndex();
    auto& hooks = browser.Hooks();
    hooks.drawNotes = [](lyBrowserObject& b) {
        b.DrawNotes();
        b.DrawHighlights();
        // A fresh page shows the mode's cursor again.
        if (b.AnnotationMode() != 0 && b.AnnotationPage())
            b.AnnotationPage()->SetBodyCursor("crosshair");
    };
    // If the pane is gone, the point is passed on without being mapped to screen coordinates.
    hooks.launchNote = [this, pane = QPointer<WebEnginePane>(pane)](int32_t id, long left,
                                                                    long top) {
        QPoint at(static_cast<int>(left), static_cast<int>(top));
        LaunchNote(id, pane ? pane->mapToGlobal(at) : at);
    };
    hooks.annotationsChanged = [this] { Changed(); };
    hooks.beep = [] { QApplication::beep(); };
    hooks.annotationModeChanged = [this](int32_t mode) { ShowAnnotationMode(mode); };
    connect(pane, &WebEnginePane::pageMouseReleased, this,
            [this, index](const QPoint& at, Qt::MouseButton button) {
                if (button != Qt::LeftButton) return;
                // The engine finishes the selection after the release has reached the pane.
                QTimer::singleShot(kSelectionSettleMs, this,
                                   [this, index, at] { OnMouseReleased(index, at); });
            });
    connect(pane, &WebEnginePane::pageKeyPressed, this, [this, index](int key) {
        lyBrowserObject* b = browserOf_(index);
        if (key == Qt::Key_Escape && b && b->AnnotationMode() != 0)
            b->UsgChangeState(b->AnnotationMode());
    });
}

// Each reply from the page is handled on a later event-loop turn, and the browser is looked up
// again and its mode checked again, because the mode or the browser may have changed meanwhile.
void WindowAnnotations::OnMouseReleased(int paneIndex, const QPoint& at) {
    lyBrowserObject* b = browserOf_(paneIndex);
    auto* page = b ? dynamic_cast<PageAnnotations*>(b->AnnotationPage()) : nullptr;
    if (!page) return;
    QPointer<WebEnginePane> pane = dynamic_cast<WebEnginePane*>(b->WebBrowser());
    if (b->AnnotationMode() == 1) {
        // The work asks the page more, so it runs after the page's answer has been handled.
        page->HasSelection([this, paneIndex](bool selected) {
            if (!selected) return;
            QTimer::singleShot(0, this, [this, paneIndex] {
                lyBrowserObject* browser = browserOf_(paneIndex);
                if (browser && browser->AnnotationMode() == 1 && browser->HighglightThis()) {
                    if (auto* p = dynamic_cast<PageAnnotations*>(browser->AnnotationPage()))
                        p->ClearSelection();
                }
            });
        });
        return;
    }
    // In any mode other than 1, a click on a note marker opens that note; only in mode 2 does a
    // click on one of the page's own elements add a note, and not while the note window is shown
    // or within 400 ms of closing.
    page->PointAt(at, [this, paneIndex, at, pane](PagePoint point) {
        QTimer::singleShot(0, this, [this, paneIndex, at, pane, point] {
            lyBrowserObject* browser = browserOf_(paneIndex);
            if (!browser || !pane) return;
            if (point.noteID != 0) {
                LaunchNote(point.noteID, pane->mapToGlobal(at));
            } else if (browser->AnnotationMode() == 2 && point.sourceIndex >= 0 &&
                       !noteView_->JustClosed()) {
                browser->NoteThis(point.sourceIndex);
            }
        });
    });
}

// Every action whose data names a mode becomes checkable and is checked only for the current mode;
// for example, mode 2 checks DO_Add_Note and unchecks DO_Add_Highlight, and mode 0 unchecks both.
void WindowAnnotations::ShowAnnotationMode(int32_t mode) {
    // The publication's own buttons and menu entries for the modes show which one is on.
    const std::pair<const char*, int32_t> modes[] = {{"DO_Add_Highlight", 1}, {"DO_Add_Note", 2}};
    for (QAction* action : window_->findChildren<QAction*>()) {
        for (const auto& [key, value] : modes) {
            if (action->data().toString() != QLatin1String(key)) continue;
            action->setCheckable(true);
            action->setChecked(mode == value);
        }
    }
    auto* main = qobject_cast<QMainWindow*>(window_);
    if (!main) return;
    if (mode == 1) {
        main->statusBar()->showMessage(
            tr("Highlight mode: select words to highlight them (Esc leaves the mode)"));
    } else if (mode == 2) {
        main->statusBar()->showMessage(
            tr("Note mode: click a paragraph to add a note (Esc leaves the mode)"));
    } else {
        main->statusBar()->clearMessage();
    }
}

// The point is in screen coordinates, where the note window appears.
void WindowAnnotations::LaunchNote(int32_t noteID, const QPoint& at) {
    noteView_->zelLaunchNote(noteID, at.x(), at.y());
}

bool WindowAnnotations::ShowPage(const std::string& pageRef, const std::string& pageRelRoot) {
    lyBrowserObject* main = defaultBrowser_();
    return main && main->ShowAnnotatedPage(pageRef, pageRelRoot);
}

// For each wired pane that still exists, browsers are scanned from index 0 until browserOf_
// returns null. Notes and highlights are redrawn on each browser showing that pane.
void WindowAnnotations::RedrawPages() {
    for (const auto& [pane, page] : pages_) {
        (void)page;
        if (!pane) continue;
        for (int i = 0;; ++i) {
            lyBrowserObject* b = browserOf_(i);
            if (!b) break;
            if (b->WebBrowser() == pane.data()) {
                b->DrawNotes();
                b->DrawHighlights();
            }
        }
    }
}

// Made once with the window as parent; later calls refresh and bring back the same window.
void WindowAnnotations::ShowManageNotes() {
    if (!manageNotes_) manageNotes_ = new frmManageNotes(*this, window_);
    manageNotes_->Refresh();
    manageNotes_->show();
    manageNotes_->raise();
    manageNotes_->activateWindow();
}

void WindowAnnotations::ShowManageBookmarks() {
    if (!bookmarks_) bookmarks_ = new frmBookmarks(*this, window_);
    bookmarks_->Refresh();
    bookmarks_->show();
    bookmarks_->raise();
    bookmarks_->activateWindow();
}

// Restarting the timer delays the save until 1000 ms after the latest change.
void WindowAnnotations::Changed() {
    if (usgUsrSig* signature = CurrentUserSignature()) signature->MarkChanged();
    saveTimer_.start();
    if (manageNotes_ && manageNotes_->isVisible()) manageNotes_->Refresh();
    if (bookmarks_ && bookmarks_->isVisible()) bookmarks_->Refresh();
}

// saveFailed_ keeps a failure message to one until a save succeeds; the error is logged each time.
void WindowAnnotations::Save() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    try {
        signature->Save(&ui_);
        saveFailed_ = false;
        // What another reader of the publication wrote meanwhile is shown at once.
        if (signature->ChangedByOthers()) {
            RedrawPages();
            if (manageNotes_ && manageNotes_->isVisible()) manageNotes_->Refresh();
            if (bookmarks_ && bookmarks_->isVisible()) bookmarks_->Refresh();
        }
    } catch (const Error& e) {
        DebugLog(e.what());
        // Told once; the window tries again after the next change and as it closes.
        if (!saveFailed_)
            ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok,
                            MessageIcon::Exclamation);
        saveFailed_ = true;
    }
}

// The note window closes first; its write-back may call Changed and restart the timer, and the
// stop that follows keeps that save from firing later.
void WindowAnnotations::Close() {
    if (noteView_->isVisible()) noteView_->close();
    saveTimer_.stop();
    if (manageNotes_) manageNotes_->close();
    if (bookmarks_) bookmarks_->close();
}

// "highlight" looks up a highlight and "note" a note, and any other kind is taken as a bookmark
// id. The highlight pointer is passed on only for highlights and is null otherwise. The result is
// false when there is no signature, browser or record, or when the browser does not attach it.
bool WindowAnnotations::AttachHere(const std::string& kind, int32_t id) {
    usgUsrSig* signature = CurrentUserSignature();
    lyBrowserObject* browser = defaultBrowser_ ? defaultBrowser_() : nullptr;
    if (!signature || !browser) return false;
    usgHighlight* h = kind == "highlight" ? signature->Highlights().item(id) : nullptr;
    usgAnchor* record = h                ? static_cast<usgAnchor*>(h)
                        : kind == "note" ? static_cast<usgAnchor*>(signature->Notes().item(id))
                                         : signature->Bookmarks().item(id);
    if (!record || !browser->AttachHere(*record, h)) return false;
    Changed();
    return true;
}

}  // namespace folia::ui
