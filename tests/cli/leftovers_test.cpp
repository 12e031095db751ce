// What killed runs of the reader or folia-tool left in the per-user folders is removed when
// folia-tool starts; query result pages are kept per run instead of piling up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

TEST(Leftovers, FoliaToolRemovesThoseOfEndedRunsAtStart) {
    const char* home = std::getenv("FOLIA_HOME");
    ASSERT_TRUE(home);
    const std::string h = home;
    const std::string dead = "999999999";  // above any process id the system hands out
    const std::string gone[] = {
        h + "/data/UsrBin/.UsrSig.ezh.~" + dead + ".Zx81Qa",
        h + "/cache/tempfiles/" + dead + "/tides/spring.htm",
        h + "/cache/query/" + dead + "/db_results0000.htm",
    };
    for (const auto& path : gone) {
        std::filesystem::create_directories(GetParentFolder(path));
        WriteFileAsString(path, "left by a killed run");
    }
    WriteFileAsString(h + "/data/UsrBin/UsrSig.ezh", "<usgUsrSig/>");

    const std::string demo = std::string(FOLIA_SAMPLES) + "/demo/demo.ezp";
    auto r =
        test::RunCommand(std::string(FOLIA_TOOL) + " query '" + demo + "' db_search.ezc --count");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const auto& path : gone) EXPECT_FALSE(FileExists(path)) << path;
    EXPECT_FALSE(FolderExists(h + "/cache/tempfiles/" + dead));
    EXPECT_TRUE(FileExists(h + "/data/UsrBin/UsrSig.ezh"));

    // The result pages of a query go to a folder of that run, shown to the user; the next run
    // removes it.
    auto query = test::RunCommand(std::string(FOLIA_TOOL) + " query '" + demo + "' db_search.ezc");
    ASSERT_EQ(query.exitCode, 0) << query.output;
    const std::string page = TrimBlanks(ReplaceAll(query.output, "\n", ""));
    EXPECT_EQ(page.rfind(h + "/cache/query/", 0), 0u) << page;
    EXPECT_TRUE(FileExists(page)) << page;
    test::RunCommand(std::string(FOLIA_TOOL) + " spine info '" + std::string(FOLIA_SAMPLES) +
                     "/demo/library/marsh.ezs'");
    EXPECT_FALSE(FileExists(page)) << page;
}

}  // namespace
}  // namespace folia
