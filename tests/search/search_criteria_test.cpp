#include "search/search_criteria.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "search/stop_list.h"

namespace folia {
namespace {

class SearchCriteriaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("config/ezhstop.ezh", "the\r\nof\r\nA\r\n");
        LoadStopList(dir_ / "config");
    }
    void TearDown() override { UnloadStopList(); }
    test::TempDir dir_;
};

struct ExpectedTerm {
    std::string text;  // "" for a phrase
    std::string op;
    std::vector<std::string> words;
    std::string join = "";  // the search's operator when it differs from op ("AND" for a phrase)
};

std::vector<SearchTerm> Parse(std::string criteria, bool ignoreCase = false) {
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(criteria, terms, ignoreCase);
    return terms;
}

TEST_F(SearchCriteriaTest, ParsesWordsPhrasesAndOperators) {
    struct Case {
        const char* criteria;
        std::vector<ExpectedTerm> terms;
    };
    const Case cases[] = {
        {"red NEAR car", {{"red", "AND", {}}, {"car", "NEAR", {}}}},
        {"NOT red OR blue", {{"red", "NOT", {}}, {"blue", "OR", {}}}},
        {"\"pay review\"", {{"", "", {"pay", "review"}}}},
        {"a-b/c\\d", {{"b", "AND", {}}, {"c", "AND", {}}, {"d", "AND", {}}}},  // "a" is a stop word
        {"OR the house", {{"house", "OR", {}}}},
        {"NOT AND OR red", {{"red", "OR", {}}}},  // a later operator replaces an earlier one
        {"red OR", {{"red", "AND", {}}}},         // a trailing operator has no effect
        {"and or", {{"and", "AND", {}}, {"or", "AND", {}}}},  // operators are upper case only
        // A phrase neither uses nor clears the pending operator; stop words stay in it.
        // The search joins the phrase with that operator, and the next word with "AND".
        {"OR \"the pay\" rise", {{"", "", {"the", "pay"}, "OR"}, {"rise", "OR", {}, "AND"}}},
        {"pay NOT \"pay review\"", {{"pay", "AND", {}}, {"", "", {"pay", "review"}, "NOT"}}},
        {"NEAR \"a b\" NOT c", {{"", "", {"a", "b"}, "NEAR"}, {"c", "NOT", {}}}},
        // A quote ends the token before it; an open phrase runs to the end of the text.
        {"pay\"rise day\"now \"open end",
         {{"pay", "AND", {}},
          {"", "", {"rise", "day"}},
          {"now", "AND", {}},
          {"", "", {"open", "end"}}}},
        {"\"two  blanks\"", {{"", "", {"two", "", "blanks"}}}},
        {"  \"\"  \"   \" ", {}},
        {"", {}},
        {"AND OR NEAR NOT", {}},
        {"the of", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        auto terms = Parse(c.criteria);
        ASSERT_EQ(terms.size(), c.terms.size());
        for (size_t i = 0; i < terms.size(); ++i) {
            EXPECT_EQ(terms[i].Text, c.terms[i].text);
            EXPECT_EQ(terms[i].Operator, c.terms[i].op);
            const std::string& op = c.terms[i].op;
            EXPECT_EQ(terms[i].JoinOperator, !c.terms[i].join.empty() ? c.terms[i].join
                                             : op.empty()             ? "AND"
                                                                      : op);
            EXPECT_EQ(terms[i].IsPhrase, c.terms[i].text.empty());
            EXPECT_EQ(terms[i].Words, c.terms[i].words);
            if (terms[i].IsPhrase) {
                ASSERT_EQ(terms[i].WordCodes.size(), terms[i].Words.size());
                for (size_t w = 0; w < terms[i].Words.size(); ++w)
                    EXPECT_EQ(terms[i].WordCodes[w], WordCode(terms[i].Words[w]));
            } else {
                EXPECT_EQ(terms[i].Code, WordCode(terms[i].Text));
            }
        }
    }
}

TEST_F(SearchCriteriaTest, StepOneChangesTheCriteriaInPlace) {
    std::string criteria = "a-b/c\\d";
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(criteria, terms, false);
    EXPECT_EQ(criteria, "a b c d");
}

TEST_F(SearchCriteriaTest, IgnoreCaseUpperCasesTermsAndPhraseCodes) {
    auto terms = Parse("Pay \"café Rise\" élan", true);
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].Text, "PAY");
    EXPECT_EQ(terms[0].Code, WordCode("PAY"));
    EXPECT_EQ(terms[1].Words, (std::vector<std::string>{"café", "Rise"}));
    EXPECT_EQ(terms[1].WordCodes, (std::vector<int32_t>{WordCode("CAFÉ"), WordCode("RISE")}));
    EXPECT_EQ(terms[2].Text, "ÉLAN");
}

TEST_F(SearchCriteriaTest, StopWordsCompareInUpperCase) {
    EXPECT_TRUE(IsStopWord("THE"));
    EXPECT_TRUE(IsStopWord("a"));
    EXPECT_FALSE(IsStopWord("then"));
    EXPECT_EQ(StopListEntries(), (std::vector<std::string>{"the", "of", "A", ""}));
}

TEST_F(SearchCriteriaTest, MissingStopListIsEmpty) {
    LoadStopList(dir_ / "nowhere");
    EXPECT_TRUE(StopListEntries().empty());
    EXPECT_FALSE(IsStopWord("the"));
    EXPECT_EQ(Parse("the").size(), 1u);
}

TEST(SearchOperatorTest, OnlyTrimmedUpperCaseOperators) {
    EXPECT_TRUE(IsSearchOperator("  NEAR "));
    EXPECT_TRUE(IsSearchOperator("OR"));
    EXPECT_FALSE(IsSearchOperator("and"));
    EXPECT_FALSE(IsSearchOperator("NOTE"));
    EXPECT_FALSE(IsSearchOperator(""));
}

TEST(WordCodeTest, CodesAndRounding) {
    EXPECT_EQ(WordCode("ab"), 881);
    EXPECT_EQ(WordCode("ba"), 100873);
    EXPECT_EQ(WordCode("9x"), 1746);
    EXPECT_EQ(WordCode(""), 0);
    EXPECT_EQ(WordCode("a"), 97);
    EXPECT_EQ(WordCode("A"), 65);
    EXPECT_NE(WordCode("Pay"), WordCode("PAY"));
    // "zzzzzzzzzz": sum of i^3 * 122 for i = 1..10 = 3025 * 122 = 369050, no extra.
    EXPECT_EQ(WordCode("zzzzzzzzzz"), 369050);
    // Eleven z: 4356 * 122 = 531432; twelve: 6084 * 122 = 742248; 13: 8281 * 122 = 1010282,
    // halved once to 505141.
    EXPECT_EQ(WordCode(std::string(13, 'z')), 505141);
    // 14 z: 11025 * 122 = 1345050 -> 672525. 15 z: 14400 * 122 = 1756800 -> 878400.
    // 17 z: 23409 * 122 = 2855898 -> 1427949 -> 713974.5, rounded half to even: 713974.
    EXPECT_EQ(WordCode(std::string(17, 'z')), 713974);
    // Every code is below 1000000, however long the word.
    EXPECT_LT(WordCode(std::string(5000, 'z')), 1000000);
    EXPECT_GE(WordCode(std::string(5000, 'z')), 0);
    // A character outside ASCII counts by its code-page code: "é" is 233 in windows-1252.
    EXPECT_EQ(WordCode("é"), 233);
}

}  // namespace
}  // namespace folia
