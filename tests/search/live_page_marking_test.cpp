/*
 * Tests marking search terms in the separate text pieces of a live page. Each piece is
 * HTML-escaped, every hit is wrapped in a FONT tag coloured by the term's own colour entry, and a
 * piece with no hit gives no value. LastSearchMarking turns the last search's criteria, case and
 * match option into such a marking. The fixture loads from a config folder with no stop list, so
 * no term is dropped, and colours only the first term's entry.
 */
#include "search/live_page_marking.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "search/full_text_search.h"
#include "search/stop_list.h"

namespace folia {
namespace {

const std::string kYellow = "<FONT STYLE='background-color: #FFFF00'>";
const std::string kGreen = "<FONT STYLE='background-color: #00FF00'>";
const std::string kEnd = "</FONT>";

class LivePageMarkingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadStopList(dir_ / "config");  // no stop list
        // Only entry 0 gets a background, so the first term is yellow and a second term falls back
        // to green.
        colours_[0].BGcolor = "#FFFF00";
    }
    void TearDown() override { UnloadStopList(); }

    std::vector<std::optional<std::string>> Mark(const std::vector<std::string>& texts,
                                                 const std::string& search, int32_t mode,
                                                 bool ignoreCase = true) {
        // Wraps the terms, case flag and match mode into a TermMarking and marks each text on its
        // own.
        return MarkTermsInTexts(texts, TermMarking{search, ignoreCase, mode}, colours_);
    }

    test::TempDir dir_;
    HighlightColourTable colours_{};
};

TEST_F(LivePageMarkingTest, EachTextIsMarkedByTheHighlighterRules) {
    // The texts of one paragraph with several children: "Pay rise, " <b>"pay"</b> " day, syntax
    // tax".
    auto marked =
        Mark({"Pay rise, ", "pay", " day, syntax tax", "nothing here"}, "pay tax", kMatchWholeWord);
    ASSERT_EQ(marked.size(), 4u);
    EXPECT_EQ(marked[0], kYellow + "Pay" + kEnd + " rise, ");
    EXPECT_EQ(marked[1], kYellow + "pay" + kEnd);
    // The second term has its own colour entry (empty background: green); syntax is no word hit.
    EXPECT_EQ(marked[2], " day, syntax " + kGreen + "tax" + kEnd);
    // A text with no hit yields nullopt rather than an unchanged copy.
    EXPECT_FALSE(marked[3].has_value());
}

TEST_F(LivePageMarkingTest, CaseAndMatchModeAreThoseOfTheSearch) {
    // Upper or lower case in the search marks the same places, in their own case.
    for (bool ignoreCase : {true, false}) {
        // Either case flag marks "Pay" for "PAY", keeping the page's own spelling in the output.
        EXPECT_EQ(Mark({"Pay day"}, "PAY", kMatchWholeWord, ignoreCase)[0],
                  kYellow + "Pay" + kEnd + " day");
    }
    EXPECT_FALSE(Mark({"taxes"}, "tax", kMatchWholeWord)[0].has_value());
    EXPECT_EQ(Mark({"taxes"}, "tax", kMatchWordStart)[0], kYellow + "tax" + kEnd + "es");
    EXPECT_EQ(Mark({"syntax"}, "tax", kMatchAnywhere)[0], "syn" + kYellow + "tax" + kEnd);
}

TEST_F(LivePageMarkingTest, TextIsEscapedAndNeverReadAsMarkup) {
    auto marked = Mark({"a<b> & pay", "<font>"}, "pay font", kMatchWholeWord);
    EXPECT_EQ(marked[0], "a&lt;b&gt; &amp; " + kYellow + "pay" + kEnd);
    EXPECT_EQ(marked[1], "&lt;" + kGreen + "font" + kEnd + "&gt;");
    // No texts give an empty result.
    EXPECT_TRUE(Mark({}, "pay", kMatchWholeWord).empty());
}

TEST_F(LivePageMarkingTest, TheLastSearchGivesTheMarking) {
    FullTextSearch search;
    search.sFTSlastCriteria = "pay* \"tax year\"";
    search.bFTSlastIgnoreCase = false;
    TermMarking marking = LastSearchMarking(search);
    // The wildcard is replaced by a space, the phrase is kept whole in quotes, and the wildcard
    // switches the mode to matching anywhere.
    EXPECT_EQ(marking.searchText, "pay  \"tax year\"");
    EXPECT_EQ(marking.matchMode, kMatchAnywhere);
    EXPECT_FALSE(marking.ignoreCase);
    search.sFTSlastCriteria = "pay";
    search.Options.match = WordMatch::StartOfWord;
    // Without a wildcard, the search's start-of-word option gives the start-of-word marking mode.
    EXPECT_EQ(LastSearchMarking(search).matchMode, kMatchWordStart);
}

}  // namespace
}  // namespace folia
