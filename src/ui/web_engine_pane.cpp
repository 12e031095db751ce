#include "ui/web_engine_pane.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <cmath>
#include <memory>

#include "browse/navigation_filter.h"
#include "support/debug_log.h"
#include "ui/find_bar.h"
#include "ui/page_scheme_handler.h"

namespace folia::ui {

namespace {

// A JavaScript string literal for the text.
QString JsString(const std::string& text) {
    QString array = QString::fromUtf8(
        QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// Helpers every DOM script shares: an element's position in document.all and its description.
const char* kDomPrelude =
    "function __fIndex(e){return Array.prototype.indexOf.call(document.all,e);}"
    "function __fInfo(e){return {sourceIndex:__fIndex(e),id:e.id||'',"
    "tagName:(e.tagName||'').toUpperCase(),innerText:e.innerText||''};}";

QString DomScript(const QString& body) {
    return QStringLiteral("(function(){%1%2})()").arg(QString::fromLatin1(kDomPrelude), body);
}

std::optional<ElementInfo> ElementFromVariant(const std::optional<QVariant>& v) {
    if (!v || !v->isValid() || v->isNull()) return std::nullopt;
    QVariantMap m = v->toMap();
    if (m.isEmpty()) return std::nullopt;
    ElementInfo info;
    info.sourceIndex = m.value("sourceIndex").toLongLong();
    info.id = m.value("id").toString().toStdString();
    info.tagName = m.value("tagName").toString().toStdString();
    info.innerText = m.value("innerText").toString().toStdString();
    return info;
}

// Lets pending events run for the given time.
void Yield(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

FoliaWebPage::FoliaWebPage(QWebEngineProfile* profile, WebEnginePane* pane)
    : QWebEnginePage(profile, pane), pane_(pane) {}

bool FoliaWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (IsEngineOwnAddress(url.toString().toStdString())) return false;
    // Frames inside a page load with it; only the pane's own document is the browser object's.
    if (!isMainFrame) return true;
    return pane_->OfferNavigation(url);
}

void FoliaWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                            int lineNumber, const QString& sourceID) {
    DebugLog("Page script: " + sourceID.toStdString() + ":" + std::to_string(lineNumber) + ": " +
             message.toStdString());
}

WebEnginePane::WebEnginePane(QWidget* parent) : QWebEngineView(parent) {
    InstallPageSchemeHandler();
    page_ = new FoliaWebPage(QWebEngineProfile::defaultProfile(), this);
    setPage(page_);
    setContextMenuPolicy(Qt::NoContextMenu);  // pages show no context menu
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this, &WebEnginePane::OnLoadFinished);
    connect(page_, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& at) {
        if (!scrollBar_ || !scrollBar_->isEnabled()) return;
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

QUrl WebEnginePane::UrlFromAddress(const std::string& address) {
    if (address.empty() || address[0] != '/') return QUrl(QString::fromStdString(address));
    std::string path = address;
    std::string query;
    std::string fragment;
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
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (NeedsPageScheme(path)) url.setScheme(QString::fromLatin1(kPageScheme));
    if (hasQuery) url.setQuery(QString::fromStdString(query));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(fragment));
    return url;
}

bool WebEnginePane::OfferNavigation(const QUrl& url) {
    if (!before_) return true;
    std::string address = AddressFromUrl(url);
    switch (before_(address)) {
        case NavigationVerdict::Proceed:
            return true;
        case NavigationVerdict::Cancel:
            return false;
        case NavigationVerdict::Examine:
            QTimer::singleShot(0, this, [this, address] {
                if (examine_) examine_(address);
            });
            return false;
    }
    return false;
}

void WebEnginePane::OnLoadFinished(bool ok) {
    loading_ = false;
    ++loadsFinished_;
    std::string address = AddressFromUrl(url());
    if (!ok) {
        DebugLog("Page did not load: " + address);
        return;
    }
    if (IsEngineOwnAddress(url().toString().toStdString())) return;
    if (complete_) complete_(address);
    emit pageCompleted(QString::fromStdString(address));
}

void WebEnginePane::Defer(std::function<void()> work) {
    QTimer::singleShot(0, this, std::move(work));
}

void WebEnginePane::Navigate(const std::string& target) {
    loading_ = true;
    load(UrlFromAddress(target));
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
    struct State {
        bool done = false;
        QVariant value;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant& v) {
        state->done = true;
        state->value = v;
        if (state->loop) state->loop->quit();
    });
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(waitLimitMs_, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        DebugLog("The page did not answer within " + std::to_string(waitLimitMs_) + " ms");
        return std::nullopt;
    }
    return state->value;
}

bool WebEnginePane::WaitReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitLimitMs_) {
        if (!loading_) {
            auto state = RunScript(QStringLiteral("document.readyState"));
            if (state && state->toString() == QLatin1String("complete")) return true;
        }
        Yield(20);
    }
    DebugLog("The page did not finish loading within " + std::to_string(waitLimitMs_) +
             " ms: " + CurrentAddress());
    return false;
}

std::optional<ActiveElementInfo> WebEnginePane::ActiveElement() {
    auto v = RunScript(QStringLiteral(
        "(function(){var e=document.activeElement;if(!e)return null;"
        "return "
        "{id:e.id||'',tagName:(e.tagName||'').toUpperCase(),outerHTML:e.outerHTML||''};})()"));
    if (!v || v->isNull()) return std::nullopt;
    QVariantMap m = v->toMap();
    ActiveElementInfo info;
    info.id = m.value("id").toString().toStdString();
    info.tagName = m.value("tagName").toString().toStdString();
    info.outerHTML = m.value("outerHTML").toString().toStdString();
    return info;
}

std::optional<std::string> WebEnginePane::ElementProperty(const std::string& id,
                                                          const std::string& property) {
    QString script =
        DomScript(QStringLiteral("var e=document.getElementById(%1);if(!e)return null;var v=e[%2];"
                                 "return (v===undefined||v===null)?'':String(v);")
                      .arg(JsString(id), JsString(property)));
    if (!WaitReady()) return std::nullopt;
    // A complete document may still be finishing its own scripts: look a few more times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto v = RunScript(script);
        if (!v) return std::nullopt;
        if (!v->isNull()) return v->toString().toStdString();
        Yield(100);
    }
    return std::nullopt;
}

bool WebEnginePane::ScrollIntoView(const std::string& id) {
    auto v = RunScript(
        DomScript(QStringLiteral("var e=document.all[%1];if(e&&!e.tagName&&e.length)e=e[0];"
                                 "if(!e)e=document.getElementById(%1);if(!e)return false;"
                                 "e.scrollIntoView();return true;")
                      .arg(JsString(id))));
    return v && v->toBool();
}

bool WebEnginePane::AddBaseHref(const std::string& address) {
    auto v = RunScript(
        DomScript(QStringLiteral(
                      "var h=null;for(var i=0;i<document.all.length;i++){"
                      "if(document.all[i].tagName.toUpperCase()=='HEAD'){h=document.all[i];break;}}"
                      "if(!h)return false;var b=document.createElement('BASE');"
                      "b.setAttribute('HREF',%1);h.appendChild(b);return true;")
                      .arg(JsString(address))));
    return v && v->toBool();
}

bool WebEnginePane::SetBodyHTML(const std::string& html) {
    auto v = RunScript(
        DomScript(QStringLiteral("if(!document.body)return false;document.body.innerHTML=%1;"
                                 "return true;")
                      .arg(JsString(html))));
    return v && v->toBool();
}

std::optional<ElementInfo> WebEnginePane::GetBodyElement() {
    return ElementFromVariant(
        RunScript(DomScript(QStringLiteral("return document.body?__fInfo(document.body):null;"))));
}

std::optional<ElementInfo> WebEnginePane::FindElementBySourceIndex(long sourceIndex) {
    if (sourceIndex < 0) return std::nullopt;
    return ElementFromVariant(RunScript(DomScript(
        QStringLiteral("var e=document.all[%1];return e?__fInfo(e):null;").arg(sourceIndex))));
}

std::optional<TextRangePositionInfo> WebEnginePane::TextRangePosition() {
    auto v = RunScript(DomScript(QStringLiteral(
        "var s=window.getSelection();if(!s||s.rangeCount==0||s.isCollapsed)return null;"
        "var r=s.getRangeAt(0);var n=r.startContainer;var e=n.nodeType==1?n:n.parentElement;"
        "if(!e)return null;var p=document.createRange();p.selectNodeContents(e);"
        "p.setEnd(r.startContainer,r.startOffset);"
        "return {sourceIndex:__fIndex(e),offset:p.toString().length,"
        "length:r.toString().length};")));
    if (!v || v->isNull()) return std::nullopt;
    QVariantMap m = v->toMap();
    TextRangePositionInfo info;
    info.sourceIndex = m.value("sourceIndex").toLongLong();
    info.offset = m.value("offset").toLongLong();
    info.length = m.value("length").toLongLong();
    return info;
}

bool WebEnginePane::SetDeepestContent(long sourceIndex, const std::string& text, bool asHTML) {
    if (sourceIndex < 0) return false;
    auto v = RunScript(DomScript(
        QStringLiteral("var e=document.all[%1];if(!e)return false;"
                       "while(e.lastChild&&e.lastChild.nodeType!==3&&e.hasChildNodes())"
                       "e=e.lastChild;"
                       "if(%3)e.innerHTML=%2;else e.innerText=%2;return true;")
            .arg(sourceIndex)
            .arg(JsString(text), asHTML ? QStringLiteral("true") : QStringLiteral("false"))));
    return v && v->toBool();
}

std::optional<ScrollMetrics> WebEnginePane::ReadScrollMetrics() {
    auto v = RunScript(
        QStringLiteral("(function(){if(!document.body)return null;var s=document.scrollingElement||"
                       "document.body;return {h:s.scrollHeight,t:s.scrollTop};})()"));
    if (!v || v->isNull()) return std::nullopt;
    QVariantMap m = v->toMap();
    ScrollMetrics metrics;
    metrics.scrollHeight = m.value("h").toLongLong();
    metrics.scrollTop = m.value("t").toLongLong();
    return metrics;
}

void WebEnginePane::SetBodyScroll(bool show) {
    // The engine's bar is hidden but the page still scrolls with the wheel and the keys; the
    // pane's own bar follows the scroll position.
    page_->runJavaScript(
        QStringLiteral("(function(){if(!document.body)return;"
                       "document.body.setAttribute('scroll','%1');"
                       "var s=document.getElementById('__foliaNoBar');"
                       "if(%2){if(s)s.remove();return;}"
                       "if(!s){s=document.createElement('style');s.id='__foliaNoBar';"
                       "s.textContent='::-webkit-scrollbar{display:none}';"
                       "(document.head||document.documentElement).appendChild(s);}})()")
            .arg(show ? "yes" : "no", show ? "true" : "false"),
        QWebEngineScript::ApplicationWorld);
}

void WebEnginePane::SetScrollTop(long pixels) {
    page_->runJavaScript(
        QStringLiteral("(document.scrollingElement||document.body).scrollTop=%1;").arg(pixels),
        QWebEngineScript::ApplicationWorld);
}

void WebEnginePane::SetScrollBar(bool enabled, long maximum, long value) {
    if (!scrollBar_) return;
    QSignalBlocker block(scrollBar_);
    scrollBar_->setMaximum(static_cast<int>(maximum));
    scrollBar_->setValue(static_cast<int>(value));
    scrollBar_->setEnabled(enabled);
}

void WebEnginePane::Print() {
    QPrinter printer;
    if (pageLayout_.isValid()) printer.setPageLayout(pageLayout_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QEventLoop loop;
    connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    print(&printer);
    loop.exec();
}

void WebEnginePane::PrintPreview() {
    QPrintPreviewDialog preview(this);
    if (pageLayout_.isValid()) preview.printer()->setPageLayout(pageLayout_);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QEventLoop loop;
        connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        print(printer);
        loop.exec();
    });
    preview.exec();
    setFocus();
}

int WebEnginePane::MarkWord(const std::string& word) {
    if (word.empty()) return 0;
    // Elements whose only child is text get each occurrence wrapped in a green FONT element;
    // the elements are taken before marking, so the new ones are not searched again. Each hit
    // reports its element's tag and child count.
    std::optional<QVariant> hits =
        RunScript(QStringLiteral(
                      "(function(w){var out=[];if(!document.body)return out;"
                      "var skip={SCRIPT:1,STYLE:1,TITLE:1,TEXTAREA:1};"
                      "var all=Array.prototype.slice.call(document.body.getElementsByTagName('*'));"
                      "all.unshift(document.body);"
                      "all.forEach(function(e){if(skip[e.tagName]||e.childNodes.length!==1)return;"
                      "var t=e.firstChild;if(t.nodeType!==3||t.data.indexOf(w)<0)return;"
                      "var parts=t.data.split(w),f=document.createDocumentFragment();"
                      "parts.forEach(function(p,i){if(i>0){var m=document.createElement('font');"
                      "m.setAttribute('style','background-color: #00FF00');m.textContent=w;"
                      "f.appendChild(m);out.push(e.tagName+' children, 1');}"
                      "if(p)f.appendChild(document.createTextNode(p));});"
                      "e.replaceChild(f,t);});return out;})(%1)")
                      .arg(JsString(word)));
    if (!hits) return 0;
    QStringList lines = hits->toStringList();
    for (const QString& line : lines) DebugLog(line.toStdString());
    return static_cast<int>(lines.size());
}

bool WebEnginePane::ExecWB(int command) {
    switch (command) {
        case 6:
            Print();
            return true;
        case 8: {
            QPrinter printer;
            if (pageLayout_.isValid()) printer.setPageLayout(pageLayout_);
            QPageSetupDialog dialog(&printer, this);
            if (dialog.exec() == QDialog::Accepted) pageLayout_ = printer.pageLayout();
            return true;
        }
        case 12:
            // The engine's edit commands act on the focused page.
            setFocus();
            triggerPageAction(QWebEnginePage::Copy);
            return true;
        case 17:
            setFocus();
            RunScript(QStringLiteral(
                "(function(){if(document.body)"
                "window.getSelection().selectAllChildren(document.body);return 1;})()"));
            return true;
        default:
            return false;
    }
}

void WebEnginePane::ShowFind() {
    if (!findBar_) findBar_ = new FindBar(this);
    findBar_->Open();
    emit findRequested();
}

}  // namespace folia::ui
