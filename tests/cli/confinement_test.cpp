// Attacks through the publication on folia-tool: symbolic links and project settings that point
// outside the publication are refused, and nothing outside it is read or changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/test_support.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

std::string ProjectFile(const std::string& startupFile, const std::string& name = "Attack test") {
    return R"(<?xml version="1.0"?>
<ezProject><ezpHasDBsources>False</ezpHasDBsources><ezpDescription>d</ezpDescription>
<ezpName>)" +
           name + "</ezpName><ezpStartupFile>" + startupFile +
           R"(</ezpStartupFile><ezpSearchPage></ezpSearchPage>
<tlbrShowToolTips>True</tlbrShowToolTips><tlbrVisible>True</tlbrVisible><tlbrBorderStyle>0</tlbrBorderStyle>
<tlbrStyle>0</tlbrStyle><tlbrTextAlign>0</tlbrTextAlign><tlbrMaskBlue>0</tlbrMaskBlue>
<tlbrMaskGreen>0</tlbrMaskGreen><tlbrMaskRed>0</tlbrMaskRed></ezProject>)";
}

// A copy of the small search publication in pub/ of dir, and a folder outside/ beside it; returns
// the project file.
std::string CopyPublication(const test::TempDir& dir) {
    fs::create_directories(dir / "pub");
    fs::copy(std::string(FOLIA_FIXTURES) + "/search/library", dir / "pub/library",
             fs::copy_options::recursive);
    fs::create_directories(dir / "outside");
    return dir.Write("pub/demo.ezp", ProjectFile("demo.ezs"));
}

test::CommandResult Tool(const std::string& arguments) {
    return test::RunCommand("'" FOLIA_TOOL "' " + arguments);
}

// Every file below a folder, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().string()] = ffgetFileAsString(e.path());
    return files;
}

TEST(Confinement, SpineEncryptDoesNotTouchFilesBehindLinks) {
    // The folder of pages, or one page, is a link to a folder outside the publication.
    for (const bool wholeFolder : {true, false}) {
        SCOPED_TRACE(wholeFolder ? "linked folder" : "linked file");
        test::TempDir dir;
        const std::string project = CopyPublication(dir);
        if (wholeFolder) {
            fs::rename(dir / "pub/library/pages", dir / "outside/pages");
            fs::create_directory_symlink(dir / "outside/pages", dir / "pub/library/pages");
        } else {
            fs::rename(dir / "pub/library/pages/p1.htm", dir / "outside/p1.htm");
            fs::create_symlink(dir / "outside/p1.htm", dir / "pub/library/pages/p1.htm");
        }
        const auto before = FilesBelow(dir / "outside");
        const std::string spine = ffgetFileAsString(dir / "pub/library/demo.ezs");

        auto r = Tool("spine encrypt '" + project + "' demo.ezs");
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("through a symbolic link"), std::string::npos) << r.output;
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(ffgetFileAsString(path), bytes) << path << " was changed";
        // The spine is not marked enciphered while pages could not be done.
        EXPECT_EQ(ffgetFileAsString(dir / "pub/library/demo.ezs"), spine);
    }
}

TEST(Confinement, IndexDoesNotReadAFileBehindALink) {
    test::TempDir dir;
    const std::string project = CopyPublication(dir);
    dir.Write("outside/p1.htm", "<html><body>confidential quarterly figures</body></html>");
    fs::remove(dir / "pub/library/pages/p1.htm");
    fs::create_symlink(dir / "outside/p1.htm", dir / "pub/library/pages/p1.htm");
    auto index = Tool("index '" + project + "'");
    EXPECT_NE(index.output.find("through a symbolic link"), std::string::npos) << index.output;
    auto search = Tool("search '" + project + "' confidential");
    EXPECT_EQ(search.exitCode, 0) << search.output;
    EXPECT_NE(search.output.find("No Results Found"), std::string::npos) << search.output;
}

// A start-up file that leads outside is refused by every command that loads the project; a project
// name with separators names no style sheet.
TEST(Confinement, ProjectSettingsThatLeadOutsideAreRefused) {
    test::TempDir dir;
    CopyPublication(dir);
    fs::copy_file(dir / "pub/library/demo.ezs", dir / "pub/outside.ezs");
    const std::string escaping = dir.Write("pub/escape.ezp", ProjectFile("..\\outside.ezs"));
    for (const std::string& command : {"check '" + escaping + "'", "search '" + escaping + "' pay",
                                       "index '" + escaping + "'"}) {
        auto r = Tool(command);
        EXPECT_NE(r.exitCode, 0) << command << "\n" << r.output;
        EXPECT_NE(r.output.find(escaping + ": the element \"ezpStartupFile\""), std::string::npos)
            << command << "\n"
            << r.output;
    }

    // The project name is the style sheet's name: with separators it names no file.
    const char* home = std::getenv("FOLIA_HOME");
    ASSERT_TRUE(home);
    dir.Write("evil.css", "body { background: url(http://example.invalid/) }");
    const std::string named = dir.Write("pub/named.ezp", ProjectFile("demo.ezs", "../../evil"));
    auto check = Tool("check '" + named + "'");
    EXPECT_NE(check.output.find("the project name \"../../evil\" is not a plain file name"),
              std::string::npos)
        << check.output;
    EXPECT_FALSE(FileExists(std::string(home) + "/cache/evil.css"));
    EXPECT_FALSE(FileExists(std::string(home) + "/cache/tempfiles/evil.css"));
}

}  // namespace
}  // namespace folia
