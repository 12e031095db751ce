// The relevance order of search results and their extracts.

#include <gtest/gtest.h>
#include <xapian.h>

#include "common/test_support.h"
#include "search/full_text_index.h"
#include "search/search_index_writer.h"
#include "search/stop_list.h"
#include "support/error.h"

namespace folia {
namespace {

// Each test indexes its own pages into the temporary folder through Index, then ranks with Ranked
// or asks the loaded index for extracts and close words; terms_ keeps the last parsed criteria so
// Extract can reuse them.
class RelevanceTest : public ::testing::Test {
  protected:
    // A config folder without a stop list leaves every word searchable, so words such as "the" in
    // kFiller still count; TearDown unloads the list so the next test starts the same way.
    void SetUp() override { LoadStopList(dir_ / "config"); }  // none
    void TearDown() override { UnloadStopList(); }

    // Indexes pages given as HTML bodies (a title each) and loads the index.
    void Index(const std::vector<std::pair<std::string, std::string>>& pages) {
        std::vector<IndexPage> list;
        for (size_t i = 0; i < pages.size(); ++i) {
            IndexPage page;
            // Pages are numbered from 1 in the order given, which is the numbering Ranked returns:
            // the first pair is page 1.
            page.address = "p" + std::to_string(i + 1) + ".ezc";
            page.pagePath =
                dir_.Write("p" + std::to_string(i + 1) + ".htm",
                           "<html><head><title>" + pages[i].first + "</title></head><body>" +
                               pages[i].second + "</body></html>");
            list.push_back(page);
        }
        path_ = SearchIndexPath(dir_.path(), "rank");
        // Every page must be indexed; a lower count means a page went unread, and the ranks
        // checked later would then be wrong.
        ASSERT_EQ(BuildSearchIndex(path_, list, ReadPlainPage, "").pagesIndexed, pages.size());
        // A second Index call in one test rebuilds at the same path, and this replaces the earlier
        // reader with one for the new index.
        index_ = std::make_unique<FullTextIndex>(path_);
        ASSERT_TRUE(index_->Load(nullptr));
    }

    // The pages found, best first (ties in reading order), and the pages in reading order.
    std::vector<uint32_t> Ranked(std::string criteria, WordMatch match = WordMatch::WholeWord,
                                 std::vector<PageMatches>* found = nullptr) {
        // Cleared first so only this criteria's terms are held, both for ranking and for a later
        // Extract.
        terms_.clear();
        ParseSearchCriteria(criteria, terms_, true);
        std::vector<PageMatches> pages = index_->Evaluate(terms_, match, true);
        // One weight per entry of pages, in the same order, so weights and pages are both indexed
        // by position.
        const std::vector<double> weights = index_->Relevance(terms_, match, true, pages);
        std::vector<size_t> order(pages.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // stable_sort keeps pages of equal weight in the order Evaluate gave them, which is the
        // reading-order tie rule the tests expect.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return weights[a] > weights[b]; });
        std::vector<uint32_t> ranked;
        for (size_t i : order) ranked.push_back(pages[i].page);
        // The unsorted list, so a test can check that ranking leaves the match counts alone.
        if (found) *found = pages;
        return ranked;
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<FullTextIndex> index_;
    std::vector<SearchTerm> terms_;
};

// Appended to every page so the bodies differ only in the part each test varies.
const std::string kFiller =
    " Boiling water for tea takes a few minutes on a good stove in the morning light.";

TEST_F(RelevanceTest, TitleThenHeadingThenTextWithTiesInReadingOrder) {
    Index({{"Garden tools", "<p>Spades and a kettle." + kFiller + "</p>"},
           {"Other tools", "<p>Spades and a kettle." + kFiller + "</p>"},
           {"Kitchen", "<h2>The kettle</h2><p>Spades and a kettle." + kFiller + "</p>"},
           {"Kettle care", "<p>Spades and a kettle." + kFiller + "</p>"},
           {"Nothing", "<p>Spades only." + kFiller + "</p>"}});
    std::vector<PageMatches> found;
    // Page 4 has kettle in its title, page 3 in a heading, pages 1 and 2 only in the text and so
    // tie in reading order; page 5 lacks the word and is not found.
    EXPECT_EQ(Ranked("kettle", WordMatch::WholeWord, &found), (std::vector<uint32_t>{4, 3, 1, 2}));
    // The order changes nothing of what is found: the title is no part of the text.
    EXPECT_EQ(found, (std::vector<PageMatches>{{1, 1}, {2, 1}, {3, 2}, {4, 1}}));
    // A page with more of the words searched comes first.
    EXPECT_EQ(Ranked("spades OR kettle"), (std::vector<uint32_t>{4, 3, 1, 2, 5}));
}

TEST_F(RelevanceTest, TheWordItselfOutranksLongerWordsHoldingIt) {
    Index({{"One", "<p>kettlebells here." + kFiller + "</p>"},
           {"Two", "<p>KETTLE here." + kFiller + "</p>"}});
    // A prefix search finds both pages, but page 2 holds the word itself (case ignored) and comes
    // first.
    EXPECT_EQ(Ranked("kettle", WordMatch::StartOfWord), (std::vector<uint32_t>{2, 1}));
    // Neither page holds "ettle" as a whole word, so the expected order is reading order.
    EXPECT_EQ(Ranked("ettle", WordMatch::AnywhereInWord), (std::vector<uint32_t>{1, 2}));
}

TEST_F(RelevanceTest, ExtractIsTheRunOfWordsHoldingTheMostWordsSearched) {
    std::string body = "<p>kettle at the start.";
    // Kettle alone at the start, 40 words, a run holding both kettle and stove, then 40 more: the
    // extract must pick the later run.
    for (int i = 0; i < 40; ++i) body += " word" + std::to_string(i);
    body += " then one two three four the kettle whistles and the stove is hot.";
    for (int i = 0; i < 40; ++i) body += " more" + std::to_string(i);
    body += "</p>";
    Index({{"Page", body}});
    // Called only to fill terms_ for Extract.
    Ranked("kettle stove");
    const SearchExtract extract = index_->Extract(1, terms_, WordMatch::WholeWord, true);
    // rfind with position 0 tests for a prefix; the leading ellipsis marks an extract starting
    // inside the page.
    EXPECT_EQ(
        extract.text.rfind("… two three four the kettle whistles and the stove is hot more0", 0),
        0u)
        << extract.text;
    EXPECT_TRUE(extract.text.ends_with(" …")) << extract.text;
    // Only the kettle and stove of the chosen run are marked; the kettle at the page start lies
    // outside the extract.
    ASSERT_EQ(extract.marks.size(), 2u);
    EXPECT_EQ(
        extract.text.substr(extract.marks[0].begin, extract.marks[0].end - extract.marks[0].begin),
        "kettle");
    EXPECT_EQ(
        extract.text.substr(extract.marks[1].begin, extract.marks[1].end - extract.marks[1].begin),
        "stove");
    // A short page is shown whole; a page without the words, from its start.
    Index({{"Short", "<p>The Kettle.</p>"}, {"Other", "<p>Nothing here.</p>"}});
    Ranked("kettle");
    const SearchExtract whole = index_->Extract(1, terms_, WordMatch::WholeWord, true);
    EXPECT_EQ(whole.text, "The Kettle");
    ASSERT_EQ(whole.marks.size(), 1u);
    // "The " is four bytes, so the mark begins at 4; Kettle matches kettle because case is
    // ignored.
    EXPECT_EQ(whole.marks[0].begin, 4u);
    // No searched word: the page fits whole, so no ellipsis.
    EXPECT_EQ(index_->Extract(2, terms_, WordMatch::WholeWord, true).text, "Nothing here");
    // There is no page 3, and its extract is empty.
    EXPECT_TRUE(index_->Extract(3, terms_, WordMatch::WholeWord, true).text.empty());
}

TEST_F(RelevanceTest, ClosestWordOfTheIndexForAWordItDoesNotHold) {
    // Kettle is on pages 1 and 2, cattle on all three; "kattle" is one edit from each, so cattle
    // wins.
    Index({{"One", "<p>kettle kettle Kettle cattle saucepan tea Saucepan</p>"},
           {"Two", "<p>kettle cattle</p>"},
           {"Three", "<p>cattle</p>"}});
    const struct {
        const char* word;
        const char* closest;
    } cases[] = {
        {"ketle", "kettle"},     // one letter left out
        {"KETTEL", "kettle"},    // two edits, letter case ignored
        {"kettle", ""},          // the index holds it
        {"sacepn", "saucepan"},  // two edits in a long word
        {"sacpn", ""},           // three
        {"te", "tea"},           // one edit in a short word
        {"ta", "tea"},           //
        {"xy", ""},              // two edits are too many for a short word
        {"kattle", "cattle"},    // one edit each: the word on more pages
    };
    // An empty answer means the index holds the word or nothing is close enough.
    for (const auto& c : cases) EXPECT_EQ(index_->ClosestWord(c.word), c.closest) << c.word;
}

TEST_F(RelevanceTest, AnIndexOfAnOlderFormatIsRefusedByName) {
    Index({{"Page", "<p>kettle</p>"}});
    // Released so only the writable database below has the index open while its format is
    // rewritten.
    index_.reset();
    try {
        Xapian::WritableDatabase db(path_, Xapian::DB_OPEN | Xapian::DB_NO_TERMLIST);
        // Marks the index as format 2; commit makes the change visible to the next reader.
        db.set_metadata(kIndexFormatKey, "2");
        db.commit();
    } catch (const Xapian::Error& e) {
        FAIL() << e.get_description();
    }
    FullTextIndex old(path_);
    try {
        // Load must throw an Error naming the path and both formats and asking for a rebuild; a
        // normal return reaches FAIL.
        old.Load(nullptr);
        FAIL() << "an index of format 2 was read";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path_ + " has format 2, not 3"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("built again"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace folia
