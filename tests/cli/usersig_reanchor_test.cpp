// folia-tool usersig highlight and reanchor on a copy of the demo publication: a new edition
// moves what it still holds and orphans what it lost, and --write saves the moves.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

std::string Tool(const std::string& args) {
    return std::string(FOLIA_TOOL) + " usersig " + args + " 2>&1";
}

TEST(UsersigReanchor, ReportsKeptMovedAndOrphanedAndWritesOnlyWhenAsked) {
    test::TempDir dir;
    std::filesystem::copy(std::string(FOLIA_SAMPLES) + "/demo", dir / "pub",
                          std::filesystem::copy_options::recursive);
    const std::string project = "'" + (dir / "pub/demo.ezp") + "'";
    const std::string sig = "--signature '" + dir.Write("reader.ezh", "<usgUsrSig/>") + "'";

    auto add = test::RunCommand(Tool(
        "highlight " + project + " avocet.ezc --quote 'upturned bill' --note 'feeding' " + sig));
    ASSERT_EQ(add.exitCode, 0) << add.output;
    add =
        test::RunCommand(Tool("highlight " + project + " Avocet --quote 'grazing marshes' " + sig));
    ASSERT_EQ(add.exitCode, 0) << add.output;
    auto missing =
        test::RunCommand(Tool("highlight " + project + " avocet.ezc --quote 'penguin' " + sig));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("avocet.ezc does not hold the words \"penguin\""),
              std::string::npos)
        << missing.output;
    auto none = test::RunCommand(Tool("highlight " + project + " nosuch.htm --quote 'x' " + sig));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.output.find("no page, leaf key or title nosuch.htm"), std::string::npos);

    auto same = test::RunCommand(Tool("reanchor " + project + " " + sig));
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_NE(same.output.find("3 records: 3 kept, 0 moved, 0 orphaned"), std::string::npos)
        << same.output;

    // The new edition: a paragraph above, and the sentence of one highlight rewritten.
    const std::string page = dir / "pub/library/avocet.htm";
    std::string html = ffgetFileAsString(page);
    html = ReplaceAll(html, "<h1>Avocet</h1>", "<h1>Avocet</h1><p>A new paragraph.</p>");
    html = ReplaceAll(html, "flooded grazing marshes gave", "new reserves gave");
    WriteFileAsString(page, html);
    // A newer file: its version stamp differs from the one the records were placed on.
    std::filesystem::last_write_time(
        page, std::filesystem::last_write_time(page) + std::chrono::hours(1));
    const std::string before = ffgetFileAsString(dir / "reader.ezh");

    auto check = test::RunCommand(Tool("reanchor " + project + " " + sig + " --json"));
    EXPECT_EQ(check.exitCode, 2) << check.output;  // something is orphaned
    EXPECT_NE(check.output.find("\"moved\": 2"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("\"orphaned\": 1"), std::string::npos);
    EXPECT_EQ(ffgetFileAsString(dir / "reader.ezh"), before);  // looking writes nothing

    auto write = test::RunCommand(Tool("reanchor " + project + " " + sig + " --write"));
    EXPECT_EQ(write.exitCode, 2);
    EXPECT_NE(write.output.find("saved to"), std::string::npos) << write.output;
    EXPECT_NE(write.output.find("highlight 2: orphaned at \"Avocet\" (avocet.ezc)"),
              std::string::npos)
        << write.output;
    auto after = test::RunCommand(Tool("reanchor " + project + " " + sig));
    EXPECT_NE(after.output.find("3 records: 2 kept, 0 moved, 1 orphaned"), std::string::npos)
        << after.output;
    // The orphan is kept in the file, marked, with its words.
    const std::string file = ffgetFileAsString(dir / "reader.ezh");
    EXPECT_NE(file.find("<x>grazing marshes</x>"), std::string::npos);
    EXPECT_NE(file.find("<lost>True</lost>"), std::string::npos);

    // Carried to another file in the open form, the orphan included.
    auto out = test::RunCommand(
        Tool("export " + project + " --format w3c --out '" + (dir / "carry.jsonld") + "' " + sig));
    ASSERT_EQ(out.exitCode, 0) << out.output;
    const std::string other = "--signature '" + dir.Write("other.ezh", "<usgUsrSig/>") + "'";
    auto in =
        test::RunCommand(Tool("import " + project + " '" + (dir / "carry.jsonld") + "' " + other));
    EXPECT_EQ(in.exitCode, 0) << in.output;
    EXPECT_NE(in.output.find("3 records taken in"), std::string::npos) << in.output;
    auto moved = test::RunCommand(Tool("reanchor " + project + " " + other));
    EXPECT_NE(moved.output.find("3 records: 2 kept, 0 moved, 1 orphaned"), std::string::npos)
        << moved.output;
}

}  // namespace
}  // namespace folia
