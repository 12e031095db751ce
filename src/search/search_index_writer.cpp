/*
 * Builds a full-text Xapian index over a course's pages in a sibling ".new" folder, swaps it in
 * for the live one, and computes the stamps stored with it. BuildSearchIndex reads each page
 * through the caller's PageReader. PageSink feeds each page's words into one reused Xapian
 * document and into PageWordSequences. The index is committed in batches, and the metadata, the
 * word list and the sequences file are written before the folder is synced and renamed into place.
 * The stamp functions hash sizes and modification times, or file bytes, with FNV-1a.
 * RecoverSearchIndex and the final swap share the ".old" aside folder, so an interrupted swap is
 * resolved by the next build.
 */
#include "search/search_index_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xapian.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "search/page_text.h"
#include "search/page_word_sequences.h"
#include "search/word_characters.h"
#include "spine/page_cipher.h"
#include "support/error.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// Record data fields are separated by "\n", so a line break inside a field becomes a space to keep
// exactly four lines.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

struct Fnv1a {
    // The 64-bit FNV-1a offset basis; each byte is xored in, then multiplied by the FNV prime.
    uint64_t h = 1469598103934665603ull;
    void Add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    // Integers go in as their 8 raw bytes in the machine's byte order, so the hash of a number
    // depends on that order.
    void Add(int64_t value) { Add(std::string_view(reinterpret_cast<const char*>(&value), 8)); }
};

std::string Hex(uint64_t value) {
    char buffer[17];
    // Always 16 lower-case hex digits, zero-padded, so each half of a fingerprint has a fixed
    // width.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// Takes the words of a page into its document (a count per word, no positions) and into the
// word sequences.
struct PageSink {
    Xapian::Document* doc;
    PageWordSequences* sequences;
    // Reused buffer, so adding a term does not build a new string each time.
    std::string term;
    static void Add(void* context, std::string_view word) {
        auto& sink = *static_cast<PageSink*>(context);
        // Words longer than kLongestIndexedWord get no term, but every word still reaches the
        // sequences, which are given the limit themselves.
        if (word.size() <= kLongestIndexedWord) {
            sink.term.assign(word);
            // Each add_term call without a position raises the term's count in the document by
            // one, so repeated words weigh more.
            sink.doc->add_term(sink.term);
        }
        sink.sequences->AddWord(word, kLongestIndexedWord);
    }
    static void AddHeading(void* context, std::string_view word) {
        static_cast<PageSink*>(context)->AddWeighted(kHeadingTermPrefix, word);
    }
    void AddWeighted(std::string_view prefix, std::string_view word) {
        term = WeightedTerm(prefix, word);
        // The length limit applies after the prefix is added, so a word short enough for a plain
        // term can still lose its weighted term.
        if (term.size() <= kLongestIndexedWord) doc->add_term(term);
    }
};

// Postings (a word of a page) added to the database between two commits: each commit
// rewrites the last block of nearly every word's posting list, so batches are as large as
// memory allows (about 60 bytes a posting while it waits).
constexpr size_t kPostingsPerBatch = 50000;

// Every file of a folder, then the folder, to the disk; errors are ignored (the index is then
// only less safe against a power cut).
void SyncFolder(const std::string& folder) {
    std::error_code ec;
    // Only the folder's direct entries are synced. If the folder cannot be listed, the loop runs
    // zero times, and an entry that cannot be opened is skipped.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
    // The folder itself is synced last, so the names of its entries reach the disk too.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string AsidePath(const std::string& databasePath) {
    // Holds the previous index while the new one is moved into place.
    return databasePath + ".old";
}

}  // namespace

std::string SearchIndexPath(const std::string& folder, const std::string& indexName) {
    return JoinPath(folder, indexName + ".fts");
}

std::string WeightedTerm(std::string_view prefix, std::string_view word) {
    std::string term(prefix);
    term += UpperCaseText(word);
    return term;
}

std::string EncodeRecordData(const std::string& address, const std::string& title,
                             const std::string& spineFile, const std::string& leafReference) {
    // Four lines, in order: address, title, spine file and leaf reference.
    return OneLine(address) + "\n" + OneLine(title) + "\n" + OneLine(spineFile) + "\n" +
           OneLine(leafReference);
}

std::string ReadPlainPage(const IndexPage& page) {
    // A missing page throws a folia::Error naming its path, rather than giving empty text.
    if (!FileExists(page.pagePath)) throw Error("The page " + page.pagePath + " does not exist");
    return ffgetFileAsString(page.pagePath);
}

std::string IndexFingerprint(const std::string& spineFilePath,
                             const std::vector<IndexPage>& pages) {
    Fnv1a spine, files;
    // The spine half hashes the spine file's bytes; a missing spine file hashes as empty text.
    spine.Add(FileExists(spineFilePath) ? ffgetFileAsString(spineFilePath) : std::string());
    for (const IndexPage& page : pages) {
        struct stat st {};
        const bool found = ::stat(page.pagePath.c_str(), &st) == 0;
        files.Add(page.address);
        // The NUL after the address keeps an address from running into the numbers that follow it.
        files.Add(std::string_view("\0", 1));
        // Each file is represented by its size and its modification time in nanoseconds. A missing
        // file adds -1 for both, so a page appearing or vanishing changes the hash.
        files.Add(found ? static_cast<int64_t>(st.st_size) : -1);
        files.Add(found ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                        : -1);
    }
    // The spine half and the pages half are joined by "-", which ContentFingerprintOf splits on.
    return Hex(spine.h) + "-" + Hex(files.h);
}

namespace {

// Adds a page to a content fingerprint: its address and the bytes of its file, read unless
// they are at hand (stored is what was read of a page that is not enciphered).
void AddPageContent(Fnv1a& files, const IndexPage& page, const std::string* stored = nullptr) {
    files.Add(page.address);
    files.Add(std::string_view("\0", 1));
    if (stored) {
        // The size goes in before the bytes, so the boundary between one page's bytes and the next
        // is part of the hash.
        files.Add(static_cast<int64_t>(stored->size()));
        files.Add(*stored);
    } else if (FileExists(page.pagePath)) {
        const std::string bytes = ffgetFileAsString(page.pagePath);
        files.Add(static_cast<int64_t>(bytes.size()));
        files.Add(bytes);
    } else {
        files.Add(int64_t{-1});
    }
}

std::string ContentFingerprintOf(const std::string& fingerprint, const Fnv1a& files) {
    // Keeps everything before the first "-" (the spine half) and replaces the pages half:
    // "aaaa-bbbb" with pages hash cccc gives "aaaa-cccc".
    return fingerprint.substr(0, fingerprint.find('-')) + "-" + Hex(files.h);
}

}  // namespace

std::string IndexContentFingerprint(const std::string& fingerprint,
                                    const std::vector<IndexPage>& pages) {
    Fnv1a files;
    // Reads every page file in full, in the given order. For unchanged files this gives the value
    // BuildSearchIndex stores under kIndexContentKey, provided the reader returned each plain
    // page's file bytes.
    for (const IndexPage& page : pages) AddPageContent(files, page);
    return ContentFingerprintOf(fingerprint, files);
}

std::string IndexPageFolders(const std::string& spineFilePath,
                             const std::vector<IndexPage>& pages) {
    // Folders are taken relative to the spine file's folder.
    const fs::path base = fs::path(spineFilePath).parent_path();
    std::set<std::string> folders;
    std::string last;
    auto add = [&](const fs::path& file) {
        // With spine /c/course.spine, page file /c/pages/a.htm gives "pages", a page directly in
        // /c gives ".", and a folder outside /c comes out with "..".
        std::string folder = file.parent_path().lexically_relative(base).generic_string();
        if (folder.empty()) folder = ".";
        // last only skips inserting the same folder as the previous call; the set removes every
        // other repeat and sorts the names.
        if (folder != last) folders.insert(folder);
        last = std::move(folder);
    };
    for (const IndexPage& page : pages) {
        add(fs::path(page.pagePath));
        // Both the file's folder and the folder named by its address are listed, since the two can
        // differ.
        add(base / page.address);
    }
    std::string text;
    // Every folder ends with "\n", which IndexQuickFingerprint relies on to find each name.
    for (const auto& folder : folders) text += folder + "\n";
    return text;
}

// Needs no page list: only the spine file and the listed folders are stat-ed. A folder's
// modification time changes when entries are added, removed or renamed in it, but not when a file
// in it is rewritten in place.
std::string IndexQuickFingerprint(const std::string& spineFilePath, const std::string& folders) {
    Fnv1a h;
    auto addTimes = [&h](const std::string& path) {
        struct stat st {};
        const bool found = ::stat(path.c_str(), &st) == 0;
        h.Add(found ? static_cast<int64_t>(st.st_size) : -1);
        h.Add(found ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                    : -1);
    };
    addTimes(spineFilePath);
    const fs::path base = fs::path(spineFilePath).parent_path();
    size_t start = 0;
    // Walks the newline-terminated names; any text after the last "\n" is ignored.
    for (size_t nl = folders.find('\n'); nl != std::string::npos;
         start = nl + 1, nl = folders.find('\n', start)) {
        const std::string folder = folders.substr(start, nl - start);
        // The folder name is hashed along with its times, so renaming a listed folder changes the
        // result.
        h.Add(folder);
        addTimes((base / folder).string());
    }
    return Hex(h.h);
}

IndexStamp MakeIndexStamp(const std::string& spineFilePath, const std::vector<IndexPage>& pages) {
    IndexStamp stamp;
    // The folders come first because the quick fingerprint is computed from that list.
    stamp.folders = IndexPageFolders(spineFilePath, pages);
    stamp.quick = IndexQuickFingerprint(spineFilePath, stamp.folders);
    stamp.fingerprint = IndexFingerprint(spineFilePath, pages);
    return stamp;
}

void RecoverSearchIndex(const std::string& databasePath) {
    const std::string aside = AsidePath(databasePath);
    std::error_code ec;
    // Without an aside there is nothing to do. If the database also exists, the aside is the older
    // index and is dropped. If only the aside exists, it is the last complete index and goes back
    // in place. Errors are ignored.
    if (!fs::exists(aside, ec)) return;
    if (fs::exists(databasePath, ec))
        fs::remove_all(aside, ec);
    else
        fs::rename(aside, databasePath, ec);
}

IndexBuildResult BuildSearchIndex(const std::string& databasePath,
                                  const std::vector<IndexPage>& pages, const PageReader& reader,
                                  const IndexStamp& stamp, const IndexProgress& progress,
                                  const std::atomic<bool>* cancel) {
    IndexBuildResult result;
    const std::string building = databasePath + ".new";
    const std::string aside = AsidePath(databasePath);
    std::error_code ec;
    // Resolves a swap that an earlier build left unfinished before anything else is touched, then
    // drops any half-built folder left behind.
    RecoverSearchIndex(databasePath);
    fs::remove_all(building, ec);
    bool enciphered = false;
    try {
        Xapian::WritableDatabase db(
            building, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC | Xapian::DB_NO_TERMLIST);
        PageWordSequences sequences;
        // The spill file lives inside the building folder, so it goes away with that folder on
        // failure or cancel.
        sequences.SpillTo(JoinPath(building, "folia-words.spill"));
        // One document and one term buffer serve every page.
        Xapian::Document doc;
        PageSink sink{nullptr, &sequences, {}};
        Fnv1a content;
        size_t postings = 0;  // since the last commit
        for (size_t i = 0; i < pages.size(); ++i) {
            // Checked before each page; a cancel leaves the live index untouched.
            if (cancel && cancel->load()) {
                result.cancelled = true;
                break;
            }
            const IndexPage& page = pages[i];
            std::string bytes;
            try {
                bytes = reader(page);
            } catch (const std::exception& e) {
                // An unreadable page is listed in problems and gets no document, but it still
                // counts in the content fingerprint, through its file, and in progress.
                result.problems.push_back(e.what());
                AddPageContent(content, page);
                if (progress) progress(i + 1, pages.size());
                continue;
            }
            // The bytes read are the file's unless the page is stored enciphered.
            AddPageContent(content, page, page.enciphered ? nullptr : &bytes);
            // Once any page is enciphered, the sequences file is written with the key.
            enciphered = enciphered || page.enciphered;
            // The shared document is emptied of the previous page's terms and values; its data is
            // overwritten below.
            doc.clear_terms();
            doc.clear_values();
            sink.doc = &doc;
            std::string title = ExtractPageWords(bytes, PageSink::Add, &sink, PageSink::AddHeading);
            // Marks the page boundary in the sequences after all of the page's words.
            sequences.EndPage();
            // The title found in the page wins; otherwise the title given with the page is used.
            if (title.empty()) title = page.title;
            uint32_t titleWords = 0;
            // Title words get the title prefix; titleWords counts every word, including any
            // dropped for length.
            ForEachWord(title, [&sink, &titleWords](std::string_view w) {
                sink.AddWeighted(kTitleTermPrefix, w);
                ++titleWords;
            });
            // Stored with sortable_serialise, so the slot's bytes compare in numeric order.
            doc.add_value(kTitleLengthSlot, Xapian::sortable_serialise(titleWords));
            doc.set_data(EncodeRecordData(page.address, title, page.spineFile, page.leafReference));
            db.add_document(doc);
            // Written out in batches, so that memory stays the same whatever the number of
            // pages.
            ++result.pagesIndexed;
            // termlist_count is the number of distinct terms, so with 500 per page a commit falls
            // about every 100 pages.
            postings += doc.termlist_count();
            if (postings >= kPostingsPerBatch) {
                db.commit();
                postings = 0;
            }
            if (progress) progress(i + 1, pages.size());
        }
        // A cancelled build is discarded whole, along with pages already committed into the .new
        // folder.
        if (result.cancelled) {
            db.close();
            fs::remove_all(building, ec);
            return result;
        }
        db.set_metadata(kIndexFormatKey, kIndexFormat);
        db.set_metadata(kIndexFingerprintKey, stamp.fingerprint);
        // The content fingerprint is stored only with a non-empty fingerprint, because it borrows
        // that fingerprint's spine half.
        if (!stamp.fingerprint.empty())
            db.set_metadata(kIndexContentKey, ContentFingerprintOf(stamp.fingerprint, content));
        db.set_metadata(kIndexFoldersKey, stamp.folders);
        db.set_metadata(kIndexQuickKey, stamp.quick);
        // The number of distinct words the sequences saw.
        db.set_metadata(kIndexTermCountKey, std::to_string(sequences.DistinctWords()));
        db.commit();
        db.close();
        // The key is read from the settings only when some page was enciphered.
        const PageCipherKey key = enciphered ? PageCipherKey::FromSettings() : PageCipherKey{};
        // Written into the building folder after the database is closed, so both files move into
        // place with it.
        sequences.WriteWordList(JoinPath(building, PageWordSequences::kWordListName));
        sequences.Write(JoinPath(building, PageWordSequences::kFileName),
                        enciphered ? &key : nullptr);
    } catch (const Xapian::Error& e) {
        // Any failure removes the partial folder; Xapian errors become a folia::Error naming the
        // index, and other errors pass on unchanged.
        fs::remove_all(building, ec);
        throw Error("The search index " + databasePath +
                    " cannot be written: " + e.get_description());
    } catch (...) {
        fs::remove_all(building, ec);
        throw;
    }
    // The database is written without waiting for the disk, batch after batch; all of it
    // reaches the disk once, before it is put in place.
    SyncFolder(building);
    // Old aside, new in, old removed: at every moment one complete index is at databasePath or
    // aside, where RecoverSearchIndex finds it.
    const bool hadOld = fs::exists(databasePath, ec);
    // ec stays set when this rename fails, so the second rename is skipped.
    if (hadOld) fs::rename(databasePath, aside, ec);
    if (!ec) fs::rename(building, databasePath, ec);
    if (ec) {
        // The message is kept before ec is reused by the clean-up calls.
        const std::string why = ec.message();
        // Puts the old index back only when nothing is at databasePath, so a new index that did
        // arrive is kept.
        if (hadOld && !fs::exists(databasePath, ec)) fs::rename(aside, databasePath, ec);
        fs::remove_all(building, ec);
        throw Error("The search index " + databasePath + " cannot be put in place: " + why);
    }
    // If this removal fails the aside remains, and the next RecoverSearchIndex drops it because
    // databasePath exists.
    fs::remove_all(aside, ec);
    return result;
}

}  // namespace folia
