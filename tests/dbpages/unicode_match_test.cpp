/*
 * Tests the case-folding matchers used for non-ASCII text, and how BuildFieldCriterion chooses
 * between SQLite's own LIKE and NOCASE forms and the unicode_like function with the UNICODE_NOCASE
 * collation.
 */
#include "dbpages/ez_unicode_match.h"

#include <gtest/gtest.h>

#include "dbpages/ez_sql_query.h"
#include "dbpages/ezdb_field.h"

namespace folia {
namespace {

// LikeFolded takes the pattern, then the text, then the escape character. "%" matches any run
// including none, "_" matches one code point, and the pattern must cover the whole text, so "%ö"
// fails on Köln. CompareFolded orders strings after folding case.
TEST(UnicodeMatch, LikeAndCompareFoldCaseBeyondAscii) {
    struct Case {
        const char* pattern;
        const char* text;
        bool like;
    } cases[] = {
        {"GRÜNE%", "Grüne Reisen", true},
        {"ääkkösiä", "ÄÄKKÖSIÄ", true},
        {"мир", "Мир", true},
        {"%ΚΎΚΛΩΠΑ", "ϰαὶ τότ' ἐγὼ Κύϰλωπα", true},  // kappa symbol folds to kappa
        {"_ber", "Über", true},                      // "_" is one character, not one byte
        {"__ber", "Über", false},
        {"%ö%", "Köln", true},
        {"%ö", "Köln", false},
        {"Gr_ne", "GRÜNE", true},
        {"", "", true},
        {"%", "", true},
        {"a", "", false},
        {"50\\%", "50%", true},  // escaped wildcard (escape "\")
        {"50\\%", "500", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LikeFolded(c.pattern, c.text, U'\\'), c.like) << c.pattern << " / " << c.text;
    EXPECT_EQ(CompareFolded("GRÜNE", "grüne"), 0);
    EXPECT_EQ(CompareFolded("МИР", "мир"), 0);
    EXPECT_LT(CompareFolded("äa", "ÄB"), 0);
    EXPECT_GT(CompareFolded("grünes", "GRÜNE"), 0);
    EXPECT_EQ(CompareFolded("a\xFF", "A\xFF"), 0);  // invalid bytes compare as U+FFFD
}

// Pure ASCII values keep plain LIKE or = with COLLATE NOCASE, any other letter switches to
// unicode_like or UNICODE_NOCASE, and the escape argument is passed only for the value that itself
// holds a "%".
TEST(UnicodeMatch, AsciiValuesKeepTheIndexFriendlyForms) {
    struct Case {
        const char* data;
        const char* ins;
        const char* sql;
    } cases[] = {
        {"Lee", "Start of Field", "(\"T\".\"F\" LIKE ?)"},
        {"Lee", "", "(\"T\".\"F\" = ? COLLATE NOCASE)"},
        {"Grü", "Start of Field", "(unicode_like(?, \"T\".\"F\"))"},
        {"Grü%", "Anywhere in Field", "(unicode_like(?, \"T\".\"F\", '\\'))"},
        {"Grüne", "", "(\"T\".\"F\" = ? COLLATE UNICODE_NOCASE)"},
    };
    for (const auto& c : cases) {
        ezdbField f;
        f.Name = "F";
        f.FieldType = "202";
        f.Data = c.data;
        f.SearchIns = c.ins;
        EXPECT_EQ(BuildFieldCriterion(f, "T").sql, c.sql) << c.data;
    }
}

}  // namespace
}  // namespace folia
