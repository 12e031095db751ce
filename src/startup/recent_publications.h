#pragma once
// The reader's own memory of publications, kept in the per-user folders: the list of recently
// opened project files (config folder) and, per publication, where its reader left it (data
// folder). Both files are plain text, one entry a line, written through a temporary file.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace folia {

// The identity of a project file: its absolute path with symbolic links, "." and ".." resolved
// (as far as the path exists), so that every way of naming one file gives one key.
std::string ProjectIdentity(const std::string& projectFile);

// The last publications opened, the most recent first, each once, at most kMaxRecent.
class RecentPublications {
  public:
    static constexpr std::size_t kMaxRecent = 10;

    // Reads the list; a missing file is an empty list. Blank lines are skipped.
    void Load(const std::string& path);
    // Puts the project file first (by identity), dropping older entries beyond the limit.
    void Add(const std::string& projectFile);
    void Remove(const std::string& projectFile);
    const std::vector<std::string>& Items() const { return items_; }
    // Writes the list to the path of the last Load; throws folia::Error naming the file.
    void Save() const;

  private:
    std::string path_;
    std::vector<std::string> items_;
};

// Where a reader left a publication.
struct ReadingPosition {
    std::string spineFile;    // file name of the spine shown, "" when no leaf was shown
    long leafID = 0;          // numeric ID of the leaf shown; 0 when a library page was shown
    std::string libraryPage;  // a page of the library folder (relative path) shown instead
    std::string layoutID;     // the layout tab chosen
    double zoom = 1.0;        // the pages' zoom factor
};

// Zoom factors the reader steps through, and the step from a factor: direction > 0 gives the
// next larger step, < 0 the next smaller, 0 the normal size (1.0). Factors stay within the steps.
double ZoomStep(double current, int direction);

// Reading positions by project identity, the most recently written first; at most kMaxEntries
// publications are remembered.
class ReadingPositions {
  public:
    static constexpr std::size_t kMaxEntries = 200;

    // Reads the store; a missing file is an empty store, lines that cannot be read are skipped.
    void Load(const std::string& path);
    std::optional<ReadingPosition> Find(const std::string& projectFile) const;
    void Put(const std::string& projectFile, const ReadingPosition& position);
    // Writes the store to the path of the last Load; throws folia::Error naming the file.
    void Save() const;
    std::size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        std::string key;
        ReadingPosition position;
    };
    std::string path_;
    std::vector<Entry> entries_;
};

// The recent searches of each publication (criteria and publication data, oldest first), by
// project identity, the most recently written first; at most kMaxEntries publications.
struct StoredSearch {
    std::string criteria;
    std::string publicationData;
    bool operator==(const StoredSearch&) const = default;
};

class RecentSearchStore {
  public:
    static constexpr std::size_t kMaxEntries = 200;

    // Reads the store; a missing file is an empty store, lines that cannot be read are skipped.
    void Load(const std::string& path);
    std::vector<StoredSearch> Find(const std::string& projectFile) const;
    void Put(const std::string& projectFile, const std::vector<StoredSearch>& searches);
    // Writes the store to the path of the last Load; throws folia::Error naming the file.
    void Save() const;

  private:
    std::string path_;
    // One line per search: key, criteria, publication data; a publication's lines together.
    std::vector<std::pair<std::string, std::vector<StoredSearch>>> entries_;
};

}  // namespace folia
