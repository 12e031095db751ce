#pragma once
// A browser pane on Qt WebEngine. Every navigation of the main frame is offered to a handler
// (the pane's browser object) before the engine performs it; the page's DOM is read and edited
// through JavaScript with bounded waits.

#include <QElapsedTimer>
#include <QPageLayout>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <optional>

#include "browse/pane.h"

namespace folia::ui {

class WebEnginePane;
class FindBar;

// The page of a pane: answers the engine's navigation requests at once.
class FoliaWebPage : public QWebEnginePage {
    Q_OBJECT
  public:
    FoliaWebPage(QWebEngineProfile* profile, WebEnginePane* pane);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

  private:
    WebEnginePane* pane_;
};

class WebEnginePane : public QWebEngineView, public Pane {
    Q_OBJECT
  public:
    // Decides a navigation in the core's address form (see pane.h).
    using NavigationHandler = std::function<NavigationVerdict(const std::string& address)>;
    // Runs a navigation that was cancelled so that the page could be examined.
    using ExamineHandler = std::function<void(const std::string& address)>;
    using CompleteHandler = std::function<void(const std::string& address)>;

    explicit WebEnginePane(QWidget* parent = nullptr);
    ~WebEnginePane() override;

    void SetHandlers(NavigationHandler before, ExamineHandler examine, CompleteHandler complete);
    // How long DOM calls wait for the engine (milliseconds).
    void SetWaitLimit(int milliseconds) { waitLimitMs_ = milliseconds; }
    int WaitLimit() const { return waitLimitMs_; }
    // The custom scroll bar beside the pane (vscStandard).
    void SetScrollBarControl(QScrollBar* bar) { scrollBar_ = bar; }

    // The core's address form of a URL, and back. Local paths are "ezpage" addresses.
    static std::string AddressFromUrl(const QUrl& url);
    static QUrl UrlFromAddress(const std::string& address);
    // True for the addresses of local pages ("ezpage" and file addresses).
    static bool IsLocalPageUrl(const QUrl& url);
    // Opens a web or e-mail address with the desktop's default handler, only while the pane
    // handles a navigation that the reader started on that very link: a click with the mouse
    // where, looked up afresh in the page, a link to the address the page goes to lies (opens
    // at once), or Enter on the page (the reader is asked first, as a page script may answer
    // the key). A script's clicks, a script that answers a click elsewhere, and anything but web
    // or e-mail addresses open nothing and are logged. Nothing but local pages is shown in the
    // pane.
    void OpenOutside(const QUrl& url);
    // The same for a media file of the publication: only a regular, non-executable file whose
    // content is audio or video (never a desktop entry or a script, whatever its name).
    void OpenMediaOutside(const std::string& path);

    // Pane
    void Defer(std::function<void()> work) override;
    void Navigate(const std::string& target) override;
    void GoBack() override;
    void GoForward() override;
    std::string CurrentAddress() const override;
    bool WaitReady() override;
    std::optional<ActiveElementInfo> ActiveElement() override;
    std::optional<std::string> ElementProperty(const std::string& id,
                                               const std::string& property) override;
    void ScrollIntoView(const std::string& id, std::function<void(bool)> done) override;
    bool AddBaseHref(const std::string& address) override;
    bool SetBodyHTML(const std::string& html) override;
    std::optional<ElementInfo> GetBodyElement() override;
    std::optional<ElementInfo> FindElementBySourceIndex(long sourceIndex) override;
    bool SetDeepestContent(long sourceIndex, const std::string& text, bool asHTML) override;
    void ReadScrollMetrics(std::function<void(std::optional<ScrollMetrics>)> done) override;
    void SetBodyScroll(bool show) override;
    void SetScrollTop(long pixels) override;
    long ScrollTop() const override;
    void SetScrollBar(bool enabled, long maximum, long value) override;
    long ViewHeight() const override { return height(); }
    void Print() override;
    void PrintPreview() override;
    // Prints the page on the printer as its publisher made it, on white paper whatever the
    // screen's page background, and returns once it is printed.
    void PrintPage(QPrinter* printer);
    bool ExecWB(int command) override;
    void FocusPane() override { setFocus(); }
    void ShowFind() override;
    FindBar* FindBox() const { return findBar_; }
    // Marks every occurrence of the word (case-sensitive) in the text of the shown page's
    // elements that hold nothing but text; returns the number of occurrences marked.
    int MarkWord(const std::string& word);
    // The page layout chosen in page setup, used by every later print and preview.
    const QPageLayout& PageLayout() const { return pageLayout_; }

    // Runs a script in the page and waits for its result, at most the wait limit. Empty when
    // the engine did not answer in time.
    std::optional<QVariant> RunScript(const QString& script);
    // The same with a limit of its own; quiet about a missing answer.
    std::optional<QVariant> RunScript(const QString& script, int limitMs);
    bool Loading() const { return loading_; }
    int LoadsFinished() const { return loadsFinished_; }

  signals:
    // After the browser object has handled a completed load.
    void pageCompleted(const QString& address);
    // The find-in-page box was opened.
    void findRequested();
    // The reader released a mouse button or pressed a key in the page (position in the pane).
    void pageMouseReleased(const QPoint& at, Qt::MouseButton button);
    void pageKeyPressed(int key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class FoliaWebPage;
    bool OfferNavigation(const QUrl& url);
    // Called for every navigation of the pane's own document: notes whether the reader started
    // it on that link, which allows one opening outside while it is handled.
    void NoteNavigationRequest(const QUrl& url, bool linkClicked);
    enum class Gesture { None, Click, Key };
    struct Grant {
        Gesture gesture = Gesture::None;
        QUrl address;  // of the navigation the reader started
        QPointF at;    // where the reader clicked, in the page's coordinates
    };
    Grant TakeGrant();
    // Runs open when the reader's gesture allows it: at once after Enter once the reader agrees,
    // after a click once the page shows a link to the navigation's address where they clicked.
    void WithReadersConsent(const QString& shown, std::function<void()> open);
    void OnLoadFinished(bool ok);

    NavigationHandler before_;
    ExamineHandler examine_;
    CompleteHandler complete_;
    FoliaWebPage* page_ = nullptr;
    QPointer<QScrollBar> scrollBar_;
    int waitLimitMs_ = 10000;
    bool loading_ = false;
    int loadsFinished_ = 0;
    QPageLayout pageLayout_;
    FindBar* findBar_ = nullptr;
    QElapsedTimer lastClick_;  // since the reader's last click in the page
    QPointF lastClickAt_;      // where, in the pane
    QElapsedTimer lastKey_;    // since the reader's last Enter in the page
    Grant grant_;              // what started the navigation being handled
    QElapsedTimer grantClock_;
};

}  // namespace folia::ui
