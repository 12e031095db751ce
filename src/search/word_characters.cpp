/*
 * Implements the word and character rules for UTF-8 text. ASCII is answered from tables built once
 * at static initialisation, and other characters from Xapian's Unicode category and case
 * functions. DecodeUtf8At is the base of everything else: its rule that an invalid byte counts as
 * one byte, decoding as itself, is what PreviousCharacterStart, CharacterAt and UpperCaseInPlace
 * test for. SplitWords and IsSingleWord both go through the header's ForEachWord.
 */
#include "search/word_characters.h"

#include <xapian.h>

#include <array>

namespace folia {
namespace {

// Word characters and upper cases of the ASCII range, looked up without decoding.
struct AsciiTables {
    std::array<bool, 128> word{};
    std::array<char, 128> upper{};
    AsciiTables() {
        for (int c = 0; c < 128; ++c) {
            word[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // Only a–z change, by the ASCII distance 32; for example 'a' (97) becomes 'A' (65).
            upper[c] = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
        }
    }
};
const AsciiTables kAscii;

// Used to reject overlong encodings and to tell whether an upper case keeps the byte length.
size_t Utf8Length(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace

uint32_t DecodeUtf8At(std::string_view text, size_t& i) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t len;
    uint32_t cp;
    // Requiring at least 0xC2 rejects the leads 0xC0 and 0xC1, which could only start overlong
    // two-byte forms.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return c;
    }
    // A sequence cut off by the end of the text falls back to one byte.
    if (i + len > n) {
        ++i;
        return c;
    }
    for (size_t k = 1; k < len; ++k) {
        unsigned char d = s[i + k];
        if ((d & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // An overlong form such as E0 80 80 decodes to 0 with len 3, but Utf8Length(0) is 1, so it is
    // refused. Surrogates and values above 0x10FFFF are refused as well.
    if (Utf8Length(cp) != len || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return c;
    }
    i += len;
    return cp;
}

size_t PreviousCharacterStart(std::string_view text, size_t i) {
    // Needs i > 0. The loop steps back over at most three continuation bytes, the most a valid
    // character can have.
    size_t start = i - 1;
    size_t limit = i >= 4 ? i - 4 : 0;
    while (start > limit && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // Accept the lead byte only when it decodes to exactly the bytes up to i.
    size_t j = start;
    DecodeUtf8At(text, j);
    // Stray continuation bytes are stepped back over one at a time. For "A\x80" with i = 2, the
    // walk reaches 0, decoding there stops at 1, and 1 is returned.
    return j == i ? start : i - 1;
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
        return;
    }
    char buffer[4];
    unsigned len = Xapian::Unicode::nonascii_to_utf8(codePoint, buffer);
    out.append(buffer, len);
}

bool IsWordCharacter(uint32_t cp) {
    if (cp < 128) return kAscii.word[cp];
    switch (Xapian::Unicode::get_category(cp)) {
        case Xapian::Unicode::UPPERCASE_LETTER:
        case Xapian::Unicode::LOWERCASE_LETTER:
        case Xapian::Unicode::TITLECASE_LETTER:
        case Xapian::Unicode::MODIFIER_LETTER:
        case Xapian::Unicode::OTHER_LETTER:
        case Xapian::Unicode::NON_SPACING_MARK:
        case Xapian::Unicode::ENCLOSING_MARK:
        case Xapian::Unicode::COMBINING_SPACING_MARK:
        case Xapian::Unicode::DECIMAL_DIGIT_NUMBER:
        case Xapian::Unicode::LETTER_NUMBER:
        case Xapian::Unicode::OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

bool IsCjkCharacter(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x2EFF) || (cp >= 0x3000 && cp <= 0x9FFF) ||
           (cp >= 0xA700 && cp <= 0xA71F) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2A6DF) ||
           (cp >= 0x2F800 && cp <= 0x2FA1F);
}

namespace {

// The character starting at i, or 0 when the byte there does not start a valid one.
uint32_t CharacterAt(std::string_view text, size_t i) {
    size_t j = i;
    uint32_t cp = DecodeUtf8At(text, j);
    // A one-byte result of 0x80 or above is an invalid byte, so it maps to 0, which is not CJK.
    return (j - i == 1 && cp >= 0x80) ? 0 : cp;
}

}  // namespace

bool IsCjkAround(std::string_view text, size_t i) {
    return IsCjkCharacter(CharacterAt(text, PreviousCharacterStart(text, i))) ||
           IsCjkCharacter(CharacterAt(text, i));
}

uint32_t UpperCaseCharacter(uint32_t cp) {
    if (cp < 128) return static_cast<unsigned char>(kAscii.upper[cp]);
    uint32_t up = Xapian::Unicode::toupper(cp);
    return Utf8Length(up) == Utf8Length(cp) ? up : cp;
}

void UpperCaseInPlace(std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            text[i] = kAscii.upper[c];
            ++i;
            continue;
        }
        size_t start = i;
        uint32_t cp = DecodeUtf8At(text, i);
        // i has already moved past the byte, so nothing else is needed.
        if (i - start == 1) continue;  // a byte that is not UTF-8 stays as it is
        uint32_t up = UpperCaseCharacter(cp);
        if (up != cp) {
            char buffer[4];
            Xapian::Unicode::nonascii_to_utf8(up, buffer);
            // The upper case has the same byte length, so the replacement shifts nothing and n
            // stays correct.
            text.replace(start, i - start, buffer, i - start);
        }
    }
}

std::string UpperCaseText(std::string_view text) {
    std::string out(text);
    UpperCaseInPlace(out);
    return out;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    ForEachWord(text, [&words](std::string_view w) { words.push_back(w); });
    return words;
}

bool IsSingleWord(std::string_view text) {
    auto words = SplitWords(text);
    // The size check rejects text with separators around its one word: " ab" yields the two-byte
    // word "ab" from three bytes. Two CJK characters give two words, so they are refused too.
    return words.size() == 1 && words[0].size() == text.size();
}

}  // namespace folia
