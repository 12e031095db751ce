#pragma once
// The search component and the search state shared by the whole program: it loads the index
// of the current spine in the background (building one in the per-user cache when none lies
// beside the publication), exposes the word list, runs searches and keeps the full-text
// results and the recent searches.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/full_text_index.h"
#include "search/recent_searches.h"
#include "search/search_index_writer.h"

namespace folia {

// One full-text result record.
struct FullTextResult {
    std::string PageAddress;
    int32_t PageNumber = 0;  // the page's number in reading order (from 1); carried
    int32_t MatchCount = 0;
    std::string Title;
    std::string SpineFile;
    std::string LeafReference;
    int32_t Reserved = 0;  // carried
    double Relevance = 0;  // the page's weight in the relevance order (0 in reading order)
};

// The order of the results: by relevance (ties in reading order), or in reading order.
enum class ResultOrder { Reading, Relevance };

struct SearchOptions {
    WordMatch match = WordMatch::WholeWord;
    bool ignoreCase = true;
    bool searchPreviousResults = false;
    ResultOrder order = ResultOrder::Reading;
    // The results page shows each result's place in the spine and an extract (for the first
    // kResultsWithExtracts), rather than a line of title and matches.
    bool extractsPage = false;
};

// The results of a results page that are shown with an extract; later ones are a line each.
inline constexpr size_t kResultsWithExtracts = 50;

// What the component needs to build an index itself.
struct IndexSource {
    // The spine file; an index built from another version of it or of its pages is out of
    // date. The loader takes the fingerprint (IndexFingerprint) of the spine and of the pages
    // source gives; fingerprint, when given, is used instead.
    std::string spineFilePath;
    std::string fingerprint;
    std::function<std::vector<IndexPage>()> pages;
    PageReader reader;
    // Whether an index that passes the quick check at opening (the spine file and the page
    // folders as they were when it was built) has its pages compared too, in the background
    // after it answers: a page rewritten in place leaves its folder as it was.
    bool checkPagesWhenCurrent = true;
};

// How the last search ended.
enum class SearchOutcome {
    Done,     // evaluated in full
    Cut,      // evaluated, but a word matched too many index words (SearchMessage names it)
    Refused,  // not run: the criteria hold too many words (SearchMessage says so)
    Stopped,  // cancelled
};

// Values of IndexLoadState, the further 4-byte item of the shared state.
enum IndexLoadStates : int32_t {
    kIndexIdle = 0,
    kIndexLoading = 1,
    kIndexBuilding = 2,
    kIndexReady = 3,
    kIndexFailed = -1,
};

class FullTextSearch : public SearchListSource {
  public:
    FullTextSearch() = default;
    ~FullTextSearch() override;
    FullTextSearch(const FullTextSearch&) = delete;
    FullTextSearch& operator=(const FullTextSearch&) = delete;

    // Shared search state. The flags are set by the loader thread and polled.
    std::atomic<bool> SearchInitialised{false};
    std::atomic<bool> IndexLoaded{false};
    std::atomic<int16_t> IndexLoadPercent{0};
    std::atomic<int32_t> IndexLoadState{kIndexIdle};
    // Filled by the loader before IndexLoaded is set; read only after it is.
    std::vector<IndexWord> IndexWords;
    std::vector<FullTextResult> FullTextResults;
    bool FullTextResultsAvailable = false;
    std::string sFTSlastCriteria;
    bool bFTSlastIgnoreCase = true;
    SearchOptions Options;

    // The index-loading operation: loads the index named indexName from libraryFolder in a
    // background thread; when there is none there (or it is out of date or damaged), uses or builds
    // one in cacheFolder from source. IndexLoaded is set when loading has ended, also on failure
    // (IndexLoadState is then kIndexFailed and IndexError says why).
    void LoadIndex(const std::string& indexName, const std::string& libraryFolder,
                   const std::string& cacheFolder, IndexSource source);
    // Waits until the loader has ended: the index is loaded and, when it had to be checked or
    // refreshed, that is done too.
    void WaitForIndex();
    // Waits at most timeout for IndexLoaded; returns it.
    bool WaitUntilLoaded(std::chrono::milliseconds timeout);
    // Empty while the index in use is current or still being checked; once the pages are found
    // to have changed since it was built, says so (searches still answer from it while a new
    // one is built in the user cache; the next search after that uses the new one).
    std::string IndexNote() const;
    // Stops the loader (when the project closes) and waits for it.
    void StopIndexLoading();
    std::string IndexError() const;
    // The folder of the index in use (after loading).
    std::string IndexPath() const;

    // The search operation: evaluates the criteria against the index with Options (the index
    // refreshed in the background, once there is one), fills
    // FullTextResults with one record per matching page in reading order, sets
    // FullTextResultsAvailable, remembers the criteria and adds them to the recent searches.
    // Waits for the index when it is still loading. The first search answered from an index
    // found out of date has IndexNote in SearchMessage. Empty criteria, or criteria without
    // words, give no results. A "*" or "?" in the criteria separates words and makes the
    // whole search match anywhere in a word, as the marking of the shown page does. Criteria
    // with more than kMaxSearchWords different words are refused; setting cancel (from
    // another thread) stops the search, which then has no results. LastSearchOutcome and
    // SearchMessage tell how it ended. Returns FullTextResultsAvailable.
    bool Search(const std::string& criteria, const std::string& publicationData,
                const std::atomic<bool>* cancel = nullptr);
    SearchOutcome LastSearchOutcome = SearchOutcome::Done;
    // When the last search found nothing: the criteria with each word that the index does not
    // hold replaced by the closest word it does ("Did you mean ..."); empty otherwise.
    std::string DidYouMean;
    std::string SearchMessage;  // empty when the last search ran in full

    // The extract of result i of the last search (its words around the best hits, marked);
    // computed when asked for, so only for the results shown. Empty when there is no such
    // result.
    SearchExtract ResultExtract(size_t i) const;

    // Recent searches, oldest first (rs_Length is the highest index, -1 when there are none).
    long rs_Length() const override;
    std::string rs_Item(long i) const override;
    std::string rs_CritData(long i) const override;
    std::string rs_pubdata(long i) const override;
    // The current results (res_length is the highest index, -1 when there are none).
    long res_length() const override;
    std::string res_textData(long i) const override;
    std::string res_urlData(long i) const override;
    std::string res_resIDData(long i) const;

    // The recent searches as (criteria, publication data), oldest first; setting them replaces
    // them (the reader's own memory of the publication), the newest kRecentSearchLimit kept.
    std::vector<std::pair<std::string, std::string>> RecentSearches() const;
    void SetRecentSearches(const std::vector<std::pair<std::string, std::string>>& searches);

    // Forgets everything (a new project, tests).
    void Reset();

    static constexpr size_t kRecentSearchLimit = 20;
    static constexpr size_t kMaxSearchWords = 64;

  private:
    void RunLoader(std::string indexName, std::string libraryFolder, std::string cacheFolder,
                   IndexSource source);
    void Fail(const std::string& message);
    void Ready(const std::string& path, std::unique_ptr<FullTextIndex> index,
               std::vector<IndexWord> words);
    // Builds and loads the index of source in the cache; false when stopped.
    bool BuildInCache(const std::string& path, const std::string& cacheFolder,
                      const IndexSource& source, const std::vector<IndexPage>& pages,
                      std::unique_ptr<FullTextIndex>& index, std::vector<IndexWord>& words);
    // Puts an index refreshed in the background in use (on the thread that searches).
    void AdoptRefreshedIndex();

    struct RecentSearch {
        std::string criteria;
        std::string publicationData;
    };

    std::thread loader_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;  // guards error_, indexPath_, note_ and the refreshed index
    std::condition_variable loaded_;
    std::string error_;
    std::string indexPath_;
    std::string note_;
    bool noteShown_ = false;
    std::unique_ptr<FullTextIndex> refreshed_;
    std::vector<IndexWord> refreshedWords_;
    std::string refreshedPath_;
    std::unique_ptr<FullTextIndex> index_;
    std::vector<RecentSearch> recent_;
    // The last search as evaluated, for its extracts.
    std::vector<SearchTerm> lastTerms_;
    WordMatch lastMatch_ = WordMatch::WholeWord;
};

// The process-wide search component.
FullTextSearch& FullTextSearchComponent();

// The words the search dialog lists: those of the index, in index order, that are not empty and
// do not start with a digit.
std::vector<std::string> DialogWordList(const std::vector<IndexWord>& words);

// "1 Match" or the count followed by " Matches".
std::string MatchText(int32_t count);

// The per-user cache folder for indexes of the publication whose library folder is given.
std::string SearchCacheFolder(const std::string& cacheRoot, const std::string& libraryFolder);
// What an index was stamped with, read from it.
struct StoredStamp {
    std::string path;
    std::string fingerprint;
    std::string content;
    std::string folders;
    std::string quick;
};
StoredStamp ReadStoredStamp(const FullTextIndex& index);
// Whether index was built from the spine and pages at hand: its fingerprint is the one given,
// or (only modification times changed, as a checkout or a plain copy leaves them) the bytes of
// the pages are the ones it was built from. A match by bytes is remembered in confirmedMarker,
// when one is given, so that the pages of one copy are read once.
bool IndexBuiltFrom(const StoredStamp& index, const std::string& fingerprint,
                    const std::function<const std::vector<IndexPage>&()>& pages,
                    const std::string& confirmedMarker);
// A fingerprint of a file's content (hex), "" when it does not exist.
std::string FileFingerprint(const std::string& path);

}  // namespace folia
