/*
 * Loads one publication for the server from its project file. It records the settings, a
 * fingerprint of the project and spine file metadata, and, when the start-up file is a spine, the
 * reading order, contents tree and definition-to-leaf maps, plus a set of searchers that load the
 * full-text index. Search leases a searcher, waits for its index within one overall budget and
 * maps each hit back to a leaf and a page. MarkTerms highlights the criteria in a page, and
 * Suggest builds word suggestions once an index is ready. Search and MarkTerms share one
 * process-wide stop list, reloaded under a write lock whenever a different publication's list is
 * needed.
 */
#include "serve/publication.h"

#include <sys/stat.h>

#include <algorithm>
#include <shared_mutex>
#include <unordered_set>

#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "search/term_highlighter.h"
#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::serve {
namespace {

long long ModifiedSeconds(const std::string& path) {
    struct stat st {};
    // A failed stat, as for an empty spine path, gives 0, so the max below keeps the project
    // file's time.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtim.tv_sec) : 0;
}

std::string StatText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    // A file of 4096 bytes last changed at 12 s and 5 ns gives "4096:12.5". A missing file gives
    // "-", so its disappearance still changes the fingerprint.
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// The spine named by the project's start-up file; empty when it names a page instead.
std::string SpineOf(const ProjectSettings& settings) {
    // The extension is compared ignoring ASCII case, so "Start.EZS" counts as a spine.
    if (!EqualsIgnoreCaseAscii(GetFileExtension(settings.StartupFile), "ezs")) return {};
    const std::string path = JoinPath(settings.LibraryFolder, settings.StartupFile);
    // A named spine that is missing is treated like a page start: the empty result leaves the
    // publication without a spine.
    return FileExists(path) ? path : std::string();
}

// A library-relative address with "/" separators, without leading or trailing separators.
std::string LibraryAddress(const std::string& folder, const std::string& name) {
    // Folder "\docs\" with name "a\b.htm" gives "docs/a/b.htm"; an empty folder gives the name
    // alone.
    std::string f = ReplaceAll(folder, "\\", "/");
    while (!f.empty() && f.front() == '/') f.erase(0, 1);
    while (!f.empty() && f.back() == '/') f.pop_back();
    const std::string n = ReplaceAll(name, "\\", "/");
    return f.empty() ? n : f + "/" + n;
}

// The stop list is one for the whole process: a search runs while the list of its own
// publication is loaded, and publications with another list wait until it is loaded again.
std::shared_mutex gStopListMutex;
std::string gStopListLoaded;
bool gStopListSet = false;

// f runs only while the shared lock is held, so no reload can happen in its middle. When the wrong
// list is loaded, the write lock is taken and the list is loaded unless another thread already did
// so. The loop then retries under a shared lock, because f is never called under the write lock.
// Publications with different lists in turn force a reload on each switch.
template <typename F>
auto WithStopList(const std::string& text, const std::string& configFolder, F&& f) {
    while (true) {
        {
            std::shared_lock lock(gStopListMutex);
            if (gStopListSet && gStopListLoaded == text) return f();
        }
        std::unique_lock lock(gStopListMutex);
        if (!gStopListSet || gStopListLoaded != text) {
            LoadStopList(configFolder);
            gStopListLoaded = text;
            gStopListSet = true;
        }
    }
}

}  // namespace

Publication::Publication(std::string id, const std::string& projectFile,
                         const std::string& tempFolder, const std::string& cacheRoot,
                         size_t searchers)
    : id_(std::move(id)) {
    // Fingerprinted before the files are read, so a change made while loading shows up as a
    // different fingerprint at the next check.
    fingerprint_ = FingerprintOf(projectFile);
    settings_ = ReadProjectFile(projectFile, tempFolder);
    // Lists are compared by their text, so publications with identical lists share one load
    // without a reload.
    stopListText_ = ffgetFileAsString(JoinPath(settings_.ConfigFolder, "ezhstop.ezh"));
    const std::string spinePath = SpineOf(settings_);
    updated_ = std::max(ModifiedSeconds(projectFile), ModifiedSeconds(spinePath));
    if (spinePath.empty()) {
        // Without a spine, only the start page is known: no reading order, contents or searchers,
        // and Search reports that there is nothing to search.
        startPage_ = LibraryAddress("", settings_.StartupFile);
        return;
    }
    ReadSpine(spinePath);
    const std::string library = settings_.LibraryFolder;
    const std::string cache = SearchCacheFolder(cacheRoot, library);
    // Each searcher runs this loader for itself. Its captures are copies, so it does not depend on
    // this constructor's locals.
    search_ =
        std::make_unique<SearcherSet>(searchers, [spinePath, library, cache](FullTextSearch& s) {
            s.LoadIndex(GetBaseName(GetFileName(spinePath, true)), library, cache,
                        IndexSourceForSpineFile(spinePath, library));
        });
}

Publication::~Publication() = default;

std::string Publication::FingerprintOf(const std::string& projectFile) {
    std::string print = StatText(projectFile);
    try {
        // The temp folder given does not exist; the file is parsed only to find the spine.
        const ProjectSettings settings = ReadProjectFile(projectFile, "/nonexistent");
        const std::string spine = SpineOf(settings);
        if (!spine.empty()) print += "|" + StatText(spine);
    } catch (const std::exception&) {
        // A project that cannot be parsed still yields a fingerprint, which changes again once it
        // parses.
        print += "|unreadable";
    }
    return print;
}

std::string Publication::Title() const {
    // Falls back from the project name to the window title, then to the id.
    if (!settings_.Name.empty()) return settings_.Name;
    if (!settings_.WindowTitleBarText.empty()) return settings_.WindowTitleBarText;
    return id_;
}

void Publication::ReadSpine(const std::string& spinePath) {
    ezSpine spine;
    spine.SetLibraryFolder(settings_.LibraryFolder);
    spine.SetWordExcludeChars(settings_.WordExcludeChars);
    // The error leaves the constructor, so no half-read publication is made.
    if (!spine.Load(spinePath)) throw Error("The spine file " + spinePath + " cannot be read");
    // The page each page definition shows, as the index lists them.
    std::unordered_map<std::string, std::string> pageOf;
    const std::string libraryPrefix = settings_.LibraryFolder + "/";
    for (const IndexPage& page : IndexPagesOfSpine(spine, settings_.LibraryFolder).pages) {
        // Pages outside the library folder have no library-relative path and are skipped.
        if (!StartsWith(page.pagePath, libraryPrefix)) continue;
        // Keys are lower-cased, so definitions match whatever their letter case.
        pageOf[ToLowerAscii(page.address)] = page.pagePath.substr(libraryPrefix.size());
    }
    for (const ezLeafPtr& leaf : spine.AllLeavesInOrder()) {
        const std::string definition = LibraryAddress(leaf->RelativeRoot(), leaf->PageName());
        auto page = pageOf.find(ToLowerAscii(definition));
        // A leaf whose definition maps to no indexed page is left out of every map and of the
        // contents.
        if (page == pageOf.end()) continue;
        // Hidden leaves are recorded here, so their hits can still be found, but they get no
        // position in the reading order.
        definitions_.emplace(ToLowerAscii(definition), leaf->NumericID());
        // If several leaves are marked default, the last in spine order wins.
        if (leaf->DefaultLeaf()) defaultLeaf_ = leaf->NumericID();
        if (leaf->Hidden()) continue;
        positions_.emplace(leaf->NumericID(), order_.size());
        order_.push_back({leaf->NumericID(), leaf->Name(), page->second, leaf->PageElementID()});
    }
    // Only leaves with a position, that is visible and mapped, appear in the contents; each gets
    // its leaf id as its link.
    auto addLeaves = [&](std::vector<ContentsNode>& out, const ezLeaves& leaves) {
        for (const auto& leaf : leaves.LeavesInOrder())
            if (positions_.count(leaf->NumericID()))
                out.push_back({leaf->Name(), leaf->NumericID(), {}});
    };
    std::function<void(std::vector<ContentsNode>&, const ezBranches&)> addBranches =
        [&](std::vector<ContentsNode>& out, const ezBranches& branches) {
            for (const auto& branch : branches.BranchesInOrder()) {
                // Branch nodes carry leaf id 0, and a branch is kept even when none of its leaves
                // qualify.
                ContentsNode node{branch->Name(), 0, {}};
                addBranches(node.children, branch->ChildBranches());
                addLeaves(node.children, branch->Leaves());
                out.push_back(std::move(node));
            }
        };
    // Top-level leaves come before top-level branches; within a branch, sub-branches come before
    // its own leaves.
    addLeaves(contents_, spine.Leaves());
    addBranches(contents_, spine.Branches());
}

std::optional<size_t> Publication::PositionOf(long leaf) const {
    auto it = positions_.find(leaf);
    if (it == positions_.end()) return std::nullopt;
    return it->second;
}

std::optional<size_t> Publication::StartPosition() const {
    // The default leaf if it is visible, else the first page in reading order, else none.
    if (auto p = PositionOf(defaultLeaf_)) return p;
    if (order_.empty()) return std::nullopt;
    return 0;
}

std::optional<long> Publication::LeafOfDefinition(const std::string& path) const {
    auto it = definitions_.find(ToLowerAscii(path));
    if (it == definitions_.end()) return std::nullopt;
    return it->second;
}

SearchAnswer Publication::Search(const std::string& criteria, const std::atomic<bool>& stop,
                                 std::chrono::milliseconds indexWait) {
    SearchAnswer answer;
    if (!search_) {
        answer.message = "This publication has no spine to search.";
        return answer;
    }
    const auto start = std::chrono::steady_clock::now();
    // An empty lease means every searcher stayed busy for the whole wait.
    SearcherSet::Lease search = search_->Acquire(indexWait);
    if (!search) {
        answer.message = "Too many searches of this publication are running; try again shortly.";
        answer.stopped = true;
        return answer;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Acquiring and loading share one budget: with indexWait 2000 ms and 1500 ms spent acquiring,
    // 500 ms remain. The remainder is clamped at 0 when acquiring took it all.
    if (!search->WaitUntilLoaded(std::max(indexWait - waited, std::chrono::milliseconds(0)))) {
        answer.message = "The search index of this publication is still being prepared.";
        return answer;
    }
    if (search->IndexLoadState != kIndexReady) {
        answer.message = search->IndexError();
        return answer;
    }
    // Searchers are reused, so options left by an earlier search are reset to the defaults first.
    search->Options = SearchOptions{};
    WithStopList(stopListText_, settings_.ConfigFolder,
                 [&] { return search->Search(criteria, "", &stop); });
    answer.stopped = search->LastSearchOutcome == SearchOutcome::Stopped;
    answer.message = search->SearchMessage;
    for (const FullTextResult& r : search->FullTextResults) {
        SearchHit hit;
        hit.title = r.Title;
        hit.matches = r.MatchCount;
        // A hidden leaf has no place in the reading view: its hit is listed without a link.
        if (auto leaf = LeafOfDefinition(r.PageAddress)) {
            if (auto position = PositionOf(*leaf)) {
                hit.leaf = *leaf;
                hit.page = order_[*position].page;
            }
        }
        answer.hits.push_back(std::move(hit));
    }
    return answer;
}

std::string Publication::MarkTerms(const std::string& page, const std::string& criteria) const {
    // As the reader does: "*" and "?" separate words and ask for matches anywhere.
    std::string words = criteria;
    int32_t mode = kMatchWholeWord;
    // "tax*" becomes "tax " and switches every word to match anywhere, not only the word that
    // carried the wildcard.
    for (char& c : words) {
        if (c == '*' || c == '?') {
            c = ' ';
            mode = kMatchAnywhere;
        }
    }
    return WithStopList(stopListText_, settings_.ConfigFolder, [&] {
        return HighlightTermsInText(page, words, true, mode, settings_.HighlightColours);
    });
}

std::vector<std::string> Publication::Suggest(const std::string& typed, size_t limit) {
    if (!search_) return {};
    // suggestions_ is built at most once, under the mutex. While no searcher is free or the index
    // is not ready, the call returns nothing and the next call tries again.
    std::lock_guard lock(suggestionsMutex_);
    if (!suggestions_) {
        // A zero wait means this never blocks on searchers busy with searches.
        SearcherSet::Lease search = search_->Acquire(std::chrono::milliseconds(0));
        if (!search || !search->IndexLoaded || search->IndexLoadState != kIndexReady) return {};
        suggestions_ = std::make_unique<WordSuggestions>(search->IndexWords);
    }
    return SuggestCriteria(*suggestions_, typed, limit);
}

}  // namespace folia::serve
