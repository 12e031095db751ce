#pragma once
// A page's text read from its bytes, without a browser, in the measure highlights are stored
// in (see usg_text_position.h): the characters of the text nodes of the BODY (scripts, styles,
// form fields and the title left out), white space collapsed as a page shows it (a run of blanks
// is one character, blanks at the start of a block are none, PRE keeps its blanks), each held by
// its innermost element. Elements are numbered in document order from the root, as the page's
// element list numbers them (a page without a HEAD still counts the one a browser makes).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "annotations/usg_text_position.h"

namespace folia {

struct usgPageText {
    std::u32string text;
    std::vector<usgTextRun> runs;
    std::string title;  // the first TITLE element's text, blanks collapsed
    // For each element (by its number) the characters its text covers: [first, last); an element
    // without text has first == last.
    std::vector<std::pair<long, long>> spans;
    // The runs' first characters, for finding the run of a character.
    std::vector<long> runStarts;

    // The run holding character `at`; runs.size() when there is none.
    size_t RunAt(long at) const;
    // The innermost element whose text covers [start, start + length); -1 when none does.
    int32_t ElementHolding(long start, long length) const;
};

// True when two readings of a page give the same characters to the same elements (adjacent runs
// of one element counted as one): the live page and the page read from its bytes then agree on
// every stored place.
bool SameTextRuns(const std::vector<usgTextRun>& a, const std::vector<usgTextRun>& b);

// Parses page bytes (UTF-8, or the project's code page when they are not valid UTF-8) with the
// libxml2 HTML parser, without network access.
usgPageText ReadPageText(const std::string& pageBytes);

}  // namespace folia
