/*
 * Turns a page's bytes into UTF-8 when they are not already UTF-8, then feeds them to a libxml2
 * push parser in 64 KiB pieces, so each parse event reaches the caller's SAX handlers with the
 * caller's data.
 */
#include "support/html_sax.h"

#include <algorithm>

#include "support/code_page.h"

namespace folia {

bool ParseHtmlPageWithSax(const std::string& pageBytes, htmlSAXHandler& sax, void* data,
                          int extraOptions) {
    std::string converted;
    if (!IsValidUtf8(pageBytes)) converted = CodePageToUtf8(pageBytes);
    // If the conversion gives an empty result, the original bytes are parsed instead.
    const std::string& utf8 = converted.empty() ? pageBytes : converted;
    htmlParserCtxtPtr ctxt =
        htmlCreatePushParserCtxt(&sax, data, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!ctxt) return false;
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                 HTML_PARSE_IGNORE_ENC | extraOptions);
    // Pieces of 64 KiB keep the parser's buffer small for a large page.
    constexpr size_t kPiece = 64 * 1024;
    size_t at = 0;
    // The loop runs at least once, so even an empty page sends one final piece that ends the
    // parse; for example, 150 KiB goes in pieces of 64, 64 and 22 KiB, with only the last one
    // marked final.
    do {
        const size_t n = std::min(kPiece, utf8.size() - at);
        const bool last = at + n == utf8.size();
        htmlParseChunk(ctxt, utf8.data() + at, static_cast<int>(n), last ? 1 : 0);
        at += n;
    } while (at < utf8.size());
    htmlFreeParserCtxt(ctxt);
    return true;
}

}  // namespace folia
