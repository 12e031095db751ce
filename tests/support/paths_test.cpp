#include <gtest/gtest.h>

#include <cstdlib>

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
    for (const char* bad : {"..\\secret.txt", "a\\..\\..\\x", "C:\\Windows\\win.ini", "../../etc/passwd"})
        EXPECT_THROW(ResolvePublicationPath(dir.path(), bad), Error) << bad;
    EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b/c"));
    EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b"));
    EXPECT_FALSE(IsInsideFolder("/a/b", "/a/bc"));
    EXPECT_FALSE(IsInsideFolder("/a/b", "/a/b/../c"));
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
    if (old) setenv("FOLIA_HOME", saved.c_str(), 1); else unsetenv("FOLIA_HOME");
}

}  // namespace
}  // namespace folia
