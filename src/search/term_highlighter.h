#pragma once
// Marks search terms in a page file before it is shown: each hit in the text between tags is
// wrapped in a FONT element whose colours come from the project's highlight colour table.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "startup/project_settings.h"

namespace folia {

using HighlightColourTable = std::array<HighlightColourPair, 10>;

// Match modes of the highlighter.
inline constexpr int32_t kMatchWholeWord = 0;
inline constexpr int32_t kMatchWordStart = 1;
inline constexpr int32_t kMatchAnywhere = 2;

// The opening markup for the term with the given index. Terms from index 10 on reuse the
// table from its start (index modulo 10); an empty background becomes "#00FF00".
std::string HighlightOpeningMarkup(size_t termIndex, const HighlightColourTable& colours);

// The string work of HighlightFileTerms: the page text with every accepted hit marked.
// Text is UTF-8 when it is valid UTF-8 and in the project's code page otherwise. Only text
// between tags is searched; the contents of comments and of script, style, title and textarea
// elements are left alone, and character references in the text are matched as the
// characters they stand for. A hit at the very start of a text segment follows a tag boundary
// and counts as preceded by a separator. Of two insertions at one position the closing markup
// comes first, then openings in term order.
std::string HighlightTermsInText(const std::string& original, const std::string& searchText,
                                 bool ignoreCase, int32_t matchMode,
                                 const HighlightColourTable& colours);

// Whether bytes can be the text of a page: no NUL byte, and control characters other than tab,
// line feed, form feed and carriage return make at most 1 in 100 of the first 64 KiB. An
// enciphered page or another binary file is not.
bool LooksLikePageText(std::string_view bytes);

// Marks the terms of the page file and hands the marked page to write in order, in pieces (the
// page as it is when nothing is marked); the file is left as it is. A file that is not page text
// (LooksLikePageText) is refused with folia::Error naming it before anything is written.
void HighlightFileTo(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                     int32_t matchMode, const HighlightColourTable& colours,
                     const std::function<void(std::string_view)>& write);

// Rewrites the file in place with the colours of the current project. A file that is not page
// text (LooksLikePageText) is refused with folia::Error naming it and left as it is.
void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode);
void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode, const HighlightColourTable& colours);

}  // namespace folia
