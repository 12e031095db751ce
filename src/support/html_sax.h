#pragma once
// One streaming HTML parse of a page's bytes with libxml2's SAX interface, shared by the readers
// of page text: bytes that are not UTF-8 are taken in the project's code page, the page is fed in
// pieces so the parser's buffer stays small, and the parser reports no errors and reaches no
// network.

#include <libxml/HTMLparser.h>

#include <string>

namespace folia {

// Parses pageBytes with the handlers in sax, handing them data; extraOptions are added to the
// parser's options (HTML_PARSE_NOIMPLIED, say). False when no parser could be made.
bool ParseHtmlPageWithSax(const std::string& pageBytes, htmlSAXHandler& sax, void* data,
                          int extraOptions = 0);

}  // namespace folia
