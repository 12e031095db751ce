/*
 * Tests the start-up choice. DecideStartup takes the command line, the go-file text and an
 * existence test, and returns an action, a path, a window title, a message and whether the path
 * came from the command line. It also tests listing a folder's project files, picking optical-disc
 * mount points out of a mount table, and searching drives for a project file. Finally it checks
 * that rewriting the go-file makes the next DecideStartup open what was found.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/test_support.h"
#include "startup/startup_decision.h"
#include "support/files.h"
#include "support/user_folders.h"

namespace folia {
namespace {

TEST(StartupDecision, CommandLineAndGoFileTable) {
    // Existence is an exact set lookup, so a path with a leading blank is a different file.
    // "-upgrade x" is made to exist as a file.
    const std::set<std::string> existing{"/cd/p.ezp", " /cd/p.ezp", "-upgrade x"};
    auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    struct Case {
        const char* commandLine;
        const char* goFile;
        StartupAction action;
        const char* path;
        const char* title;
        bool fromCommandLine;
    } cases[] = {
        {"/cd/p.ezp", "", StartupAction::OpenProject, "/cd/p.ezp", "", true},
        // A path that is no file is left to the start window (a folder's project files).
        {"/missing.ezp", "/cd/p.ezp", StartupAction::ChoosePublication, "/missing.ezp",
         "Folia Reader", true},
        // Blanks around a command-line path are kept: the existence test sees them.
        {" /cd/p.ezp", "", StartupAction::OpenProject, " /cd/p.ezp", "", true},
        {"/cd/p.ezp ", "", StartupAction::ChoosePublication, "/cd/p.ezp ", "Folia Reader", true},
        // "-upgrade" alone counts as no command line; with other text it is a path.
        {"-upgrade", "/cd/p.ezp", StartupAction::OpenProject, "/cd/p.ezp", "", false},
        {"  -upgrade ", "/cd/p.ezp", StartupAction::OpenProject, "/cd/p.ezp", "", false},
        {"-upgrade x", "", StartupAction::OpenProject, "-upgrade x", "", true},
        {"", "", StartupAction::EndWithMessage, "", "No Project", false},
        {"", "locateProject", StartupAction::SearchCdroms, "", "", false},
        {"", "copyProject", StartupAction::SearchProgramFolder, "", "", false},
        {"", "/cd/p.ezp\r\n", StartupAction::OpenProject, "/cd/p.ezp", "", false},
        // A go-file written on Linux ends in LF alone.
        {"", "/cd/p.ezp\n", StartupAction::OpenProject, "/cd/p.ezp", "", false},
        {"", "locateProject\n", StartupAction::EndWithMessage, "", "No CD-ROM...", false},
        // The keyword followed by a line end is not the keyword.
        {"", "locateProject\r\n", StartupAction::EndWithMessage, "", "No CD-ROM...", false},
        {"", "/elsewhere.ezp\r\n", StartupAction::EndWithMessage, "", "No CD-ROM...", false},
    };
    // The expected rows follow this order. An existing command-line path wins, and a missing one
    // is handed to the publication chooser. Without a command line, the go-file decides through an
    // exact keyword or a path with CR LF or LF stripped. Anything else ends with a message.
    for (const auto& c : cases) {
        StartupDecision d = DecideStartup(c.commandLine, c.goFile, exists);
        SCOPED_TRACE(std::string("[") + c.commandLine + "] [" + c.goFile + "]");
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.openedFromCommandLine, c.fromCommandLine);
    }
    // An empty go-file and an unusable one lead to different messages.
    EXPECT_EQ(DecideStartup("", "", exists).message, kNoProjectMessage);
    EXPECT_EQ(DecideStartup("", "x", exists).message, kNoLibraryMessage);
    // The message for a missing command-line path quotes the path.
    EXPECT_EQ(DecideStartup("/missing.ezp", "", exists).message,
              "The project file /missing.ezp does not exist.");
}

TEST(StartupDecision, ProjectFilesOfAFolderInAnyLetterCase) {
    test::TempDir dir;
    dir.Write("pub/b.ezp", "");
    dir.Write("pub/A.EZP", "");
    dir.Write("pub/notes.txt", "");
    dir.Write("pub/sub/c.ezp", "");
    // Only files directly in the folder count, matched by extension in any case. A missing folder
    // gives an empty list.
    EXPECT_EQ(ProjectFilesInFolder(dir.path() + "/pub"),
              (std::vector<std::string>{dir.path() + "/pub/A.EZP", dir.path() + "/pub/b.ezp"}));
    EXPECT_TRUE(ProjectFilesInFolder(dir.path() + "/pub/sub/none").empty());
}

TEST(StartupDecision, CdromMountPointsInTableOrder) {
    const std::string mounts =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sr1 /media/My\\040Disc udf ro 0 0\n";
    // Only the iso9660 and udf lines are taken, in table order. The \040 escape in the mount table
    // becomes a blank in the path.
    EXPECT_EQ(CdromMountPoints(mounts),
              (std::vector<std::string>{"/media/cdrom0", "/media/My Disc"}));
    EXPECT_TRUE(CdromMountPoints("").empty());
}

TEST(StartupDecision, FindProjectFileTakesTheLastDriveAndTheFirstProjectFile) {
    test::TempDir dir;
    dir.Write("cd1/ezproject/first.ezp", "");
    dir.Write("cd2/EZPROJECT/b.EZP", "");
    dir.Write("cd2/EZPROJECT/a.txt", "");
    dir.Write("cd2/EZPROJECT/c.ezp", "");
    dir.Write("cd3/other/x.ezp", "");
    // cd1 and cd2 both hold the folder in some letter case, and the later cd2 is chosen. Within
    // it, b.EZP is taken before c.ezp and the .txt file is ignored. cd3 has no such folder.
    auto r = FindProjectFile(false, dir / "prog", {dir / "cd1", dir / "cd2", dir / "cd3"});
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.projectFile, dir / "cd2/EZPROJECT/b.EZP");

    // A drive list with no matching folder gives not found and the library message.
    auto none = FindProjectFile(false, dir / "prog", {dir / "cd3"});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.message, kNoLibraryMessage);

    dir.Write("prog/local.ezp", "");
    // With true, the program folder is searched instead, even with no drives given.
    auto local = FindProjectFile(true, dir / "prog", {});
    ASSERT_TRUE(local.found);
    EXPECT_EQ(local.projectFile, dir / "prog/local.ezp");

    // The go-file is rewritten in the user's config folder, never beside the program, and the
    // rewritten one opens the project found by the later rule that strips CR LF.
    UserFolders folders;
    folders.programFolder = dir / "prog";
    folders.config = dir / "home/config";
    dir.Write("prog/clientgo.ezg", "locateProject");
    RewriteGoFile(folders, r.projectFile);
    EXPECT_EQ(ffgetFileAsString(dir / "prog/clientgo.ezg"), "locateProject");
    EXPECT_EQ(folders.GoFile(), dir / "home/config/clientgo.ezg");
    std::string go = ffgetFileAsString(folders.GoFile());
    EXPECT_EQ(go, r.projectFile + "\r\n");
    auto d = DecideStartup("", go, [](const std::string& p) { return FileExists(p); });
    EXPECT_EQ(d.action, StartupAction::OpenProject);
    EXPECT_EQ(d.path, r.projectFile);
}

}  // namespace
}  // namespace folia
