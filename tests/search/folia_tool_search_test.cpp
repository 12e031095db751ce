// folia-tool index, search and highlight on a copy of the fixture publication.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// Copies the fixture library into a fresh temporary directory for each test, so a test may build
// indexes and rewrite pages without touching the fixtures.
class FoliaToolSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The macro FOLIA_TOOL names the tool binary; when it is absent the test is skipped rather
        // than failed.
        if (!FileExists(FOLIA_TOOL)) GTEST_SKIP() << "folia-tool is not built";
        fs::copy(std::string(FOLIA_FIXTURES) + "/search/library", dir_ / "library",
                 fs::copy_options::recursive);
        // The project's stop list holds "the" and "is" on CRLF-separated lines.
        // HighlightRewritesThePage relies on it to leave "is" unmarked.
        dir_.Write("config/ezhstop.ezh", "the\r\nis");
        // Minimal project whose startup file demo.ezs is the spine that gets indexed. Its
        // higColour entry makes #FFFF00 the first highlight colour.
        project_ = dir_.Write("demo.ezp", R"(<?xml version="1.0"?>
<ezProject><ezpHasDBsources>False</ezpHasDBsources><ezpDescription>d</ezpDescription>
<ezpName>Search test</ezpName><ezpStartupFile>demo.ezs</ezpStartupFile><ezpSearchPage></ezpSearchPage>
<tlbrShowToolTips>True</tlbrShowToolTips><tlbrVisible>True</tlbrVisible><tlbrBorderStyle>0</tlbrBorderStyle>
<tlbrStyle>0</tlbrStyle><tlbrTextAlign>0</tlbrTextAlign><tlbrMaskBlue>0</tlbrMaskBlue>
<tlbrMaskGreen>0</tlbrMaskGreen><tlbrMaskRed>0</tlbrMaskRed>
<higBase><higColour><BGcolor>#FFFF00</BGcolor><FontColor></FontColor></higColour></higBase>
</ezProject>)");
    }

    // Runs the tool through a shell with FOLIA_HOME inside the temporary directory, so any user
    // cache stays private to the test. Arguments are pasted into the command line, so callers wrap
    // paths in single quotes themselves.
    test::CommandResult Tool(const std::string& arguments) {
        return test::RunCommand("FOLIA_HOME='" + dir_.path() + "/home' '" FOLIA_TOOL "' " +
                                arguments);
    }

    test::TempDir dir_;
    std::string project_;
};

TEST_F(FoliaToolSearchTest, IndexThenSearch) {
    // The leaf whose page definition is missing is named and fails the run; the other pages
    // are indexed.
    auto index = Tool("index '" + project_ + "'");
    // Exit code 1 even though five pages were indexed: the skipped leaf fails the run.
    EXPECT_EQ(index.exitCode, 1) << index.output;
    EXPECT_NE(index.output.find("Indexed 5 page(s) of demo.ezs"), std::string::npos)
        << index.output;
    EXPECT_NE(index.output.find("skipped Leaf 7 (Missing): The page definition"), std::string::npos)
        << index.output;
    EXPECT_NE(index.output.find("missing.ezc"), std::string::npos) << index.output;
    // Output goes to a pipe here, so the carriage-return progress bar must not appear;
    // IndexDrawsAProgressBarOnATerminalOnly checks the terminal case.
    EXPECT_EQ(index.output.find('\r'), std::string::npos) << "no progress bar into a pipe";
    // The index is written beside the library, named after the spine as demo.fts.
    EXPECT_TRUE(FolderExists(dir_ / "library/demo.fts"));

    // In reading order each result line is tab-separated: a number, the leaf reference and the
    // page title.
    auto search = Tool("search '" + project_ + "' pay --order reading");
    ASSERT_EQ(search.exitCode, 0) << search.output;
    EXPECT_NE(search.output.find("5\tTAXES\tTaxes and Pay\n"), std::string::npos) << search.output;
    EXPECT_NE(search.output.find("2\t-%-5\t"), std::string::npos) << search.output;
    EXPECT_NE(search.output.find("10 matches found on 4 page(s)\n"), std::string::npos)
        << search.output;

    // By default the best page comes first, with its place in the spine and an extract.
    auto ranked = Tool("search '" + project_ + "' pay --limit 1");
    ASSERT_EQ(ranked.exitCode, 0) << ranked.output;
    // In relevance order, output starts at offset 0 with rank, title and match count, then the
    // leaf, then an extract with hits wrapped in asterisks and their case kept.
    EXPECT_EQ(
        ranked.output.find("1. Taxes and Pay (5 Matches)\n   Taxes\n   Taxes and *pay* The tax on "
                           "*pay* is a tax *Pay* rise"),
        0u)
        << ranked.output;
    // Of four matching pages, --limit 1 shows one and summarises the other three, while the totals
    // still count all 10 matches.
    EXPECT_NE(ranked.output.find("(3 more; --limit 0 shows them all)\n10 matches found on 4 page"),
              std::string::npos)
        << ranked.output;
    auto json = Tool("search '" + project_ + "' pay --json --limit 2");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    EXPECT_NE(json.output.find("\"matches\":10,\"order\":\"relevance\",\"pages\":4"),
              std::string::npos)
        << json.output;
    // Marks are start and end offsets of hits in the extract, e.g. [10,13] is "pay" right after
    // the 10 characters of "Taxes and ".
    EXPECT_NE(json.output.find("\"marks\":[[10,13],[25,28]"), std::string::npos) << json.output;
    // With --limit 2 only ranks 1 and 2 are emitted.
    EXPECT_NE(json.output.find("\"rank\":2,"), std::string::npos) << json.output;
    EXPECT_EQ(json.output.find("\"rank\":3,"), std::string::npos) << json.output;

    // A search that finds nothing offers the closest words of the index.
    auto typo = Tool("search '" + project_ + "' 'pensoin AND reveiw'");
    // Each misspelt word is replaced by its closest index word, and the AND between them is kept.
    EXPECT_NE(typo.output.find("No Results Found\nDid you mean: pension AND review\n"),
              std::string::npos)
        << typo.output;

    // Case-sensitive start-of-word matching for upper-case PAY finds 1 match, against the 10 found
    // when case is ignored.
    auto modes = Tool("search '" + project_ + "' PAY --case --mode start");
    EXPECT_NE(modes.output.find("1 matches found on 1 page(s)"), std::string::npos) << modes.output;
    auto phrase = Tool("search '" + project_ + "' 'pay NOT \"pay review\"'");
    EXPECT_NE(phrase.output.find("2 matches found on 1 page(s)"), std::string::npos)
        << phrase.output;
    // Seventy words, more than the 64 a search accepts, so the tool refuses the search.
    std::string many;
    for (int i = 0; i < 70; ++i) many += " w" + std::to_string(i);
    auto refused = Tool("search '" + project_ + "' '" + many + "'");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("a search takes at most 64"), std::string::npos)
        << refused.output;
    // Criteria made only of operators are not an error: exit 0 and no results.
    auto nothing = Tool("search '" + project_ + "' 'AND OR' --spine demo.ezs");
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_NE(nothing.output.find("No Results Found"), std::string::npos) << nothing.output;

    // With --out the index is written under another folder. The run still exits 1 because of the
    // missing leaf, and a spine that is not in the project fails the run.
    auto out = Tool("index '" + project_ + "' --spine demo.ezs --out '" + dir_.path() + "/out'");
    EXPECT_EQ(out.exitCode, 1) << out.output;
    EXPECT_TRUE(FolderExists(dir_ / "out/demo.fts"));
    EXPECT_NE(Tool("index '" + project_ + "' --spine nowhere.ezs").exitCode, 0);
}

TEST_F(FoliaToolSearchTest, IndexFailsOnAnUnreadablePageDefinitionAndNamesIt) {
    // A truncated page definition cannot be parsed, so the run fails and names the file; once it
    // points at p5.htm the same run succeeds.
    dir_.Write("library/pages/missing.ezc", "<ezHTMLStaticPage><Associated");
    auto index = Tool("index '" + project_ + "'");
    EXPECT_NE(index.exitCode, 0) << index.output;
    EXPECT_NE(index.output.find("missing.ezc cannot be read"), std::string::npos) << index.output;
    // Once every page can be read, the run succeeds.
    dir_.Write("library/pages/missing.ezc",
               "<ezHTMLStaticPage><AssociatedHTMLfileName>p5.htm</AssociatedHTMLfileName>"
               "<AssociatedHTMLrelativePath>pages</AssociatedHTMLrelativePath></ezHTMLStaticPage>");
    auto again = Tool("index '" + project_ + "'");
    EXPECT_EQ(again.exitCode, 0) << again.output;
}

TEST_F(FoliaToolSearchTest, IndexDrawsAProgressBarOnATerminalOnly) {
    // The script utility runs the quoted command on a pseudo-terminal: -q quiets it, -e passes on
    // the child's exit code, -c gives the command, and the typescript goes to /dev/null.
    if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "script is not installed";
    // script runs the command on a pseudo-terminal.
    auto run = test::RunCommand("FOLIA_HOME='" + dir_.path() +
                                "/home' script -qec \"'" FOLIA_TOOL "' index '" + project_ +
                                "'\" /dev/null");
    // On a terminal the bar is redrawn after a carriage return and ends at 100% with 5 of 5 pages.
    EXPECT_NE(run.output.find("\rIndexing demo.ezs ["), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("] 100% 5/5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Indexed 5 page(s)"), std::string::npos) << run.output;
}

TEST_F(FoliaToolSearchTest, SearchWithoutIndexBuildsOneInTheUserCache) {
    // No index exists yet, so the search builds one under FOLIA_HOME; the library folder is never
    // written.
    auto search = Tool("search '" + project_ + "' review");
    ASSERT_EQ(search.exitCode, 0) << search.output;
    EXPECT_NE(search.output.find("matches found on 4 page(s)"), std::string::npos) << search.output;
    EXPECT_FALSE(FolderExists(dir_ / "library/demo.fts"));
}

TEST_F(FoliaToolSearchTest, HighlightRewritesThePage) {
    const std::string page = dir_.Write("page.htm", "<p>Tax is taxing syntax</p>");
    // Whole-word matching ignoring case marks only "Tax": "taxing" and "syntax" are not whole-word
    // hits.
    auto run = Tool("highlight '" + page + "' 'tax is' --ignore-case --project '" + project_ + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // "is" is a stop word of the project; its first colour is yellow.
    EXPECT_EQ(ffgetFileAsString(page),
              "<p><FONT STYLE='background-color: #FFFF00'>Tax</FONT> is taxing syntax</p>");
    // A "*" asks for matches anywhere in a word, as the reader does.
    dir_.Write("page.htm", "<p>syntax</p>");
    // Without --project the first colour is #00FF00, as the expected output shows.
    ASSERT_EQ(Tool("highlight '" + page + "' 'tax*'").exitCode, 0);
    EXPECT_EQ(ffgetFileAsString(page),
              "<p>syn<FONT STYLE='background-color: #00FF00'>tax</FONT></p>");
    // A page that does not exist fails the run.
    EXPECT_NE(Tool("highlight '" + (dir_ / "none.htm") + "' tax").exitCode, 0);
    // A file that is not the text of a page (an enciphered page, an image) is left alone.
    const std::string binary = dir_.Write("binary.htm", std::string("tax\0\x01\x02tax", 9));
    auto refused = Tool("highlight '" + binary + "' tax");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("binary.htm is not the text of a page"), std::string::npos)
        << refused.output;
    // The refused file is left byte for byte as it was.
    EXPECT_EQ(ffgetFileAsString(binary), std::string("tax\0\x01\x02tax", 9));
}

TEST_F(FoliaToolSearchTest, HighlightToAnotherFileOrStandardOutput) {
    const std::string page = dir_.Write("page.htm", "<p>Tax is taxing syntax</p>");
    const std::string marked =
        "<p><FONT STYLE='background-color: #00FF00'>Tax</FONT> is taxing "
        "syntax</p>";
    const std::string out = dir_.path() + "/out.htm";
    // --output writes the marked page elsewhere and leaves the source untouched; "-" sends it to
    // standard output.
    auto toFile = Tool("highlight '" + page + "' tax --ignore-case --output '" + out + "'");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.output;
    EXPECT_EQ(ffgetFileAsString(out), marked);
    EXPECT_EQ(ffgetFileAsString(page), "<p>Tax is taxing syntax</p>");
    auto toStdout = Tool("highlight '" + page + "' tax --ignore-case --output -");
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.output;
    // Standard output holds exactly the marked page and nothing else.
    EXPECT_EQ(toStdout.output, marked);
    EXPECT_EQ(ffgetFileAsString(page), "<p>Tax is taxing syntax</p>");
    // The page itself named as the output is rewritten in place.
    ASSERT_EQ(Tool("highlight '" + page + "' tax --ignore-case --output '" + page + "'").exitCode,
              0);
    EXPECT_EQ(ffgetFileAsString(page), marked);
}

}  // namespace
}  // namespace folia
