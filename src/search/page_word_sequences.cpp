/*
 * Builds, writes and reads the file of per-page word numbers. While building, AddWord numbers each
 * new word by first use in ids_ and appends its number to sequence_, or, once SpillTo was called,
 * to a spill file in blocks; EndPage records the running total as the next page offset. Write
 * renumbers every id to the word's rank in sorted order and writes magic, page count, word count,
 * offsets and ids. Read maps a plain file or deciphers an enciphered one into memory, Parse checks
 * the header against the file's length, and Page checks a page's ids the first time it is read.
 */
#include "search/page_word_sequences.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "spine/page_cipher.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

constexpr char kMagic[8] = {'F', 'O', 'L', 'W', 'S', 'E', 'Q', '1'};
// 24 bytes: the magic, then the page count and the word count as 64-bit numbers.
constexpr size_t kHeaderSize = sizeof kMagic + 2 * sizeof(uint64_t);

// The file's bytes; an enciphered file is deciphered through a private temporary copy.
std::string ReadSequenceFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a failing status query count as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error("The word sequence file " + path + " does not exist");
    PageCipherState state = GetPageCipherState(path);
    if (state == PageCipherState::OtherKey)
        throw Error("The word sequence file " + path + " is enciphered with another key");
    std::string source = path;
    std::string copy;
    if (state == PageCipherState::Enciphered) {
        copy = GetTempFileName("folia-words");
        if (copy.empty()) throw Error("No temporary file for deciphering " + path);
        // The temporary copy is removed when deciphering fails too, so no deciphered copy is left
        // behind.
        try {
            DecipherCopy(path, copy);
        } catch (...) {
            ::unlink(copy.c_str());
            throw;
        }
        source = copy;
    }
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool failed = in.bad();
    // The copy is removed before any read failure is reported.
    if (!copy.empty()) ::unlink(copy.c_str());
    if (failed) throw Error("The word sequence file " + path + " cannot be read");
    return bytes;
}

}  // namespace

namespace {
// Words held in memory before they are added to the spill file.
constexpr size_t kSpillBlock = 1 << 20;
}  // namespace

// Truncates any earlier file at path, so spilled words of an earlier build are not read back; a
// non-empty spillPath_ is what makes AddWord spill.
void PageWordSequences::SpillTo(const std::string& path) {
    spillPath_ = path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("The word sequence file " + path + " cannot be written");
}

// spilled_ grows by the block written, and EndPage adds it to sequence_.size(), so offsets stay
// positions in the whole sequence across spills.
void PageWordSequences::Spill() {
    std::ofstream out(spillPath_, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(sequence_.data()),
              static_cast<std::streamsize>(sequence_.size() * sizeof(uint32_t)));
    if (!out) throw Error("The word sequence file " + spillPath_ + " cannot be written");
    spilled_ += sequence_.size();
    sequence_.clear();
}

void PageWordSequences::AddWord(std::string_view word, size_t longestWord) {
    // The check comes before each push, so every spilled block holds exactly 1 << 20 ids.
    if (!spillPath_.empty() && sequence_.size() >= kSpillBlock) Spill();
    // An overlong word still takes a position, as kNoWord, so the later words of the page keep
    // their positions.
    if (word.size() > longestWord) {
        sequence_.push_back(kNoWord);
        return;
    }
    auto it = ids_.find(word);
    if (it == ids_.end()) {
        // words_ points at the map's own key, which stays where it is because unordered_map nodes
        // do not move on rehash.
        it = ids_.emplace(std::string(word), static_cast<uint32_t>(words_.size())).first;
        words_.push_back(&it->first);
    }
    sequence_.push_back(it->second);
}

void PageWordSequences::AddPage(const std::vector<std::string>& words, size_t longestWord) {
    for (const std::string& word : words) AddWord(word, longestWord);
    EndPage();
}

void PageWordSequences::Write(const std::string& path, const PageCipherKey* key) {
    // Sorting indices by their words gives order, and rank inverts it: with "b" then "a" added,
    // order = {1, 0} and rank = {1, 0}, so b's first-use id 0 becomes 1.
    std::vector<uint32_t> order(words_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return *words_[a] < *words_[b]; });
    std::vector<uint32_t> rank(words_.size());
    for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
    auto renumber = [&rank](std::vector<uint32_t>& ids) {
        for (uint32_t& id : ids) {
            // kNoWord is no index into rank and is written unchanged.
            if (id != kNoWord) id = rank[id];
        }
    };
    auto write = [](std::ofstream& out, const std::vector<uint32_t>& ids) {
        out.write(reinterpret_cast<const char*>(ids.data()),
                  static_cast<std::streamsize>(ids.size() * sizeof(uint32_t)));
    };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // offsets_ starts with 0, so it holds one entry more than there are pages.
    const uint64_t pages = offsets_.size() - 1, words = words_.size();
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&pages), sizeof pages);
    out.write(reinterpret_cast<const char*>(&words), sizeof words);
    out.write(reinterpret_cast<const char*>(offsets_.data()),
              static_cast<std::streamsize>(offsets_.size() * sizeof(uint64_t)));
    if (!spillPath_.empty()) {
        // The spilled words, block by block, then the ones still in memory.
        std::vector<uint32_t> rest = std::move(sequence_);
        std::ifstream in(spillPath_, std::ios::binary);
        std::vector<uint32_t> block(kSpillBlock);
        // The loop stops when a read fails; the spill file is still removed before the error is
        // thrown.
        for (uint64_t left = spilled_; left > 0 && in;) {
            block.resize(std::min<uint64_t>(left, kSpillBlock));
            in.read(reinterpret_cast<char*>(block.data()),
                    static_cast<std::streamsize>(block.size() * sizeof(uint32_t)));
            renumber(block);
            write(out, block);
            left -= block.size();
        }
        const bool failed = !in;
        in.close();
        ::unlink(spillPath_.c_str());
        if (failed) throw Error("The word sequence file " + spillPath_ + " cannot be read");
        sequence_ = std::move(rest);
    }
    renumber(sequence_);
    write(out, sequence_);
    out.close();
    if (!out) throw Error("The word sequence file " + path + " cannot be written");
    // Encipher works on the finished file, so the stream is closed and checked first.
    if (key) Encipher(path, *key);
}

// Sorted with the same ordering Write ranks by, so a word's place in this list is its id in the
// sequence file.
void PageWordSequences::WriteWordList(const std::string& path) const {
    std::vector<std::string_view> sorted;
    sorted.reserve(words_.size());
    for (const std::string* w : words_) sorted.push_back(*w);
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (std::string_view w : sorted) {
        text += w;
        text += '\0';
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw Error("The word list " + path + " cannot be written");
}

std::vector<std::string> PageWordSequences::ReadWordList(const std::string& path) {
    std::vector<std::string> words;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    // An empty file gives an empty list; a last word without its zero byte rejects the whole file.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\0', start);
        if (end == std::string::npos) return {};  // cut short
        words.emplace_back(text, start, end - start);
    }
    // Sorted and each word once, as the index's terms are; anything else is damage.
    if (std::adjacent_find(words.begin(), words.end(), std::greater_equal<>()) != words.end())
        return {};
    return words;
}

PageWordSequences::~PageWordSequences() {
    Unmap();
}

void PageWordSequences::Unmap() {
    // Resetting map_ and mapSize_ keeps a later Unmap or the destructor from unmapping again.
    if (map_) ::munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
}

void PageWordSequences::Read(const std::string& path, size_t pageCount, size_t wordCount) {
    // Everything is reset first, so a failed Read leaves Loaded() false and no earlier mapping
    // behind.
    offsets_.assign(1, 0);
    sequence_.clear();
    Unmap();
    loaded_ = false;
    path_ = path;
    wordCount_ = wordCount;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error("The word sequence file " + path + " does not exist");
    // Only a plain file is mapped; any other state goes through ReadSequenceFile, which refuses a
    // file enciphered with another key.
    if (GetPageCipherState(path) == PageCipherState::Plain) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            throw Error("The word sequence file " + path + " cannot be read");
        }
        mapSize_ = static_cast<size_t>(st.st_size);
        // An empty file is not mapped, and Parse then refuses it as too short; the mapping stays
        // valid after the descriptor is closed.
        void* map = mapSize_ ? ::mmap(nullptr, mapSize_, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        ::close(fd);
        if (map == MAP_FAILED) {
            mapSize_ = 0;
            throw Error("The word sequence file " + path + " cannot be read");
        }
        map_ = map;
        try {
            Parse(path, std::string_view(static_cast<const char*>(map_), mapSize_), pageCount,
                  wordCount);
        } catch (...) {
            // A refused file leaves nothing mapped.
            Unmap();
            throw;
        }
    } else {
        const std::string bytes = ReadSequenceFile(path);
        Parse(path, bytes, pageCount, wordCount);
        // The words move out of the bytes, which go.
        sequence_.resize(offsets_.back());
        if (!sequence_.empty())
            std::memcpy(sequence_.data(), data_, sequence_.size() * sizeof(uint32_t));
        data_ = sequence_.data();
    }
    // One flag per offset entry with index 0 unused, so Page(n) indexes it by page number.
    checked_.assign(offsets_.size(), 0);
    loaded_ = true;
}

void PageWordSequences::CheckPage(uint32_t page, std::span<const uint32_t> words) const {
    for (uint32_t id : words) {
        // kNoWord passes although it is above every word count.
        if (id != kNoWord && id >= wordCount_)
            throw Error("The word sequence file " + path_ +
                        " is damaged: a word number is out of range");
    }
    // Set only after every id passed, so a damaged page throws again on each read.
    checked_[page] = 1;
}

// Every count of the header is checked against the file's length before anything is sized from
// it, so a damaged number is refused at once instead of asking for gigabytes.
void PageWordSequences::Parse(const std::string& path, std::string_view bytes, size_t pageCount,
                              size_t wordCount) {
    auto damaged = [&path](const std::string& why) {
        return Error("The word sequence file " + path + " is damaged: " + why);
    };
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw damaged("it does not start with a word sequence header");
    uint64_t pages = 0, words = 0;
    std::memcpy(&pages, bytes.data() + sizeof kMagic, sizeof pages);
    std::memcpy(&words, bytes.data() + sizeof kMagic + sizeof pages, sizeof words);
    if (pages != pageCount || words != wordCount)
        throw damaged("it holds " + std::to_string(pages) + " page(s) and " +
                      std::to_string(words) + " word(s), the index " + std::to_string(pageCount) +
                      " and " + std::to_string(wordCount));
    const size_t rest = bytes.size() - kHeaderSize;
    // pages >= rest / 8 means the pages + 1 offsets cannot fit after the header; dividing avoids
    // overflowing (pages + 1) * 8 for a huge count. With rest 24, 2 pages pass, their 3 offsets
    // filling it.
    if (pages >= rest / sizeof(uint64_t))
        throw damaged("the page offsets run past the end of the file");
    const size_t offsetBytes = (pages + 1) * sizeof(uint64_t);
    std::vector<uint64_t> offsets(pages + 1);
    std::memcpy(offsets.data(), bytes.data() + kHeaderSize, offsetBytes);
    // Sorted offsets keep every page's span from running backwards.
    if (offsets[0] != 0 || !std::is_sorted(offsets.begin(), offsets.end()))
        throw damaged("the page offsets are out of order");
    const size_t sequenceBytes = rest - offsetBytes;
    // The last offset is the total id count, so it must equal the remaining bytes over 4: offsets
    // {0, 3, 5} need exactly 20 bytes of ids.
    if (sequenceBytes % sizeof(uint32_t) != 0 || offsets.back() != sequenceBytes / sizeof(uint32_t))
        throw damaged("its length does not match its page offsets");
    offsets_ = std::move(offsets);
    // The header and offsets are a multiple of 8 bytes: the words are aligned in the mapping.
    data_ = reinterpret_cast<const uint32_t*>(bytes.data() + kHeaderSize + offsetBytes);
}

}  // namespace folia
