#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/test_support.h"
#include "support/code_page.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/user_folders.h"

namespace folia {
namespace {

TEST(PublicationPath, BackslashesAndCaseInsensitiveFallback) {
    test::TempDir dir;
    dir.Write("Library/Images/Heron.BMP", "x");
    EXPECT_EQ(ResolvePublicationPath(dir.path(), "library\\images\\heron.bmp"),
              dir / "Library/Images/Heron.BMP");
    // An exact match wins over another case.
    dir.Write("library/page.htm", "y");
    EXPECT_EQ(ResolvePublicationPath(dir.path(), "library\\page.htm"), dir / "library/page.htm");
    // Missing components are kept as written.
    EXPECT_EQ(ResolvePublicationPath(dir.path(), "Library\\new\\x.htm"), dir / "Library/new/x.htm");
    EXPECT_EQ(ResolvePublicationPath(dir.path(), "a\\..\\Library\\Images\\.\\Heron.BMP"),
              dir / "Library/Images/Heron.BMP");
}

TEST(PublicationPath, RefusesPathsThatLeaveTheRoot) {
    test::TempDir dir;
    for (const char* bad :
         {"..\\secret.txt", "a\\..\\..\\x", "C:\\Windows\\win.ini", "../../etc/passwd"})
        EXPECT_THROW(ResolvePublicationPath(dir.path(), bad), Error) << bad;
    EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b/c"));
    EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b"));
    EXPECT_FALSE(IsInsideFolder("/a/b", "/a/bc"));
    EXPECT_FALSE(IsInsideFolder("/a/b", "/a/b/../c"));
}

// A publication whose links point outside it: every read and every write through them is refused,
// links that stay inside are followed, and the case-insensitive lookup still works.
TEST(PublicationPath, SymbolicLinksCannotLeadOutside) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string lib = dir / "pub/library";
    dir.Write("outside/secret.htm", "secret");
    dir.Write("pub/library/pages/Inside.htm", "in");
    fs::create_directory_symlink(dir / "outside", lib + "/linked");
    fs::create_symlink(dir / "outside/secret.htm", lib + "/secret.htm");
    fs::create_symlink("../../outside/new.htm", lib + "/dangling.htm");  // a write would create it
    fs::create_directory_symlink("pages", lib + "/alias");               // stays inside
    fs::create_symlink("loop2", lib + "/loop1");
    fs::create_symlink("loop1", lib + "/loop2");
    for (const char* bad : {"linked\\secret.htm", "LINKED\\Secret.HTM", "linked\\not-yet\\x.htm",
                            "secret.htm", "dangling.htm", "loop1\\x"})
        EXPECT_THROW(ResolvePublicationPath(lib, bad), Error) << bad;
    EXPECT_EQ(ResolvePublicationPath(lib, "alias\\inside.htm"), lib + "/alias/Inside.htm");
    EXPECT_EQ(ResolvePublicationPath(lib, "pages\\new\\x.htm"), lib + "/pages/new/x.htm");

    // The publication reached through a link of its own is still itself.
    fs::create_directory_symlink(dir / "pub", dir / "pubLink");
    EXPECT_EQ(ResolvePublicationPath(dir / "pubLink/library", "pages\\Inside.htm"),
              dir / "pubLink/library/pages/Inside.htm");

    EXPECT_TRUE(IsInsideFolder(lib, lib + "/alias/Inside.htm"));
    EXPECT_TRUE(IsInsideFolder(dir / "pubLink", lib + "/pages/not-yet.htm"));
    EXPECT_FALSE(IsInsideFolder(lib, lib + "/linked/secret.htm"));
    EXPECT_FALSE(IsInsideFolder(lib, lib + "/dangling.htm"));
}

// Addresses a page asks for are judged on the path the kernel would open: a ".." after a link
// is taken from where the link leads, loops and long link chains are refused without an
// exception, and the real path answered is the one to open.
TEST(PublicationPath, RealPathInsideResolvesAsTheKernelDoes) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string lib = dir / "pub/library";
    const std::string temp = dir / "temp";
    dir.Write("pub/library/sub/page.htm", "in");
    dir.Write("outside.txt", "out");
    dir.Write("temp/result.htm", "result");
    fs::create_directory_symlink("/", lib + "/r");
    fs::create_directory_symlink("sub", lib + "/alias");
    fs::create_directory_symlink(dir / "temp", lib + "/totemp");
    fs::create_directory_symlink("..", lib + "/up");
    fs::create_symlink("loop2", lib + "/loop1");
    fs::create_symlink("loop1", lib + "/loop2");
    std::string proc;
    for (int i = 0; i < 21; ++i) proc += "/proc/self/root";
    const struct {
        std::string path;
        std::string real;  // empty: refused
    } cases[] = {
        {lib + "/sub/page.htm", lib + "/sub/page.htm"},
        {lib + "/alias/page.htm", lib + "/sub/page.htm"},
        {lib + "/alias/../sub/page.htm", lib + "/sub/page.htm"},
        {lib + "/totemp/result.htm", temp + "/result.htm"},
        {lib + "/sub/not-yet.htm", lib + "/sub/not-yet.htm"},
        {lib + "/r/../etc/passwd", ""},
        {lib + "/r/etc/passwd", ""},
        {lib + "/sub/../../../outside.txt", ""},
        {lib + "/up/../outside.txt", ""},
        {lib + "/loop1/x", ""},
        {proc + "/etc/passwd", ""},
        {proc + lib + "/sub/page.htm", ""},
        {"sub/page.htm", ""},
        {lib + std::string("/sub/page.htm\0x", 15), ""},
        {"/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        const auto real = RealPathInside(c.path, {dir / "pub", temp});
        EXPECT_EQ(real.value_or(""), c.real) << c.path;
    }
}

// The file opened is a regular file reached without following a link; pipes, devices and
// folders are refused at once.
TEST(PublicationPath, OpenRealFileOpensOnlyRegularFilesWithoutLinks) {
    test::TempDir dir;
    const std::string page = dir.Write("page.htm", "text");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(page.c_str(), (dir / "link.htm").c_str()), 0);
    const int fd = OpenRealFileForReading(page);
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);
    ::close(fd);
    for (const std::string& bad :
         {dir / "pipe", dir / "link.htm", dir.path(), std::string("/dev/zero"), dir / "missing"})
        EXPECT_EQ(OpenRealFileForReading(bad), -1) << bad;
}

TEST(PublicationPath, PlainFileNames) {
    for (const char* good : {"Salt Marsh Birds.css", "a.b", "...css"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b.css", "..\\x.css", "/etc/passwd"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(CodePage, RoundTripAndValidation) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));  // overlong
    EXPECT_EQ(CodePageToUtf8("\x80 \x93quoted\x94"), "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(Utf8ToCodePage("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(Utf8ToCodePage("\xE4\xB8\xAD"), "?");  // no mapping
    EXPECT_EQ(CodePageToUtf8("\x81"), "\xEF\xBF\xBD");
}

TEST(UserFolders, FoliaHomeHoldsEverything) {
    test::TempDir dir;
    const char* old = std::getenv("FOLIA_HOME");
    std::string saved = old ? old : "";
    setenv("FOLIA_HOME", dir.path().c_str(), 1);
    UserFolders f = UserFolders::FromEnvironment();
    EXPECT_EQ(f.config, dir / "config");
    EXPECT_EQ(f.UserSignatureFolder(), dir / "data/UsrBin");
    f.Ensure();
    EXPECT_TRUE(FolderExists(f.UserSignatureFolder()));
    std::string temp = MakeInstanceTempFolder(f);
    EXPECT_TRUE(FolderExists(temp));
    EXPECT_EQ(GetParentFolder(temp), dir / "cache/tempfiles");
    // A folder left by a reader that no longer runs is removed by the next one.
    std::string stale = dir / "cache/tempfiles/999999999";
    CreateFolder(stale);
    MakeInstanceTempFolder(f);
    EXPECT_FALSE(FolderExists(stale));
    RemoveInstanceTempFolder(temp);
    EXPECT_FALSE(FolderExists(temp));
    if (old)
        setenv("FOLIA_HOME", saved.c_str(), 1);
    else
        unsetenv("FOLIA_HOME");
}

TEST(UserFolders, FoldersArePrivate) {
    test::TempDir dir;
    UserFolders f;
    f.config = dir / "xdg/config/folia";  // the folders above are made too
    f.data = dir / "data";
    f.cache = dir / "cache";
    f.state = dir / "state";
    std::filesystem::create_directories(f.state);
    ::chmod(f.state.c_str(), 0755);  // made by an earlier version
    f.Ensure();
    for (const std::string& folder :
         {dir / "xdg", dir / "xdg/config", f.config, f.UserSignatureFolder(), f.cache, f.state}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

// What killed processes left in the per-user folders goes at the next start; what running
// processes (here, this one) are using stays.
TEST(UserFolders, LeftoversOfEndedProcessesAreRemoved) {
    test::TempDir dir;
    UserFolders f;
    f.config = dir / "config";
    f.data = dir / "data";
    f.cache = dir / "cache";
    f.state = dir / "state";
    f.Ensure();
    const std::string dead = "999999999";  // above any process id the system hands out
    const std::string alive = std::to_string(getpid());
    const std::vector<std::string> gone{
        dir.Write("data/UsrBin/.UsrSig.ezh.~" + dead + ".Ab12Cd", "half"),
        dir.Write("config/.clientgo.ezg.~" + dead + ".x1y2z3", "half"),
        dir.Write("cache/databases/.a.sqlite.~" + dead + ".part", "half"),
        dir.Write("cache/tempfiles/" + dead + "/sub/deciphered.gif", "g"),
        dir.Write("cache/query/" + dead + "/results0000.htm", "r"),
        dir.Write("cache/query/results0001.htm", "left by an earlier version"),
    };
    const std::vector<std::string> kept{
        dir.Write("data/UsrBin/UsrSig.ezh", "notes"),
        dir.Write("data/UsrBin/.UsrSig.ezh.~" + alive + ".Ab12Cd", "being written"),
        dir.Write("state/debug.log", "log"),
        dir.Write("cache/tempfiles/" + alive + "/.page.htm.~" + dead + ".abcdef", "in use"),
        dir.Write("cache/query/" + alive + "/results0000.htm", "r"),
        dir.Write("cache/search/0123/.marsh.fts", "index"),
    };
    RemoveLeftoversOfEndedProcesses(f);
    for (const auto& path : gone) EXPECT_FALSE(FileExists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_FALSE(FolderExists(dir / ("cache/tempfiles/" + dead)));
    EXPECT_FALSE(FolderExists(dir / ("cache/query/" + dead)));
    EXPECT_EQ(ProcessCacheFolder(f, kQueryPagesFolder), dir / ("cache/query/" + alive));
}

}  // namespace
}  // namespace folia
