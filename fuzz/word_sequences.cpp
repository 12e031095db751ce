// The index's word-sequence file (folia-words.bin). The page and word counts the index would
// give are taken from the file's own header when they are small enough for a real index, so
// that the reader gets past the header check; otherwise fixed small counts are used.

#include <cstring>

#include "fuzz_input.h"
#include "search/page_word_sequences.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t pages = 4, words = 64;
    if (size >= 24) {
        uint64_t headerPages = 0, headerWords = 0;
        std::memcpy(&headerPages, data + 8, sizeof headerPages);
        std::memcpy(&headerWords, data + 16, sizeof headerWords);
        if (headerPages <= (1u << 16)) pages = headerPages;
        if (headerWords <= (1u << 20)) words = headerWords;
    }
    const std::string path =
        folia::fuzz::WriteInput(folia::PageWordSequences::kFileName, data, size);
    folia::PageWordSequences sequences;
    try {
        sequences.Read(path, pages, words);
        for (uint32_t page = 1; page <= pages; ++page) sequences.Page(page);
    } catch (const folia::Error&) {
    }
    return 0;
}
