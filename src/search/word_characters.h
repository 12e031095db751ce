#pragma once
// Words as the search sees them: a word is a run of letters, combining marks and digits of any
// script; every other character (blanks, punctuation, underscore, apostrophe, dot, hyphen,
// symbols) separates words. Text is UTF-8; bytes that are not valid UTF-8 are read one by one.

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

// The upper case of one character, or the character itself when its upper case would take a
// different number of UTF-8 bytes (so that positions in upper-cased text match the original).
uint32_t UpperCaseCharacter(uint32_t codePoint);
// Upper-cases UTF-8 text character by character; the result has the same length and the same
// character boundaries as the input.
std::string UpperCaseText(std::string_view text);
void UpperCaseInPlace(std::string& text);

// The words of a text, in order, as views into it.
std::vector<std::string_view> SplitWords(std::string_view text);
// True when the text is one word (not empty, word characters only).
bool IsSingleWord(std::string_view text);

}  // namespace folia
