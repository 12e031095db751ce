/*
 * Marks the last search's terms in the page a pane shows, in two script calls. The first collects
 * the texts of the body's non-blank text nodes and keeps the nodes in a page variable.
 * MarkTermsInTexts marks the terms in those texts here. The second call replaces only the changed
 * nodes, by their position in the kept array, with the marked HTML and counts the font elements it
 * inserted. The array positions are the only link between the two calls.
 */
#include "ui/search/live_page_marks.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "search/full_text_search.h"
#include "search/live_page_marking.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "ui/web_engine_pane.h"
#include "ui/web_engine_script.h"

namespace folia::ui {
namespace {

// The texts of the body's text nodes outside scripts, styles and form fields, remembered in the
// reader's own script world for the second step.
const char* kCollectTexts =
    "(function(){var skip={SCRIPT:1,STYLE:1,TITLE:1,TEXTAREA:1,NOSCRIPT:1,TEMPLATE:1,OPTION:1,"
    "SELECT:1};var nodes=[],texts=[];window.__foliaMarkNodes=nodes;if(!document.body)return texts;"
    "var w=document.createTreeWalker(document.body,NodeFilter.SHOW_ELEMENT|NodeFilter.SHOW_TEXT,"
    "{acceptNode:function(n){if(n.nodeType===1)return skip[(n.tagName||'').toUpperCase()]?"
    "NodeFilter.FILTER_REJECT:NodeFilter.FILTER_SKIP;return /\\S/.test(n.data)?"
    "NodeFilter.FILTER_ACCEPT:NodeFilter.FILTER_SKIP;}});"
    "while(w.nextNode()){nodes.push(w.currentNode);texts.push(w.currentNode.data);}"
    "return texts;})()";

// Replaces the remembered text nodes named in the map (index to marked HTML); returns the
// number of marks put in.
const char* kReplaceTexts =
    "(function(m){var nodes=window.__foliaMarkNodes||[],count=0;window.__foliaMarkNodes=null;"
    "for(var k in m){var t=nodes[+k];if(!t||!t.parentNode)continue;"
    "var tp=document.createElement('template');tp.innerHTML=m[k];"
    "count+=tp.content.querySelectorAll('font').length;t.parentNode.replaceChild(tp.content,t);}"
    "return count;})(JSON.parse(%1))";

}  // namespace

int MarkLastSearchInPage(WebEnginePane& pane) {
    const TermMarking marking = LastSearchMarking(FullTextSearchComponent());
    // A search text that is empty or only spaces and tabs marks nothing, and no script runs.
    if (marking.searchText.find_first_not_of(" \t") == std::string::npos) return 0;
    std::optional<QVariant> collected = pane.RunScript(QString::fromLatin1(kCollectTexts));
    if (!collected) {
        DebugLog("The page did not answer in time, so its search terms are not marked");
        return 0;
    }
    const QStringList list = collected->toStringList();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(list.size()));
    for (const QString& text : list) texts.push_back(text.toStdString());

    const auto marked = MarkTermsInTexts(texts, marking, CurrentProject().HighlightColours);
    QJsonObject changes;
    // Keys are positions in the collected array: for texts "a", "b", "c" with only the second
    // marked, the object is {"1": marked HTML}.
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i]) changes.insert(QString::number(i), QString::fromStdString(*marked[i]));
    }
    if (changes.isEmpty()) {
        // With nothing to change, the kept nodes are released in the page.
        pane.RunScript(QStringLiteral("window.__foliaMarkNodes=null;"));
        return 0;
    }
    const std::string json = QJsonDocument(changes).toJson(QJsonDocument::Compact).toStdString();
    std::optional<QVariant> count =
        pane.RunScript(QString::fromLatin1(kReplaceTexts).arg(JsString(json)));
    // A page that does not answer counts as zero marks.
    const int hits = count ? count->toInt() : 0;
    DebugLog("Search terms marked in the page: " + std::to_string(hits));
    return hits;
}

}  // namespace folia::ui
