#pragma once
// The searchable text of a page as the index holds it: the words of its text nodes, in order.
// Comments and the contents of script, style, title and textarea elements are left out (they
// are not marked in a shown page either), and a word never runs across a tag.

#include <string>
#include <string_view>
#include <vector>

namespace folia {

struct PageText {
    std::string title;  // the text of the first TITLE element, blanks collapsed
    std::vector<std::string> words;
};

// Parses page bytes (UTF-8, or the project's code page when they are not valid UTF-8) with
// the libxml2 HTML parser, without network access.
PageText ExtractPageText(const std::string& pageBytes);

// The same, handing each word to onWord as soon as it is found (the view lives only during
// the call) instead of collecting them; the page is fed to the parser in pieces. Returns the
// title. onHeadingWord, when given, also gets each word of a heading (H1 to H6), after onWord.
using PageWordSink = void (*)(void* context, std::string_view word);
std::string ExtractPageWords(const std::string& pageBytes, PageWordSink onWord, void* context,
                             PageWordSink onHeadingWord = nullptr);

}  // namespace folia
