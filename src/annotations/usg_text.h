#pragma once
// The text the user signature keeps: UTF-8 that XML can carry, so a saved file always reads back.

#include <string>
#include <string_view>

namespace folia {

// Text as the user signature stores it. Valid UTF-8 is kept; bytes that are not UTF-8 are read in
// the project's code page (windows-1252 unless the project sets another), the way page text is
// read, so "page\xE9.htm" becomes "pageé.htm". Then the characters XML cannot carry are replaced:
// the control characters other than tab, line feed and carriage return by a blank, U+FFFE and
// U+FFFF by U+FFFD. Applying it twice changes nothing more.
std::string usgStoreText(const std::string& text);

// Page text is compared character by character: UTF-8 to code points and back. A byte that does
// not start a valid UTF-8 sequence becomes U+FFFD.
std::u32string usgToUtf32(std::string_view utf8);
std::string usgToUtf8(std::u32string_view text);

}  // namespace folia
