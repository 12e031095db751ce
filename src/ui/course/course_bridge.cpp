/*
 * Offers the course runtime to a pane's page scripts as a web channel object named "dmr", and
 * marks search terms in the page shown. Install reads Qt's web channel library from resources and
 * registers one bridge per pane. It then injects the library together with a bootstrap, at
 * document creation, into the main world of the top frame only. Every invokable method first
 * checks ServesPage, so a page outside the publication gets empty strings, -1 lengths or no
 * effect. Typed answers travel from the bootstrap's input and change listeners through AnswerTyped
 * into the runtime, where they are stored at once or after a single-shot timer.
 */
#include "ui/course/course_bridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "runtime/dmr_client_runtime.h"
#include "support/debug_log.h"
#include "ui/confinement/page_confinement.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Also hands every change of a text field with an id to the runtime, which keeps the answer
// fields of the progress page as they are typed.
const char* kBootstrap = R"JS(
(function () {
  if (typeof qt === "undefined" || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    window.dmr = channel.objects.dmr;
    document.dispatchEvent(new Event("dmrready"));
  });
  function typed(committed) {
    return function (e) {
      var t = e.target;
      if (!t || !t.id || !window.dmr || (t.tagName !== "INPUT" && t.tagName !== "TEXTAREA")) return;
      window.dmr.AnswerTyped(t.id, String(t.value), committed);
    };
  }
  document.addEventListener("input", typed(false), true);
  document.addEventListener("change", typed(true), true);
})();
)JS";

// Typing is stored once it pauses this long.
constexpr int kAnswerStoreDelayMs = 600;

// Evaluates to a function taking the term and the class name. It gathers all text nodes outside
// script and style elements before changing anything, because replacing nodes during the walk
// would change what the walker visits. A match counts only when both neighbours are separators or
// the ends of the text: "cell" inside "cells" is skipped because "s" follows it. After a match the
// search resumes at its end, so matches never overlap; after a rejected position it moves on by
// one character.
const char* kMarkTerm = R"JS(
(function (term, cls) {
  var seps = " !\"\u00a3$%&*()-_^=+{}[];:@'#,./~?\\|\n\r\t\u00a0";
  function isSep(c) { return c === "" || seps.indexOf(c) >= 0; }
  if (!document.body || !term) return 0;
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null);
  var nodes = [], n;
  while ((n = walker.nextNode())) {
    var p = n.parentNode;
    if (!p || p.nodeName === "SCRIPT" || p.nodeName === "STYLE") continue;
    nodes.push(n);
  }
  var wanted = term.toLowerCase(), count = 0;
  nodes.forEach(function (node) {
    var text = node.data, low = text.toLowerCase(), at = 0, found = [];
    while ((at = low.indexOf(wanted, at)) >= 0) {
      var end = at + wanted.length;
      if (isSep(at > 0 ? text.charAt(at - 1) : "") && isSep(text.charAt(end))) {
        found.push([at, end]);
        at = end;
      } else {
        at += 1;
      }
    }
    if (!found.length) return;
    var fragment = document.createDocumentFragment(), last = 0;
    found.forEach(function (f) {
      fragment.appendChild(document.createTextNode(text.substring(last, f[0])));
      var span = document.createElement("span");
      span.className = cls;
      span.textContent = text.substring(f[0], f[1]);
      fragment.appendChild(span);
      last = f[1];
      count++;
    });
    fragment.appendChild(document.createTextNode(text.substring(last)));
    node.parentNode.replaceChild(fragment, node);
  });
  return count;
})
)JS";

}  // namespace

// The bridge is parented to the pane, so it is destroyed along with the pane.
dmrPageBridge::dmrPageBridge(dmrClientRuntime& runtime, WebEnginePane& pane)
    : QObject(&pane), runtime_(runtime), pane_(&pane) {
    setObjectName(QStringLiteral("dmr"));
    storeAnswers_.setSingleShot(true);
    storeAnswers_.setInterval(kAnswerStoreDelayMs);
    // Each start() restarts the single-shot timer, so the store runs 600 ms after the last
    // keystroke, not 600 ms after the first.
    connect(&storeAnswers_, &QTimer::timeout, this, [this] { runtime_.StoreTypedAnswers(); });
    // A quit that closes no window still keeps what was typed, read while the page is there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runtime_.ProjectClosing(); });
}

// The runtime receives every change together with the pane's current address. A store is scheduled
// or performed only when the runtime then reports typed answers, so changes to other fields start
// no timer.
void dmrPageBridge::AnswerTyped(const QString& id, const QString& value, bool committed) {
    if (!ServesPage()) return;
    runtime_.AnswerTyped(pane_->CurrentAddress(), id.toStdString(), value.toStdString());
    if (!runtime_.HasTypedAnswers()) return;
    if (committed) {
        // Stopping the timer first keeps a pending delayed store from repeating the store made
        // here.
        storeAnswers_.stop();
        runtime_.StoreTypedAnswers();
    } else {
        storeAnswers_.start();
    }
}

// When the web channel library cannot be read, nothing is installed and the pages simply have no
// window.dmr. The channel is parented to the pane, as the bridge is.
void dmrPageBridge::Install(dmrClientRuntime& runtime, WebEnginePane& pane) {
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) {
        DebugLog("The web channel script is missing: course pages cannot reach the runtime");
        return;
    }
    auto* channel = new QWebChannel(&pane);
    channel->registerObject(QStringLiteral("dmr"), new dmrPageBridge(runtime, pane));
    // The channel and the injected script share the main world, so the page's own scripts can see
    // window.dmr.
    pane.page()->setWebChannel(channel, QWebEngineScript::MainWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("folia-course-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the top frame receives the bridge; frames inside the page do not.
    script.setRunsOnSubFrames(false);
    // The library comes first so that QWebChannel is defined by the time the bootstrap runs.
    script.setSourceCode(QString::fromUtf8(library.readAll()) + QString::fromLatin1(kBootstrap));
    pane.page()->scripts().insert(script);
}

// This is checked on every call rather than once at install, because the pane may have navigated
// since. When the pane is gone, the QPointer is null and every method returns its empty answer.
bool dmrPageBridge::ServesPage() const {
    if (!pane_) return false;
    QUrl url = pane_->url();
    return WebEnginePane::IsLocalPageUrl(url) && IsAllowedPageRequest(url);
}

QString dmrPageBridge::GetProp(const QString& name) const {
    return ServesPage() ? Q(runtime_.GetProp(name.toStdString())) : QString();
}

QString dmrPageBridge::DMRgetParam(const QString& name) const {
    return ServesPage() ? Q(runtime_.DMRgetParam(name.toStdString())) : QString();
}

void dmrPageBridge::HighlightTerms(const QString& terms) {
    if (!ServesPage()) return;
    // The marking waits for the page: it runs after the channel's message has been answered.
    QTimer::singleShot(0, this, [this, terms] { runtime_.HighlightTerms(terms.toStdString()); });
}

// A return of -1 distinguishes a page outside the publication from a course whose list is empty
// (0).
int dmrPageBridge::rs_Length() const {
    return ServesPage() ? static_cast<int>(runtime_.rs_Length()) : -1;
}
QString dmrPageBridge::rs_Item(int i) const {
    return ServesPage() ? Q(runtime_.rs_Item(i)) : QString();
}
QString dmrPageBridge::rs_pubdata(int i) const {
    return ServesPage() ? Q(runtime_.rs_pubdata(i)) : QString();
}
QString dmrPageBridge::rs_CritData(int i) const {
    return ServesPage() ? Q(runtime_.rs_CritData(i)) : QString();
}
int dmrPageBridge::res_length() const {
    return ServesPage() ? static_cast<int>(runtime_.res_length()) : -1;
}
QString dmrPageBridge::res_textData(int i) const {
    return ServesPage() ? Q(runtime_.res_textData(i)) : QString();
}
QString dmrPageBridge::res_urlData(int i) const {
    return ServesPage() ? Q(runtime_.res_urlData(i)) : QString();
}
QString dmrPageBridge::res_resIDData(int i) const {
    return ServesPage() ? Q(runtime_.res_resIDData(i)) : QString();
}

// The arguments are encoded as a JSON array and its brackets are cut off, so the term and class
// enter the script as quoted string literals. For example, term x and class hl produce a call
// ending in ("x","hl"). When RunScript gives no result, the count is 0.
int MarkCourseTerm(WebEnginePane& pane, const std::string& term, const std::string& className) {
    QJsonArray args{Q(term), Q(className)};
    QString call =
        QString::fromLatin1(kMarkTerm) + QStringLiteral("(") +
        QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)).mid(1).chopped(1) +
        QStringLiteral(")");
    auto result = pane.RunScript(call);
    return result ? result->toInt() : 0;
}

}  // namespace folia::ui
