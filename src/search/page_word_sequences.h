#pragma once
// The words of every page in order, as numbers into the index's sorted word list. Kept in a file
// beside the Xapian tables, so that phrases and NEAR are checked by scanning pages in memory; the
// Xapian tables hold no positions. For a publication whose pages are enciphered, the file is
// enciphered with the page cipher, so that the text of its pages cannot be read back from it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folia {

struct PageCipherKey;

class PageWordSequences {
  public:
    // A word the index does not keep (longer than its term limit).
    static constexpr uint32_t kNoWord = UINT32_MAX;
    // The file's name inside the database folder.
    static constexpr const char* kFileName = "folia-words.bin";
    // The sorted word list's file name inside the database folder: each word followed by a
    // zero byte.
    static constexpr const char* kWordListName = "folia-wordlist.bin";
    // Writes the distinct words added, sorted (the index's term order). Throws folia::Error
    // naming the file when it cannot be written.
    void WriteWordList(const std::string& path) const;
    // The words of a word list file; empty when it cannot be read.
    static std::vector<std::string> ReadWordList(const std::string& path);

    // Building: the words of the next page, one by one, then EndPage. With a spill file, the
    // words are kept there as they come, in blocks, so that memory holds the word list and the
    // page offsets only; Write removes it.
    void SpillTo(const std::string& path);
    void AddWord(std::string_view word, size_t longestWord);
    void EndPage() { offsets_.push_back(spilled_ + sequence_.size()); }
    void AddPage(const std::vector<std::string>& words, size_t longestWord);
    size_t DistinctWords() const { return words_.size(); }
    // Numbers the words by their sorted order (the index's term order) and writes the file,
    // enciphered with key when one is given. Throws folia::Error naming the file when it cannot
    // be written.
    void Write(const std::string& path, const PageCipherKey* key = nullptr);

    // Reading: a plain file is mapped into memory, so that opening reads its header and page
    // offsets only; an enciphered file is deciphered with the reader's key and read whole.
    // Throws folia::Error naming the file when it is missing, enciphered with another key, or
    // its header and offsets are damaged or do not fit an index of that many pages and words.
    void Read(const std::string& path, size_t pageCount, size_t wordCount);
    bool Loaded() const { return loaded_; }
    // The word numbers of page n (from 1); position p of the page is element p - 1. A page's
    // word numbers are checked against the word count when it is first read: throws
    // folia::Error naming the file when one is out of range.
    std::span<const uint32_t> Page(uint32_t page) const {
        std::span<const uint32_t> words{data_ + offsets_[page - 1], data_ + offsets_[page]};
        if (!checked_[page]) CheckPage(page, words);
        return words;
    }

    PageWordSequences() = default;
    ~PageWordSequences();
    PageWordSequences(const PageWordSequences&) = delete;
    PageWordSequences& operator=(const PageWordSequences&) = delete;

  private:
    // Checks the header and offsets of the file's bytes and points data_ at its words.
    void Parse(const std::string& path, std::string_view bytes, size_t pageCount, size_t wordCount);
    void CheckPage(uint32_t page, std::span<const uint32_t> words) const;
    void Unmap();

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> words_;  // by first use
    std::vector<uint32_t> sequence_;
    std::vector<uint64_t> offsets_{0};
    bool loaded_ = false;
    // Reading: the words of every page, in the mapped file or in sequence_.
    const uint32_t* data_ = nullptr;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    std::string path_;
    size_t wordCount_ = 0;
    mutable std::vector<uint8_t> checked_;  // pages whose word numbers were checked
    std::string spillPath_;
    uint64_t spilled_ = 0;  // words already in the spill file
    void Spill();
};

}  // namespace folia
