/*
 * Splits a page into head, body and tail around its BODY tags, finding the tags case-insensitively
 * through an upper-cased copy, and strips the relative-link host prefix from text.
 */
#include "support/html_text.h"

#include "support/text.h"

namespace folia {

SplitPage SplitHTMLPage(const std::string& page) {
    SplitPage parts;
    const std::string upper = ToUpperAscii(page);
    size_t bodyTag = upper.find("<BODY");
    if (bodyTag == std::string::npos) {
        parts.head = page;
        return parts;
    }
    // Positions found in the upper-cased copy are used on the page itself, since ASCII
    // upper-casing keeps every offset.
    size_t headEnd = page.find('>', bodyTag);
    if (headEnd == std::string::npos) {
        parts.head = page;
        return parts;
    }
    parts.head = page.substr(0, headEnd + 1);
    size_t close = upper.rfind("</BODY>");
    if (close == std::string::npos || close <= headEnd) {
        parts.body = page.substr(headEnd + 1);
        return parts;
    }
    size_t bodyStart = headEnd + 1;
    // Drops the two characters before the close tag: with the body starting at 10 and "</BODY>" at
    // 20, the body is characters 10 to 17; with fewer than two characters between them, the body
    // is empty.
    size_t bodyEnd = close >= bodyStart + 2 ? close - 2 : bodyStart;
    parts.body = page.substr(bodyStart, bodyEnd - bodyStart);
    parts.tail = page.substr(close);
    return parts;
}

std::string StripRelativeLinkPrefix(const std::string& text) {
    return ReplaceAll(text, std::string("http://") + kRelativeLinkHost + "/", "");
}

}  // namespace folia
