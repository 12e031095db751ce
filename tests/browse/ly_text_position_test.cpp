// The highlight position rule: stored values as the backward walk computes them, and finding
// the characters again from them.
#include "browse/ly_text_position.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace folia {
namespace {

// Runs from (text, element chain) pairs; only the lengths matter to the rule.
std::vector<lyTextRun> Runs(std::initializer_list<std::pair<std::string, std::vector<int32_t>>> r) {
    std::vector<lyTextRun> runs;
    for (const auto& [text, chain] : r) runs.push_back({static_cast<long>(text.size()), chain});
    return runs;
}

TEST(TextPosition, WalkAndFindAgain) {
    // BODY 0 holds H1 1, P 2 (with B 3 inside), P 4.
    const auto page = Runs({{"Title Text", {1, 0}},
                            {"abcdefghij", {2, 0}},
                            {"Hello ", {4, 0}},
                            {"world", {3, 4, 0}},
                            {" foo", {4, 0}}});
    struct Case {
        const char* what;
        long start, length;
        int32_t element;
        lyTextSelectionPosition expected;
    };
    const Case cases[] = {
        // Characters 5 to 9 of a plain paragraph: offset 4, count 5, anchored on the element
        // holding the character before the paragraph's text.
        {"plain paragraph", 10 + 4, 5, 2, {1, 4, 5}},
        {"paragraph from its first character", 10, 3, 2, {1, 0, 3}},
        // After an inline element of the paragraph the walk stops in that element.
        {"after a bold word", 10 + 10 + 6 + 5 + 1, 3, 4, {3, 1, 3}},
        {"inside the bold word", 10 + 10 + 6 + 1, 3, 3, {4, 1, 3}},
        {"across the bold word", 10 + 10 + 3, 10, 4, {2, 3, 10}},
    };
    for (const Case& c : cases) {
        auto position = TextSelectionPosition(page, c.start, c.length, c.element);
        ASSERT_TRUE(position) << c.what;
        EXPECT_EQ(*position, c.expected) << c.what;
        EXPECT_EQ(FindTextSelection(page, *position), c.start) << c.what;
    }
}

TEST(TextPosition, SelectionAcrossParagraphsIsKeptPerParagraph) {
    // BODY 0 holds H1 1, P 2, blanks of its own, P 4 (with B 3 inside).
    const auto page = Runs({{"Title Text", {1, 0}},
                            {"abcdefghij", {2, 0}},
                            {"\n", {0}},
                            {"Hello ", {4, 0}},
                            {"world", {3, 4, 0}},
                            {" foo", {4, 0}}});
    // Within one paragraph (also across its bold word): one record, as before.
    for (auto [start, length, element] : {std::tuple{14L, 5L, 2}, std::tuple{24L, 10L, 4}}) {
        auto positions = SelectionPositions(page, start, length, element);
        ASSERT_EQ(positions.size(), 1u) << start;
        EXPECT_EQ(positions[0], *TextSelectionPosition(page, start, length, element));
    }
    // From "fghij" of the first paragraph to "Hel" of the second: each part found again where it
    // was, together covering every character selected.
    const long start = 15, length = 5 + 1 + 3;
    // One record would lead elsewhere.
    EXPECT_NE(FindTextSelection(page, *TextSelectionPosition(page, start, length, 0)), start);
    auto positions = SelectionPositions(page, start, length, 0);
    ASSERT_EQ(positions.size(), 3u);
    long covered = start;
    for (const auto& p : positions) {
        EXPECT_EQ(FindTextSelection(page, p), covered);
        covered += p.charCount;
    }
    EXPECT_EQ(covered, start + length);
}

TEST(TextPosition, StartOfTheText) {
    // The walk reaches the start: the element anchors itself and counts the characters passed,
    // so a selection of the first characters has offset 0.
    const auto page = Runs({{"Title Text", {1, 0}}, {"xy", {2, 0}}});
    for (long start : {0L, 2L}) {
        auto position = TextSelectionPosition(page, start, 3, 1);
        ASSERT_TRUE(position);
        EXPECT_EQ(*position, (lyTextSelectionPosition{1, static_cast<int32_t>(start), 3}));
        EXPECT_EQ(FindTextSelection(page, *position), start);
    }
}

TEST(TextPosition, FindPrefersTheElementAfterTheAnchor) {
    // The same text twice: the stored values also fit a start in the heading (walking to the
    // start of the text), but the paragraph right after the anchor is the one meant.
    const auto page = Runs({{"Title Text", {1, 0}}, {"Title Text", {2, 0}}});
    lyTextSelectionPosition stored{1, 4, 5};
    EXPECT_EQ(FindTextSelection(page, stored), 14);
}

TEST(TextPosition, ChangedPageFindsNothing) {
    const auto page = Runs({{"Title", {1, 0}}, {"abc", {2, 0}}});
    EXPECT_FALSE(FindTextSelection(page, {1, 4, 5}));     // too short now
    EXPECT_FALSE(FindTextSelection(page, {7, 0, 2}));     // no such anchor
    EXPECT_FALSE(FindTextSelection(page, {1, 0, 0}));     // nothing to mark
    EXPECT_FALSE(TextSelectionPosition(page, 20, 1, 2));  // beyond the text
}

}  // namespace
}  // namespace folia
