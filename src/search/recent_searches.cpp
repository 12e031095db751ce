/*
 * Builds the rows of the two drop-down lists from a SearchListSource and turns a chosen row back
 * into an action. Rows count from 0 at the top in both modes. Recent searches are stored oldest
 * first, so their rows run backwards over the store, while result rows map one to one onto result
 * indexes.
 */
#include "search/recent_searches.h"

namespace folia {

std::vector<std::string> ResultListEntries(const SearchListSource& search, ResultListMode mode) {
    std::vector<std::string> entries;
    if (mode == ResultListMode::RecentSearches) {
        // Counts down from the highest index to 0, so with rs_Length 2 the rows are items 2, 1, 0,
        // and -1 gives no rows.
        for (long i = search.rs_Length(); i >= 0; --i) entries.push_back(search.rs_Item(i));
    } else {
        for (long i = 0; i <= search.res_length(); ++i) entries.push_back(search.res_textData(i));
    }
    return entries;
}

ResultListChoice ResultListChoose(const SearchListSource& search, ResultListMode mode, long k) {
    ResultListChoice choice;
    if (mode == ResultListMode::RecentSearches) {
        // Maps row k back to a stored index: with rs_Length 2, row 0 is search 2 and row 2 is
        // search 0, while k 3 gives n -1 and Kind::None.
        const long n = search.rs_Length() - k;
        if (k < 0 || n < 0) return choice;
        choice.kind = ResultListChoice::Kind::RunSearch;
        choice.criteria = search.rs_CritData(n);
        choice.publicationData = search.rs_pubdata(n);
    } else {
        if (k < 0 || k > search.res_length()) return choice;
        choice.kind = ResultListChoice::Kind::OpenResult;
        choice.resultIndex = k;
        choice.url = search.res_urlData(k);
    }
    return choice;
}

}  // namespace folia
