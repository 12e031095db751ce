#pragma once
// Builds the full-text index of one spine: a Xapian database with one document per distinct
// page in reading order, holding the page's words with their counts (no positions) and the data
// of its result record, and beside it the words of each page in order (page_word_sequences.h).

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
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

// What decides that an index is out of date: the content of the spine file and, for each page,
// its address, the size and the modification time of its file.
std::string IndexFingerprint(const std::string& spineFilePath, const std::vector<IndexPage>& pages);
// What still shows an index to be current when its fingerprint no longer does because only
// modification times changed (a checkout, or a copy that did not keep them): the spine part of
// the fingerprint and, for each page, its address and the bytes of its file.
std::string IndexContentFingerprint(const std::string& fingerprint,
                                    const std::vector<IndexPage>& pages);

// The folders holding the pages and their page definitions, relative to the spine file's
// folder, sorted, one a line.
std::string IndexPageFolders(const std::string& spineFilePath, const std::vector<IndexPage>& pages);
// What an index is checked against when it is opened, without reading the spine or a page: the
// size and modification time of the spine file and the modification time of each of folders
// (as IndexPageFolders gives them). A page added, removed or renamed, and every save that writes
// a new file and renames it into place, changes the time of its folder.
std::string IndexQuickFingerprint(const std::string& spineFilePath, const std::string& folders);

// What an index is stamped with when it is built.
// A stamp of a fingerprint alone has no quick part: such an index is checked in full when it
// is opened.
struct IndexStamp {
    IndexStamp() = default;
    IndexStamp(std::string full) : fingerprint(std::move(full)) {}  // NOLINT: a fingerprint alone
    IndexStamp(const char* full) : fingerprint(full) {}             // NOLINT: a fingerprint alone
    std::string fingerprint;  // IndexFingerprint; none: the index is never found out of date
    std::string folders;      // IndexPageFolders
    std::string quick;        // IndexQuickFingerprint of the folders
};
// The stamp of an index built now from the spine and its pages. The quick part is taken before
// the full one, so that a change made while the pages are read shows at the next opening.
IndexStamp MakeIndexStamp(const std::string& spineFilePath, const std::vector<IndexPage>& pages);

// Builds the database in a new folder beside databasePath (databasePath + ".new") and puts it in
// place when done: the old index is renamed aside (databasePath + ".old"), the new one renamed
// in, then the old one removed, so a reader never sees half an index and a killed build never
// leaves none. Unreadable pages are reported and skipped. When any page is enciphered, the word
// sequences are enciphered with the reader's cipher key. Throws folia::Error naming the
// database when it cannot be written.
IndexBuildResult BuildSearchIndex(const std::string& databasePath,
                                  const std::vector<IndexPage>& pages, const PageReader& reader,
                                  const IndexStamp& stamp, const IndexProgress& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

// Puts right what a killed build left at databasePath: an index set aside and not replaced is
// put back; one set aside beside its replacement is removed. Errors are ignored (the folder may
// be read-only).
void RecoverSearchIndex(const std::string& databasePath);

// Reads a page file from disk as it is (for pages that are not enciphered).
std::string ReadPlainPage(const IndexPage& page);

// Metadata keys of the database.
inline constexpr const char* kIndexFingerprintKey = "folia.fingerprint";
inline constexpr const char* kIndexContentKey = "folia.content";
inline constexpr const char* kIndexFoldersKey = "folia.folders";
inline constexpr const char* kIndexQuickKey = "folia.quick";
inline constexpr const char* kIndexTermCountKey = "folia.termcount";
inline constexpr const char* kIndexFormatKey = "folia.format";
// 3: the title and headings of each page are held as weighted terms too.
inline constexpr const char* kIndexFormat = "3";
// The longest word the index keeps (Xapian's term limit, in bytes).
inline constexpr size_t kLongestIndexedWord = 240;

// Terms that weigh a page's title and its headings (H1 to H6) in the relevance order: the
// prefix and the word in upper case. No word holds the prefix's first byte, so they never mix
// with the page's words, and the word list leaves them out.
inline constexpr std::string_view kTitleTermPrefix = "\x01T";
inline constexpr std::string_view kHeadingTermPrefix = "\x01H";
std::string WeightedTerm(std::string_view prefix, std::string_view word);
// The value slot of a document that holds the number of words of its title.
inline constexpr unsigned kTitleLengthSlot = 0;
inline bool IsWeightedTerm(std::string_view term) {
    return !term.empty() && term[0] == '\x01';
}

// The record data of a document: the result fields joined by line feeds.
std::string EncodeRecordData(const std::string& address, const std::string& title,
                             const std::string& spineFile, const std::string& leafReference);

}  // namespace folia
