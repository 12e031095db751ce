/*
 * Implements the string side of highlighting. MarkWordInInnerHtml scans one element's inner HTML
 * for a word and counts and logs each hit outside markup. Only when the element's single child is
 * text does it wrap each hit in a green FONT element. InsideTag decides whether a hit falls within
 * markup. WordsToMark derives the words to mark from the last criteria by reusing
 * ParseSearchCriteria.
 */
#include "search/search_and_highlight.h"

#include "search/search_criteria.h"
#include "support/debug_log.h"

namespace folia {
namespace {

// True when position p of html lies inside a tag (after a "<" that no ">" has closed).
bool InsideTag(const std::string& html, size_t p) {
    // Looks back from p for the nearest "<" and ">": a "<" after the last ">" means p is in an
    // open tag. rfind includes p itself, so a word that starts with "<" always counts as inside a
    // tag.
    size_t lt = html.rfind('<', p);
    if (lt == std::string::npos) return false;
    size_t gt = html.rfind('>', p);
    return gt == std::string::npos || gt < lt;
}

}  // namespace

InnerHtmlMarking MarkWordInInnerHtml(const std::string& innerHtml, const std::string& word,
                                     const std::string& tagName, long childNodeCount,
                                     bool onlyChildIsText) {
    static const std::string kOpening = "<FONT STYLE='background-color: #00FF00'>";
    static const std::string kClosing = "</FONT>";
    InnerHtmlMarking out{innerHtml, 0, false};
    if (word.empty()) return out;
    const bool rebuild = childNodeCount == 1 && onlyChildIsText;
    size_t from = 0;
    while (true) {
        size_t p = out.html.find(word, from);
        if (p == std::string::npos) break;
        if (InsideTag(out.html, p)) {
            // Advances by one, not by the word's size, so a real hit that starts inside the
            // skipped text is still found.
            from = p + 1;
            continue;
        }
        ++out.matches;
        DebugLog(tagName);
        DebugLog("children, " + std::to_string(childNodeCount));
        if (rebuild) {
            out.html = out.html.substr(0, p) + kOpening + word + kClosing +
                       out.html.substr(p + word.size());
            out.changed = true;
            // Resumes just after the inserted closing tag: a 3-letter hit at p goes on from p + 3
            // plus both tag lengths, so the copied word is not found again.
            from = p + word.size() + kOpening.size() + kClosing.size();
        } else {
            // Without a rebuild the hit is only counted and logged, and the search goes on past
            // it.
            from = p + word.size();
        }
    }
    return out;
}

std::vector<std::string> WordsToMark(const std::string& lastCriteria) {
    // Copied because the parser rewrites its criteria argument in place.
    std::string criteria = lastCriteria;
    std::vector<SearchTerm> terms;
    // false keeps the typed case, so words are marked as typed; operators and stop words never
    // become terms, so they are never marked.
    ParseSearchCriteria(criteria, terms, false);
    std::vector<std::string> words;
    for (const auto& term : terms) {
        // What the search left out (NOT, before a word or a phrase) is not marked.
        if (term.JoinOperator == "NOT") continue;
        if (term.IsPhrase) {
            for (const auto& w : term.Words) {
                // Blanks in a row inside a phrase give empty words, which are skipped here.
                if (!w.empty()) words.push_back(w);
            }
        } else if (!term.Text.empty()) {
            words.push_back(term.Text);
        }
    }
    return words;
}

}  // namespace folia
