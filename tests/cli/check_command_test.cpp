/*
 * Runs folia-tool check as a child process on the sample demo project and on broken copies written
 * to a temporary folder, so the shipped samples are never changed. A sound project exits with 0
 * and prints its name. A broken project, or a file that is not a project, exits with 1 and names
 * the file and the offending element or page.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

TEST(CheckCommand, DemoLoadsAndABrokenCopyNamesTheElement) {
    const std::string demo = std::string(FOLIA_SAMPLES) + "/demo/demo.ezp";
    test::CommandResult ok = test::RunCommand(std::string(FOLIA_TOOL) + " check '" + demo + "'");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Project: Salt Marsh Birds"), std::string::npos) << ok.output;

    test::TempDir dir;
    std::string text = ffgetFileAsString(demo);
    size_t b = text.find("<ezpName>"), e = text.find("</ezpName>");
    ASSERT_NE(b, std::string::npos);
    // Ten is the length of "</ezpName>", so the erase runs from the opening tag through the
    // closing one and removes the whole name element.
    text.erase(b, e + 10 - b);
    std::string broken = dir.Write("broken.ezp", text);
    test::CommandResult bad = test::RunCommand(std::string(FOLIA_TOOL) + " check '" + broken + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find(broken), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("ezpName"), std::string::npos) << bad.output;
}

// A file that is not a project file is named as such, and junk in the project's search page is a
// problem like junk in any page definition.
TEST(CheckCommand, OtherFilesAndABrokenSearchPage) {
    const std::string demo = std::string(FOLIA_SAMPLES) + "/demo";
    test::TempDir dir;
    // The length is passed because the literal holds raw bytes, so the file is exactly these eight
    // bytes and no project text.
    const std::string random = dir.Write("random.ezp", std::string("\x7F\x01\xFE\xFFjunk", 8));
    for (const std::string& file : {demo + "/library/marsh.ezs", random}) {
        auto r = test::RunCommand(std::string(FOLIA_TOOL) + " check '" + file + "'");
        EXPECT_EQ(r.exitCode, 1);
        // rfind with position 0 only matches at the start, so this checks that the output begins
        // with the message.
        EXPECT_EQ(r.output.rfind(file + " is not a publication. ", 0), 0u) << r.output;
    }

    // The whole demo is copied so the replaced search page breaks only this copy.
    std::filesystem::copy(demo, dir / "demo", std::filesystem::copy_options::recursive);
    const std::string searchPage = dir.Write("demo/library/db_search.ezc", "not a page definition");
    auto r = test::RunCommand(std::string(FOLIA_TOOL) + " check '" + dir / "demo/demo.ezp" + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The parser error is prefixed with the page's own path, not the project's.
    EXPECT_NE(r.output.find(searchPage + ": XML Parser Error:"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace folia
