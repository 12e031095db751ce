#pragma once
// Marking the last search's terms in a page already shown: the texts of the page's text nodes
// go through the term highlighter as one document, so the live page is marked by the same rules
// as a page file (case as searched, match mode, one colour per term, text only).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/term_highlighter.h"

namespace folia {

class FullTextSearch;

// What the terms of a search are marked with: the criteria without "*" and "?", the match mode
// "anywhere in a word" when there were any and the search's own otherwise, and its case flag.
struct TermMarking {
    std::string searchText;
    bool ignoreCase = true;
    int32_t matchMode = kMatchWholeWord;
};
TermMarking LastSearchMarking(const FullTextSearch& search);

// Marks the terms in each text (the data of one text node). For each text: the HTML that
// replaces it, with its characters escaped and every hit wrapped in its FONT element, or
// nothing when it holds no hit. Each text counts as a segment between two tags, so a hit at
// either end of it borders a separator.
std::vector<std::optional<std::string>> MarkTermsInTexts(const std::vector<std::string>& texts,
                                                         const TermMarking& marking,
                                                         const HighlightColourTable& colours);

}  // namespace folia
