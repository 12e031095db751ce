/*
 * Tests full-text search against a fixture library that is copied into a temporary folder for each
 * test. The tests cover how a spine's leaves become index pages and how an index is found beside
 * the publication or built in a cache on a background load that the caller polls. They also cover
 * how searches fill results, recent-search lists and refused or stopped outcomes, and how results
 * become an HTML results page with link definitions. The rest check navigation between results
 * through a host interface and the marking of search words in HTML. The fixture loads the stop
 * list from the config folder in SetUp and unloads it in TearDown, so the stop list of one test
 * does not carry into the next.
 */
#include "search/full_text_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "search/full_text_result_navigation.h"
#include "search/full_text_results_page.h"
#include "search/result_places.h"
#include "search/search_and_highlight.h"
#include "search/search_fixture.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "spine/ez_spine.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/text.h"
#include "support/xml_document.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// The fixture library is only ever read through the copy made in SetUp, so tests that encipher a
// page or rewrite demo.ezs change nothing here.
const std::string kLibrary = std::string(FOLIA_FIXTURES) + "/search/library";

// The fixture library copied to a temporary folder.
class FullTextSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = dir_ / "library";
        // A recursive copy per test, so every test starts from the same pages, spine and absence
        // of an index beside the publication.
        fs::copy(kLibrary, library_, fs::copy_options::recursive);
        cache_ = dir_ / "cache";
        // The config folder holds no stop list unless a test writes one there and reloads it.
        LoadStopList(dir_ / "config");
    }
    void TearDown() override { UnloadStopList(); }

    // The pages listed by demo.ezs, which LoadIndex uses to build an index when no usable one
    // exists.
    IndexSource Source() { return IndexSourceForSpineFile(library_ + "/demo.ezs", library_); }

    // LoadIndex only starts loading; WaitForIndex blocks until it ends, and only then are
    // IndexLoaded and IndexLoadState final. IndexError is printed when the state is not ready.
    void LoadReady(FullTextSearch& search) {
        search.LoadIndex("demo", library_, cache_, Source());
        search.WaitForIndex();
        ASSERT_TRUE(search.IndexLoaded);
        ASSERT_EQ(search.IndexLoadState, kIndexReady) << search.IndexError();
    }

    test::TempDir dir_;
    std::string library_;
    std::string cache_;
};

// Index pages come in the spine's reading order. The leaf whose page definition file is missing
// yields a problem entry instead of a page, so five pages remain.
TEST_F(FullTextSearchTest, SpinePagesInReadingOrder) {
    ezSpine spine;
    spine.SetLibraryFolder(library_);
    ASSERT_TRUE(spine.Load(library_ + "/demo.ezs"));
    SpineIndexPages pages = IndexPagesOfSpine(spine, library_);
    ASSERT_EQ(pages.pages.size(), 5u);
    const char* addresses[] = {"pages/p1.ezc", "pages/p2.ezc", "pages/p3.ezc", "pages/p4.ezc",
                               "pages/p5.ezc"};
    // Leaf 4 has no key; leaf 5's key already finds leaf 1: both are referred to by ID.
    const char* references[] = {"TAXES", "PENSIONS", "-%-4", "-%-5", "NOTHING"};
    // Each page's title must equal the name of the leaf its reference finds, so key references and
    // "-%-N" ID references both resolve back to the same leaf.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pages.pages[i].address, addresses[i]);
        EXPECT_EQ(pages.pages[i].leafReference, references[i]);
        EXPECT_EQ(pages.pages[i].spineFile, "demo.ezs");
        EXPECT_EQ(FindResultLeaf(spine, references[i])->Name(), pages.pages[i].title);
    }
    ASSERT_EQ(pages.problems.size(), 1u);  // the leaf whose page definition is missing
    EXPECT_NE(pages.problems[0].find("missing.ezc"), std::string::npos);
    // An ID with no leaf and a key no leaf has both give nullptr, not some other leaf.
    EXPECT_EQ(FindResultLeaf(spine, "-%-99"), nullptr);
    EXPECT_EQ(FindResultLeaf(spine, "nokey"), nullptr);
}

TEST_F(FullTextSearchTest, EncipheredPagesAreIndexedDeciphered) {
    Encipher(library_ + "/pages/p3.htm");
    ASSERT_EQ(GetPageCipherState(library_ + "/pages/p3.htm"), PageCipherState::Enciphered);
    FullTextSearch search;
    LoadReady(search);
    // The enciphered page is still found by a word it contains, so the index must have been built
    // from its deciphered text. The second result, titled Français, counts 2 matches.
    search.Search("café", "");
    ASSERT_EQ(search.FullTextResults.size(), 2u);
    EXPECT_EQ(search.FullTextResults[1].Title, "Français");
    EXPECT_EQ(search.FullTextResults[1].MatchCount, 2);
}

TEST_F(FullTextSearchTest, BuildsInTheCacheWhenThePublicationHasNoIndex) {
    FullTextSearch search;
    search.LoadIndex("demo", library_, cache_, Source());
    // The caller stays free while the index is built and loaded; it only polls.
    int16_t lastPercent = 0;
    // The load runs on its own thread; this loop reads the atomic flag with acquire order and
    // checks that each percent read is no lower than the one before, so progress never goes
    // backwards.
    while (!search.IndexLoaded.load(std::memory_order_acquire)) {
        int16_t percent = search.IndexLoadPercent;
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(search.IndexLoadPercent, 100);
    EXPECT_EQ(search.IndexLoadState, kIndexReady) << search.IndexError();
    // With nothing beside the publication, the index is built under the cache folder, and nothing
    // is written into the library.
    EXPECT_EQ(search.IndexPath(), SearchIndexPath(cache_, "demo"));
    EXPECT_FALSE(FolderExists(SearchIndexPath(library_, "demo")));
    // A freshly built index fills the word list.
    ASSERT_FALSE(search.IndexWords.empty());

    // An index beside the publication is used when its fingerprint matches the spine.
    BuildSearchIndex(SearchIndexPath(library_, "demo"), {}, ReadPlainPage,
                     MakeIndexStamp(library_ + "/demo.ezs", Source().pages()));
    // That index was built from an empty page list but carries the spine's stamp, so it is
    // accepted without being rebuilt.
    FullTextSearch second;
    LoadReady(second);
    EXPECT_EQ(second.IndexPath(), SearchIndexPath(library_, "demo"));
    // Only the index built from no pages has an empty word list, which proves it was the one
    // loaded and not the cache index.
    EXPECT_TRUE(second.IndexWords.empty());

    // After the spine changes, that index is out of date and the cache one is rebuilt.
    WriteFileAsString(library_ + "/demo.ezs", ffgetFileAsString(library_ + "/demo.ezs") + " ");
    // Appending a space changes demo.ezs, so the stamp made from the old file no longer matches.
    // The index beside the publication is passed over and the cache index is built again.
    FullTextSearch third;
    LoadReady(third);
    EXPECT_EQ(third.IndexPath(), SearchIndexPath(cache_, "demo"));
    EXPECT_FALSE(third.IndexWords.empty());
}

// FOLIA_HOME is pointed at the temporary folder so that the user cache lands there. It is restored
// at the end so later tests see the environment as it was.
TEST_F(FullTextSearchTest, InitFullTextSearchLoadsTheIndexOfTheCurrentSpineOnce) {
    const char* home = std::getenv("FOLIA_HOME");
    const std::string oldHome = home ? home : "";
    setenv("FOLIA_HOME", (dir_ / "home").c_str(), 1);
    ProjectSettings project;
    project.ConfigFolder = dir_ / "config";
    project.LibraryFolder = library_;
    SetCurrentProject(project);
    // The stop list is written and the one from SetUp unloaded, so a stop word found afterwards
    // can only have come from InitFullTextSearch loading the project's config folder.
    dir_.Write("config/ezhstop.ezh", "pay");
    UnloadStopList();
    ezSpine spine;
    spine.SetLibraryFolder(library_);
    ASSERT_TRUE(spine.Load(library_ + "/demo.ezs"));

    FullTextSearch search;
    ezSpine unloaded;
    InitFullTextSearch(unloaded, search);  // no spine file: nothing to load
    EXPECT_FALSE(search.SearchInitialised);
    // A spine with a loaded file initialises search, loads the stop list and starts the index
    // load.
    InitFullTextSearch(spine, search);
    EXPECT_TRUE(search.SearchInitialised);
    EXPECT_TRUE(IsStopWord("PAY"));  // the project's stop list is loaded
    search.WaitForIndex();
    ASSERT_EQ(search.IndexLoadState, kIndexReady) << search.IndexError();
    // No index beside the publication: one was built in the user cache.
    EXPECT_TRUE(StartsWith(search.IndexPath(), dir_ / "home"));
    const std::string first = search.IndexPath();
    // A second call with the same spine starts no new load, so the index path stays the same.
    InitFullTextSearch(spine, search);  // acts only once
    EXPECT_EQ(search.IndexPath(), first);
    // The search uses "review" because "pay" is in this project's stop list.
    EXPECT_TRUE(search.Search("review", ""));
    // Clears the global current project so no later test reads this one's folders.
    SetCurrentProject({});
    if (home)
        setenv("FOLIA_HOME", oldHome.c_str(), 1);
    else
        unsetenv("FOLIA_HOME");
}

TEST_F(FullTextSearchTest, WordListInIndexOrderWithCodes) {
    FullTextSearch search;
    LoadReady(search);
    const auto& words = search.IndexWords;
    // Strictly ascending text means the list is sorted with no duplicate words.
    for (size_t i = 1; i < words.size(); ++i) EXPECT_LT(words[i - 1].Text, words[i].Text);
    auto it = std::find_if(words.begin(), words.end(), [](auto& w) { return w.Text == "Pension"; });
    ASSERT_NE(it, words.end());
    // Words keep the case they have in the index, and each carries the code WordCode gives for its
    // text.
    EXPECT_EQ(it->Code, WordCode("Pension"));
    // Words made of digits, such as years, are indexed, though DialogWordList leaves them out.
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](auto& w) { return w.Text == "2024"; }));
}

TEST(DialogWordListTest, LeavesOutEmptyWordsAndNumbers) {
    std::vector<IndexWord> words{{"1999", 0}, {"", 0}, {"pay", 0}, {"Pension", 0}, {"9x", 0}};
    // Both "1999" and "9x" are dropped, so a word goes when it holds digits even if it is not all
    // digits. Empty words go too, and the rest keep their order.
    EXPECT_EQ(DialogWordList(words), (std::vector<std::string>{"pay", "Pension"}));
}

TEST_F(FullTextSearchTest, MissingIndexWithoutSourceEndsLoadingWithAnError) {
    FullTextSearch search;
    // An empty source means a missing index cannot be built. The load still ends, so pollers stop,
    // but in the failed state with an error naming the expected .fts folder.
    search.LoadIndex("demo", library_, cache_, {});
    search.WaitForIndex();
    EXPECT_TRUE(search.IndexLoaded);
    EXPECT_EQ(search.IndexLoadState, kIndexFailed);
    EXPECT_NE(search.IndexError().find("demo.fts"), std::string::npos);
    // A failed index refuses searches and leaves the results empty.
    EXPECT_FALSE(search.Search("pay", ""));
    EXPECT_TRUE(search.FullTextResults.empty());
}

TEST_F(FullTextSearchTest, SearchFillsResultsAndLists) {
    FullTextSearch search;
    LoadReady(search);
    EXPECT_TRUE(search.Search("pay", "pub"));
    ASSERT_EQ(search.FullTextResults.size(), 4u);
    const FullTextResult& first = search.FullTextResults[0];
    EXPECT_EQ(first.PageAddress, "pages/p1.ezc");
    EXPECT_EQ(first.PageNumber, 1);
    EXPECT_EQ(first.MatchCount, 5);
    EXPECT_EQ(first.Title, "Taxes and Pay");
    EXPECT_EQ(first.SpineFile, "demo.ezs");
    EXPECT_EQ(first.LeafReference, "TAXES");
    EXPECT_EQ(search.FullTextResults[3].LeafReference, "-%-5");
    EXPECT_EQ(search.sFTSlastCriteria, "pay");
    // res_length gives the last index, not the count: four results give 3, and no results give -1.
    // res_resIDData gives the result's index as text, and an index past the end gives an empty
    // string.
    EXPECT_EQ(search.res_length(), 3);
    EXPECT_EQ(search.res_textData(0), "Taxes and Pay (5 Matches)");
    EXPECT_EQ(search.res_urlData(1), "pages/p2.ezc");
    EXPECT_EQ(search.res_resIDData(2), "2");
    EXPECT_EQ(search.res_textData(9), "");

    // Case, match mode and previous results come from the options.
    search.Options.ignoreCase = false;
    search.Search("PAY", "");
    ASSERT_EQ(search.FullTextResults.size(), 1u);
    EXPECT_FALSE(search.bFTSlastIgnoreCase);
    search.Options = {};
    search.Search("review", "");
    EXPECT_EQ(search.FullTextResults.size(), 4u);
    // Searching previous results keeps only pages from the last result set that also match.
    // "review" found four pages, and of those only page 2 has "pension".
    search.Options.searchPreviousResults = true;
    search.Search("pension", "");
    ASSERT_EQ(search.FullTextResults.size(), 1u);
    EXPECT_EQ(search.FullTextResults[0].PageNumber, 2);
    search.Options = {};
    // Start-of-word matching also counts words that begin with the term, such as "pensions",
    // raising page 2's count to 3.
    search.Options.match = WordMatch::StartOfWord;
    search.Search("pension", "");
    EXPECT_EQ(search.FullTextResults[0].MatchCount, 3);

    // Empty and operator-only criteria: no results, no error, not a recent search.
    for (const char* nothing : {"", "  ", "AND NEAR", "\"\""}) {
        EXPECT_FALSE(search.Search(nothing, ""));
        EXPECT_FALSE(search.FullTextResultsAvailable);
        EXPECT_TRUE(search.FullTextResults.empty());
    }
    EXPECT_EQ(search.res_length(), -1);

    // Recent searches: oldest first, a repeated search moves to the end.
    search.Search("pay", "pub");
    // rs_Length is the last index too. The list is PAY, review, pension, pay: repeating "pension"
    // kept a single entry, and "pay" moved from first place to the end.
    EXPECT_EQ(search.rs_Length(), 3);  // PAY, review, pension, pay
    EXPECT_EQ(search.rs_CritData(search.rs_Length()), "pay");
    EXPECT_EQ(search.rs_pubdata(search.rs_Length()), "pub");
    EXPECT_EQ(search.rs_Item(0), "PAY");
    // Kept between runs: given back as they were read, the newest of them kept.
    auto kept = search.RecentSearches();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.back(), (std::pair<std::string, std::string>{"pay", "pub"}));
    FullTextSearch next;
    std::vector<std::pair<std::string, std::string>> many;
    for (size_t i = 0; i < FullTextSearch::kRecentSearchLimit + 5; ++i)
        many.emplace_back("word" + std::to_string(i), "");
    next.SetRecentSearches(many);
    // Loading more than the limit keeps only the newest kRecentSearchLimit entries. With 5 extra,
    // word0 to word4 are dropped and word5 comes first.
    EXPECT_EQ(next.rs_Length(), static_cast<long>(FullTextSearch::kRecentSearchLimit) - 1);
    EXPECT_EQ(next.rs_Item(0), "word5");
    next.SetRecentSearches(kept);
    // Setting a list within the limit and reading it back gives the same pairs in the same order.
    EXPECT_EQ(next.RecentSearches(), kept);
}

// Best first, the same pages and counts as in reading order; the results page of extracts
// shows each result's title, place and marked extract, escaped, and names the totals.
TEST_F(FullTextSearchTest, RelevanceOrderAndTheResultsPageOfExtracts) {
    FullTextSearch search;
    LoadReady(search);
    search.Search("review", "");
    const std::vector<FullTextResult> reading = search.FullTextResults;
    search.Options.order = ResultOrder::Relevance;
    search.Search("review", "");
    const std::vector<FullTextResult>& ranked = search.FullTextResults;
    ASSERT_EQ(ranked.size(), reading.size());
    // Relevance order never rises from one result to the next.
    for (size_t i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].Relevance, ranked[i].Relevance) << i;
    auto counts = [](const std::vector<FullTextResult>& results) {
        std::map<int32_t, int32_t> byPage;
        for (const auto& r : results) byPage[r.PageNumber] = r.MatchCount;
        return byPage;
    };
    // Reordering must not change which pages match or how often, so per-page counts match those of
    // the reading-order search.
    EXPECT_EQ(counts(ranked), counts(reading));
    // "Pension review" is page 2's title.
    EXPECT_EQ(ranked[0].PageNumber, 2);
    // ResultExtract takes a position in the current order; past the end it gives an empty extract.
    EXPECT_NE(search.ResultExtract(0).text.find("review"), std::string::npos);
    EXPECT_TRUE(search.ResultExtract(ranked.size()).text.empty());

    ezSpine spine;
    spine.SetLibraryFolder(library_);
    ASSERT_TRUE(spine.Load(library_ + "/demo.ezs"));
    const ResultPlaces places(spine);
    const FullTextResultsPage page = MakeExtractsResultsPage(search, &places);
    // The summary totals the match counts of all results and names the number of pages.
    EXPECT_EQ(page.summary, "Search results: " + std::to_string([&] {
                                int32_t n = 0;
                                for (const auto& r : ranked) n += r.MatchCount;
                                return n;
                            }()) +
                                " matches on 4 pages");
    // Link IDs come from the position in the ranked results, so the first link, "0ezHLE", points
    // at the best page.
    EXPECT_NE(page.text.find("<A id= '0ezHLE' HREF='" + ranked[0].PageAddress + "'>"),
              std::string::npos)
        << page.text;
    EXPECT_NE(page.text.find("<MARK>review</MARK>"), std::string::npos) << page.text;
    // The place is built from the leaf's ancestors through ResultPlaces, and its separator is
    // escaped as HTML.
    EXPECT_NE(page.text.find("<DIV class='place'>Chapter &gt; French</DIV>"), std::string::npos)
        << page.text;
    ASSERT_EQ(page.definition.HTMLLinkElements.size(), ranked.size());
    // There is one link per result, and ActionData holds the result's index for the navigation
    // action.
    EXPECT_EQ(page.definition.HTMLLinkElements[0].ActionData, "0");
}

TEST_F(FullTextSearchTest, WildcardsLimitsAndCancel) {
    FullTextSearch search;
    LoadReady(search);
    // "*" and "?" ask for matches anywhere in a word, as the marking does.
    EXPECT_FALSE(search.Search("ension", ""));
    for (const char* criteria : {"*ension", "ens?on", "?ension*"}) {
        SCOPED_TRACE(criteria);
        ASSERT_TRUE(search.Search(criteria, ""));
        ASSERT_EQ(search.FullTextResults.size(), 1u);
        EXPECT_EQ(search.FullTextResults[0].PageNumber, 2);
        EXPECT_EQ(search.sFTSlastCriteria, criteria);
        // A wildcard switches to matching anywhere for that search only; Options.match is not
        // changed by it.
        EXPECT_EQ(search.Options.match, WordMatch::WholeWord);  // the option stays as it was
    }
    EXPECT_EQ(search.FullTextResults[0].MatchCount, 3);  // Pension, pension, pensions

    // Too many different words: refused with a message; repeats do not count.
    std::string many;
    // There are kMaxSearchWords + 1 distinct "w" words plus "pay", which is past the limit. The
    // refusal message names how many different words there were.
    for (int i = 0; i <= static_cast<int>(FullTextSearch::kMaxSearchWords); ++i)
        many += "w" + std::to_string(i) + " pay ";
    EXPECT_FALSE(search.Search(many, ""));
    EXPECT_EQ(search.LastSearchOutcome, SearchOutcome::Refused);
    EXPECT_NE(search.SearchMessage.find("66 different words"), std::string::npos)
        << search.SearchMessage;
    std::string repeated;
    for (int i = 0; i < 500; ++i) repeated += "pay PAY ";
    // A thousand words made of just two repeated spellings stay within the limit and give the same
    // count as a single "pay".
    EXPECT_TRUE(search.Search(repeated, ""));
    EXPECT_EQ(search.LastSearchOutcome, SearchOutcome::Done);
    EXPECT_TRUE(search.SearchMessage.empty());
    EXPECT_EQ(search.FullTextResults[0].MatchCount, 5);

    // A cancelled search has no results.
    std::atomic<bool> cancel{true};
    // A cancel flag already set stops the search before it can fill results.
    EXPECT_FALSE(search.Search("pay", "", &cancel));
    EXPECT_EQ(search.LastSearchOutcome, SearchOutcome::Stopped);
    EXPECT_FALSE(search.FullTextResultsAvailable);
    cancel = false;
    EXPECT_TRUE(search.Search("pay", "", &cancel));
}

TEST(FullTextResultsPageTest, LinesSummaryAndDefinition) {
    std::vector<FullTextResult> results(3);
    const int counts[] = {0, 1, 4};
    for (int i = 0; i < 3; ++i) {
        results[i].PageAddress = "pages/p" + std::to_string(i) + ".ezc";
        // The third title holds HTML specials, so escaping can be checked in both the page and the
        // link.
        results[i].Title = i == 2 ? "Tax & <Pay>" : "Page " + std::to_string(i);
        results[i].MatchCount = counts[i];
    }
    FullTextResultsPage page = MakeFullTextResultsPage(results);
    // The result with 0 matches is left out of the lines and the summary: 1 + 4 gives 5 matches on
    // 2 pages.
    EXPECT_EQ(page.summary, "5 matches found on 2 page(s)<BR><BR>");
    const std::string expected =
        "<HTML><HEAD><META http-equiv='Content-Type' content='text/html; charset=utf-8'></HEAD>"
        "<BODY><FONT face='Verdana, Arial' size = 1>\r\n"
        "5 matches found on 2 page(s)<BR><BR>\r\n"
        "\r\n"
        "<A id= '1ezHLE' HREF='pages/p1.ezc'>Page 1 (1 Match)</A><BR>\r\n"
        "<A id= '2ezHLE' HREF='pages/p2.ezc'>Tax &amp; &lt;Pay&gt; (4 Matches)</A><BR>\r\n"
        "</FONT>\r\n</BODY></HTML>";
    // Each link ID and ActionData use the result's index in the list, not its line number, so the
    // first line is "1ezHLE".
    EXPECT_EQ(page.text, expected);
    ASSERT_EQ(page.definition.HTMLLinkElements.size(), 2u);
    const ResultsPageLink& link = page.definition.HTMLLinkElements[1];
    EXPECT_EQ(link.ID, "2ezHLE");
    EXPECT_EQ(link.Link, "<A id= '2ezHLE' HREF='pages/p2.ezc'>");
    // The link keeps the raw title; only the page text is escaped.
    EXPECT_EQ(link.Text, "Tax & <Pay>");
    EXPECT_EQ(link.ActionData, "2");
    EXPECT_TRUE(link.isCustomLink);
    EXPECT_FALSE(link.hasImage);
    EXPECT_EQ(link.LinkAction, "action_GoToFullTextResult");

    for (auto& r : results) r.MatchCount = 0;
    // When all counts are zero the summary says so and there are no links.
    EXPECT_EQ(MakeFullTextResultsPage(results).summary, "No Results Found");
    EXPECT_TRUE(MakeFullTextResultsPage(results).definition.HTMLLinkElements.empty());
}

TEST(FullTextResultsPageTest, WritesPageAndDefinitionUnderUniqueNames) {
    test::TempDir temp;
    FullTextSearch search;
    FullTextNavigationFlags flags;
    // With no results available nothing is written, and the flag for the next history entry is
    // left unset.
    EXPECT_EQ(BuildFullTextResultsPage(search, temp.path(), flags), "");
    EXPECT_FALSE(flags.bLogNextAsFTS);

    search.FullTextResults.resize(1);
    search.FullTextResults[0].MatchCount = 2;
    search.FullTextResults[0].Title = "One";
    search.FullTextResultsAvailable = true;
    // Taking the first page name shows that the page file and the definition file each take the
    // first free number of their own kind: the page moves to 0001 while the definition stays at
    // 0000.
    temp.Write("fulltextsearch_result0000.ezt", "taken");
    const std::string definition = BuildFullTextResultsPage(search, temp.path(), flags);
    EXPECT_EQ(definition, temp / "fulltextsearch_result0000.ezc");
    EXPECT_TRUE(flags.bLogNextAsFTS);
    EXPECT_TRUE(flags.bOpenNextEZCFromTempFiles);
    const std::string pageText = ffgetFileAsString(temp / "fulltextsearch_result0001.ezt");
    EXPECT_NE(pageText.find("One (2 Matches)</A><BR>\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(pageText, "</BODY></HTML>"));

    XmlDocument doc = xLoadXML(definition, nullptr);
    ASSERT_FALSE(doc.Empty());
    EXPECT_EQ(NodeName(doc.Root()), "ezHTMLfullTextResultsPage");
    EXPECT_EQ(NodeName(xmlFirstElementChild(doc.Root())), "initNode");
    // The definition names its HTML page by file name alone, with an empty relative path, so both
    // files must stay in the same folder.
    EXPECT_EQ(xGetNodeText(doc.Root(), "AssociatedHTMLfileName"), "fulltextsearch_result0001.ezt");
    EXPECT_EQ(xGetNodeText(doc.Root(), "AssociatedHTMLrelativePath"), "");
    xmlNodePtr link = xGetNode(xGetNode(doc.Root(), "ezHTMLLinkElements"), "ezHLE");
    EXPECT_EQ(xGetNodeText(link, "id"), "0ezHLE");
    EXPECT_EQ(xGetNodeText(link, "customLink"), "True");
    EXPECT_EQ(xGetNodeText(link, "linkAction"), "action_GoToFullTextResult");
    EXPECT_EQ(xGetNodeText(link, "actionData"), "0");

    // A second page gets the next names.
    EXPECT_EQ(BuildFullTextResultsPage(search, temp.path(), flags),
              temp / "fulltextsearch_result0001.ezc");
}

TEST(FullTextHistoryTest, FlagRecordsOneEntryAsFts) {
    FullTextNavigationFlags flags;
    flags.bLogNextAsFTS = true;
    // The set flag turns the next entry into an FTS entry with an empty value, and then clears
    // itself.
    auto entry = FullTextHistoryEntry(flags, "EZC", "x.ezc");
    EXPECT_EQ(entry.type, "FTS");
    EXPECT_EQ(entry.value, "");
    EXPECT_FALSE(flags.bLogNextAsFTS);
    // With the flag cleared, the following entry keeps its own type and value.
    entry = FullTextHistoryEntry(flags, "LEAF", "12");
    EXPECT_EQ(entry.type, "LEAF");
    EXPECT_EQ(entry.value, "12");
}

// A host that refuses the reference "GONE", as if its leaf did not exist, records every reference
// it shows, and counts how often result mode is ended.
class RecordingHost : public FullTextResultHost {
  public:
    std::string CurrentSpineFileName() const override { return "demo.ezs"; }
    bool ShowResultLeaf(const std::string& reference) override {
        if (reference == "GONE") return false;
        shown.push_back(reference);
        return true;
    }
    void EndDatabaseResultMode() override { ++endedResultMode; }
    std::vector<std::string> shown;
    int endedResultMode = 0;
};

TEST(FullTextResultNavigationTest, OpensAndWalksResults) {
    FullTextSearch search;
    struct Row {
        const char* spine;
        const char* reference;
        int count;
    };
    // The rows give one case each: B has no matches, C belongs to another spine, and GONE names a
    // leaf the host cannot show.
    const Row rows[] = {{"demo.ezs", "A", 2},
                        {"demo.ezs", "B", 0},
                        {"other.ezs", "C", 3},
                        {"demo.ezs", "GONE", 1},
                        {"demo.ezs", "E", 1}};
    for (const Row& row : rows) {
        FullTextResult r;
        r.SpineFile = row.spine;
        r.LeafReference = row.reference;
        r.MatchCount = row.count;
        search.FullTextResults.push_back(r);
    }
    RecordingHost host;
    // Without available results, next and previous do nothing.
    EXPECT_FALSE(actionGotoNextFullTextResult(host, search));
    search.FullTextResultsAvailable = true;

    // Out-of-range indexes, another spine's result and a leaf the host cannot show all fail and
    // leave lLastResultIndex at -1.
    EXPECT_FALSE(actionGotoResultIndex(host, search, -1));
    EXPECT_FALSE(actionGotoResultIndex(host, search, 5));
    EXPECT_FALSE(actionGotoResultIndex(host, search, 2));  // another spine
    EXPECT_FALSE(actionGotoResultIndex(host, search, 3));  // no such leaf
    EXPECT_EQ(host.lLastResultIndex, -1);

    // Starting from -1, next opens record 0 and ends the database result mode once.
    EXPECT_TRUE(actionGotoNextFullTextResult(host, search));  // from the start: record 0
    EXPECT_EQ(host.lLastResultIndex, 0);
    EXPECT_EQ(host.endedResultMode, 1);
    // Next skips the record without matches and stops at the one of the other spine.
    EXPECT_FALSE(actionGotoNextFullTextResult(host, search));
    EXPECT_EQ(host.lLastResultIndex, 0);
    EXPECT_TRUE(actionGotoResultIndex(host, search, 4));
    EXPECT_FALSE(actionGotoNextFullTextResult(host, search));  // the last hit
    EXPECT_EQ(host.lLastResultIndex, 4);
    host.lLastResultIndex = 2;
    // From 2, previous skips record 1, which has no matches, and opens record 0.
    EXPECT_TRUE(actionGotoPreviousFullTextResult(host, search));  // skips record 1
    EXPECT_EQ(host.lLastResultIndex, 0);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"A", "E", "A"}));
    // The hit a step would open, for the buttons' states.
    EXPECT_EQ(FindFullTextResult(search, -1, +1), 0);
    // FindFullTextResult skips zero-match records but not other spines: from 0 forward it gives 2,
    // the record that next then failed to open.
    EXPECT_EQ(FindFullTextResult(search, 0, +1), 2);
    EXPECT_EQ(FindFullTextResult(search, 4, +1), -1);
    EXPECT_EQ(FindFullTextResult(search, 2, -1), 0);
    EXPECT_EQ(FindFullTextResult(search, 0, -1), -1);
    search.FullTextResultsAvailable = false;
    // Without available results no step finds anything.
    EXPECT_EQ(FindFullTextResult(search, -1, +1), -1);
}

TEST(SearchAndHighlightTest, MarksEveryOccurrenceInATextOnlyElement) {
    const std::string font = "<FONT STYLE='background-color: #00FF00'>";
    InitDebugLogCapture();
    // The arguments after the word are the element's tag, its child count and whether to mark. The
    // log records the tag and the child count.
    auto marked = MarkWordInInnerHtml("pay rise, pay day", "pay", "P", 1, true);
    EXPECT_EQ(marked.html, font + "pay</FONT> rise, " + font + "pay</FONT> day");
    EXPECT_EQ(marked.matches, 2);
    EXPECT_TRUE(marked.changed);
    EXPECT_NE(CapturedDebugLog().find("children, 1"), std::string::npos);
    EXPECT_NE(CapturedDebugLog().find("P"), std::string::npos);

    // Case-sensitive; an element with several children is only logged.
    EXPECT_EQ(MarkWordInInnerHtml("Pay day", "pay", "P", 1, true).matches, 0);
    // With more than one child a match is counted but the HTML is left unchanged.
    auto several = MarkWordInInnerHtml("pay <b>x</b>", "pay", "DIV", 2, false);
    EXPECT_EQ(several.matches, 1);
    EXPECT_FALSE(several.changed);
    // Never inside a tag.
    auto link = MarkWordInInnerHtml("<a href='pay.htm'>pay</a>", "pay", "P", 1, false);
    EXPECT_EQ(link.matches, 1);
    EXPECT_FALSE(link.changed);
    // Marked text holding the word again is not searched twice.
    EXPECT_EQ(MarkWordInInnerHtml("FONT", "FONT", "P", 1, true).html, font + "FONT</FONT>");
}

TEST(SearchAndHighlightTest, WordsOfTheLastCriteria) {
    // Operators are dropped, phrases split into their words, and a single word after NOT is left
    // out.
    EXPECT_EQ(WordsToMark("pay NOT tax \"pension review\" OR Rise"),
              (std::vector<std::string>{"pay", "pension", "review", "Rise"}));
    EXPECT_TRUE(WordsToMark("AND").empty());
    // A phrase after NOT is left out; the word after it is searched and marked.
    EXPECT_EQ(WordsToMark("pay NOT \"pension review\" rise"),
              (std::vector<std::string>{"pay", "rise"}));
}

}  // namespace
}  // namespace folia
