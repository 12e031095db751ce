// The drop-down lists of recent searches and results, and the quick search box's suggestions.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "search/full_text_search.h"
#include "search/recent_searches.h"
#include "search/stop_list.h"
#include "search/word_suggestions.h"

namespace folia {
namespace {

using Kind = ResultListChoice::Kind;

// Gives every test an empty stop list and a temporary folder.
class ResultListsTest : public ::testing::Test {
  protected:
    void SetUp() override { LoadStopList(dir_ / "config"); }  // no stop list
    void TearDown() override { UnloadStopList(); }
    test::TempDir dir_;
};

TEST_F(ResultListsTest, RecentSearchesAreListedNewestFirstAndRunAgain) {
    FullTextSearch search;  // no index: searches are still remembered
    EXPECT_TRUE(ResultListEntries(search, ResultListMode::RecentSearches).empty());
    EXPECT_EQ(ResultListChoose(search, ResultListMode::RecentSearches, 0).kind, Kind::None);
    search.Search("pay", "pub1");
    search.Search("tax", "");
    search.Search("pension", "pub3");
    // After pay, tax, pension, pay the list is pay, pension, tax: each criteria once, newest
    // first.
    search.Search("pay", "pub1");  // searched again: moves to the top
    EXPECT_EQ(ResultListEntries(search, ResultListMode::RecentSearches),
              (std::vector<std::string>{"pay", "pension", "tax"}));
    // Choosing an entry gives the criteria back with the publication data it was searched with.
    ResultListChoice top = ResultListChoose(search, ResultListMode::RecentSearches, 0);
    EXPECT_EQ(top.kind, Kind::RunSearch);
    EXPECT_EQ(top.criteria, "pay");
    EXPECT_EQ(top.publicationData, "pub1");
    ResultListChoice second = ResultListChoose(search, ResultListMode::RecentSearches, 1);
    EXPECT_EQ(second.criteria, "pension");
    EXPECT_EQ(second.publicationData, "pub3");
    // Index 3 is past the three entries and -1 is before them; both give None.
    EXPECT_EQ(ResultListChoose(search, ResultListMode::RecentSearches, 3).kind, Kind::None);
    EXPECT_EQ(ResultListChoose(search, ResultListMode::RecentSearches, -1).kind, Kind::None);
}

TEST_F(ResultListsTest, ResultsAreListedInOrderAndOpenedByIndex) {
    FullTextSearch search;
    EXPECT_TRUE(ResultListEntries(search, ResultListMode::Results).empty());
    search.FullTextResults = {{"a.ezc", 1, 1, "Alpha", "s.ezs", "A", 0},
                              {"b.ezc", 2, 4, "Beta", "s.ezs", "B", 0}};
    // Set by hand because the test fills FullTextResults itself instead of searching.
    search.FullTextResultsAvailable = true;
    // Each entry is the title and match count, with "Match" for one and "Matches" otherwise.
    EXPECT_EQ(ResultListEntries(search, ResultListMode::Results),
              (std::vector<std::string>{"Alpha (1 Match)", "Beta (4 Matches)"}));
    // Choosing opens the result at that position with its address; position 2 is past the two
    // results.
    ResultListChoice beta = ResultListChoose(search, ResultListMode::Results, 1);
    EXPECT_EQ(beta.kind, Kind::OpenResult);
    EXPECT_EQ(beta.resultIndex, 1);
    EXPECT_EQ(beta.url, "b.ezc");
    EXPECT_EQ(ResultListChoose(search, ResultListMode::Results, 2).kind, Kind::None);
}

TEST_F(ResultListsTest, SuggestionsCompleteTheLastWordInAnyCase) {
    WordSuggestions words(std::vector<IndexWord>{{"pay", 1},
                                                 {"Pension", 2},
                                                 {"1999", 3},
                                                 {"", 4},
                                                 {"pearl", 5},
                                                 {"PAYMENT", 6},
                                                 {"tax", 7},
                                                 {"pay", 8},
                                                 {"Pay", 10},
                                                 {"PAY", 11},
                                                 {"Tax", 12},
                                                 {"\xC3\xA9t\xC3\xA9", 9}});  // été
    // The digit word, the empty one and the repeated ones (in any letter case) left out.
    EXPECT_EQ(words.size(), 6u);
    // The expected lists follow case-blind alphabetical order: pay before PAYMENT, and with a
    // limit of one, pearl before Pension.
    EXPECT_EQ(words.Suggest("pa", 10), (std::vector<std::string>{"pay", "PAYMENT"}));
    EXPECT_EQ(words.Suggest("PE", 1), (std::vector<std::string>{"pearl"}));
    // An empty prefix gives nothing; a digit prefix finds nothing since digit words are dropped.
    EXPECT_TRUE(words.Suggest("", 10).empty());
    EXPECT_TRUE(words.Suggest("19", 10).empty());
    // Only the last word is completed, in the case the list holds it; the rest of the criteria
    // stays as typed.
    EXPECT_EQ(SuggestCriteria(words, "tax AND pen", 10),
              (std::vector<std::string>{"tax AND Pension"}));
    // The capital É typed in UTF-8 matches été, so case is compared beyond ASCII too.
    EXPECT_EQ(SuggestCriteria(words, "\xC3\x89t", 10),
              (std::vector<std::string>{"\xC3\xA9t\xC3\xA9"}));
    // A trailing blank leaves an empty last word, so there is nothing to complete.
    EXPECT_TRUE(SuggestCriteria(words, "tax ", 10).empty());
    EXPECT_TRUE(SuggestCriteria(WordSuggestions(), "pa", 10).empty());
}

}  // namespace
}  // namespace folia
