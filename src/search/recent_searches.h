#pragma once
// The drop-down lists of the window's recent-searches and results buttons: what each list shows
// and what choosing one of its entries does, read from the recent searches and current results
// of the search component, or of a course's runtime.

#include <string>
#include <vector>

namespace folia {

// What the lists read: the recent searches (oldest first; rs_Length is the highest index, -1
// when there are none) and the current results (res_length likewise).
class SearchListSource {
  public:
    virtual ~SearchListSource() = default;
    virtual long rs_Length() const = 0;
    virtual std::string rs_Item(long i) const = 0;
    virtual std::string rs_CritData(long i) const = 0;
    virtual std::string rs_pubdata(long i) const = 0;
    virtual long res_length() const = 0;
    virtual std::string res_textData(long i) const = 0;
    virtual std::string res_urlData(long i) const = 0;
};

enum class ResultListMode { RecentSearches, Results };

// What choosing an entry asks for.
struct ResultListChoice {
    enum class Kind { None, RunSearch, OpenResult };
    Kind kind = Kind::None;
    // RunSearch: the recent search's criteria and publication data, to be searched again.
    std::string criteria;
    std::string publicationData;
    // OpenResult: the result's index and its address (res_urlData).
    long resultIndex = -1;
    std::string url;
};

// The entries, top to bottom: the recent searches newest first, or the text of each current
// result (res_textData) in result order. Empty when there are none.
std::vector<std::string> ResultListEntries(const SearchListSource& search, ResultListMode mode);

// What choosing entry k (from 0 at the top) does: recent search number rs_Length - k is run
// again with its criteria and publication data; result k is opened. Kind::None when there is
// no entry k.
ResultListChoice ResultListChoose(const SearchListSource& search, ResultListMode mode, long k);

}  // namespace folia
