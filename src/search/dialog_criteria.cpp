/*
 * Turns the text typed into the search dialog into one criteria string. The text is trimmed of
 * blanks first. A phrase search then quotes it, and an all-words search passes it through. An
 * any-words search splits it into words and quoted phrases and joins them with OR, unless one of
 * those tokens is a search operator. Tokens keeps each quoted phrase whole, so OR is never put
 * inside quotes.
 */
#include "search/dialog_criteria.h"

#include <vector>

#include "search/search_criteria.h"

namespace folia {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Words and quoted phrases (quotes kept) in their order.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        if (text[i] == '"') {
            // An unclosed quote runs to the end of the text, so `a "b c` gives the two tokens a
            // and "b c.
            size_t close = text.find('"', i + 1);
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && !IsBlank(text[i]) && text[i] != '"') ++i;
        }
        tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

}  // namespace

std::string CombineDialogCriteria(const std::string& typed, CriteriaCombination combination,
                                  bool asPhrase) {
    std::string text = Trimmed(typed);
    if (text.empty()) return text;
    if (asPhrase || combination == CriteriaCombination::ExactPhrase) {
        // Text that already holds a quote is returned as trimmed rather than wrapped in a second
        // pair.
        if (text.find('"') != std::string::npos) return text;
        return "\"" + text + "\"";
    }
    if (combination == CriteriaCombination::AllWords) return text;
    std::vector<std::string> tokens = Tokens(text);
    for (const std::string& token : tokens) {
        // A single operator token keeps the whole trimmed text as typed, so the user's own
        // operators decide how words combine.
        if (IsSearchOperator(token)) return text;
    }
    std::string joined;
    for (const std::string& token : tokens) {
        if (!joined.empty()) joined += " OR ";
        joined += token;
    }
    return joined;
}

}  // namespace folia
