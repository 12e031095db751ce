// The term highlighter over a page's HTML. Input: one byte of options (case, match mode), the
// search text up to the first line feed, then the page.

#include <string>

#include "search/term_highlighter.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ignoreCase = (data[0] & 1) != 0;
    const int32_t matchMode = (data[0] >> 1) % 3;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t newline = rest.find('\n');
    const std::string search = rest.substr(0, newline);
    const std::string page =
        newline == std::string::npos ? std::string() : rest.substr(newline + 1);
    folia::HighlightColourTable colours;
    colours[0] = {"#FFFF00", "#000000"};
    colours[1] = {"", "red"};
    try {
        folia::HighlightTermsInText(page, search, ignoreCase, matchMode, colours);
    } catch (const folia::Error&) {
    }
    return 0;
}
