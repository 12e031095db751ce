#pragma once
// The full-text results page: a generated page with one link per page that has matches, and
// its page definition, whose custom link elements open a result by its index.

#include <string>
#include <vector>

#include "search/full_text_search.h"
#include "search/result_places.h"
#include "search/results_page_definition.h"

namespace folia {

// The summary of a search that found nothing.
inline constexpr const char* kNoResultsFound = "No Results Found";

// Flags of the default browser object that the results page sets.
struct FullTextNavigationFlags {
    bool bLogNextAsFTS = false;              // record the next page in the history as "FTS"
    bool bOpenNextEZCFromTempFiles = false;  // open the next definition's page from tempfiles
};

struct FullTextResultsPage {
    std::string text;     // the page, lines joined by CR LF
    std::string summary;  // "N matches found on P page(s)<BR><BR>" or "No Results Found"
    ResultsPageDefinition definition;
};

// The page text and the link elements for a list of results. Titles and addresses are written
// with HTML escapes, so a title reads as text whatever characters it holds.
FullTextResultsPage MakeFullTextResultsPage(const std::vector<FullTextResult>& results);

// The page of the last search with each result's title, its place in the spine (from places,
// when given) and its extract with the words searched marked, for the first
// kResultsWithExtracts; the later results are a line each. Its type follows the reader's zoom
// and light or dark pages; the link elements are those of MakeFullTextResultsPage.
FullTextResultsPage MakeExtractsResultsPage(const FullTextSearch& search,
                                            const ResultPlaces* places);

// Writes the page and its definition to new files in the tempfiles folder and returns the
// definition's path; "" when no results are available. Sets both flags. The page is the one of
// extracts when the search's options ask for it.
std::string BuildFullTextResultsPage(const FullTextSearch& search, const std::string& tempFolder,
                                     FullTextNavigationFlags& flags,
                                     const ResultPlaces* places = nullptr);

// A history entry (type, value): ("FTS", "") instead of the page's own while bLogNextAsFTS is
// set, which it clears.
struct HistoryEntryText {
    std::string type;
    std::string value;
};
HistoryEntryText FullTextHistoryEntry(FullTextNavigationFlags& flags, const std::string& type,
                                      const std::string& value);

}  // namespace folia
