/*
 * Hosts a publication's pages in a Qt WebEngine view and routes each main-frame navigation through
 * FoliaWebPage::acceptNavigationRequest to the browser object's handlers before the engine acts.
 * Local pages load in the pane; web and e-mail addresses only ever open outside, and only on a
 * grant built from the reader's last click or Enter, which the event filter records. The grant is
 * noted when a navigation request arrives, taken once while it is handled, and checked against the
 * page again before anything opens. Addresses move between QUrl and the core's string form through
 * AddressFromUrl and UrlFromAddress. Scripts run synchronously by spinning a nested event loop
 * until the engine answers or a time limit passes.
 */
#include "ui/web_engine_pane.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <cmath>
#include <memory>

#include "browse/ly_browser_object.h"
#include "browse/navigation_filter.h"
#include "support/debug_log.h"
#include "ui/confinement/outside_opening.h"
#include "ui/confinement/page_confinement.h"
#include "ui/page_scheme_handler.h"
#include "ui/web_engine_script.h"

namespace folia::ui {
// The pane is the page's QObject parent, so the page is deleted with the pane.
FoliaWebPage::FoliaWebPage(QWebEngineProfile* profile, WebEnginePane* pane)
    : QWebEnginePage(profile, pane), pane_(pane) {}

// The order of checks matters: the engine's own addresses are refused first, then subframes pass,
// and only then is the main frame noted and offered. Every address that is not local returns
// false, so the pane itself never shows one.
bool FoliaWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (IsEngineOwnAddress(url.toString().toStdString())) return false;
    // Frames inside a page load with it (what they may load is the profile's guard's concern);
    // only the pane's own document is the browser object's.
    if (!isMainFrame) return true;
    // The grant must be noted before OfferNavigation runs the handler, because OpenOutside,
    // whether called from the handler or from the line below, takes that grant.
    pane_->NoteNavigationRequest(url, type == NavigationTypeLinkClicked);
    if (WebEnginePane::IsLocalPageUrl(url)) {
        // A Cancel or Examine verdict stops the load here; Examine also queues examine_ to run
        // afterwards.
        if (!pane_->OfferNavigation(url)) return false;
        if (IsAllowedPageRequest(url)) return true;
        DebugLog("Not shown, as it lies outside the publication: " +
                 url.toString().left(300).toStdString());
        return false;
    }
    // Other addresses never load in the pane: a link the reader follows may open a web or
    // e-mail address outside; scripts and forms that lead there go nowhere.
    if (type != NavigationTypeLinkClicked) {
        DebugLog("A page tried to leave for " + url.toString().left(300).toStdString() +
                 "; it stays where it is");
        return false;
    }
    // OpenOutside still needs a live grant and an allowed address, so passing the handler does not
    // by itself open anything.
    if (pane_->OfferNavigation(url)) pane_->OpenOutside(url);
    return false;
}

void FoliaWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                            int lineNumber, const QString& sourceID) {
    DebugLog("Page script: " + sourceID.toStdString() + ":" + std::to_string(lineNumber) + ": " +
             message.toStdString());
}

// The event filter goes on the pane before setPage, so the ChildAdded event for the engine's input
// widget is already watched. The scheme handler and the profile confinement are set up before a
// page is created on that profile.
WebEnginePane::WebEnginePane(QWidget* parent) : QWebEngineView(parent) {
    // The engine's input widget is a child created with the page: watch the reader's input.
    installEventFilter(this);
    InstallPageSchemeHandler();
    ConfineProfile(QWebEngineProfile::defaultProfile());
    page_ = new FoliaWebPage(QWebEngineProfile::defaultProfile(), this);
    setPage(page_);
    setContextMenuPolicy(Qt::NoContextMenu);  // pages show no context menu
    // Sets loading_ for loads the engine starts by itself as well, not only those started through
    // Navigate.
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this, &WebEnginePane::OnLoadFinished);
    connect(page_, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& at) {
        if (!scrollBar_ || !scrollBar_->isEnabled()) return;
        // Blocking the bar's signals keeps this update from coming back as if the reader had moved
        // the bar.
        QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(static_cast<int>(std::lround(at.y() / 100.0)));
    });
}

WebEnginePane::~WebEnginePane() = default;

void WebEnginePane::SetHandlers(NavigationHandler before, ExamineHandler examine,
                                CompleteHandler complete) {
    before_ = std::move(before);
    examine_ = std::move(examine);
    complete_ = std::move(complete);
}

std::string WebEnginePane::AddressFromUrl(const QUrl& url) {
    bool pageScheme = url.scheme() == QLatin1String(kPageScheme);
    if (!url.isLocalFile() && !pageScheme) return url.toString().toStdString();
    std::string address =
        pageScheme ? url.path(QUrl::FullyDecoded).toStdString() : url.toLocalFile().toStdString();
    if (url.hasQuery()) address += "?" + url.query(QUrl::FullyDecoded).toStdString();
    if (url.hasFragment()) address += "#" + url.fragment(QUrl::FullyDecoded).toStdString();
    return address;
}

// This reverses AddressFromUrl. Only addresses that start with '/' are treated as local; anything
// else, including an empty string, is parsed as a URL. A local address always comes back with the
// page scheme and host, never as a file URL.
QUrl WebEnginePane::UrlFromAddress(const std::string& address) {
    if (address.empty() || address[0] != '/') return QUrl(QString::fromStdString(address));
    std::string path = address;
    std::string query;
    std::string fragment;
    // The '#' is split off before the '?' because a fragment follows the query. For example,
    // "/b/a.html?x=1#c" gives fragment "c", query "x=1" and path "/b/a.html".
    size_t hash = path.find('#');
    if (hash != std::string::npos) {
        fragment = path.substr(hash + 1);
        path.resize(hash);
    }
    size_t mark = path.find('?');
    bool hasQuery = mark != std::string::npos;
    if (hasQuery) {
        query = path.substr(mark + 1);
        path.resize(mark);
    }
    // The path is built as a local file URL so it is encoded as a path; its scheme and host are
    // then replaced.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QString::fromLatin1(kPageHost));
    if (hasQuery) url.setQuery(QString::fromStdString(query));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(fragment));
    return url;
}

// With no handler set, every navigation proceeds.
bool WebEnginePane::OfferNavigation(const QUrl& url) {
    if (!before_) return true;
    std::string address = AddressFromUrl(url);
    switch (before_(address)) {
        case NavigationVerdict::Proceed:
            return true;
        case NavigationVerdict::Cancel:
            return false;
        case NavigationVerdict::Examine:
            // Examine cancels the current request and runs examine_ on a later turn of the event
            // loop, after the engine has had its answer. The address is captured by value because
            // the caller's copy is gone by then.
            QTimer::singleShot(0, this, [this, address] {
                if (examine_) examine_(address);
            });
            return false;
    }
    // Reached only for a value outside the enum; it is treated as a cancel.
    return false;
}

void WebEnginePane::OnLoadFinished(bool ok) {
    loading_ = false;
    // Counts every finished load, failures included.
    ++loadsFinished_;
    std::string address = AddressFromUrl(url());
    if (!ok) {
        DebugLog("Page did not load: " + address);
        return;
    }
    // Loads of the engine's own addresses finish without telling the handler or emitting
    // pageCompleted.
    if (IsEngineOwnAddress(url().toString().toStdString())) return;
    if (complete_) complete_(address);
    emit pageCompleted(QString::fromStdString(address));
}

void WebEnginePane::Defer(std::function<void()> work) {
    // With the pane as context, the work is dropped if the pane is destroyed before it runs.
    QTimer::singleShot(0, this, std::move(work));
}

void WebEnginePane::Navigate(const std::string& target) {
    QUrl url = UrlFromAddress(target);
    // A non-local target is handed to OpenOutside, so it opens only under a live reader's grant.
    if (!IsLocalPageUrl(url)) {
        OpenOutside(url);
        return;
    }
    // Setting loading_ before load() keeps WaitReady from accepting the previous document's
    // "complete" state.
    loading_ = true;
    load(url);
}

bool WebEnginePane::IsLocalPageUrl(const QUrl& url) {
    return url.scheme() == QLatin1String(kPageScheme) || url.isLocalFile();
}

// Input is only observed here and never swallowed: every event is passed on to the base class.
bool WebEnginePane::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == this) {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                // Widgets the engine adds later are watched too, so clicks and keys that reach
                // them are seen.
                if (child->isWidgetType()) child->installEventFilter(this);
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                auto* source = qobject_cast<QWidget*>(watched);
                const QPoint at = mouse->position().toPoint();
                // The point is mapped from the child widget into pane coordinates, so it matches
                // the pane's frame before the zoom is divided out. Only the left button starts the
                // click timer.
                lastClickAt_ = source ? source->mapTo(this, at) : at;
                if (mouse->button() == Qt::LeftButton) lastClick_.start();
            } else {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) lastKey_.start();
            }
            // Input on the pane itself is recorded but not reported; the signals are emitted only
            // for the engine's child widgets.
            if (watched == this) break;
            if (event->type() == QEvent::KeyPress) {
                emit pageKeyPressed(static_cast<QKeyEvent*>(event)->key());
            } else {
                auto* mouse = static_cast<QMouseEvent*>(event);
                auto* source = qobject_cast<QWidget*>(watched);
                QPoint at = mouse->position().toPoint();
                emit pageMouseReleased(source ? source->mapTo(this, at) : at, mouse->button());
            }
            break;
        default:
            break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

namespace {
// How long after the reader's click or key a navigation counts as theirs, and how long the
// handling of that navigation may take to open something outside.
constexpr qint64 kGestureMs = 1000;

// The address of the link at a point of the page, looked up in the reader's own script world
// (which the page's scripts cannot reach), through frames of the page.
QString LinkAtPointScript(const QPointF& at) {
    // Walks down at most 8 levels of frames from the point, returning the href of the nearest
    // enclosing a or area element. When the element at the point is a frame, it steps into that
    // frame's document and shifts the coordinates by the frame's offset. It returns '' when there
    // is no link, when the element is some other element, or when a frame's document cannot be
    // read.
    return QStringLiteral(
               "(function(x,y){var d=document;for(var i=0;i<8;i++){"
               "var e=d.elementFromPoint(x,y);if(!e)return '';"
               "var a=e.closest('a[href],area[href]');if(a)return a.href;"
               "if(e.tagName!=='IFRAME'&&e.tagName!=='FRAME')return '';"
               "var r=e.getBoundingClientRect();try{d=e.contentDocument;}catch(x){return '';}"
               "if(!d)return '';x-=r.left;y-=r.top;}return '';})(%1,%2)")
        .arg(at.x())
        .arg(at.y());
}

// Comparing after NormalizePathSegments makes "x/../y.html" equal "y.html". An empty result never
// matches.
bool SameAddress(const QString& found, const QUrl& url) {
    if (found.isEmpty()) return false;
    return QUrl(found).adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded) ==
           url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}
}  // namespace

// A left click within kGestureMs counts for any navigation. Enter counts only when the engine
// reports a link click. Each timer is invalidated once used, so one gesture grants at most one
// navigation. The click point is divided by the zoom: a click at (300,150) at zoom 1.5 becomes
// (200,100).
void WebEnginePane::NoteNavigationRequest(const QUrl& url, bool linkClicked) {
    // Each navigation replaces what the one before was allowed, so that a script's navigation
    // right after the reader's click never inherits it.
    grant_ = Grant();
    if (lastClick_.isValid() && lastClick_.elapsed() <= kGestureMs) {
        const double zoom = page_->zoomFactor() > 0 ? page_->zoomFactor() : 1.0;
        grant_ = {Gesture::Click, url, lastClickAt_ / zoom};
        lastClick_.invalidate();
    } else if (linkClicked && lastKey_.isValid() && lastKey_.elapsed() <= kGestureMs) {
        grant_ = {Gesture::Key, url, {}};
        lastKey_.invalidate();
    }
    // Starting the clock here bounds how long handling this navigation may take before the grant
    // expires.
    if (grant_.gesture != Gesture::None) grantClock_.start();
}

// The grant is cleared on every take, so a second caller gets None. A grant noted more than
// kGestureMs ago is also returned as None.
WebEnginePane::Grant WebEnginePane::TakeGrant() {
    Grant grant = grant_;
    grant_ = Grant();
    if (grant.gesture != Gesture::None && grantClock_.elapsed() > kGestureMs) return Grant();
    return grant;
}

// The grant is taken at once, before any asynchronous work, so one reader gesture allows at most
// one opening.
void WebEnginePane::WithReadersConsent(const QString& shown, std::function<void()> open) {
    const Grant grant = TakeGrant();
    if (grant.gesture == Gesture::None) {
        DebugLog("Not opened, as the reader did not follow a link to it: " +
                 shown.left(300).toStdString());
        return;
    }
    if (grant.gesture == Gesture::Key) {
        if (ConfirmOutside(this, shown)) open();
        return;
    }
    // The check runs later, when the engine answers, and open runs then only if the link under the
    // click points to the navigation's address.
    page_->runJavaScript(LinkAtPointScript(grant.at), QWebEngineScript::ApplicationWorld,
                         [grant, shown, open = std::move(open)](const QVariant& found) {
                             if (SameAddress(found.toString(), grant.address)) {
                                 open();
                             } else {
                                 DebugLog(
                                     "Not opened, as the reader did not click a link to "
                                     "it: " +
                                     shown.left(300).toStdString());
                             }
                         });
}

void WebEnginePane::OpenOutside(const QUrl& url) {
    const std::string address = url.toString().toStdString();
    // A disallowed address returns before WithReadersConsent, so it does not use up the reader's
    // grant.
    if (!IsExternalAddressAllowed(address)) {
        DebugLog("Not opened, as it is no web or e-mail address: " + address.substr(0, 300));
        return;
    }
    WithReadersConsent(url.toString(), [url] { QDesktopServices::openUrl(url); });
}

void WebEnginePane::OpenMediaOutside(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // The callback can run after the page's answer arrives, by which time the pane may be gone;
    // the QPointer guards the later TellNotMedia call.
    QPointer<WebEnginePane> self(this);
    WithReadersConsent(file, [self, file] {
        // The media check runs only after consent has been given.
        if (!IsMediaFile(file)) {
            DebugLog("Not opened, as it is no audio or video file: " + file.toStdString());
            if (self) TellNotMedia(self, file);
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
}

void WebEnginePane::GoBack() {
    back();
}
void WebEnginePane::GoForward() {
    forward();
}

std::string WebEnginePane::CurrentAddress() const {
    return AddressFromUrl(url());
}

std::optional<QVariant> WebEnginePane::RunScript(const QString& script) {
    // This overload logs a missed answer; the one with its own limit stays quiet.
    auto value = RunScript(script, waitLimitMs_);
    if (!value) DebugLog("The page did not answer within " + std::to_string(waitLimitMs_) + " ms");
    return value;
}

// Blocks on a nested event loop until the answer arrives or limitMs passes. Other events are
// dispatched while it waits, so other handlers can run in between.
std::optional<QVariant> WebEnginePane::RunScript(const QString& script, int limitMs) {
    struct State {
        bool done = false;
        QVariant value;
        QEventLoop* loop = nullptr;
    };
    // The state is shared so that an answer arriving after a timeout writes into live memory.
    // Clearing loop afterwards stops a late answer from quitting a loop that no longer exists.
    auto state = std::make_shared<State>();
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& v) {
        state->done = true;
        state->value = v;
        if (state->loop) state->loop->quit();
    });
    // The answer may already have arrived, in which case no loop is needed.
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) return std::nullopt;
    return state->value;
}

// Polls until waitLimitMs_ has passed. When no load is running, it asks for readyState with a 500
// ms limit; between tries it waits up to 20 ms or until a load finishes. With the default limit of
// 10000 ms, it gives up after about 10 s.
bool WebEnginePane::WaitReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitLimitMs_) {
        if (!loading_) {
            // A question sent while the engine changes documents may go unanswered: it is asked
            // again rather than waited on to the limit.
            constexpr int kAskAgainMs = 500;
            auto state = RunScript(QStringLiteral("document.readyState"), kAskAgainMs);
            if (state && state->toString() == QLatin1String("complete")) return true;
        }
        // Wakes when the load ends rather than at the next look: a page's load is often done
        // well within the interval.
        QEventLoop loop;
        // The connection ends when the loop is destroyed, so connections do not pile up across
        // iterations.
        connect(this, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    DebugLog("The page did not finish loading within " + std::to_string(waitLimitMs_) +
             " ms: " + CurrentAddress());
    return false;
}

}  // namespace folia::ui
