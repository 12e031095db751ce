#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "support/program_folder.h"

namespace folia {
namespace {

// The installed reader finds its files under the prefix it was installed to, wherever that prefix
// was moved; an executable outside an installed tree keeps its files beside it.
TEST(ProgramFilesFolder, InstalledTreeOrExecutableFolder) {
    test::TempDir dir;
    for (const char* folder : {"usr/bin", "usr/share/folia", "moved/bin", "moved/share/folia",
                               "build/src/ui", "bare/bin", "opt/folia/bin", "opt/folia/data"})
        std::filesystem::create_directories(dir / folder);
    const InstallLayout standard{"bin", "../share/folia"};
    struct Case {
        std::string executableFolder;
        InstallLayout layout;
        std::string expected;
    } cases[] = {
        {dir / "usr/bin", standard, dir / "usr/share/folia"},
        {dir / "usr/bin/", standard, dir / "usr/share/folia"},
        {dir / "moved/bin", standard, dir / "moved/share/folia"},
        // The build tree: not a bin folder.
        {dir / "build/src/ui", standard, dir / "build/src/ui"},
        // A bin folder without installed files, and a layout without a bin folder name.
        {dir / "bare/bin", standard, dir / "bare/bin"},
        {dir / "usr/bin", InstallLayout{"", "../share/folia"}, dir / "usr/bin"},
        // Other folder names, and an absolute data folder.
        {dir / "opt/folia/bin", InstallLayout{"bin", "../data"}, dir / "opt/folia/data"},
        {dir / "bare/bin", InstallLayout{"bin", dir / "usr/share/folia"}, dir / "usr/share/folia"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramFilesFolder(c.executableFolder, c.layout), c.expected)
            << c.executableFolder << " with " << c.layout.programFilesFromBin;
}

}  // namespace
}  // namespace folia
