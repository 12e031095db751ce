// The pane's DOM queries and edits, run as scripts in the page with bounded waits.
#include <QScrollBar>
#include <QWebEngineScript>
#include <cmath>

#include "support/debug_log.h"
#include "ui/web_engine_pane.h"
#include "ui/web_engine_script.h"

namespace folia::ui {

// Returns empty when nothing has focus or the page does not answer. A missing id comes back as "",
// and the tag name is upper-cased.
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

// A null result means the element was not found; an undefined or null property comes back as "",
// not as empty.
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

// document.all[id] may be a collection when several elements share the id; the first is used, with
// getElementById as a fallback. done receives false when nothing is found.
void WebEnginePane::ScrollIntoView(const std::string& id, std::function<void(bool)> done) {
    page_->runJavaScript(
        DomScript(QStringLiteral("var e=document.all[%1];if(e&&!e.tagName&&e.length)e=e[0];"
                                 "if(!e)e=document.getElementById(%1);if(!e)return false;"
                                 "e.scrollIntoView();return true;")
                      .arg(JsString(id))),
        QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& v) { done(v.toBool()); });
}

// Scans document.all for the first HEAD and appends the BASE as its last child. Returns false with
// no head or no answer.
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

// Returns false when the document has no body or the page does not answer.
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

// The index is a position in document.all, in document order. Negative values are rejected before
// the script runs; an index past the end makes the script return null.
std::optional<ElementInfo> WebEnginePane::FindElementBySourceIndex(long sourceIndex) {
    if (sourceIndex < 0) return std::nullopt;
    return ElementFromVariant(RunScript(DomScript(
        QStringLiteral("var e=document.all[%1];return e?__fInfo(e):null;").arg(sourceIndex))));
}

// Descends through last children until the last child is a text node or there are none. For
// <p><b><i>x</i></b></p> the content of i is replaced. The two-argument arg fills %2 and %3 in one
// pass, so placeholders inside the text are not filled again.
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

// Empty when there is no body or no valid answer. scrollingElement is preferred over body.
void WebEnginePane::ReadScrollMetrics(std::function<void(std::optional<ScrollMetrics>)> done) {
    page_->runJavaScript(
        QStringLiteral("(function(){if(!document.body)return null;var s=document.scrollingElement||"
                       "document.body;return {h:s.scrollHeight,t:s.scrollTop};})()"),
        QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant& v) {
            if (!v.isValid() || v.isNull()) return done(std::nullopt);
            QVariantMap m = v.toMap();
            ScrollMetrics metrics;
            metrics.scrollHeight = m.value("h").toLongLong();
            metrics.scrollTop = m.value("t").toLongLong();
            done(metrics);
        });
}

// The style element has a fixed id, so repeated calls add it only once, and showing the bar
// removes it.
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

// Runs without waiting for the page. The value is in the page's unscaled pixels.
void WebEnginePane::SetScrollTop(long pixels) {
    page_->runJavaScript(
        QStringLiteral("(document.scrollingElement||document.body).scrollTop=%1;").arg(pixels),
        QWebEngineScript::ApplicationWorld);
}

long WebEnginePane::ScrollTop() const {
    // The engine reports the position scaled by the zoom; pages count unscaled pixels.
    const double zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    // For example, an engine position of 300 at zoom 1.5 reads as 200.
    return std::lround(page_->scrollPosition().y() / zoom);
}

void WebEnginePane::SetScrollBar(bool enabled, long maximum, long value) {
    if (!scrollBar_) return;
    // Signals are blocked so that setting the range and value is not reported as a move by the
    // reader.
    QSignalBlocker block(scrollBar_);
    scrollBar_->setMaximum(static_cast<int>(maximum));
    scrollBar_->setValue(static_cast<int>(value));
    scrollBar_->setEnabled(enabled);
}

int WebEnginePane::MarkWord(const std::string& word) {
    // An empty word marks nothing and returns 0 without asking the page.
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
    // No answer counts as nothing marked.
    if (!hits) return 0;
    QStringList lines = hits->toStringList();
    for (const QString& line : lines) DebugLog(line.toStdString());
    // The count is the number of returned lines, one per marked occurrence.
    return static_cast<int>(lines.size());
}

}  // namespace folia::ui
