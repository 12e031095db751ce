/*
 * Wraps a libxml2 HTML document that ezHtmlDocument owns and frees through doc_. Markup set from
 * outside is parsed as a separate wrapper page, and its nodes are copied into doc_ before that
 * page is freed, so every node handed to these methods must belong to this document. SetOuterHTML
 * frees the node it replaces, so a caller must drop that pointer afterwards. Head and Body create
 * missing elements, so later lookups find them.
 */
#include "dbpages/ez_html_document.h"

#include <libxml/HTMLtree.h>

#include <cctype>

#include "support/error.h"
#include "support/text.h"

namespace folia {

namespace {

// Silences parser errors and warnings, forbids network access and compacts small text nodes.
constexpr int kParseOptions =
    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_COMPACT;

xmlNodePtr LastChild(xmlNodePtr node) {
    return node ? xmlGetLastChild(node) : nullptr;
}

// Depth-first over `from` and its following siblings, entering each element's children before
// moving to the next sibling. Names compare case-insensitively, so "HEAD" matches "head".
xmlNodePtr FindElement(xmlNodePtr from, const char* name) {
    for (xmlNodePtr n = from; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcasecmp(n->name, BAD_CAST name) == 0) return n;
        if (xmlNodePtr found = FindElement(n->children, name)) return found;
    }
    return nullptr;
}

// Parses markup as the content of a DIV and returns the copies of its children, as a list
// owned by doc (nullptr for empty markup).
xmlNodePtr ParseFragment(xmlDocPtr doc, const std::string& html) {
    if (html.empty()) return nullptr;
    // The wrapper gives the markup a body context and a fixed id to find it again after parsing.
    std::string page = "<html><body><div id=\"ezfragment\">" + html + "</div></body></html>";
    htmlDocPtr frag =
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", kParseOptions);
    if (!frag) return nullptr;
    xmlNodePtr div = ezHtmlDocument::FindById(xmlDocGetRootElement(frag), "ezfragment");
    // Copies into doc because frag and all its nodes are freed on the next line.
    xmlNodePtr copy = div && div->children ? xmlDocCopyNodeList(doc, div->children) : nullptr;
    xmlFreeDoc(frag);
    return copy;
}

bool IsRelativeAddress(const std::string& value) {
    if (value.empty() || value[0] == '/' || value[0] == '#' || value[0] == '\\') return false;
    // A scheme: letters, digits, "+", "-", "." followed by ":".
    for (char c : value) {
        if (c == ':') return false;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            break;
    }
    return true;
}

// Visits the siblings of node and recurses into children. With folder "pages", src " img\a.png "
// is trimmed and becomes "pages/img/a.png"; absolute values are left untouched.
void ResolveIn(xmlNodePtr node, const std::string& folder) {
    static const char* const kAttributes[] = {"href",   "src",    "background",
                                              "action", "lowsrc", "data"};
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            bool listed = false;
            for (const char* name : kAttributes)
                if (xmlStrcasecmp(a->name, BAD_CAST name) == 0) listed = true;
            if (!listed) continue;
            xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            std::string value = raw ? reinterpret_cast<const char*>(raw) : "";
            xmlFree(raw);
            std::string trimmed = TrimBlanks(value);
            if (!IsRelativeAddress(trimmed)) continue;
            std::string resolved = folder + "/" + ReplaceAll(trimmed, "\\", "/");
            xmlSetProp(n, a->name, BAD_CAST resolved.c_str());
        }
        ResolveIn(n->children, folder);
    }
}

}  // namespace

ezHtmlDocument::ezHtmlDocument(const std::string& utf8Text) {
    // Empty text is replaced by a skeleton page, so the parser always gets HTML, HEAD and BODY.
    std::string text = utf8Text.empty() ? "<html><head></head><body></body></html>" : utf8Text;
    htmlDocPtr doc =
        htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
    if (!doc) throw Error("The page text cannot be read as HTML.");
    doc_.reset(doc);
}

xmlNodePtr ezHtmlDocument::Root() const {
    return xmlDocGetRootElement(doc_.get());
}

xmlNodePtr ezHtmlDocument::Head() {
    xmlNodePtr root = Root();
    // The search also reaches a HEAD nested deeper, since FindElement descends. A new one is put
    // before the root's first child so it precedes BODY.
    if (xmlNodePtr head = FindElement(root->children, "head")) return head;
    xmlNodePtr head = xmlNewDocNode(doc_.get(), nullptr, BAD_CAST "head", nullptr);
    if (root->children)
        xmlAddPrevSibling(root->children, head);
    else
        xmlAddChild(root, head);
    return head;
}

xmlNodePtr ezHtmlDocument::Body() {
    xmlNodePtr root = Root();
    if (xmlNodePtr body = FindElement(root->children, "body")) return body;
    // A new BODY is appended as the root's last child.
    return xmlAddChild(root, xmlNewDocNode(doc_.get(), nullptr, BAD_CAST "body", nullptr));
}

xmlNodePtr ezHtmlDocument::FindById(xmlNodePtr from, const std::string& id) {
    // The update sets n to nullptr after the first pass, so only `from` itself is checked, never
    // its siblings. Its element children are then searched recursively, each as a new `from`. A
    // non-element `from` gives nullptr.
    for (xmlNodePtr n = from; n; n = n == from ? nullptr : n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (Attribute(n, "id") == id) return n;
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (xmlNodePtr found = FindById(c, id)) return found;
        }
    }
    return nullptr;
}

std::string ezHtmlDocument::OuterHTML(xmlNodePtr node) const {
    xmlBufferPtr buf = xmlBufferCreate();
    // The length comes from the buffer, so the whole dump is copied without relying on a
    // terminating zero.
    htmlNodeDump(buf, doc_.get(), node);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                    static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

std::string ezHtmlDocument::InnerHTML(xmlNodePtr node) const {
    std::string out;
    for (xmlNodePtr c = node->children; c; c = c->next) out += OuterHTML(c);
    return out;
}

void ezHtmlDocument::RemoveChildren(xmlNodePtr node) {
    // Always takes the current first child. Unlinking before freeing keeps the parent's child list
    // consistent.
    while (xmlNodePtr c = node->children) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

void ezHtmlDocument::SetInnerHTML(xmlNodePtr node, const std::string& html) {
    RemoveChildren(node);
    // Empty markup or a failed parse leaves the node empty.
    if (xmlNodePtr list = ParseFragment(doc_.get(), html)) xmlAddChildList(node, list);
}

void ezHtmlDocument::SetOuterHTML(xmlNodePtr node, const std::string& html) {
    if (xmlNodePtr list = ParseFragment(doc_.get(), html)) {
        // Each node is cut loose from the fragment list before insertion, because
        // xmlAddPrevSibling places a single node. Each one lands directly before `node`, so
        // "<b>1</b><i>2</i>" stays in the order b, i.
        for (xmlNodePtr n = list; n;) {
            xmlNodePtr next = n->next;
            n->prev = n->next = nullptr;
            n->parent = nullptr;
            xmlAddPrevSibling(node, n);
            n = next;
        }
    }
    // Runs even when the markup gave no nodes, which is how an empty text removes the node.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void ezHtmlDocument::SetDeepestContent(xmlNodePtr node, const std::string& html) {
    xmlNodePtr target = node;
    // In <td><p><span>x</span></p></td> the target is span, because span's last child is text. In
    // <td><b>c</b>tail</td> the target stays td.
    while (xmlNodePtr last = LastChild(target)) {
        if (last->type != XML_ELEMENT_NODE) break;
        target = last;
    }
    SetInnerHTML(target, html);
}

xmlNodePtr ezHtmlDocument::NewElement(const std::string& name) {
    return xmlNewDocNode(doc_.get(), nullptr, BAD_CAST name.c_str(), nullptr);
}

void ezHtmlDocument::SetAttribute(xmlNodePtr node, const std::string& name,
                                  const std::string& value) {
    xmlSetProp(node, BAD_CAST name.c_str(), BAD_CAST value.c_str());
}

// Returns the first attribute matching case-insensitively. A missing attribute and an empty value
// both give "".
std::string ezHtmlDocument::Attribute(xmlNodePtr node, const std::string& name) {
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (xmlStrcasecmp(a->name, BAD_CAST name.c_str()) != 0) continue;
        xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        std::string value = raw ? reinterpret_cast<const char*>(raw) : "";
        xmlFree(raw);
        return value;
    }
    return {};
}

void ezHtmlDocument::ResolveRelativeAddresses(const std::string& folder) {
    ResolveIn(Root(), folder);
}

std::string ezHtmlDocument::Serialize() const {
    xmlChar* mem = nullptr;
    int size = 0;
    // Adds or updates the charset meta element before dumping. Format 0 adds no indentation.
    htmlSetMetaEncoding(doc_.get(), BAD_CAST "UTF-8");
    htmlDocDumpMemoryFormat(doc_.get(), &mem, &size, 0);
    std::string out(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
    xmlFree(mem);
    return out;
}

}  // namespace folia
