/*
 * Loads a full-text index on a background thread and runs searches against it. LoadIndex starts
 * RunLoader, which opens the index beside the publication and the per-user one, quick-checks each,
 * and loads the first that reads. When none loads, it builds one in the cache. Once an index
 * answers, the loader can compare it with the pages and build a replacement in refreshed_, which
 * the next Search adopts. Loader and searcher share only the atomics and the members under mutex_.
 * Search then fills FullTextResults for the res_ accessors and keeps the recent searches for the
 * rs_ accessors.
 */
#include "search/full_text_search.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "search/search_criteria.h"
#include "search/word_characters.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Above this many pages found, the search reads every page record at once.
constexpr size_t kRecordsReadOneByOne = 2000;

// Hashes the bytes by xor then multiply for each byte; it only names cache folders and
// fingerprints files, so equal input always gives the same value.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The different words of a term list (phrase words included), as the search compares them.
size_t DistinctSearchWords(const std::vector<SearchTerm>& terms, bool ignoreCase) {
    // The set counts each word once: "cat Cat" gives 1 when case is ignored, because both are
    // upper-cased first, and 2 otherwise.
    std::unordered_set<std::string> words;
    auto add = [&](const std::string& text) {
        for (auto w : SplitWords(text))
            words.insert(ignoreCase ? UpperCaseText(w) : std::string(w));
    };
    for (const SearchTerm& term : terms) {
        // A phrase counts each of its words, so the phrase "red cat" plus the word cat gives 2.
        if (term.IsPhrase) {
            for (const auto& w : term.Words) add(w);
        } else {
            add(term.Text);
        }
    }
    return words.size();
}

std::string Hex(uint64_t value) {
    // 16 hex digits plus the terminator; %016llx pads with zeros, so every result is 16 characters
    // long.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// Writes a marker of the user cache; one that cannot be written is only not remembered.
void RememberInMarker(const std::string& marker, const std::string& text) {
    std::error_code ec;
    // The error is ignored here; a folder that cannot be made shows up as a failed write below.
    std::filesystem::create_directories(std::filesystem::path(marker).parent_path(), ec);
    try {
        WriteFileAtomically(marker, text);
    } catch (const std::exception&) {
        // Found out again next time.
    }
}

// The name, size and modification time of each file of a folder.
std::string FilesSignature(const std::string& folder) {
    std::string signature;
    // Each line is "name<TAB>size<TAB>time"; any change to one file's size or time changes the
    // signature, and so does adding or removing a file.
    for (const auto& name : ListFiles(folder)) {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::path(folder) / name;
        const auto size = std::filesystem::file_size(file, ec);
        const auto time = std::filesystem::last_write_time(file, ec).time_since_epoch().count();
        signature += name + "\t" + std::to_string(size) + "\t" + std::to_string(time) + "\n";
    }
    return signature;
}

// Opens the index at path when it exists and is sound; nullptr (with the reason logged) when
// it is not usable. An index that this program did not write (the one shipped beside the
// publication) is checked table by table first: a damaged database can bring the library down
// while it is read. A check passed is remembered in checkedMarker (in the user cache) with the
// size and time of every file of the index, so that it is made once per version of the index.
std::unique_ptr<FullTextIndex> OpenSoundIndex(const std::string& path,
                                              const std::string& checkedMarker) {
    // Runs before the existence test, so the folder check sees whatever it leaves behind.
    RecoverSearchIndex(path);
    if (!FolderExists(path)) return nullptr;
    try {
        // Only the shipped index is given a marker, so only it pays for the table-by-table check.
        if (!checkedMarker.empty()) {
            const std::string files = FilesSignature(path);
            // The check runs when there is no marker yet or the files changed since it was
            // written; the marker is written only after Check returns without throwing.
            if (!FileExists(checkedMarker) || ffgetFileAsString(checkedMarker) != files) {
                FullTextIndex::Check(path);
                RememberInMarker(checkedMarker, files);
            }
        }
        return std::make_unique<FullTextIndex>(path);
    } catch (const Error& e) {
        DebugLog(std::string("Search index: ") + e.what());
        return nullptr;
    }
}

bool MarkerHolds(const std::string& marker, const std::string& text) {
    // An empty marker path never holds, so callers can pass "" to turn remembering off.
    return !marker.empty() && FileExists(marker) && ffgetFileAsString(marker) == text;
}

// An index found at opening, with what is known of it.
struct FoundIndex {
    // Null once the index has been moved into use by Ready.
    std::unique_ptr<FullTextIndex> index;
    StoredStamp stored;
    bool current = false;     // passed the quick check
    std::string quickMarker;  // where a full check passed is remembered
    // Empty unless it was computed from the spine file, which happens only when no fingerprint was
    // given and a spine path exists.
    std::string quickNow;     // the quick fingerprint now
    // Where a content match by IndexBuiltFrom is remembered for this index.
    std::string confirmedMarker;
};

}  // namespace

StoredStamp ReadStoredStamp(const FullTextIndex& index) {
    return {index.Path(), index.Fingerprint(), index.ContentFingerprint(), index.Folders(),
            index.QuickFingerprint()};
}

bool IndexBuiltFrom(const StoredStamp& index, const std::string& fingerprint,
                    const std::function<const std::vector<IndexPage>&()>& pages,
                    const std::string& confirmedMarker) {
    // An exact fingerprint match is enough, and the pages are never read.
    if (index.fingerprint == fingerprint) return true;
    // Without a stored content fingerprint or a way to get the pages, a differing fingerprint
    // means out of date.
    if (index.content.empty() || !pages) return false;
    // Ties the confirmation to this index's path, its stored fingerprint and the fingerprint now,
    // so a change to any of them makes the marker stale.
    const std::string confirmation =
        index.path + "\n" + index.fingerprint + "\n" + fingerprint + "\n";
    if (MarkerHolds(confirmedMarker, confirmation)) return true;
    // The costly path: pages() reads the pages, and their content fingerprint must equal the
    // stored one.
    if (IndexContentFingerprint(fingerprint, pages()) != index.content) return false;
    if (!confirmedMarker.empty()) RememberInMarker(confirmedMarker, confirmation);
    return true;
}

namespace {

// The criteria with each word the index does not hold replaced by the closest word it does;
// empty when no word was replaced. Operators and the rest of the criteria stay as written.
std::string SpellingSuggestion(const std::string& criteria, const FullTextIndex& index) {
    std::string out;
    bool replaced = false;
    size_t at = 0;
    ForEachWord(criteria, [&](std::string_view view) {
        // view points into criteria, so its offset is found by pointer difference; the text
        // between words is then copied unchanged.
        const size_t begin = static_cast<size_t>(view.data() - criteria.data());
        const size_t end = begin + view.size();
        const std::string word(view);
        const std::string upper = UpperCaseText(word);
        std::string closest;
        // Operators are never looked up, so they always stay as written.
        if (upper != "AND" && upper != "OR" && upper != "NOT" && upper != "NEAR")
            closest = index.ClosestWord(word);
        out += criteria.substr(at, begin - at);
        // For example, for "dgo NEAR cat" where ClosestWord gives "dog" for dgo and "" for cat,
        // out becomes "dog NEAR cat".
        out += closest.empty() ? word : closest;
        replaced = replaced || !closest.empty();
        at = end;
    });
    // The text after the last word is appended only when something was replaced; otherwise the
    // result is "".
    return replaced ? out + criteria.substr(at) : std::string();
}

}  // namespace

FullTextSearch& FullTextSearchComponent() {
    // Built on the first call and shared by every caller for the rest of the process.
    static FullTextSearch component;
    return component;
}

std::vector<std::string> DialogWordList(const std::vector<IndexWord>& words) {
    std::vector<std::string> list;
    for (const IndexWord& w : words) {
        // For example, "1984" and "" are left out and "Alpha" is kept; the index order is not
        // changed.
        if (!w.Text.empty() && !(w.Text[0] >= '0' && w.Text[0] <= '9')) list.push_back(w.Text);
    }
    return list;
}

std::string MatchText(int32_t count) {
    return count == 1 ? "1 Match" : std::to_string(count) + " Matches";
}

std::string SearchCacheFolder(const std::string& cacheRoot, const std::string& libraryFolder) {
    // For example, cacheRoot/search/ followed by 16 hex digits of the library folder's hash, so
    // each library folder gets its own cache folder.
    return JoinPath(JoinPath(cacheRoot, "search"), Hex(Fnv1a(libraryFolder)));
}

std::string FileFingerprint(const std::string& path) {
    if (!FileExists(path)) return {};
    return Hex(Fnv1a(ffgetFileAsString(path)));
}

FullTextSearch::~FullTextSearch() {
    // Joins the loader before the members it writes are destroyed; a std::thread still joinable at
    // destruction ends the program.
    StopIndexLoading();
}

void FullTextSearch::LoadIndex(const std::string& indexName, const std::string& libraryFolder,
                               const std::string& cacheFolder, IndexSource source) {
    // The previous loader is stopped and joined before cancel_ is cleared, so it cannot miss its
    // stop.
    StopIndexLoading();
    cancel_ = false;
    IndexLoaded = false;
    IndexLoadPercent = 0;
    // The state is reset before the thread starts, so a caller polling right after LoadIndex
    // returns never sees the last load's Ready or Failed.
    IndexLoadState = kIndexLoading;
    {
        std::lock_guard lock(mutex_);
        error_.clear();
        indexPath_.clear();
        note_.clear();
        refreshed_.reset();
        refreshedWords_.clear();
    }
    // The source is moved into the thread, which owns it from here on.
    loader_ = std::thread(&FullTextSearch::RunLoader, this, indexName, libraryFolder, cacheFolder,
                          std::move(source));
}

void FullTextSearch::Fail(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        error_ = message;
    }
    DebugLog("Search index: " + message);
    // The words and the index are cleared before IndexLoaded is published, so readers that wait
    // for it see them empty.
    IndexWords.clear();
    index_.reset();
    IndexLoadState = kIndexFailed;
    IndexLoadPercent = 100;
    // The flag is set under mutex_, so a waiter in WaitUntilLoaded cannot test it between its
    // check and its wait and then miss the notification.
    std::lock_guard lock(mutex_);
    IndexLoaded.store(true, std::memory_order_release);
    loaded_.notify_all();
}

void FullTextSearch::RunLoader(std::string indexName, std::string libraryFolder,
                               std::string cacheFolder, IndexSource source) {
    try {
        std::vector<IndexPage> pages;
        bool havePages = false;
        // Reads the pages at most once per loader run, however many steps ask for them; with no
        // pages function it returns an empty list.
        auto pagesOnce = [&]() -> const std::vector<IndexPage>& {
            if (!havePages && source.pages) pages = source.pages();
            havePages = true;
            return pages;
        };
        auto progressFrom = [this](double start) {
            return [this, start](double f) {
                // Maps a fraction 0..1 onto start..100; with start 0 and f 0.5 it shows 50.
                IndexLoadPercent = static_cast<int16_t>(start + (100 - start) * f);
            };
        };
        // The index beside the publication and the per-user one, each checked quickly: one
        // that passes is used first; otherwise the per-user one (built here when the shipped
        // one was found out of date), then the shipped one, answer while the pages are
        // compared.
        std::vector<FoundIndex> found;
        // The shipped index comes first in found, and the per-user one second.
        for (bool shipped : {true, false}) {
            const std::string path =
                SearchIndexPath(shipped ? libraryFolder : cacheFolder, indexName);
            FoundIndex f;
            f.index = OpenSoundIndex(
                path, shipped ? JoinPath(cacheFolder, indexName + ".checked") : std::string());
            // Indexes that are missing or fail their check are skipped; so are ones whose stamp
            // cannot be read.
            if (!f.index) continue;
            try {
                f.stored = ReadStoredStamp(*f.index);
            } catch (const Error& e) {
                DebugLog(std::string("Search index: ") + e.what());
                continue;
            }
            const std::string tag = shipped ? ".shipped-" : ".";
            f.confirmedMarker = JoinPath(cacheFolder, indexName + tag + "current");
            f.quickMarker = JoinPath(cacheFolder, indexName + tag + "quick");
            // A fingerprint given by the source decides alone; with no fingerprint and no spine
            // path every index counts as current; otherwise the quick fingerprint, or a marker
            // remembering a full match for it, decides.
            if (!source.fingerprint.empty()) {
                f.current = f.stored.fingerprint == source.fingerprint;
            } else if (source.spineFilePath.empty()) {
                f.current = true;  // nothing to compare it with
            } else {
                f.quickNow = IndexQuickFingerprint(source.spineFilePath, f.stored.folders);
                f.current = (!f.stored.quick.empty() && f.stored.quick == f.quickNow) ||
                            MarkerHolds(f.quickMarker, path + "\n" + f.stored.fingerprint + "\n" +
                                                           f.quickNow + "\n");
            }
            if (!f.current) DebugLog("Search index: " + path + " is checked against the pages");
            found.push_back(std::move(f));
        }
        // Current indexes move to the front; the stable sort keeps shipped before per-user among
        // equals.
        std::stable_sort(found.begin(), found.end(), [](const FoundIndex& a, const FoundIndex& b) {
            return a.current > b.current;
        });
        // When neither index is current, the per-user one is tried first, since it may have been
        // built because the shipped one was out of date.
        if (found.size() == 2 && !found[0].current) std::swap(found[0], found[1]);
        std::string rejected;
        FoundIndex* used = nullptr;
        for (FoundIndex& f : found) {
            std::vector<IndexWord> words;
            try {
                // A false return means cancel_ stopped the load; a thrown Error means this index
                // is unreadable, and the next one is tried.
                if (!f.index->Load(&words, progressFrom(0), &cancel_)) {
                    Fail("Loading the search index " + f.stored.path + " was stopped");
                    return;
                }
            } catch (const Error& e) {
                DebugLog(std::string("Search index: ") + e.what());
                rejected = e.what();
                IndexLoadPercent = 0;
                continue;
            }
            used = &f;
            // The index now answers searches; any checking below happens after IndexLoaded is set.
            Ready(f.stored.path, std::move(f.index), std::move(words));
            break;
        }

        // Every build, first or refresh, goes to this per-user path.
        const std::string path = SearchIndexPath(cacheFolder, indexName);
        if (!used) {
            // Without pages or a reader nothing can be built; the last load error, if any, is the
            // reason reported.
            if (!source.pages || !source.reader) {
                Fail(rejected.empty()
                         ? "There is no search index " + SearchIndexPath(libraryFolder, indexName)
                         : rejected);
                return;
            }
            std::unique_ptr<FullTextIndex> index;
            std::vector<IndexWord> words;
            if (!BuildInCache(path, cacheFolder, source, pagesOnce(), index, words)) {
                Fail("Building the search index " + path + " was stopped");
                return;
            }
            Ready(path, std::move(index), std::move(words));
            return;
        }

        // In the background while the index answers: its pages compared with the ones at hand.
        // A stop (the project closes) is seen between its steps.
        if ((used->current && !source.checkPagesWhenCurrent) || !source.pages || cancel_) return;
        // A fingerprint given and matched leaves nothing to compare.
        if (used->current && !source.fingerprint.empty()) return;
        // The spine-and-pages fingerprint is computed only when the source gave none, which reads
        // the pages.
        std::string fingerprint = source.fingerprint;
        if (fingerprint.empty()) {
            // Reading the pages is split from fingerprinting them so that a stop between the two
            // steps is seen.
            pagesOnce();
            if (cancel_) return;
            fingerprint = IndexFingerprint(source.spineFilePath, pagesOnce());
            if (cancel_) return;
        }
        if (IndexBuiltFrom(used->stored, fingerprint, pagesOnce, used->confirmedMarker)) {
            // A full match of an index that failed the quick check is remembered against its quick
            // fingerprint, so the next opening passes the quick check.
            if (!used->current && !used->quickNow.empty())
                RememberInMarker(used->quickMarker, used->stored.path + "\n" +
                                                        used->stored.fingerprint + "\n" +
                                                        used->quickNow + "\n");
            return;
        }
        DebugLog("Search index: " + used->stored.path + " is out of date");
        {
            std::lock_guard lock(mutex_);
            note_ = "The pages have changed since the search index " + used->stored.path +
                    " was built: results come from it until a new one is built.";
            // Cleared so the next Search shows the note once.
            noteShown_ = false;
        }
        if (!source.reader || cancel_) return;
        std::unique_ptr<FullTextIndex> index;
        std::vector<IndexWord> words;
        // The refresh builds into the per-user path while the old index keeps answering; a stopped
        // build leaves nothing refreshed.
        if (!BuildInCache(path, cacheFolder, source, pagesOnce(), index, words)) return;
        std::lock_guard lock(mutex_);
        // Handed over under the lock; Search picks it up through AdoptRefreshedIndex.
        refreshed_ = std::move(index);
        refreshedWords_ = std::move(words);
        refreshedPath_ = path;
    } catch (const std::exception& e) {
        // Before Ready a failure ends loading with an error; after it the index already answers,
        // so the failure is only logged.
        if (!IndexLoaded)
            Fail(e.what());
        else
            DebugLog(std::string("Search index: ") + e.what());
    } catch (...) {
        // Nothing may leave the loader thread: that would end the program.
        if (!IndexLoaded)
            Fail("The search index " + indexName + " cannot be loaded (unknown error)");
    }
}

bool FullTextSearch::BuildInCache(const std::string& path, const std::string& cacheFolder,
                                  const IndexSource& source, const std::vector<IndexPage>& pages,
                                  std::unique_ptr<FullTextIndex>& index,
                                  std::vector<IndexWord>& words) {
    // True when this is a background refresh: the public load state and percent are then left
    // alone.
    const bool answering = IndexLoaded;
    if (!answering) IndexLoadState = kIndexBuilding;
    std::error_code ec;
    std::filesystem::create_directories(cacheFolder, ec);
    // A given fingerprint becomes the stamp as is; otherwise folders, the quick fingerprint and
    // the full fingerprint are all computed from the pages.
    IndexStamp stamp = source.fingerprint;
    if (stamp.fingerprint.empty()) {
        stamp.folders = IndexPageFolders(source.spineFilePath, pages);
        stamp.quick = IndexQuickFingerprint(source.spineFilePath, stamp.folders);
        stamp.fingerprint = IndexFingerprint(source.spineFilePath, pages);
    }
    IndexBuildResult built = BuildSearchIndex(
        path, pages, source.reader, stamp,
        [this, answering](size_t done, size_t total) {
            if (!answering)
                IndexLoadPercent = static_cast<int16_t>(90 * done / std::max<size_t>(1, total));
        },
        &cancel_);
    for (const auto& problem : built.problems) DebugLog("Search index: " + problem);
    // Problems are logged even when the build was stopped; a stopped build returns before any
    // loading.
    if (built.cancelled) return false;
    if (!answering) IndexLoadState = kIndexLoading;
    index = std::make_unique<FullTextIndex>(path);
    const auto progress = [this, answering](double f) {
        // Loading fills the last 10 percent: f = 0.5 gives 95.
        if (!answering) IndexLoadPercent = static_cast<int16_t>(90 + 10 * f);
    };
    return index->Load(&words, progress, &cancel_);
}

void FullTextSearch::Ready(const std::string& path, std::unique_ptr<FullTextIndex> index,
                           std::vector<IndexWord> words) {
    {
        std::lock_guard lock(mutex_);
        // The path is published under the lock because IndexPath may read it from another thread.
        indexPath_ = path;
    }
    IndexWords = std::move(words);
    index_ = std::move(index);
    IndexLoadPercent = 100;
    IndexLoadState = kIndexReady;
    // IndexLoaded is set last, under the lock, so a waiter that sees it also sees the words and
    // index set above.
    std::lock_guard lock(mutex_);
    IndexLoaded.store(true, std::memory_order_release);
    loaded_.notify_all();
}

bool FullTextSearch::WaitUntilLoaded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups and returns true at once when loading has
    // already ended.
    return loaded_.wait_for(lock, timeout,
                            [this] { return IndexLoaded.load(std::memory_order_acquire); });
}

std::string FullTextSearch::IndexNote() const {
    std::lock_guard lock(mutex_);
    return note_;
}

void FullTextSearch::AdoptRefreshedIndex() {
    std::lock_guard lock(mutex_);
    // Nothing to adopt unless a refresh finished since the last search.
    if (!refreshed_) return;
    index_ = std::move(refreshed_);
    IndexWords = std::move(refreshedWords_);
    indexPath_ = std::move(refreshedPath_);
    // The note described the old index, so it is dropped with it.
    note_.clear();
}

void FullTextSearch::WaitForIndex() {
    // join is called only when the thread is joinable, so calling this twice, or with no loader,
    // does nothing.
    if (loader_.joinable()) loader_.join();
}

void FullTextSearch::StopIndexLoading() {
    // The loader checks cancel_ between its steps, so the join below returns once it reaches the
    // next check.
    cancel_ = true;
    WaitForIndex();
}

std::string FullTextSearch::IndexError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string FullTextSearch::IndexPath() const {
    std::lock_guard lock(mutex_);
    return indexPath_;
}

bool FullTextSearch::Search(const std::string& criteria, const std::string& publicationData,
                            const std::atomic<bool>* cancel) {
    // With a loader started, a search blocks in one-hour waits until loading has ended; with none
    // it runs at once.
    if (loader_.joinable()) {
        while (!WaitUntilLoaded(std::chrono::hours(1))) {
        }
    }
    // Adopted on the searching thread, before any use of index_ below.
    AdoptRefreshedIndex();
    sFTSlastCriteria = criteria;
    bFTSlastIgnoreCase = Options.ignoreCase;
    LastSearchOutcome = SearchOutcome::Done;
    SearchMessage.clear();
    DidYouMean.clear();
    std::string text = criteria;
    WordMatch match = Options.match;
    // For example, "colo?r" becomes "colo r", and the whole search then matches anywhere in a
    // word.
    for (char& c : text) {
        if (c == '*' || c == '?') {
            c = ' ';
            match = WordMatch::AnywhereInWord;
        }
    }
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(text, terms, Options.ignoreCase);

    std::vector<uint32_t> previous;
    // Restricts to the pages of the previous results, and only when there were results; Evaluate
    // gets them sorted.
    bool restrict = Options.searchPreviousResults && FullTextResultsAvailable;
    if (restrict) {
        for (const auto& r : FullTextResults) {
            if (r.MatchCount > 0) previous.push_back(static_cast<uint32_t>(r.PageNumber));
        }
        std::sort(previous.begin(), previous.end());
    }
    FullTextResults.clear();
    FullTextResultsAvailable = false;

    const size_t words = DistinctSearchWords(terms, Options.ignoreCase);
    // Refused before anything is recorded in the recent searches.
    if (words > kMaxSearchWords) {
        LastSearchOutcome = SearchOutcome::Refused;
        SearchMessage = "The search criteria hold " + std::to_string(words) +
                        " different words; a search takes at most " +
                        std::to_string(kMaxSearchWords) + ". Search for fewer words.";
        return false;
    }
    if (!terms.empty()) {
        // Repeating a search moves it to the newest end; the oldest one is dropped above
        // kRecentSearchLimit.
        std::erase_if(recent_, [&](const RecentSearch& r) {
            return r.criteria == criteria && r.publicationData == publicationData;
        });
        recent_.push_back({criteria, publicationData});
        if (recent_.size() > kRecentSearchLimit) recent_.erase(recent_.begin());
    }
    // With no index, the search is still recorded in the recent searches but gives no results.
    if (!index_) return false;

    std::vector<std::string> cutWords;
    std::vector<PageMatches> found = index_->Evaluate(
        terms, match, Options.ignoreCase, restrict ? &previous : nullptr, cancel, &cutWords);
    if (cancel && cancel->load()) {
        LastSearchOutcome = SearchOutcome::Stopped;
        SearchMessage = "The search was stopped";
        return false;
    }
    // A cut search still keeps its results; only the message marks it.
    if (!cutWords.empty()) {
        LastSearchOutcome = SearchOutcome::Cut;
        SearchMessage = "The word " + cutWords.front() + " matches more than " +
                        std::to_string(kMaxWordsPerTerm) + " words of the index; only the first " +
                        std::to_string(kMaxWordsPerTerm) + " were searched.";
    }
    // Many pages found: every record at once, which later searches reuse, is quicker than
    // one read each.
    if (found.size() > kRecordsReadOneByOne) index_->LoadRecords();
    std::vector<double> weights;
    if (Options.order == ResultOrder::Relevance && !found.empty()) {
        weights = index_->Relevance(terms, match, Options.ignoreCase, found);
        // Sorts positions rather than pages, so each weight stays with its page.
        std::vector<size_t> order(found.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // found is in reading order, which a stable sort keeps among equal weights.
        std::stable_sort(order.begin(), order.end(),
                         [&weights](size_t a, size_t b) { return weights[a] > weights[b]; });
        std::vector<PageMatches> sorted;
        std::vector<double> sortedWeights;
        sorted.reserve(found.size());
        sortedWeights.reserve(found.size());
        for (size_t i : order) {
            sorted.push_back(found[i]);
            sortedWeights.push_back(weights[i]);
        }
        found = std::move(sorted);
        weights = std::move(sortedWeights);
    }
    lastTerms_ = terms;
    lastMatch_ = match;
    FullTextResults.reserve(found.size());
    for (const PageMatches& m : found) {
        PageRecord record = index_->Record(m.page);
        FullTextResult r;
        r.PageAddress = std::move(record.address);
        r.PageNumber = static_cast<int32_t>(m.page);
        // Clamped so a count above INT32_MAX does not wrap to a negative value.
        r.MatchCount = static_cast<int32_t>(std::min<uint32_t>(m.matches, INT32_MAX));
        r.Title = std::move(record.title);
        r.SpineFile = std::move(record.spineFile);
        r.LeafReference = std::move(record.leafReference);
        // FullTextResults.size() is this result's position, which matches the sorted weights.
        if (!weights.empty()) r.Relevance = weights[FullTextResults.size()];
        FullTextResults.push_back(std::move(r));
    }
    FullTextResultsAvailable = !FullTextResults.empty();
    // A suggestion is made only when nothing was found.
    if (!FullTextResultsAvailable) DidYouMean = SpellingSuggestion(criteria, *index_);
    std::lock_guard lock(mutex_);
    // The out-of-date note is appended to the message of one search only, after any stop or cut
    // message.
    if (!note_.empty() && !noteShown_) {
        SearchMessage += (SearchMessage.empty() ? "" : " ") + note_;
        noteShown_ = true;
    }
    return FullTextResultsAvailable;
}

SearchExtract FullTextSearch::ResultExtract(size_t i) const {
    // An index out of range gives an empty extract rather than an exception.
    if (!index_ || i >= FullTextResults.size()) return {};
    // Uses the terms, match and case of the last search, not the current Options.
    return index_->Extract(static_cast<uint32_t>(FullTextResults[i].PageNumber), lastTerms_,
                           lastMatch_, bFTSlastIgnoreCase);
}

std::vector<std::pair<std::string, std::string>> FullTextSearch::RecentSearches() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const RecentSearch& r : recent_) out.emplace_back(r.criteria, r.publicationData);
    return out;
}

void FullTextSearch::SetRecentSearches(
    const std::vector<std::pair<std::string, std::string>>& searches) {
    recent_.clear();
    // Entries with empty criteria are dropped before the limit is applied.
    for (const auto& [criteria, publicationData] : searches)
        if (!criteria.empty()) recent_.push_back({criteria, publicationData});
    if (recent_.size() > kRecentSearchLimit)
        recent_.erase(recent_.begin(), recent_.end() - static_cast<long>(kRecentSearchLimit));
}

long FullTextSearch::rs_Length() const {
    // The highest valid index: 3 searches give 2, none gives -1.
    return static_cast<long>(recent_.size()) - 1;
}

std::string FullTextSearch::rs_Item(long i) const {
    // The item text is the criteria.
    return rs_CritData(i);
}

std::string FullTextSearch::rs_CritData(long i) const {
    if (i < 0 || i >= static_cast<long>(recent_.size())) return {};
    return recent_[i].criteria;
}

std::string FullTextSearch::rs_pubdata(long i) const {
    if (i < 0 || i >= static_cast<long>(recent_.size())) return {};
    return recent_[i].publicationData;
}

long FullTextSearch::res_length() const {
    return static_cast<long>(FullTextResults.size()) - 1;
}

std::string FullTextSearch::res_textData(long i) const {
    if (i < 0 || i >= static_cast<long>(FullTextResults.size())) return {};
    const auto& r = FullTextResults[i];
    // For example, "Introduction (3 Matches)", or "(1 Match)" for a single match.
    return r.Title + " (" + MatchText(r.MatchCount) + ")";
}

std::string FullTextSearch::res_urlData(long i) const {
    if (i < 0 || i >= static_cast<long>(FullTextResults.size())) return {};
    return FullTextResults[i].PageAddress;
}

std::string FullTextSearch::res_resIDData(long i) const {
    if (i < 0 || i >= static_cast<long>(FullTextResults.size())) return {};
    // The result's position as text, so it identifies the result only until the next search.
    return std::to_string(i);
}

void FullTextSearch::Reset() {
    // Stops the loader before clearing, so no loader thread writes while the state is cleared.
    StopIndexLoading();
    SearchInitialised = false;
    IndexLoaded = false;
    IndexLoadPercent = 0;
    IndexLoadState = kIndexIdle;
    IndexWords.clear();
    FullTextResults.clear();
    FullTextResultsAvailable = false;
    sFTSlastCriteria.clear();
    bFTSlastIgnoreCase = true;
    Options = {};
    LastSearchOutcome = SearchOutcome::Done;
    SearchMessage.clear();
    DidYouMean.clear();
    index_.reset();
    recent_.clear();
    lastTerms_.clear();
    std::lock_guard lock(mutex_);
    error_.clear();
    indexPath_.clear();
    note_.clear();
    refreshed_.reset();
    refreshedWords_.clear();
}

}  // namespace folia
