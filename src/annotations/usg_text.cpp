/*
 * Converts text into the UTF-8 the user signature stores, and between UTF-8 and code points.
 * usgStoreText first settles on UTF-8: it keeps valid input, else converts through the project's
 * code page, else reads each byte as Latin-1. It then walks the UTF-8, replacing the characters
 * XML refuses. usgToUtf32 and usgToUtf8 encode and decode so that page text can be compared
 * character by character.
 */
#include "annotations/usg_text.h"

#include <cstdint>

#include "support/code_page.h"

namespace folia {
namespace {

// Each byte is taken as the code point of the same value: bytes below 0x80 are copied, others
// become two bytes, so 0xE9 gives C3 A9 (0xC0|3, 0x80|0x29). The result is always valid UTF-8,
// which is why it serves as the last resort.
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
    // By here utf8 is valid UTF-8, so a lead byte alone gives the sequence length and i + len
    // never passes the end.
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            // Only ASCII control characters below 0x20 other than tab, line feed and carriage
            // return become a blank; DEL (0x7F) is kept.
            out += c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : utf8[i];
            ++i;
            continue;
        }
        // Lead bytes C0–DF start two-byte sequences, E0–EF three and F0 and up four.
        const size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters.
        if (len == 3 && c == 0xEF && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            static_cast<unsigned char>(utf8[i + 2]) >= 0xBE) {
            // U+FFFD in UTF-8.
            out += "\xEF\xBF\xBD";
        } else {
            out.append(utf8, i, len);
        }
        i += len;
    }
    return out;
}

// The lead byte's bit pattern gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three,
// 11110xxx four. Anything else, such as a stray continuation byte or F8–FF, gives length 0 and is
// invalid.
std::u32string usgToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
        char32_t value = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        // A sequence cut off by the end of the input, or holding a byte that is not 10xxxxxx,
        // yields one U+FFFD and advances a single byte, so the next byte is read as a fresh start.
        bool valid = len != 0 && i + len <= utf8.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        out += valid ? value : U'\uFFFD';
        i += valid ? len : 1;
    }
    return out;
}

// Each code point takes the fewest bytes that hold it. For example, U+20AC gives E2 82 AC (0xE0|2,
// 0x80|0x02, 0x80|0x2C).
std::string usgToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace folia
