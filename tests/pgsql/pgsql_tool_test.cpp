// folia-tool on the demo publication with its database moved to the test server: db export
// copies it and prints the prefix, check reports the server source, and query finds on the
// server what it found in the file.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

const std::string kCluster = FOLIA_PG_CLUSTER;

test::CommandResult Tool(const test::TempDir& home, const std::string& args) {
    // The reader's side of the server: the user and database from the environment.
    return test::RunCommand("FOLIA_HOME='" + home.path() + "' PGHOST='" + kCluster +
                            "' PGPORT=5432 PGUSER=folia PGDATABASE=folia_test '" + FOLIA_TOOL +
                            "' " + args + " 2>&1");
}

std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

TEST(PgsqlTool, ExportCheckAndQueryTheDemoOnTheServer) {
    if (!std::filesystem::exists(kCluster + "/.s.PGSQL.5432"))
        GTEST_SKIP() << "no PostgreSQL test cluster (run through ctest)";
    test::TempDir dir, home, out;
    std::filesystem::copy(std::string(FOLIA_SAMPLES) + "/demo", dir.path(),
                          std::filesystem::copy_options::recursive);
    const std::string project = dir / "demo.ezp";
    const std::string query = "query '" + project + "' db_search.ezc --out '" + out.path() + "' ";
    const char* searches[] = {"--count", "dbResident=on --count",
                              "dbCost=20-30 dbCounty=NORFOLK --count", "dbFirst=4/4/1994 --count",
                              "dbName=avo --count"};
    std::vector<std::string> fromFile;
    for (const char* s : searches) fromFile.push_back(LastLine(Tool(home, query + s).output));
    std::string avocetFromFile =
        test::ReadFile(LastLine(Tool(home, query + "dbName=Avoset").output));

    auto exported = Tool(home, "db export '" + project + "' --to 'dbname=folia_test'");
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_NE(exported.output.find("24 records copied to the table \"Birds\""), std::string::npos)
        << exported.output;
    EXPECT_NE(exported.output.find("ezdbConnectionString: dbname=folia_test\n"), std::string::npos);

    // The publication now names the server (with a user and password the reader must ignore)
    // and carries no database file.
    const std::string sources = dir / "config/ezdbsources.ezh";
    WriteFileAtomically(sources, ReplaceAll(test::ReadFile(sources),
                                            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=",
                                            "dbname=folia_test user=publisher password=secret"));
    std::filesystem::remove_all(dir / "library/db");

    auto check = Tool(home, "check '" + project + "'");
    EXPECT_NE(check.output.find("PostgreSQL server " + kCluster +
                                ":5432/folia_test: reachable, table \"Birds\" with"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("give \"password\", which is ignored"), std::string::npos)
        << check.output;
    for (size_t i = 0; i < std::size(searches); ++i) {
        auto r = Tool(home, query + searches[i]);
        EXPECT_EQ(r.exitCode, 0) << searches[i] << ": " << r.output;
        EXPECT_EQ(LastLine(r.output), fromFile[i]) << searches[i];
    }
    auto avocet = Tool(home, query + "dbName=Avoset");
    ASSERT_EQ(avocet.exitCode, 0) << avocet.output;
    EXPECT_EQ(test::ReadFile(LastLine(avocet.output)), avocetFromFile);

    // A table the server lacks, and a server that is not there.
    WriteFileAtomically(sources, ReplaceAll(test::ReadFile(sources), "<ezdbTableName>Birds<",
                                            "<ezdbTableName>Fish<"));
    check = Tool(home, "check '" + project + "'");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.output.find("the server has no table \"Fish\""), std::string::npos)
        << check.output;
    WriteFileAtomically(sources, ReplaceAll(test::ReadFile(sources), "dbname=folia_test",
                                            "host=/tmp/folia-no-server dbname=folia_test"));
    check = Tool(home, "check '" + project + "'");
    EXPECT_NE(check.output.find("/tmp/folia-no-server:5432/folia_test cannot be reached"),
              std::string::npos)
        << check.output;
}

}  // namespace
}  // namespace folia
