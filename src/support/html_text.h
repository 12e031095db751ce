#pragma once
// Helpers on page text that need no live page.

#include <string>

namespace folia {

struct SplitPage {
    std::string head;  // up to and including the ">" of the first "<BODY" tag
    std::string body;  // up to, not including, the two characters before the last "</BODY>"
    std::string tail;  // from the last "</BODY>" to the end
};

// A page without a BODY tag gives everything as head.
SplitPage SplitHTMLPage(const std::string& page);

// The pseudo host that relative links are resolved against in panes.
inline constexpr const char* kRelativeLinkHost = "ezrelativelink";
std::string StripRelativeLinkPrefix(const std::string& text);

}  // namespace folia
