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
            upper[c] = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
        }
    }
};
const AsciiTables kAscii;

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
    if (Utf8Length(cp) != len || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return c;
    }
    i += len;
    return cp;
}

size_t PreviousCharacterStart(std::string_view text, size_t i) {
    size_t start = i - 1;
    size_t limit = i >= 4 ? i - 4 : 0;
    while (start > limit && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // Accept the lead byte only when it decodes to exactly the bytes up to i.
    size_t j = start;
    DecodeUtf8At(text, j);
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
        if (i - start == 1) continue;  // a byte that is not UTF-8 stays as it is
        uint32_t up = UpperCaseCharacter(cp);
        if (up != cp) {
            char buffer[4];
            Xapian::Unicode::nonascii_to_utf8(up, buffer);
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
    size_t i = 0, n = text.size(), wordStart = std::string_view::npos;
    while (i < n) {
        size_t start = i;
        uint32_t cp = DecodeUtf8At(text, i);
        bool word = (i - start == 1 && cp >= 0x80) ? false : IsWordCharacter(cp);
        if (word) {
            if (wordStart == std::string_view::npos) wordStart = start;
        } else if (wordStart != std::string_view::npos) {
            words.push_back(text.substr(wordStart, start - wordStart));
            wordStart = std::string_view::npos;
        }
    }
    if (wordStart != std::string_view::npos) words.push_back(text.substr(wordStart));
    return words;
}

bool IsSingleWord(std::string_view text) {
    auto words = SplitWords(text);
    return words.size() == 1 && words[0].size() == text.size();
}

}  // namespace folia
