/*
 * Reads, builds and writes small settings documents using libxml2. ParseXmlText is the single
 * parsing path: it silences libxml2's error printing, chooses an encoding, refuses any entity
 * declaration through SAX callbacks that share an EntityRefusal with the parser context, and turns
 * every failure into an XmlParseError carried by the returned XmlDocument. xLoadXML adds file
 * checks and reports that error through the UserInterface. The x* helpers find and edit direct
 * child elements by exact name, and the Text and Parse functions convert element text to and from
 * bool and long.
 */
#include "support/xml_document.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "support/code_page.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {
namespace {

void SilentXmlError(void*, const char*, ...) {}
void SilentStructuredError(void*, xmlErrorPtr) {}

void SilenceLibxml() {
    xmlSetGenericErrorFunc(nullptr, &SilentXmlError);
    xmlSetStructuredErrorFunc(nullptr, &SilentStructuredError);
}

// True when the text starts with an XML declaration that names an encoding, or a byte order mark.
bool DeclaresEncoding(const std::string& bytes) {
    if (bytes.size() >= 2 &&
        ((bytes[0] == '\xFE' && bytes[1] == '\xFF') || (bytes[0] == '\xFF' && bytes[1] == '\xFE')))
        return true;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
    // Without a declaration nothing else is checked; with one, only the text before the first "?>"
    // is searched for the word encoding.
    if (bytes.compare(0, 5, "<?xml") != 0) return false;
    size_t end = bytes.find("?>");
    return end != std::string::npos && bytes.substr(0, end).find("encoding") != std::string::npos;
}

long FilePosition(const std::string& bytes, int line, int column) {
    long pos = 0;
    for (int l = 1; l < line && pos < static_cast<long>(bytes.size()); ++pos)
        if (bytes[pos] == '\n') ++l;
    return pos + (column > 0 ? column - 1 : 0);
}

// Settings documents need no document type entities, and expanding them is how a small file
// makes a parser build gigabytes. The first entity declaration stops the parser.
struct EntityRefusal {
    bool refused = false;
    std::string name;
    int line = 0;
};

// Both SAX callbacks come here: the EntityRefusal is found through the context's _private pointer,
// only the first entity is recorded, and the parser is stopped on every call.
void Refuse(void* context, const xmlChar* name) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto* refusal = static_cast<EntityRefusal*>(ctxt->_private);
    if (refusal && !refusal->refused) {
        refusal->refused = true;
        refusal->name = name ? reinterpret_cast<const char*>(name) : "";
        refusal->line = ctxt->input ? ctxt->input->line : 0;
    }
    xmlStopParser(ctxt);
}
void RefuseEntity(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                  xmlChar*) {
    Refuse(context, name);
}
void RefuseUnparsedEntity(void* context, const xmlChar* name, const xmlChar*, const xmlChar*,
                          const xmlChar*) {
    Refuse(context, name);
}

std::string TrimLineEnds(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

xmlNodePtr XmlDocument::Root() const {
    return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
}

void XmlDocument::Save(const std::string& path) const {
    if (!doc_) throw Error("Cannot save an empty document to " + path);
    xmlChar* buffer = nullptr;
    int size = 0;
    // Format flag 1 makes libxml2 indent the elements; the buffer libxml2 allocates is copied and
    // then released with xmlFree.
    xmlDocDumpFormatMemoryEnc(doc_.get(), &buffer, &size, "UTF-8", 1);
    if (!buffer) throw Error("Cannot serialise the document for " + path);
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    xmlFree(buffer);
    WriteFileAtomically(path, bytes);
}

XmlDocument ParseXmlText(const std::string& bytes, const std::string& url) {
    SilenceLibxml();
    const char* encoding = nullptr;
    std::string codePage;
    // An encoding is forced only when the bytes neither declare one nor are valid UTF-8. codePage
    // keeps the name alive for the whole parse, because encoding points into it.
    if (!DeclaresEncoding(bytes) && !IsValidUtf8(bytes)) {
        codePage = ProjectCodePage();
        encoding = codePage.c_str();
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw Error("Out of memory parsing " + url);
    EntityRefusal refusal;
    // refusal lives in this stack frame, which outlasts the parse. Replacing the context's entity
    // callbacks sends the first declaration in the document type to Refuse.
    ctxt->_private = &refusal;
    ctxt->sax->entityDecl = &RefuseEntity;
    ctxt->sax->unparsedEntityDecl = &RefuseUnparsedEntity;
    // NONET blocks network fetches, BIG_LINES keeps line numbers above 65535 exact, and NOWARNING
    // drops warnings.
    const int options = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                      url.c_str(), encoding, options);
    XmlDocument result;
    // The refusal is checked first because a stopped parser may still return a partial document,
    // which is freed. The column is unknown, so filePos points at the start of the entity's line.
    if (refusal.refused) {
        if (doc) xmlFreeDoc(doc);
        XmlParseError e;
        e.code = XML_ERR_USER_STOP;
        e.reason = url + " declares the entity \"" + refusal.name +
                   "\" in its document type; settings files may not declare entities, so the "
                   "file is not read";
        e.line = refusal.line;
        e.filePos = FilePosition(bytes, e.line, 0);
        e.url = url;
        result.SetParseError(std::move(e));
    } else if (doc && ctxt->wellFormed) {
        result = XmlDocument(doc);
    } else {
        if (doc) xmlFreeDoc(doc);
        XmlParseError e;
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        if (err) {
            e.code = err->code;
            e.reason = TrimLineEnds(err->message ? err->message : "");
            e.line = err->line;
            e.linePos = err->int2;
        } else {
            e.code = -1;
            e.reason = "The document is empty or not XML.";
        }
        e.filePos = FilePosition(bytes, e.line, e.linePos);
        e.url = url;
        result.SetParseError(std::move(e));
    }
    xmlFreeParserCtxt(ctxt);
    return result;
}

XmlDocument xLoadXML(const std::string& path, UserInterface* ui, unsigned long long limit) {
    if (!FileExists(path)) return XmlDocument();
    // A file over the limit is refused without being read, and the reason is shown once when ui is
    // given.
    if (!FileFitsLimit(path, limit)) {
        XmlDocument refused;
        XmlParseError e;
        e.code = -1;
        e.reason = TooLargeMessage(path, limit);
        e.url = path;
        if (ui) ui->ShowMessage(e.reason, kApplicationTitle);
        refused.SetParseError(std::move(e));
        return refused;
    }
    XmlDocument doc = ParseXmlText(ffgetFileAsString(path), path);
    // The error is reported here and also returned, so callers can tell a failed parse (ParseError
    // set) from a missing file (no error).
    if (doc.ParseError() && ui)
        ui->ShowMessage(FormatXmlParseError(*doc.ParseError()), kApplicationTitle);
    return doc;
}

std::string FormatXmlParseError(const XmlParseError& e) {
    const std::string crlf = "\r\n";
    return "XML Parser Error:" + crlf + crlf + std::to_string(e.code) + crlf + e.reason + crlf +
           "line: " + std::to_string(e.line) + crlf + "linepos: " + std::to_string(e.linePos) +
           crlf + "filepos: " + std::to_string(e.filePos) + crlf + e.url;
}

XmlDocument xInitDocument(const std::string& elementName) {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST elementName.c_str(), nullptr);
    xmlDocSetRootElement(doc, root);
    return XmlDocument(doc);
}

std::string NodeName(xmlNodePtr node) {
    return node && node->name ? reinterpret_cast<const char*>(node->name) : std::string();
}

std::string NodeText(xmlNodePtr node) {
    if (!node) return {};
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

xmlNodePtr xGetNode(xmlNodePtr parent, const std::string& name) {
    if (!parent) return nullptr;
    // Returns the first matching element only; later elements with the same name are never reached
    // by this lookup.
    for (xmlNodePtr n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name.c_str()) == 0) return n;
    return nullptr;
}

bool xNodeExists(xmlNodePtr parent, const std::string& name) {
    return xGetNode(parent, name) != nullptr;
}

std::string xGetNodeText(xmlNodePtr parent, const std::string& name) {
    return NodeText(xGetNode(parent, name));
}

// Unlike xGetNodeText, this scans every element with that name and keeps the last direct text or
// CDATA child, skipping text inside nested elements. Example: for <p><k>1</k><k>2</k></p>,
// xGetNodeText gives "1" and this gives "2".
std::string xGetChildText(xmlNodePtr parent, const std::string& name) {
    std::string last;
    if (!parent) return last;
    for (xmlNodePtr n = parent->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, BAD_CAST name.c_str()) != 0) continue;
        for (xmlNodePtr t = n->children; t; t = t->next)
            if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content)
                last = reinterpret_cast<const char*>(t->content);
    }
    return last;
}

xmlNodePtr xAddElement(xmlDocPtr doc, xmlNodePtr parent, const std::string& name) {
    xmlNodePtr node = xmlNewDocNode(doc, nullptr, BAD_CAST name.c_str(), nullptr);
    return xmlAddChild(parent, node);
}

xmlNodePtr xAddElement(xmlDocPtr doc, xmlNodePtr parent, const std::string& name,
                       const std::string& text) {
    xmlNodePtr node = xAddElement(doc, parent, name);
    // The text is added as a text node with its length, so markup characters in it are escaped
    // when the document is written.
    xmlAddChild(node, xmlNewDocTextLen(doc, BAD_CAST text.data(), static_cast<int>(text.size())));
    return node;
}

xmlNodePtr xSetNodeText(xmlDocPtr doc, xmlNodePtr parent, const std::string& name,
                        const std::string& text) {
    // Vertical tabs become spaces because XML 1.0 does not allow that character.
    std::string clean = text;
    for (char& c : clean)
        if (c == '\v') c = ' ';
    xmlNodePtr node = xGetNode(parent, name);
    // With no element of that name, one is appended. Otherwise the first such element loses all
    // its children, of every kind, and a single text node replaces them.
    if (!node) return xAddElement(doc, parent, name, clean);
    while (node->children) {
        xmlNodePtr child = node->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    xmlAddChild(node, xmlNewDocTextLen(doc, BAD_CAST clean.data(), static_cast<int>(clean.size())));
    return node;
}

xmlNodePtr xFindOrAddKeyed(xmlDocPtr doc, xmlNodePtr parent, const std::string& elementName,
                           const std::string& keyElementName, const std::string& keyValue) {
    // Matches the first elementName element whose keyElementName text equals keyValue. An element
    // without a key child reads as "", so an empty keyValue matches it. With no match, a bare
    // element is appended, and its key child is not added here.
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST elementName.c_str()) == 0 &&
            xGetChildText(n, keyElementName) == keyValue)
            return n;
    return xAddElement(doc, parent, elementName);
}

std::optional<long> ParseLong(const std::string& text) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(t.c_str(), &end, 10);
    // Trailing characters ("12a"), overflow reported through errno, and values outside the 32-bit
    // range all give nullopt, so 2147483648 is refused even where long has 64 bits.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<long>(value);
}

std::optional<bool> ParseBool(const std::string& text) {
    // Case is ignored, so "TRUE" is read. Any whole number also counts, with nonzero as true: "-3"
    // gives true and "0" gives false.
    std::string t = ToLowerAscii(TrimBlanks(text));
    if (t == "true") return true;
    if (t == "false") return false;
    if (auto n = ParseLong(t)) return *n != 0;
    return std::nullopt;
}

bool TextToBool(const std::string& text, const std::string& context) {
    // Only the exact empty string gives false. Blanks alone are not empty here; ParseBool trims
    // them to nothing, and the call throws.
    if (text.empty()) return false;
    if (auto b = ParseBool(text)) return *b;
    throw Error((context.empty() ? std::string() : context + ": ") + "\"" + text +
                "\" is not a valid boolean (True, False or a number)");
}

long TextToLong(const std::string& text, const std::string& context) {
    if (text.empty()) return 0;
    if (auto n = ParseLong(text)) return *n;
    throw Error((context.empty() ? std::string() : context + ": ") + "\"" + text +
                "\" is not a valid whole number");
}

std::string BoolToText(bool value) {
    return value ? "True" : "False";
}

void TraceUnsupportedNode(const std::string& name, const std::string& path) {
    DebugLog("unsupported node: '" + name + "' in xml document: '" + path + "'");
}

}  // namespace folia
