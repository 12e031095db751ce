#include "dbpages/ez_rep_words.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace folia {
namespace {

TEST(ezRepWords, AppliesWordByWordInListOrder) {
    ezRepWords words;
    words.LoadText("colour|color,centre|center,a|b,b|c,c|a,noBar, x|y");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"colour centre", "color center"},
        {"Colour", "Colour"},       // case-sensitive
        {"a", "a"},                 // a->b->c->a: chains in order, never loops back
        {"b", "a"},                 // b->c->a
        {"c  colour", "a  color"},  // consecutive blanks keep an empty word
        {"x", "x"},                 // the entry is " x": blanks are not trimmed
        {" x", " x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(words.Apply(c.in), c.out) << c.in;
    ASSERT_EQ(words.FromWords().size(), 7u);
    EXPECT_EQ(words.FromWords()[5], "");  // entry without "|"
    EXPECT_EQ(words.FromWords()[6], " x");
}

TEST(ezRepWords, ChainsAreAppliedOnlyForwards) {
    ezRepWords words;
    words.LoadText("b|c,a|b");
    EXPECT_EQ(words.Apply("a"), "b");
    EXPECT_EQ(words.Apply("b"), "c");
}

TEST(ezRepWords, MissingFileLeavesTheListEmptyAndLineBreaksStay) {
    test::TempDir dir;
    ezRepWords words;
    words.Load(dir / "repWords.ezh");
    EXPECT_TRUE(words.FromWords().empty());
    EXPECT_EQ(words.Apply("colour"), "colour");
    words.Load(dir.Write("repWords.ezh", "colour|color,\r\ncentre|center"));
    EXPECT_EQ(words.Apply("colour centre"), "color centre");
    EXPECT_EQ(words.FromWords()[1], "\r\ncentre");
    // A file in the publication's code page (windows-1252) matches accented form values, which
    // arrive as UTF-8; a UTF-8 file is taken as it is.
    struct Case {
        const char* bytes;
    } files[] = {{"caf\xE9|coffee,na\xEFve|naive"}, {"caf\xC3\xA9|coffee,na\xC3\xAFve|naive"}};
    for (const auto& f : files) {
        words.Load(dir.Write("repWords.ezh", f.bytes));
        EXPECT_EQ(words.Apply("caf\xC3\xA9 na\xC3\xAFve"), "coffee naive") << f.bytes;
    }
}

}  // namespace
}  // namespace folia
