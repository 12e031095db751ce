#include "runtime/dmr_transform.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>

#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// Messages libxslt and libxml2 report during one transform.
thread_local std::string* gMessages = nullptr;

void CollectMessage(void*, const char* format, ...) {
    if (!gMessages) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (gMessages->size() < 4000) *gMessages += buffer;
}

// The folder the style sheet being built or run may read from.
thread_local const std::string* gReadableFolder = nullptr;

// The local path of a document address a style sheet names, or nothing for another scheme.
std::optional<std::string> LocalPath(const char* uri) {
    std::string text = uri ? uri : "";
    if (StartsWith(text, "file://")) {
        text = text.substr(7);
        if (!StartsWith(text, "/")) return std::nullopt;  // a host name
    } else if (text.find(':') != std::string::npos && text.find(':') < text.find_first_of("/")) {
        return std::nullopt;
    }
    char* decoded = xmlURIUnescapeString(text.c_str(), 0, nullptr);
    if (!decoded) return std::nullopt;
    std::string path(decoded);
    xmlFree(decoded);
    return path;
}

// Documents a style sheet includes, imports or reads with document(): local files inside the
// course's folder only (symbolic links followed), no entity expansion, no DTD loading.
xmlDocPtr SafeDocLoader(const xmlChar* uri, xmlDictPtr dict, int options, void*, xsltLoadType) {
    const auto path = LocalPath(reinterpret_cast<const char*>(uri));
    const auto real = path && gReadableFolder ? RealPathInside(*path, {*gReadableFolder})
                                              : std::optional<std::string>();
    if (!real) {
        if (gMessages && gMessages->size() < 4000) {
            *gMessages += "The style sheet may not read ";
            *gMessages += reinterpret_cast<const char*>(uri);
            *gMessages += ", which lies outside the course folder. ";
        }
        return nullptr;
    }
    if (!FileFitsLimit(*real, kCourseFileLimit)) {
        if (gMessages && gMessages->size() < 4000)
            *gMessages += "The document " + *real + " is too large to be read. ";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    if (dict) {
        if (ctxt->dict) xmlDictFree(ctxt->dict);
        ctxt->dict = dict;
        xmlDictReference(dict);
    }
    int safe = (options | XML_PARSE_NONET) & ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD);
    xmlDocPtr doc = xmlCtxtReadFile(ctxt, real->c_str(), nullptr, safe);
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// document() of a file outside the course folder is refused before the loader is asked.
int AllowReadInside(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* uri) {
    const auto path = LocalPath(uri);
    return path && gReadableFolder && RealPathInside(*path, {*gReadableFolder}) ? 1 : 0;
}

struct StyleSheetDeleter {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
struct ContextDeleter {
    void operator()(xsltTransformContextPtr c) const { xsltFreeTransformContext(c); }
};
struct PrefsDeleter {
    void operator()(xsltSecurityPrefsPtr p) const { xsltFreeSecurityPrefs(p); }
};
struct DocDeleter {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

class ReadableFolderScope {
  public:
    explicit ReadableFolderScope(const std::string& folder) { gReadableFolder = &folder; }
    ~ReadableFolderScope() { gReadableFolder = nullptr; }
    ReadableFolderScope(const ReadableFolderScope&) = delete;
    ReadableFolderScope& operator=(const ReadableFolderScope&) = delete;
};

class MessageCapture {
  public:
    explicit MessageCapture(std::string& into) {
        gMessages = &into;
        xsltSetGenericErrorFunc(nullptr, CollectMessage);
        xmlSetGenericErrorFunc(nullptr, CollectMessage);
    }
    ~MessageCapture() {
        gMessages = nullptr;
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
};

// A style sheet that imports the one at path (its templates, output and parameters) and applies
// its templates to the nodes startSelect selects; it declares the params it may use.
xmlDocPtr StartingSheet(const std::string& path, const std::string& startSelect,
                        const std::vector<std::pair<std::string, std::string>>& params) {
    xmlChar* name = xmlURIEscapeStr(BAD_CAST GetFileName(path).c_str(), BAD_CAST "");
    std::string text =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:import href=\"" +
        std::string(reinterpret_cast<const char*>(name)) + "\"/>";
    xmlFree(name);
    for (const auto& param : params) text += "<xsl:param name=\"" + param.first + "\"/>";
    text += "<xsl:template match=\"/\"><xsl:apply-templates select=\"" + startSelect +
            "\"/></xsl:template></xsl:stylesheet>";
    // Beside the publication's sheet (so the import names it by its file name), under a name of
    // its own (a sheet may not import itself).
    const std::string url = path + ".start";
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), url.c_str(), nullptr,
                         XML_PARSE_NONET);
}

}  // namespace

std::string TransformWithStyleSheet(const std::string& styleSheetPath,
                                    const std::string& readableFolder, xmlDocPtr input,
                                    const std::vector<std::pair<std::string, std::string>>& params,
                                    UserInterface* ui, const std::string& startSelect) {
    static const bool loaderSet = [] {
        xsltSetLoaderFunc(SafeDocLoader);
        return true;
    }();
    (void)loaderSet;

    if (!FileExists(styleSheetPath))
        throw Error("The style sheet " + styleSheetPath + " is missing.");
    XmlDocument sheet = xLoadXML(styleSheetPath, ui);
    if (sheet.Empty()) {
        std::string reason = sheet.ParseError() ? FormatXmlParseError(*sheet.ParseError()) : "";
        throw Error("The style sheet " + styleSheetPath + " cannot be read. " + reason);
    }
    std::string messages;
    MessageCapture capture(messages);
    ReadableFolderScope readable(readableFolder);
    // The style sheet takes the document it is built from. A start other than the document is
    // a sheet of ours that imports the publication's and applies its templates to the start.
    xmlDocPtr copy = startSelect.empty() ? xmlCopyDoc(sheet.get(), 1)
                                         : StartingSheet(styleSheetPath, startSelect, params);
    std::unique_ptr<xsltStylesheet, StyleSheetDeleter> style(xsltParseStylesheetDoc(copy));
    // A style sheet that cannot be built leaves the document with the caller.
    if (!style && copy) xmlFreeDoc(copy);
    if (!style || style->errors > 0) {
        throw Error("The style sheet " + styleSheetPath + " is not a usable XSL style sheet. " +
                    messages);
    }
    // Generated pages are UTF-8, whatever the style sheet's output asks for.
    if (style->encoding) xmlFree(style->encoding);
    style->encoding = xmlStrdup(BAD_CAST "UTF-8");

    std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> prefs(xsltNewSecurityPrefs());
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, AllowReadInside);

    std::unique_ptr<xsltTransformContext, ContextDeleter> ctxt(
        xsltNewTransformContext(style.get(), input));
    if (!ctxt) throw Error("The style sheet " + styleSheetPath + " cannot be run.");
    xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get());
    std::vector<const char*> list;
    for (const auto& [name, value] : params) {
        list.push_back(name.c_str());
        list.push_back(value.c_str());
    }
    list.push_back(nullptr);
    if (xsltQuoteUserParams(ctxt.get(), list.data()) != 0) {
        throw Error("The parameters of the style sheet " + styleSheetPath + " cannot be set. " +
                    messages);
    }
    std::unique_ptr<xmlDoc, DocDeleter> result(
        xsltApplyStylesheetUser(style.get(), input, nullptr, nullptr, nullptr, ctxt.get()));
    if (!result || ctxt->state != XSLT_STATE_OK) {
        throw Error("The style sheet " + styleSheetPath + " failed. " + messages);
    }
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, result.get(), style.get()) != 0) {
        throw Error("The output of the style sheet " + styleSheetPath + " cannot be written.");
    }
    std::string output = text ? std::string(reinterpret_cast<const char*>(text), length) : "";
    xmlFree(text);
    return output;
}

}  // namespace folia
