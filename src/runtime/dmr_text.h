#pragma once
// Text helpers of the runtime's term marking: which characters end a word, and the search
// terms of a criteria text.

#include <string>
#include <vector>

namespace folia {

// Replaces, in a fixed order, the entities "&apos;" "&quot;" "&amp;" "&lt;" "&gt;" and each of
// the characters ! " £ $ % & * ( ) - _ ^ = + { } [ ] ; : @ ' # , . / ~ ? \ | by a space.
std::string ReplaceNonSearchCharacters(const std::string& text);
// True when the character (one UTF-8 character) is a space, the double quote or one of
// ! £ $ % & * ( ) - _ ^ = + { } [ ] ; : @ ' # , . / ~ ? \ |
bool IsWordSeparator(const std::string& character);
struct dmrNumberedTerm {
    int number = 0;  // 1 for the first part of the text
    std::string term;
};
// The terms HighlightTerms marks: the text trimmed, its non-search characters replaced, split at
// spaces into parts numbered from 1. Empty parts keep their number but are not listed, so a
// term's colour class follows its position in the text.
std::vector<dmrNumberedTerm> HighlightTermList(const std::string& terms);

}  // namespace folia
