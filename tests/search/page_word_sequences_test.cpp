// The word-sequence file: a file written by the index reads back; a file that does not fit the
// index, or whose header promises more than the file holds, is refused without reading further.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "search/page_word_sequences.h"

namespace folia {
namespace {

std::string Bytes(const std::vector<uint64_t>& header, const std::vector<uint32_t>& words) {
    std::string out = "FOLWSEQ1";
    out.append(reinterpret_cast<const char*>(header.data()), header.size() * sizeof(uint64_t));
    out.append(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t));
    return out;
}

TEST(PageWordSequencesTest, ReadsWhatWasWritten) {
    test::TempDir dir;
    PageWordSequences written;
    written.AddPage({"salt", "marsh", "salt"}, 10);
    written.AddPage({"tide", "averyveryverylongword"}, 10);
    written.Write(dir / PageWordSequences::kFileName);

    PageWordSequences read;
    ASSERT_TRUE(read.Read(dir / PageWordSequences::kFileName, 2, 3));
    // Words numbered in sorted order: marsh 0, salt 1, tide 2.
    EXPECT_EQ(std::vector<uint32_t>(read.Page(1).begin(), read.Page(1).end()),
              (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(std::vector<uint32_t>(read.Page(2).begin(), read.Page(2).end()),
              (std::vector<uint32_t>{2, PageWordSequences::kNoWord}));
    EXPECT_FALSE(read.Read(dir / PageWordSequences::kFileName, 3, 3));  // another index
}

TEST(PageWordSequencesTest, RefusesFilesThatDoNotHoldWhatTheirHeaderSays) {
    const uint64_t kHuge = uint64_t{1} << 61;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated header", std::string("FOLWSEQ1\x01\0\0", 11)},
        {"wrong magic", Bytes({1, 2, 0, 1}, {0}).replace(0, 1, "X")},
        {"offsets not starting at 0", Bytes({1, 2, 1, 1}, {0})},
        {"offsets going back", Bytes({2, 2, 0, 2, 1}, {0, 1})},
        {"sequence shorter than its offsets", Bytes({1, 2, 0, 3}, {0, 1})},
        {"sequence far longer than the file", Bytes({1, 2, 0, kHuge}, {0, 1})},
        {"last offset at the top of the range", Bytes({1, 2, 0, UINT64_MAX}, {0})},
        {"word number beyond the word list", Bytes({1, 2, 0, 2}, {0, 2})},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageWordSequences read;
        EXPECT_FALSE(read.Read(dir.Write(PageWordSequences::kFileName, c.bytes), 1, 2));
        EXPECT_FALSE(read.Loaded());
    }
}

}  // namespace
}  // namespace folia
