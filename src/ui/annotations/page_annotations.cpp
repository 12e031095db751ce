/*
 * Implements the page side of annotations for one WebEnginePane by running small JavaScript
 * programs in the page, so nothing in C++ walks the page itself. Scripts built with Script carry
 * the prelude helpers, which define a source index as an element's position among the page's own
 * elements in document.all, and a character count of the page's text used by the highlight ranges.
 * Most methods return the script's value through pane_->RunScript, giving nullopt or an empty
 * result when there is no answer. PointAt and HasSelection instead hand their answer to a callback
 * later. State shared between calls lives in the page: window.__usgActive, __usgClick, __usgPlace,
 * __usgObserver and the body's saved __usgMargin.
 */
#include "ui/annotations/page_annotations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEngineScript>

#include "ui/web_engine_pane.h"
#include "ui/web_engine_script.h"

namespace folia::ui {

namespace {

// Helpers of every annotation script: the page's own elements in document order, and the page's
// text as the highlight rule counts it. Characters are those of the text nodes of the BODY
// (scripts, styles and form fields left out), with white space collapsed as the page shows it:
// a run of blanks is one character, and blanks at the start of a block are none.
const char* const kPrelude = R"JS(
function __uOwn(e){return e.id!=='__foliaNoBar'&&!(e.closest&&e.closest('[data-usg]'));}
function __uList(){var a=[],all=document.all;for(var i=0;i<all.length;i++)if(__uOwn(all[i]))a.push(all[i]);return a;}
function __uMap(list){var m=new Map();list.forEach(function(e,i){m.set(e,i);});return m;}
function __uOwner(e){while(e&&!__uOwn(e))e=e.parentElement;return e;}
var __uNoText={SCRIPT:1,STYLE:1,NOSCRIPT:1,TEMPLATE:1,TITLE:1,TEXTAREA:1,SELECT:1,OPTION:1};
function __uBlock(e){while(e&&e!==document.body&&getComputedStyle(e).display.indexOf('inline')===0)e=e.parentElement;return e;}
function __uText(){
  if(!document.body)return null;
  var list=__uList(),idx=__uMap(list),nodes=[],runs=[],pos=0,last=' ',lastBlock=null;
  var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),n;
  while((n=w.nextNode())){
    var p=n.parentElement,skip=false;
    for(var a=p;a;a=a.parentElement)if(__uNoText[a.tagName]){skip=true;break;}
    if(skip)continue;
    var owner=__uOwner(p);if(!owner)continue;
    var block=__uBlock(owner);if(block!==lastBlock){last=' ';lastBlock=block;}
    var pre=/^pre/.test(getComputedStyle(p).whiteSpace),map=[],d=n.data;
    for(var i=0;i<d.length;i++){var c=d[i];
      if(!pre&&/[ \t\n\r\f]/.test(c)){if(last===' ')continue;last=' ';}else last=c;
      map.push(i);}
    if(!map.length)continue;
    var chain=[];for(var e=owner;e;e=__uOwner(e.parentElement)){chain.push(idx.get(e));if(e===document.body)break;}
    nodes.push({node:n,start:pos,map:map});runs.push({length:map.length,elements:chain});pos+=map.length;
  }
  return {nodes:nodes,runs:runs,total:pos,idx:idx,list:list};
}
function __uPoint(t,container,offset){
  var r=document.createRange();r.setStart(container,offset);r.collapse(true);
  for(var k=0;k<t.nodes.length;k++){var x=t.nodes[k];
    if(x.node===container){var c=0;while(c<x.map.length&&x.map[c]<offset)c++;return x.start+c;}
    if(r.comparePoint(x.node,0)>0)return x.start;}
  return t.total;
}
function __uUnmark(){document.querySelectorAll('font[data-usg="mark"]').forEach(function(f){
  var p=f.parentNode;while(f.firstChild)p.insertBefore(f.firstChild,f);p.removeChild(f);p.normalize();});}
)JS";

// Removes the note markers and gives the body its own left margin back.
const char* const kRemoveNoteMarkers =
    "var b=document.body;if(!b)return;"
    "document.querySelectorAll('[data-usg=\"note\"]').forEach(function(e){e.remove();});"
    "if(b.__usgMargin!==undefined){b.style.marginLeft=b.__usgMargin;delete b.__usgMargin;}";

// Wraps the body in an immediately called function, so the body may use return and its variables
// stay local; for example, Script("return 1;") gives "(function(){" followed by the prelude,
// "return 1;" and "})()". The prelude is sent again with every call.
QString Script(const QString& body) {
    return QStringLiteral("(function(){%1%2})()").arg(QString::fromLatin1(kPrelude), body);
}

}  // namespace

// __usgActive is true for any cursor but "auto". The click listener is added only once per
// document, guarded by __usgClick, and is registered for the capture phase, so it stops the
// default action and propagation before the page's own handlers run. Without a body, only the flag
// changes.
void PageAnnotations::SetBodyCursor(const std::string& cursor) {
    // While a mode is on, a click annotates the page and follows no link.
    pane_->RunScript(
        QStringLiteral("(function(c){window.__usgActive=c!=='auto';if(!window.__usgClick){"
                       "window.__usgClick=true;document.addEventListener('click',function(ev){"
                       "if(window.__usgActive){ev.preventDefault();ev.stopPropagation();}},true);}"
                       "if(document.body)document.body.style.cursor=c;})(%1)")
            .arg(JsString(cursor)));
}

// Takes pairs of (note id, source index) and returns the ids of the notes whose element was found
// and given a marker; a pair whose index is past the element list is skipped.
std::vector<int32_t> PageAnnotations::DrawNoteMarkers(
    const std::vector<std::pair<int32_t, int32_t>>& notes, const std::string& imageAddress,
    long marginLeft) {
    QJsonArray list;
    // Each pair becomes a two-item array, so {(7, 12)} is sent as [[7,12]] and read as n[0]=7,
    // n[1]=12.
    for (const auto& [id, sourceIndex] : notes) list.append(QJsonArray{id, sourceIndex});
    if (notes.empty()) {
        // Only markers a step within the same document left behind can be there: they are
        // removed without waiting for the page, so a page without notes loads at full speed.
        pane_->page()->runJavaScript(Script(QString::fromLatin1(kRemoveNoteMarkers)),
                                     QWebEngineScript::ApplicationWorld);
        return {};
    }
    // The marker picture's address becomes a fully encoded URL and goes into the script as a
    // string literal for the IMG src.
    QString image = WebEnginePane::UrlFromAddress(imageAddress).toString(QUrl::FullyEncoded);
    // Relies on kRemoveNoteMarkers defining b and leaving any earlier margin restored, so the
    // saved __usgMargin is always the page's own value. The two-value arg fills %1 and %2, and the
    // next arg fills %3 with the margin. Each marker is a 35-pixel DIV placed absolutely at 10px.
    // Its IMG id "usgNote_<id>" is what PointAt recognises. The observer and load listener are
    // installed once per document but call whatever __usgPlace the latest drawing defined, and top
    // is the element's top plus scrollY, in document coordinates.
    auto v = pane_->RunScript(Script(
        QString::fromLatin1(kRemoveNoteMarkers) +
        QStringLiteral(
            "var notes=%1,drawn=[];"
            "b.__usgMargin=b.style.marginLeft;b.style.marginLeft='%3px';var list=__uList();"
            "notes.forEach(function(n){var e=list[n[1]];if(!e)return;"
            "var d=document.createElement('DIV');d.setAttribute('data-usg','note');"
            "d.style.position='absolute';d.style.left='10px';"
            "d.style.width='35px';d.style.height='35px';d.__usgAt=e;"
            "var i=document.createElement('IMG');i.src=%2;i.border=0;i.id='usgNote_'+n[0];"
            "i.style.cursor='pointer';d.appendChild(i);b.appendChild(d);drawn.push(n[0]);});"
            // Each marker stays level with its element when the page is laid out again (the
            // pane resized, pictures loaded).
            "window.__usgPlace=function(){document.querySelectorAll('[data-usg=\"note\"]')"
            ".forEach(function(d){if(d.__usgAt)d.style.top=(d.__usgAt.getBoundingClientRect()"
            ".top+window.scrollY)+'px';});};window.__usgPlace();"
            "if(!window.__usgObserver){window.__usgObserver=new ResizeObserver(function(){"
            "window.__usgPlace();});window.__usgObserver.observe(document.documentElement);"
            "window.addEventListener('load',function(){window.__usgPlace();});}"
            "return drawn;")
            .arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)),
                 JsString(image.toStdString()))
            .arg(marginLeft)));
    // With no answer from the page, no note counts as drawn.
    std::vector<int32_t> drawn;
    if (v)
        for (const QVariant& id : v->toList()) drawn.push_back(id.toInt());
    return drawn;
}

// Gives the element's top in document coordinates (viewport top plus scrollY), in CSS pixels with
// no zoom applied, unlike ElementBox; it is nullopt when the index is past the list, and fractions
// are cut off.
std::optional<long> PageAnnotations::OffsetTop(int32_t sourceIndex) {
    auto v = pane_->RunScript(
        Script(QStringLiteral("var e=__uList()[%1];if(!e)return null;"
                              "return e.getBoundingClientRect().top+window.scrollY;")
                   .arg(sourceIndex)));
    if (!v || v->isNull() || !v->isValid()) return std::nullopt;
    return static_cast<long>(v->toDouble());
}

// Gives the element's left and top relative to the viewport, multiplied by the pane's zoom factor;
// for example, a left of 100 at zoom 1.5 gives 150.
std::optional<lyElementBox> PageAnnotations::ElementBox(int32_t sourceIndex) {
    auto v = pane_->RunScript(Script(
        QStringLiteral("var e=__uList()[%1];if(!e)return null;var r=e.getBoundingClientRect();"
                       "return [r.left,r.top];")
            .arg(sourceIndex)));
    if (!v || v->isNull() || !v->isValid()) return std::nullopt;
    QVariantList xy = v->toList();
    // Any answer other than a two-item list is treated as no box.
    if (xy.size() != 2) return std::nullopt;
    double zoom = pane_->zoomFactor();
    return lyElementBox{static_cast<long>(xy[0].toDouble() * zoom),
                        static_cast<long>(xy[1].toDouble() * zoom)};
}

// Each run is one text node that yields characters, with its count and the source indexes of its
// owning element and of each own ancestor up to the body. The selection's ends are turned into the
// same count by __uPoint. A point in an element rather than a text node counts as the start of the
// first text node after it. selectionElement is the nearest own element enclosing the selection.
// Without a selection, start and length stay 0 and the element stays -1.
std::optional<lyPageText> PageAnnotations::PageText() {
    auto v = pane_->RunScript(Script(QStringLiteral(
        "var t=__uText();if(!t)return null;var out={runs:t.runs,start:0,length:0,element:-1};"
        "var s=window.getSelection();if(s&&s.rangeCount&&!s.isCollapsed){var r=s.getRangeAt(0);"
        "out.start=__uPoint(t,r.startContainer,r.startOffset);"
        "out.length=__uPoint(t,r.endContainer,r.endOffset)-out.start;"
        "var c=r.commonAncestorContainer;if(c.nodeType!==1)c=c.parentElement;c=__uOwner(c);"
        "if(c&&t.idx.has(c))out.element=t.idx.get(c);}return out;")));
    if (!v || v->isNull() || !v->isValid()) return std::nullopt;
    QVariantMap m = v->toMap();
    lyPageText text;
    // Runs come in document order, so adding the lengths of the runs before one gives that run's
    // first character.
    for (const QVariant& run : m.value("runs").toList()) {
        QVariantMap r = run.toMap();
        lyTextRun textRun;
        textRun.length = r.value("length").toLongLong();
        for (const QVariant& e : r.value("elements").toList())
            textRun.elements.push_back(e.toInt());
        text.runs.push_back(std::move(textRun));
    }
    text.selectionStart = m.value("start").toLongLong();
    text.selectionLength = m.value("length").toLongLong();
    text.selectionElement = m.value("element").toInt();
    return text;
}

// Takes (start, length) pairs in the PageText character count. The result is false when the page
// has no body or gives no answer. Each range is clipped to every text node and turned into raw
// offsets through the node's map. Example: the text "a  b" counts as 3 characters with map
// [0,1,3]; if it starts at character 10, range (11, 5) gives a=1, b=3 and the raw piece [1,4), "
// b". Pieces that overlap or touch are merged, so [1,4) and [3,6) become [1,6). The FONT wrappers
// carry data-usg="mark", which keeps them out of source indexes and lets __uUnmark unwrap them and
// rejoin the text nodes.
bool PageAnnotations::DrawHighlightMarks(const std::vector<std::pair<long, long>>& ranges) {
    QJsonArray list;
    for (const auto& [start, length] : ranges)
        list.append(QJsonArray{static_cast<qint64>(start), static_cast<qint64>(length)});
    // The marks of an earlier drawing go first, so a highlight is never marked twice. Pieces of
    // one text node are cut from its end backwards, so earlier offsets stay valid.
    if (ranges.empty()) {
        // As with note markers: only marks of a step within the same document can be there.
        pane_->page()->runJavaScript(Script(QStringLiteral("__uUnmark();")),
                                     QWebEngineScript::ApplicationWorld);
        return true;
    }
    auto v = pane_->RunScript(Script(
        QStringLiteral(
            "var ranges=%1;__uUnmark();if(!ranges.length)return true;var t=__uText();"
            "if(!t)return false;var cuts=new Map();"
            "ranges.forEach(function(g){var s=g[0],e=g[0]+g[1];t.nodes.forEach(function(x){"
            "var a=Math.max(s,x.start)-x.start,b=Math.min(e,x.start+x.map.length)-x.start;"
            "if(a>=b)return;if(!cuts.has(x.node))cuts.set(x.node,[]);"
            "cuts.get(x.node).push([x.map[a],x.map[b-1]+1]);});});"
            "cuts.forEach(function(pieces,node){pieces.sort(function(p,q){return p[0]-q[0];});"
            "var merged=[];pieces.forEach(function(p){var l=merged[merged.length-1];"
            "if(l&&p[0]<=l[1])l[1]=Math.max(l[1],p[1]);else merged.push([p[0],p[1]]);});"
            "for(var k=merged.length-1;k>=0;k--){var m=node.splitText(merged[k][0]);"
            "m.splitText(merged[k][1]-merged[k][0]);var f=document.createElement('FONT');"
            "f.setAttribute('color','#339933');f.setAttribute('data-usg','mark');"
            "m.parentNode.insertBefore(f,m);f.appendChild(m);}});return true;")
            .arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)))));
    // A missing answer counts as failure.
    return v && v->toBool();
}

// The element at the centre of the viewport is lifted to its nearest own ancestor, so a marker or
// a mark gives the element it sits in; nullopt when nothing is there.
std::optional<int32_t> PageAnnotations::ElementAtMiddle() {
    auto v = pane_->RunScript(Script(QStringLiteral(
        "var e=__uOwner(document.elementFromPoint(window.innerWidth/2,window.innerHeight/2));"
        "if(!e)return null;var i=__uList().indexOf(e);return i<0?null:i;")));
    if (!v || v->isNull() || !v->isValid()) return std::nullopt;
    return v->toInt();
}

// Runs without the prelude; white space in the title is collapsed, and there is an empty string
// when no answer comes.
std::string PageAnnotations::Title() {
    auto v = pane_->RunScript(QStringLiteral("document.title"));
    return v ? v->toString().simplified().toStdString() : std::string();
}

// Pane pixels are divided by the zoom factor to get the CSS coordinates elementFromPoint expects;
// for example, (300, 150) at zoom 1.5 becomes (200, 100), and a zoom of 0 or less counts as 1. An
// id "usgNote_<n>" counts only on one of the reader's own elements, so a page element with such an
// id is treated as an ordinary element.
void PageAnnotations::PointAt(const QPoint& at, std::function<void(PagePoint)> done) {
    double zoom = pane_->zoomFactor() > 0 ? pane_->zoomFactor() : 1.0;
    pane_->page()->runJavaScript(
        Script(QStringLiteral("var e=document.elementFromPoint(%1,%2);if(!e)return null;"
                              "var m=/^usgNote_(\\d+)$/.exec(e.id||'');"
                              "if(m&&!__uOwn(e))return {index:-1,note:parseInt(m[1],10)};"
                              "e=__uOwner(e);return {index:e?__uList().indexOf(e):-1,note:0};")
                   .arg(at.x() / zoom)
                   .arg(at.y() / zoom)),
        QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant& v) {
            // An empty or invalid answer leaves the defaults: no element (-1) and no note (0).
            PagePoint point;
            if (v.isValid() && !v.isNull()) {
                QVariantMap m = v.toMap();
                point.sourceIndex = m.value("index").toInt();
                point.noteID = m.value("note").toInt();
            }
            done(point);
        });
}

// True only for a non-collapsed range whose text is not empty; it needs no prelude, so it skips
// Script.
void PageAnnotations::HasSelection(std::function<void(bool)> done) {
    pane_->page()->runJavaScript(
        QStringLiteral("(function(){var s=window.getSelection();"
                       "return !!(s&&s.rangeCount&&!s.isCollapsed&&s.toString().length);})()"),
        QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& v) { done(v.toBool()); });
}

// Runs without waiting for an answer; the page's selection is dropped so the same words are not
// taken again.
void PageAnnotations::ClearSelection() {
    pane_->page()->runJavaScript(QStringLiteral("window.getSelection().removeAllRanges();"),
                                 QWebEngineScript::ApplicationWorld);
}

}  // namespace folia::ui
