#pragma once
// The string work of marking a search word in a shown page: the window applies it to the inner
// HTML of each element of the live document.

#include <string>
#include <vector>

namespace folia {

struct InnerHtmlMarking {
    std::string html;  // the new inner HTML (unchanged when nothing was marked)
    int matches = 0;   // occurrences found, each written to the debug log
    bool changed = false;
};

// Searches innerHtml for word (case-sensitive) from the start; each occurrence found is
// written to the debug log (the tag name, then "children, " and the child count). When the
// element's only child node is a text node, each occurrence is wrapped in
// <FONT STYLE='background-color: #00FF00'>...</FONT> and the search goes on after it, shifted
// by the growth. Occurrences inside a tag are skipped, so markup is never broken.
// The window should walk a snapshot of the document's elements, so that the FONT elements
// added here are not visited again.
InnerHtmlMarking MarkWordInInnerHtml(const std::string& innerHtml, const std::string& word,
                                     const std::string& tagName, long childNodeCount,
                                     bool onlyChildIsText);

// The words SearchAndHighlight marks when no word is given: the words of the last criteria
// (parsed as typed), phrases word by word; words and phrases the search joins with NOT are
// left out.
std::vector<std::string> WordsToMark(const std::string& lastCriteria);

}  // namespace folia
