#include "search/live_page_marking.h"

#include <algorithm>

#include "search/full_text_search.h"

namespace folia {
namespace {

// Between two texts; escaped text never holds "<", so the marked document splits back apart at
// exactly these tags.
constexpr std::string_view kSeparator = "<folia-text-end>";

void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

TermMarking LastSearchMarking(const FullTextSearch& search) {
    TermMarking marking;
    marking.searchText = search.sFTSlastCriteria;
    const bool wildcards = marking.searchText.find_first_of("*?") != std::string::npos;
    std::replace_if(
        marking.searchText.begin(), marking.searchText.end(),
        [](char c) { return c == '*' || c == '?'; }, ' ');
    marking.ignoreCase = search.bFTSlastIgnoreCase;
    marking.matchMode = wildcards ? kMatchAnywhere : static_cast<int32_t>(search.Options.match);
    return marking;
}

std::vector<std::optional<std::string>> MarkTermsInTexts(const std::vector<std::string>& texts,
                                                         const TermMarking& marking,
                                                         const HighlightColourTable& colours) {
    std::vector<std::optional<std::string>> out(texts.size());
    if (texts.empty()) return out;
    // One document: every text followed by the separator tag, so that the last text is followed
    // by a tag too and is searched like the others.
    std::vector<std::string> escaped(texts.size());
    std::string document;
    for (size_t i = 0; i < texts.size(); ++i) {
        AppendEscaped(escaped[i], texts[i]);
        document += escaped[i];
        document += kSeparator;
    }
    const std::string marked = HighlightTermsInText(document, marking.searchText,
                                                    marking.ignoreCase, marking.matchMode, colours);
    size_t from = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        size_t end = marked.find(kSeparator, from);
        if (end == std::string::npos) end = marked.size();
        std::string piece = marked.substr(from, end - from);
        if (piece != escaped[i]) out[i] = std::move(piece);
        from = std::min(marked.size(), end + kSeparator.size());
    }
    return out;
}

}  // namespace folia
