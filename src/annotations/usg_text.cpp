#include "annotations/usg_text.h"

#include <cstdint>

#include "support/code_page.h"

namespace folia {
namespace {

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string usgStoreText(const std::string& text) {
    std::string utf8 = IsValidUtf8(text) ? text : CodePageToUtf8(text);
    if (!IsValidUtf8(utf8)) utf8 = Latin1ToUtf8(text);  // a code page iconv does not know
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : utf8[i];
            ++i;
            continue;
        }
        const size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters.
        if (len == 3 && c == 0xEF && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            static_cast<unsigned char>(utf8[i + 2]) >= 0xBE) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(utf8, i, len);
        }
        i += len;
    }
    return out;
}

}  // namespace folia
