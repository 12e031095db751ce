#include "search/page_word_sequences.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "support/error.h"

namespace folia {
namespace {

constexpr char kMagic[8] = {'F', 'O', 'L', 'W', 'S', 'E', 'Q', '1'};

}  // namespace

void PageWordSequences::AddPage(const std::vector<std::string>& words, size_t longestWord) {
    for (const std::string& word : words) {
        if (word.size() > longestWord) {
            sequence_.push_back(kNoWord);
            continue;
        }
        auto [it, added] = ids_.try_emplace(word, static_cast<uint32_t>(words_.size()));
        if (added) words_.push_back(&it->first);
        sequence_.push_back(it->second);
    }
    offsets_.push_back(sequence_.size());
}

void PageWordSequences::Write(const std::string& path) {
    std::vector<uint32_t> order(words_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return *words_[a] < *words_[b]; });
    std::vector<uint32_t> rank(words_.size());
    for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
    for (uint32_t& id : sequence_) {
        if (id != kNoWord) id = rank[id];
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint64_t pages = offsets_.size() - 1, words = words_.size();
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&pages), sizeof pages);
    out.write(reinterpret_cast<const char*>(&words), sizeof words);
    out.write(reinterpret_cast<const char*>(offsets_.data()),
              static_cast<std::streamsize>(offsets_.size() * sizeof(uint64_t)));
    out.write(reinterpret_cast<const char*>(sequence_.data()),
              static_cast<std::streamsize>(sequence_.size() * sizeof(uint32_t)));
    out.close();
    if (!out) throw Error("The word sequence file " + path + " cannot be written");
}

bool PageWordSequences::Read(const std::string& path, size_t pageCount, size_t wordCount) {
    offsets_.clear();
    sequence_.clear();
    std::ifstream in(path, std::ios::binary);
    char magic[sizeof kMagic];
    uint64_t pages = 0, words = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !in.read(reinterpret_cast<char*>(&pages), sizeof pages) ||
        !in.read(reinterpret_cast<char*>(&words), sizeof words) || pages != pageCount ||
        words != wordCount)
        return false;
    std::vector<uint64_t> offsets(pages + 1);
    if (!in.read(reinterpret_cast<char*>(offsets.data()),
                 static_cast<std::streamsize>(offsets.size() * sizeof(uint64_t))) ||
        offsets[0] != 0 || !std::is_sorted(offsets.begin(), offsets.end()))
        return false;
    // The words the offsets promise must be in the rest of the file before room is made for them.
    const std::streamoff start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (start < 0 || end < start ||
        offsets.back() > static_cast<uint64_t>(end - start) / sizeof(uint32_t))
        return false;
    in.seekg(start);
    std::vector<uint32_t> sequence(offsets.back());
    if (!in.read(reinterpret_cast<char*>(sequence.data()),
                 static_cast<std::streamsize>(sequence.size() * sizeof(uint32_t))))
        return false;
    for (uint32_t id : sequence) {
        if (id != kNoWord && id >= wordCount) return false;
    }
    offsets_ = std::move(offsets);
    sequence_ = std::move(sequence);
    return true;
}

}  // namespace folia
