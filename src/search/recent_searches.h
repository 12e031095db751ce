#pragma once
// The drop-down lists of the window's recent-searches and results buttons: what each list shows
// and what choosing one of its entries does, read from the search component's recent searches
// and current results.

#include <string>
#include <vector>

namespace folia {

class FullTextSearch;

enum class ResultListMode { RecentSearches, Results };

// What choosing an entry asks for.
struct ResultListChoice {
    enum class Kind { None, RunSearch, OpenResult };
    Kind kind = Kind::None;
    // RunSearch: the recent search's criteria and publication data, to be searched again.
    std::string criteria;
    std::string publicationData;
    // OpenResult: the result's index in FullTextResults and its page address.
    long resultIndex = -1;
    std::string url;
};

// The entries, top to bottom: the recent searches newest first, or the text of each current
// result ("title (n Matches)") in result order. Empty when there are none.
std::vector<std::string> ResultListEntries(const FullTextSearch& search, ResultListMode mode);

// What choosing entry k (from 0 at the top) does: recent search number rs_Length - k is run
// again with its criteria and publication data; result k is opened. Kind::None when there is
// no entry k.
ResultListChoice ResultListChoose(const FullTextSearch& search, ResultListMode mode, long k);

}  // namespace folia
