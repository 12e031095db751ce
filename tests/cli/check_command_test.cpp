#include <gtest/gtest.h>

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
    text.erase(b, e + 10 - b);
    std::string broken = dir.Write("broken.ezp", text);
    test::CommandResult bad = test::RunCommand(std::string(FOLIA_TOOL) + " check '" + broken + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find(broken), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("ezpName"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace folia
