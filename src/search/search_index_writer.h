#pragma once
// Builds the full-text index of one spine: a Xapian database with one document per distinct
// page in reading order, holding the page's words with their positions and the data of its
// result record.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace folia {

// One page to index, as the spine gives it.
struct IndexPage {
    std::string address;        // page address written as the result's link target
    std::string title;          // used when the page has no title of its own
    std::string spineFile;      // FileName of the spine
    std::string leafReference;  // the leaf's key ("-%-" and the leaf ID for a leaf without one)
    std::string pagePath;       // absolute path of the page's HTML file
    bool enciphered = false;    // the file is stored enciphered
};

// Returns the page's bytes (deciphered); throws folia::Error naming the file when it cannot.
using PageReader = std::function<std::string(const IndexPage&)>;
// Called after each page with the number of pages done and the total.
using IndexProgress = std::function<void(size_t done, size_t total)>;

struct IndexBuildResult {
    size_t pagesIndexed = 0;
    std::vector<std::string> problems;  // one line per page that was skipped
    bool cancelled = false;
};

// The database folder of an index: folder + "/" + index name + ".fts".
std::string SearchIndexPath(const std::string& folder, const std::string& indexName);

// Builds the database in a new folder beside databasePath and puts it in place when done, so
// a reader never sees half an index. Unreadable pages are reported and skipped. Throws
// folia::Error naming the database when it cannot be written.
IndexBuildResult BuildSearchIndex(const std::string& databasePath,
                                  const std::vector<IndexPage>& pages, const PageReader& reader,
                                  const std::string& fingerprint,
                                  const IndexProgress& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

// Reads a page file from disk as it is (for pages that are not enciphered).
std::string ReadPlainPage(const IndexPage& page);

// Metadata keys of the database.
inline constexpr const char* kIndexFingerprintKey = "folia.fingerprint";
inline constexpr const char* kIndexTermCountKey = "folia.termcount";
inline constexpr const char* kIndexFormatKey = "folia.format";
// The longest word the index keeps (Xapian's term limit, in bytes).
inline constexpr size_t kLongestIndexedWord = 240;

// The record data of a document: the result fields joined by line feeds.
std::string EncodeRecordData(const std::string& address, const std::string& title,
                             const std::string& spineFile, const std::string& leafReference);

}  // namespace folia
