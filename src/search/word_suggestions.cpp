/*
 * Builds a case-insensitive prefix lookup over the index's dialog word list, and completes the
 * last word of typed criteria with it. The constructor pairs each word with its upper-cased form,
 * sorts the pairs and keeps one spelling per form. Suggest binary-searches for the upper-cased
 * prefix and walks forward through the run of forms that start with it. SuggestCriteria finds
 * where the last word begins and puts the text before it back in front of each suggestion.
 */
#include "search/word_suggestions.h"

#include <algorithm>

#include "search/full_text_search.h"
#include "search/word_characters.h"

namespace folia {

WordSuggestions::WordSuggestions(const std::vector<IndexWord>& words) {
    for (std::string& word : DialogWordList(words)) {
        std::string folded = UpperCaseText(word);
        words_.push_back({std::move(folded), std::move(word)});
    }
    // One entry per word whatever its letter case ("pay", "Pay" and "PAY" are one suggestion),
    // spelt with the fewest capitals, as the reader would type it.
    const auto capitals = [](const std::string& word) {
        return std::count_if(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    // Equal folded forms are ordered by fewest capitals, then by byte order, so the first of each
    // run is the one kept: "pay" (0 capitals) comes before "Pay" (1) and "PAY" (3).
    std::sort(words_.begin(), words_.end(), [&capitals](const Entry& a, const Entry& b) {
        if (a.folded != b.folded) return a.folded < b.folded;
        const auto ca = capitals(a.word), cb = capitals(b.word);
        return ca != cb ? ca < cb : a.word < b.word;
    });
    words_.erase(std::unique(words_.begin(), words_.end(),
                             [](const Entry& a, const Entry& b) { return a.folded == b.folded; }),
                 words_.end());
}

std::vector<std::string> WordSuggestions::Suggest(std::string_view prefix, size_t limit) const {
    std::vector<std::string> out;
    if (prefix.empty()) return out;
    const std::string folded = UpperCaseText(prefix);
    auto it = std::lower_bound(words_.begin(), words_.end(), folded,
                               [](const Entry& e, const std::string& p) { return e.folded < p; });
    // The sort puts every form starting with the prefix in one run beginning at the lower bound,
    // so the first form that does not start with it ends the walk.
    for (; it != words_.end() && out.size() < limit && it->folded.starts_with(folded); ++it) {
        out.push_back(it->word);
    }
    return out;
}

std::vector<std::string> SuggestCriteria(const WordSuggestions& words, const std::string& typed,
                                         size_t limit) {
    // The last word runs back from the end over word characters.
    size_t start = typed.size();
    while (start > 0) {
        size_t before = PreviousCharacterStart(typed, start);
        size_t at = before;
        if (!IsWordCharacter(DecodeUtf8At(typed, at))) break;
        start = before;
    }
    // When the text ends in a non-word character, start stays at typed.size(), so the prefix
    // passed on is empty and Suggest returns nothing.
    const std::string head = typed.substr(0, start);
    std::vector<std::string> out;
    for (std::string& word : words.Suggest(std::string_view(typed).substr(start), limit)) {
        out.push_back(head + word);
    }
    return out;
}

}  // namespace folia
