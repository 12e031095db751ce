#pragma once
// The words of every page in order, as numbers into the index's sorted word list. Kept in a file
// beside the Xapian tables, so that phrases and NEAR are checked by scanning pages in memory
// instead of looking up a position list per page and word.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace folia {

class PageWordSequences {
  public:
    // A word the index does not keep (longer than its term limit).
    static constexpr uint32_t kNoWord = UINT32_MAX;
    // The file's name inside the database folder.
    static constexpr const char* kFileName = "folia-words.bin";

    // Building: adds the next page's words.
    void AddPage(const std::vector<std::string>& words, size_t longestWord);
    size_t DistinctWords() const { return words_.size(); }
    // Numbers the words by their sorted order (the index's term order) and writes the file.
    // Throws folia::Error naming the file when it cannot be written.
    void Write(const std::string& path);

    // Reading: false when the file is missing or does not fit an index of that many pages
    // and words (the caller then uses the index's own positions).
    bool Read(const std::string& path, size_t pageCount, size_t wordCount);
    bool Loaded() const { return !offsets_.empty(); }
    // The word numbers of page n (from 1); position p of the index is element p - 1.
    std::span<const uint32_t> Page(uint32_t page) const {
        return {sequence_.data() + offsets_[page - 1], sequence_.data() + offsets_[page]};
    }

  private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<const std::string*> words_;  // by first use
    std::vector<uint32_t> sequence_;
    std::vector<uint64_t> offsets_{0};
};

}  // namespace folia
