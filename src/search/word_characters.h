#pragma once
// Words as the search sees them: a word is a run of letters, combining marks and digits of any
// script; every other character (blanks, punctuation, underscore, apostrophe, dot, hyphen,
// symbols) separates words. Scripts written without spaces between words (Chinese, Japanese,
// the ranges of Xapian's CJK n-gram support) give one word per character, so that a word made
// of several such characters is found as those characters in order, inside any run. Text is
// UTF-8; bytes that are not valid UTF-8 are read one by one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folia {

// Decodes the character at i and moves i past it. A byte that does not start a valid UTF-8
// sequence decodes as itself and is one byte long.
uint32_t DecodeUtf8At(std::string_view text, size_t& i);
// The start of the character that ends right before i (i > 0).
size_t PreviousCharacterStart(std::string_view text, size_t i);
void AppendUtf8(std::string& out, uint32_t codePoint);

bool IsWordCharacter(uint32_t codePoint);
// A character of a script written without spaces between words: a word on its own.
bool IsCjkCharacter(uint32_t codePoint);
// Whether the character before or the one at byte i of UTF-8 text (0 < i < size) stands alone
// as a word, so that a word may begin or end at i whatever the other one is.
bool IsCjkAround(std::string_view text, size_t i);

// The upper case of one character, or the character itself when its upper case would take a
// different number of UTF-8 bytes (so that positions in upper-cased text match the original).
uint32_t UpperCaseCharacter(uint32_t codePoint);
// Upper-cases UTF-8 text character by character; the result has the same length and the same
// character boundaries as the input.
std::string UpperCaseText(std::string_view text);
void UpperCaseInPlace(std::string& text);

// Calls onWord with each word of a text, in order, as a view into it.
template <typename OnWord>
void ForEachWord(std::string_view text, OnWord&& onWord);
// The words of a text, in order, as views into it.
std::vector<std::string_view> SplitWords(std::string_view text);
// True when the text is one word (not empty, word characters only).
bool IsSingleWord(std::string_view text);

template <typename OnWord>
void ForEachWord(std::string_view text, OnWord&& onWord) {
    const size_t n = text.size();
    size_t i = 0, wordStart = std::string_view::npos;
    while (i < n) {
        const size_t start = i;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        bool word, alone = false;
        if (c < 0x80) {
            ++i;
            word = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        } else {
            const uint32_t cp = DecodeUtf8At(text, i);
            word = (i - start == 1) ? false : IsWordCharacter(cp);
            alone = word && IsCjkCharacter(cp);
        }
        if (word && !alone) {
            if (wordStart == std::string_view::npos) wordStart = start;
            continue;
        }
        if (wordStart != std::string_view::npos) {
            onWord(text.substr(wordStart, start - wordStart));
            wordStart = std::string_view::npos;
        }
        if (alone) onWord(text.substr(start, i - start));
    }
    if (wordStart != std::string_view::npos) onWord(text.substr(wordStart));
}

}  // namespace folia
