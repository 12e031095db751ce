/*
 * Collects the image sources of an HTML page by running libxml2's HTML push parser with only a
 * start-element callback. OnStartElement filters each IMG src and appends it to the vector passed
 * as the parser's user data, while PageImageSources owns both the parser context and that vector.
 */
#include "spine/page_images.h"

#include <libxml/HTMLparser.h>

#include <algorithm>

#include "support/html_text.h"
#include "support/text.h"

namespace folia {

namespace {

// Only the start tags matter, so the page is parsed with SAX callbacks and no tree is built.
void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    auto* out = static_cast<std::vector<std::string>*>(context);
    // The parser hands a start tag without attributes as a null list, so an IMG with no attributes
    // is skipped here.
    if (!name || !attributes || !EqualsIgnoreCaseAscii(reinterpret_cast<const char*>(name), "img"))
        return;
    // Attributes come as name/value pairs ended by a null name; only the first src is looked at,
    // since the loop returns after it whether it was kept or not.
    for (const xmlChar** a = attributes; a[0]; a += 2) {
        if (!EqualsIgnoreCaseAscii(reinterpret_cast<const char*>(a[0]), "src") || !a[1]) continue;
        std::string value =
            StripRelativeLinkPrefix(TrimBlanks(reinterpret_cast<const char*>(a[1])));
        size_t cut = value.find_first_of("?#");
        if (cut != std::string::npos) value.resize(cut);
        // A value starting with "/" or "\" covers protocol-relative links such as "//host/a.png"
        // as well as absolute paths.
        bool elsewhere = value.empty() || value.find("://") != std::string::npos ||
                         StartsWith(ToLowerAscii(value), "data:") || value[0] == '/' ||
                         value[0] == '\\';
        if (!elsewhere && std::find(out->begin(), out->end(), value) == out->end())
            out->push_back(value);
        return;
    }
}

}  // namespace

std::vector<std::string> PageImageSources(const std::string& html) {
    std::vector<std::string> sources;
    htmlSAXHandler handler{};
    handler.startElement = &OnStartElement;
    htmlParserCtxtPtr ctxt =
        htmlCreatePushParserCtxt(&handler, &sources, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (!ctxt) return sources;
    htmlCtxtUseOptions(
        ctxt, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER);
    // The whole page goes in as one final chunk (last argument 1), so every callback has run when
    // this returns.
    htmlParseChunk(ctxt, html.data(), static_cast<int>(html.size()), 1);
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    htmlFreeParserCtxt(ctxt);
    return sources;
}

}  // namespace folia
