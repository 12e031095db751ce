#pragma once
// One publication of the library as the server shows it: its settings, its contents tree and
// reading order taken from its spine, and its full-text search.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/full_text_search.h"
#include "search/word_suggestions.h"
#include "serve/searcher_set.h"
#include "startup/project_settings.h"

namespace folia::serve {

// A place of the contents tree: a branch (leaf 0) with its children, or a leaf.
struct ContentsNode {
    std::string name;
    long leaf = 0;
    std::vector<ContentsNode> children;
};

// A leaf in reading order and the page it shows (library-relative, "/" separators).
struct ReadingLeaf {
    long id = 0;
    std::string title;
    std::string page;
    std::string anchor;  // the element the leaf scrolls to, if any
};

struct SearchHit {
    std::string title;
    long leaf = 0;  // 0 when the result names no leaf of the spine
    std::string page;
    int matches = 0;
};

struct SearchAnswer {
    std::vector<SearchHit> hits;
    std::string message;   // why the search was cut, refused or had no index
    bool stopped = false;  // the time limit stopped it
};

class Publication {
  public:
    // Reads the project file and its spine; up to searchers searches run at once. Throws
    // folia::Error naming the file at fault.
    Publication(std::string id, const std::string& projectFile, const std::string& tempFolder,
                const std::string& cacheRoot, size_t searchers = 1);
    ~Publication();

    const std::string& Id() const { return id_; }
    const ProjectSettings& Settings() const { return settings_; }
    std::string Title() const;
    const std::string& Description() const { return settings_.Description; }
    // What changes when the publication is edited: the project and spine files' times and sizes.
    const std::string& Fingerprint() const { return fingerprint_; }
    static std::string FingerprintOf(const std::string& projectFile);
    // When the project or spine file last changed (seconds since 1970, UTC).
    long long Updated() const { return updated_; }

    const std::vector<ContentsNode>& Contents() const { return contents_; }
    const std::vector<ReadingLeaf>& ReadingOrder() const { return order_; }
    // Position in reading order of a leaf; nothing when it is not there.
    std::optional<size_t> PositionOf(long leaf) const;
    // The leaf to open first: the spine's default leaf, else the first in reading order.
    std::optional<size_t> StartPosition() const;
    // The page shown when there is no spine (library-relative); empty otherwise.
    const std::string& StartPage() const { return startPage_; }
    // The leaf whose page definition has this library-relative path (any case).
    std::optional<long> LeafOfDefinition(const std::string& path) const;

    bool HasSearch() const { return search_ != nullptr; }
    // Runs a full-text search; stop ends it early. It waits at most indexWait for its index
    // and for a free search component.
    SearchAnswer Search(const std::string& criteria, const std::atomic<bool>& stop,
                        std::chrono::milliseconds indexWait);
    // The page with the search terms marked as the reader marks them (the project's colours).
    std::string MarkTerms(const std::string& page, const std::string& criteria) const;
    // Completions of the last word typed; empty while the index is loading.
    std::vector<std::string> Suggest(const std::string& typed, size_t limit);

  private:
    void ReadSpine(const std::string& spinePath);

    std::string id_;
    ProjectSettings settings_;
    std::string fingerprint_;
    long long updated_ = 0;
    std::string stopListText_;
    std::vector<ContentsNode> contents_;
    std::vector<ReadingLeaf> order_;
    std::unordered_map<long, size_t> positions_;
    std::unordered_map<std::string, long> definitions_;
    long defaultLeaf_ = 0;
    std::string startPage_;
    std::unique_ptr<SearcherSet> search_;
    std::mutex suggestionsMutex_;
    std::unique_ptr<WordSuggestions> suggestions_;
};

}  // namespace folia::serve
