#pragma once
// Searching a course itself: the text of each chapter of the course document in one language,
// matched with the reader's own search rules (criteria parsed by ParseSearchCriteria, words as
// the full-text search reads them, letter case and accents ignored).

#include <cstdint>
#include <string>
#include <vector>

#include "support/xml_document.h"

namespace folia {

struct dmrCourseHit {
    std::string chapter;  // the chapter's id
    std::string title;    // its title (or first heading), blanks collapsed
    std::string context;  // a short piece of its text around the first match
    uint32_t matches = 0;
};

// The chapters of the course document whose element for the language folder ("ezEnglish" ...)
// matches the criteria, in document order. Terms join from left to right with AND, OR or NOT
// (and-not); a run joined by NEAR must occur within kNearWindow words; a phrase (and a term of
// several words, such as "o'neil") must occur with its words in order. A chapter's matches are
// the occurrences of its terms other than NOT terms, a term repeated in the criteria counted
// once. Empty criteria, or criteria without words, find nothing.
std::vector<dmrCourseHit> SearchCourseChapters(const XmlDocument& course,
                                               const std::string& languageFolder,
                                               const std::string& criteria);

// The words a result's chapter marks: those of the criteria, phrases word by word, without
// what the search left out (NOT), separated by blanks.
std::string CourseMarkTerms(const std::string& criteria);

}  // namespace folia
