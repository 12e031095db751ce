/*
 * Checks the small string helpers against fixed inputs and expected outputs; the few that touch
 * the disk each work in a fresh temporary folder, so no test depends on another.
 */
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "support/error.h"
#include "support/files.h"
#include "support/html_text.h"
#include "support/text.h"

namespace folia {
namespace {

TEST(Text, SmallHelpers) {
    EXPECT_EQ(ZeroPad(7, 4), "0007");
    // ZeroPad never truncates: a value with more digits than the width, such as 12345 at width 4,
    // comes back whole.
    EXPECT_EQ(ZeroPad(12345, 4), "12345");
    EXPECT_EQ(EnsureLeadingBackslash("pages"), "\\pages");
    EXPECT_EQ(EnsureLeadingBackslash("\\pages"), "\\pages");
    EXPECT_EQ(EnsureLeadingBackslash(""), "");
    // ReplaceAll scans left to right without overlap, so in "aaa" the first two letters become "b"
    // and the third stays, giving "ba"; an empty pattern leaves the text as it was.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ".."), "a..b..c");  // replacement not searched again
    // The cases pair each flag setting with its result: with the third flag set, a trailing
    // backslash yields the last folder name, and with the second set, forward slashes split the
    // path.
    EXPECT_EQ(FileNameFromPath("C:\\lib\\page.htm", false, false), "page.htm");
    EXPECT_EQ(FileNameFromPath("C:\\lib\\images\\", false, true), "images");
    EXPECT_EQ(FileNameFromPath("a/b/c.htm", true, false), "c.htm");
    // Per these cases, punctuation and spaces are dropped while characters listed in the third
    // argument are kept, and the second argument keeps spaces.
    EXPECT_EQ(CleanName("Hello, World_1!", false, "_"), "HelloWorld_1");
    EXPECT_EQ(CleanName("Hello, World", true, ""), "Hello World");
}

TEST(Text, EscapeControlCharactersKeepsALogEntryOnOneLine) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain C:\\lib\\page.htm caf\xC3\xA9", "plain C:\\lib\\page.htm caf\xC3\xA9"},
        {"a\r\n2024-01-01 forged", "a\\r\\n2024-01-01 forged"},
        {"tab\there", "tab\\there"},
        {"bell\x07 esc\x1B[31m del\x7F", "bell\\x07 esc\\x1B[31m del\\x7F"},
        {"next\xC2\x85line sep\xE2\x80\xA8", "next\\u0085line sep\\u2028"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.in), c.out) << c.in;
    // The string is built with an explicit length of 5 so the embedded NUL reaches the function; a
    // plain C string would end there.
    EXPECT_EQ(EscapeControlCharacters(std::string("nul\0x", 5)), "nul\\x00x");
}

TEST(Text, SortPairsByKeySortsOnlyTheRange) {
    std::vector<std::pair<int32_t, std::string>> pairs{
        {9, "z"}, {3, "c"}, {1, "a"}, {2, "b"}, {0, "end"}};
    // Only the elements at indices 1 through 3 (keys 3, 1, 2) are reordered to 1, 2, 3; the first
    // and last elements stay where they were.
    SortPairsByKey(pairs, 1, 3);
    EXPECT_EQ(pairs[0].second, "z");
    EXPECT_EQ(pairs[1].second, "a");
    EXPECT_EQ(pairs[2].second, "b");
    EXPECT_EQ(pairs[3].second, "c");
    EXPECT_EQ(pairs[4].second, "end");
}

TEST(Text, UniqueTempFileNameCreatesTheNextFreeName) {
    test::TempDir dir;
    // With an empty extension the name ends in ".ezt"; the four-digit counter starts at 0000 and
    // the file is created, so the next call gets 0001.
    EXPECT_EQ(UniqueTempFileName(dir.path(), "full_result", ""), "full_result0000.ezt");
    EXPECT_TRUE(FileExists(dir / "full_result0000.ezt"));
    EXPECT_EQ(UniqueTempFileName(dir.path(), "full_result", ""), "full_result0001.ezt");
    EXPECT_EQ(UniqueTempFileName(dir.path(), "res", "htm"), "res0000.htm");
    EXPECT_THROW(UniqueTempFileName(dir / "missing", "x", "htm"), Error);
}

TEST(Text, ReplaceInFile) {
    test::TempDir dir;
    // A missing file gives false; an existing one has every occurrence replaced and gives true.
    EXPECT_FALSE(ReplaceInFile(dir / "none.htm", "a", "b"));
    std::string page = dir.Write("p.htm", "one two one");
    EXPECT_TRUE(ReplaceInFile(page, "one", "three"));
    EXPECT_EQ(ffgetFileAsString(page), "three two three");
}

TEST(HtmlText, SplitHTMLPage) {
    // The body tags are found case-insensitively: the head ends with the opening tag and its
    // attributes, the body keeps the line break after it, and the line break before the closing
    // tag is dropped.
    SplitPage p = SplitHTMLPage("<html><Body class=x>\r\n<p>text</p>\r\n</BODY></html>");
    EXPECT_EQ(p.head, "<html><Body class=x>");
    EXPECT_EQ(p.body, "\r\n<p>text</p>");
    EXPECT_EQ(p.tail, "</BODY></html>");
    // The last closing tag ends the body.
    p = SplitHTMLPage("<body>a</body>b\r\n</body>");
    EXPECT_EQ(p.body, "a</body>b");
    // Without a body tag the whole text is the head and the body is empty.
    p = SplitHTMLPage("no body here");
    EXPECT_EQ(p.head, "no body here");
    EXPECT_EQ(p.body, "");
}

TEST(HtmlText, StripRelativeLinkPrefix) {
    EXPECT_EQ(StripRelativeLinkPrefix("<a href=\"http://ezrelativelink/pages/p.htm\">"),
              "<a href=\"pages/p.htm\">");
}

}  // namespace
}  // namespace folia
