// folia-tool query and the database checks of folia-tool check, on the demo publication.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

// The demo publication that most tests read in place. Tests that change any of its files copy the
// demo folder first, so this one is left untouched.
const std::string kDemo = std::string(FOLIA_SAMPLES) + "/demo/demo.ezp";

// Runs the built folia-tool through the shell with the given arguments. The tool path is in single
// quotes, and standard error is merged into the output so error text can be searched. If the
// binary is missing, a failure is recorded but the command still runs.
test::CommandResult Tool(const std::string& args) {
    EXPECT_TRUE(FileExists(FOLIA_TOOL)) << "folia-tool is not built: " << FOLIA_TOOL;
    return test::RunCommand(std::string("'") + FOLIA_TOOL + "' " + args + " 2>&1");
}

// Uses the last non-empty line of the tool's output as the path of the generated page and returns
// that file's text. Trailing newlines and carriage returns are stripped first, so
// "...\n/tmp/a/page.htm\n" gives "/tmp/a/page.htm".
std::string GeneratedPage(const test::CommandResult& r) {
    std::string out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // With a single line of output rfind finds no newline, and the whole text is taken as the
    // path.
    std::string path = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    EXPECT_TRUE(FileExists(path)) << r.output;
    return test::ReadFile(path);
}

// Each --count case checks only the end of the output, because the tool may print other lines
// before the number. The double quotes keep the apostrophe away from the shell, so the tool
// receives O'Neil; a quote inside a value must simply match nothing rather than fail.
TEST(QueryTool, SubmitsTheSearchPageAndRendersTheResults) {
    test::TempDir out;
    const std::string base = "query '" + kDemo + "' db_search.ezc --out '" + out.path() + "' ";
    struct Case {
        std::string args;
        std::string expect;
    } cases[] = {
        {"--count", "24\n"},
        {"dbName=\"O'Neil\" --count", "0\n"},
        {"dbResident=on --count", "13\n"},
        {"dbCost=20-30 dbCounty=Norfolk --count", "2\n"},
        {"dbFirst=4/4/1994 --count", "1\n"},
    };
    for (const auto& c : cases) {
        auto r = Tool(base + c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << ": " << r.output;
        EXPECT_TRUE(EndsWith(r.output, c.expect)) << c.args << ": " << r.output;
    }
    // A single matching record must fill the results page with its Latin name and its picture
    // reference.
    std::string avocet = GeneratedPage(Tool(base + "dbName=Avoset"));
    EXPECT_NE(avocet.find("Showing results 1 to 1 of 1"), std::string::npos);
    EXPECT_NE(avocet.find("Recurvirostra avosetta"), std::string::npos);
    EXPECT_NE(avocet.find("avocet.png1"), std::string::npos);
    // --first 6 starts the window at the sixth of the 13 resident records, and five records are
    // shown, so the window is 6 to 10.
    EXPECT_NE(
        GeneratedPage(Tool(base + "dbResident=on --first 6")).find("Showing results 6 to 10 of 13"),
        std::string::npos);
    // --all over 24 records shows only the first 11, with the message in front of the header.
    EXPECT_NE(GeneratedPage(Tool(base + "--all"))
                  .find("Too many results to show all. Showing results 1 to 11 of 24"),
              std::string::npos);
    // --results swaps in another results template, which still pages the same 24 records five at a
    // time.
    EXPECT_NE(GeneratedPage(Tool(base + "--results TravelAgentsResults.ezc"))
                  .find("Showing results 1 to 5 of 24"),
              std::string::npos);
}

// Each bad value must end the run with exit code 1. For the three value cases the needle is the
// field behind the value, not the form name that was typed.
TEST(QueryTool, BadValuesAreClearErrors) {
    test::TempDir out;
    const std::string base = "query '" + kDemo + "' db_search.ezc --out '" + out.path() + "' ";
    struct Case {
        const char* args;
        const char* needle;
    } cases[] = {
        {"dbCost=1-x", "AdoptCost"},
        {"dbWingspan=wide", "Wingspan"},
        {"dbFirst=31/31/2000", "FirstRecorded"},
        {"nosuch=1", "nosuch"},
        {"--results nothere.ezc", "nothere.ezc"},
    };
    for (const auto& c : cases) {
        auto r = Tool(base + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.output.find(c.needle), std::string::npos) << c.args << ": " << r.output;
    }
}

TEST(QueryTool, HostileDatabasesStopWithAClearError) {
    struct Case {
        const char* name;
        std::function<void(const std::string& root)> spoil;
        std::vector<const char*> needles;
    } cases[] = {
        {"endless view",
         [](const std::string& root) {
             // The view's recursive part has no stopping condition, and every read of Birds joins
             // against it. Only the time limit can end the query.
             test::MakeSqliteDatabase(
                 root + "/library/db/ezdb1/birds.sqlite",
                 "ALTER TABLE Birds RENAME TO BirdRows; CREATE VIEW Birds AS WITH RECURSIVE "
                 "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT b.* FROM BirdRows b, c;");
         },
         {"\"Birds\" of ", "birds.sqlite stopped after 0.3 s"}},
        {"file outside the publication",
         [](const std::string& root) {
             // Turns the database file name into a relative path three folders up, which lies
             // outside the copied publication.
             std::string sources = root + "/config/ezdbsources.ezh";
             WriteFileAtomically(sources,
                                 ReplaceAll(test::ReadFile(sources), "<ezdbFileName>birds.sqlite",
                                            "<ezdbFileName>..\\..\\..\\birds.sqlite"));
         },
         {"\"1\" (", "leads outside"}},
    };
    for (const auto& c : cases) {
        // New temporary folders for every case, so one case's spoiled files never reach the next.
        test::TempDir copy, home;
        std::filesystem::copy(std::string(FOLIA_SAMPLES) + "/demo", copy.path(),
                              std::filesystem::copy_options::recursive);
        c.spoil(copy.path());
        home.Write("config/folia.ini", "[Database]\nTimeLimitSeconds=0.3\n");
        auto start = std::chrono::steady_clock::now();
        auto r = test::RunCommand("FOLIA_HOME='" + home.path() + "' '" + FOLIA_TOOL + "' query '" +
                                  copy / "demo.ezp" + "' db_search.ezc --out '" + copy.path() +
                                  "/out' 2>&1");
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        for (const char* needle : c.needles)
            EXPECT_NE(r.output.find(needle), std::string::npos) << c.name << ": " << r.output;
        // Checks that the stop came from the short limit and not from something far slower.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.name;
    }
}

// The copy gets 200,000 extra rows so that counting and reading take long enough to draw progress.
// --all stops at 11 shown records, which is where "11/11" comes from.
TEST(QueryTool, LongQueriesDrawAProgressBarOnATerminalOnly) {
    if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "script is not installed";
    test::TempDir copy, home;
    std::filesystem::copy(std::string(FOLIA_SAMPLES) + "/demo", copy.path(),
                          std::filesystem::copy_options::recursive);
    // 200,000 more birds, every other one resident.
    test::MakeSqliteDatabase(copy.path() + "/library/db/ezdb1/birds.sqlite", R"SQL(
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000)
INSERT INTO Birds (ID, CommonName, Resident) SELECT 1000 + x, 'Bird ' || x, x % 2 FROM c;
)SQL");
    const std::string command = "FOLIA_HOME='" + home.path() + "' '" + FOLIA_TOOL + "' query '" +
                                copy / "demo.ezp" + "' db_search.ezc dbResident=on --all --out '" +
                                copy.path() + "/out'";
    // script runs the command on a pseudo-terminal.
    auto terminal = test::RunCommand("script -qec \"" + command + "\" /dev/null");
    // On a terminal the bars are redrawn in place with carriage returns, for both the counting and
    // the reading pass.
    EXPECT_EQ(terminal.exitCode, 0) << terminal.output;
    EXPECT_NE(terminal.output.find("\rCounting records ["), std::string::npos) << terminal.output;
    EXPECT_NE(terminal.output.find(" records "), std::string::npos) << terminal.output;
    EXPECT_NE(terminal.output.find("\rReading records ["), std::string::npos) << terminal.output;
    EXPECT_NE(terminal.output.find("] 100% 11/11"), std::string::npos) << terminal.output;
    // Sent to a file, standard output and error stay free of it.
    auto piped = test::RunCommand(command + " 2>&1");
    EXPECT_EQ(piped.exitCode, 0) << piped.output;
    EXPECT_EQ(piped.output.find('\r'), std::string::npos) << piped.output;
    EXPECT_EQ(piped.output.find("records ["), std::string::npos) << piped.output;
}

// The untouched demo must pass the check. The copy then receives several edits that each break one
// reference, and the check must exit 1 and name each broken reference listed below.
TEST(QueryTool, CheckValidatesDatabasesAndPageBindings) {
    auto ok = Tool("check '" + kDemo + "'");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Databases: 1"), std::string::npos) << ok.output;

    test::TempDir copy;
    std::filesystem::copy(std::string(FOLIA_SAMPLES) + "/demo", copy.path(),
                          std::filesystem::copy_options::recursive);
    // Replaces every occurrence of a text in one file of the copy and writes the file back
    // atomically.
    auto edit = [&](const std::string& file, const std::string& from, const std::string& to) {
        std::string path = copy / file;
        WriteFileAtomically(path, ReplaceAll(test::ReadFile(path), from, to));
    };
    edit("library/db_search.ezc", "<AssocEZDBF>Family</AssocEZDBF>",
         "<AssocEZDBF>Famly</AssocEZDBF>");
    edit("library/db_results.ezc", "<imageSetID>1</imageSetID>", "<imageSetID>9</imageSetID>");
    edit("library/db_results.ezc", "<AssocEZDBF>LatinName</AssocEZDBF>",
         "<AssocEZDBF>Latin</AssocEZDBF>");
    // Renaming the element in the page leaves the binding to "dRing" without an element, so the
    // old id is what the report names.
    edit("library/db_detail.htm", "id=\"dRing\"", "id=\"dRingX\"");
    edit("config/ezdbsources.ezh", "<isAssocField>Picture</isAssocField>",
         "<isAssocField>Pic</isAssocField>");
    std::filesystem::remove(copy / "library/TravelAgentsResults.ezc");
    // The search page definition now points at a page that does not exist.
    edit("library/db_search.ezc", "db_search.htm", "db_gone.htm");
    auto bad = Tool("check '" + copy / "demo.ezp" + "'");
    EXPECT_EQ(bad.exitCode, 1);
    for (const char* needle :
         {"\"Famly\"", "image set \"9\"", "\"Latin\"", "\"dRing\"", "\"Pic\"", "db_gone.htm"})
        EXPECT_NE(bad.output.find(needle), std::string::npos) << needle << "\n" << bad.output;
}

}  // namespace
}  // namespace folia
