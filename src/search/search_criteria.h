#pragma once
// Search criteria typed by the reader (words, phrases in double quotes, the operators NOT, AND,
// NEAR and OR) turned into a list of search terms, and the numeric code of a word.

#include <cstdint>
#include <string>
#include <vector>

namespace folia {

struct SearchTerm {
    std::string Text;      // the word; upper-cased when case is ignored; empty for a phrase
    int32_t Code = 0;      // WordCode of Text
    std::string Operator;  // "NOT", "AND", "NEAR" or "OR"; empty for a phrase
    std::vector<std::string> Words;  // a phrase's words in order
    std::vector<int32_t> WordCodes;  // WordCode of each phrase word
    bool IsPhrase = false;
    // The operator the search joins this term with: the last one typed since the previous term,
    // whether this term is a word or a phrase, "AND" when none was typed. It differs from
    // Operator for a phrase (whose Operator stays empty) and for a word that follows a phrase
    // which took the operator typed before it. Empty in a term not made by the parser: the
    // search then uses Operator ("AND" for a phrase).
    std::string JoinOperator;
};

// Fills terms from the criteria. "-", "/" and "\" in the criteria are replaced by blanks in
// place. A phrase whose closing quote is missing runs to the end of the text, its last character
// included; a double quote always ends the token before it, so a word glued to a quote is a
// token of its own.
void ParseSearchCriteria(std::string& criteria, std::vector<SearchTerm>& terms, bool ignoreCase);

// True when the text, trimmed of blanks, is exactly "NOT", "AND", "NEAR" or "OR".
bool IsSearchOperator(const std::string& text);

// The numeric code of a word, case included. Characters count by their code in the project's
// code page (UTF-8 text is converted first; a character the code page lacks counts as "?").
int32_t WordCode(const std::string& word);

// Upper-cases criteria text the way the search compares it (any script).
std::string UpperCaseCriteria(const std::string& text);

}  // namespace folia
