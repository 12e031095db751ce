/*
 * Tests path helpers and file operations. These cover file-name parsing that accepts backslash
 * separators, URL decoding, and reading, writing, copying and deleting files. They also cover
 * atomic writes through hidden temporaries marked with the writer's process id, modes that are
 * private under FOLIA_HOME and follow the umask elsewhere, and copying sub-folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/test_support.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

TEST(FileNames, GetFileNameCases) {
    struct Case {
        const char* path;
        bool acceptSlash, stripQuery;
        const char* expected;
    } cases[] = {
        {"pages\\chapter1.htm?leaf=3&x=1", false, true, "chapter1.htm"},
        {"pages\\chapter1.htm?leaf=3&x=1", false, false, "chapter1.htm?leaf=3&x=1"},
        {"http://host/a/b/page.htm", true, false, "page.htm"},
        {"/usr/share/folia/page.htm", false, false, "page.htm"},
        {"page.htm?q", false, true, "page.htm"},
        {"nofolder", false, false, "nofolder"},
        {"C:\\lib\\", false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileName(c.path, c.acceptSlash, c.stripQuery), c.expected) << c.path;
}

TEST(FileNames, BaseNameParentAndExtension) {
    // Only the last extension is removed, so archive.tar.gz keeps .tar.
    EXPECT_EQ(GetBaseName("lib\\archive.tar.gz"), "archive.tar");
    EXPECT_EQ(GetBaseName("lib\\README"), "README");
    // A drive-letter parent is returned without its separator. A path with no separator has no
    // parent.
    EXPECT_EQ(GetParentFolder("C:\\project.ezp"), "C:");
    EXPECT_EQ(GetParentFolder("/media/cd/project.ezp"), "/media/cd");
    EXPECT_EQ(GetParentFolder(""), "");
    EXPECT_EQ(GetParentFolder("plain"), "");
    EXPECT_EQ(GetFileExtension("page.HTM"), "HTM");
    EXPECT_EQ(GetFileExtension("noext"), "");
    // A dot in a folder name is not the file's extension.
    EXPECT_EQ(GetFileExtension("/a/v1.2/page"), "");
}

TEST(UrlDecode, Cases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a+b", "a b"},
        {"1%2B1", "1+1"},
        {"%41", "A"},
        {"100%", "100%"},              // a lone percent sign stays
        {"%zz%4", "%zz%4"},            // not two hexadecimal digits
        {"caf%E9", "caf\xC3\xA9"},     // a code-page byte
        {"caf%C3%A9", "caf\xC3\xA9"},  // UTF-8 from the HTML engine
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

TEST(Files, ReadWriteCopyDeleteAndCount) {
    test::TempDir dir;
    const std::string file = dir / "note.txt";
    // Reading a missing file yields an empty string rather than an Error.
    EXPECT_EQ(ffgetFileAsString(file), "");
    WriteFileAsString(file, "hello");
    EXPECT_EQ(ffgetFileAsString(file), "hello");  // exactly the bytes given
    // With false an existing target is refused and the call returns false. With true it is
    // overwritten.
    EXPECT_TRUE(CopyFile(file, dir / "copy.txt", false));
    EXPECT_FALSE(CopyFile(file, dir / "copy.txt", false));
    EXPECT_TRUE(CopyFile(file, dir / "copy.txt", true));

    dir.Write("a.ezs", "");
    dir.Write("b.EZS", "");
    // Only a.ezs counts, so b.EZS shows that the extension match is case-sensitive. A missing
    // folder counts as zero.
    EXPECT_EQ(CountFilesWithExtension(dir.path(), "ezs"), 1);
    EXPECT_EQ(CountFilesWithExtension(dir / "missing", "ezs"), 0);

    std::filesystem::permissions(dir / "copy.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // The refusal is checked only for non-root users, because the write-protection bit does not
    // restrict root.
    if (geteuid() != 0) {
        EXPECT_FALSE(DeleteFile(dir / "copy.txt", false));
    }
    EXPECT_TRUE(DeleteFile(dir / "copy.txt", true));
    EXPECT_FALSE(FileExists(dir / "copy.txt"));

    // A missing file returns false. An existing one returns true and fills in before.
    FileTime before{};
    EXPECT_FALSE(FileDateModified(dir / "missing", before));
    EXPECT_TRUE(FileDateModified(file, before));
}

TEST(Files, WriteAtomicallyLeavesNoTemporaryFiles) {
    test::TempDir dir;
    const std::string file = dir / "sig.ezh";
    WriteFileAtomically(file, "first");
    WriteFileAtomically(file, "second");
    EXPECT_EQ(ffgetFileAsString(file), "second");
    // After two replacements only the target exists. A missing parent folder is an Error.
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"sig.ezh"});
    EXPECT_THROW(WriteFileAtomically(dir / "no/such/folder/x", "y"), Error);
}

TEST(Files, WriteErrorsReachTheCallerNamingTheFile) {
    test::TempDir dir;
    const std::string notAFolder = dir.Write("plain.txt", "x");
    // Both a missing folder and a plain file used as a folder must raise an Error naming the path,
    // and the existing file stays unchanged.
    for (const std::string& path : {dir / "no/such/folder/x", notAFolder + "/x"}) {
        try {
            WriteFileAsString(path, "y");
            ADD_FAILURE() << "wrote " << path;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ffgetFileAsString(notAFolder), "x");
}

TEST(Files, WriterTemporariesCarryTheWritersProcessId) {
    const std::string pid = std::to_string(getpid());
    // A temporary is hidden and carries the original name, ".~" and the process id. A fixed path
    // ends in .part, while a template ends in six X's for a unique suffix.
    EXPECT_EQ(WriterTemporaryPath("/u/UsrBin/UsrSig.ezh"),
              "/u/UsrBin/.UsrSig.ezh.~" + pid + ".part");
    EXPECT_EQ(WriterTemporaryTemplate("book.ezs"), ".book.ezs.~" + pid + ".XXXXXX");
    struct Case {
        const char* name;
        long writer;
    } cases[] = {
        {".UsrSig.ezh.~4242.aZ09xy", 4242},
        {".a.b.c.~17.part", 17},
        {".UsrSig.ezh.~4242.", 0},       // no suffix
        {".UsrSig.ezh.~.abcdef", 0},     // no process id
        {".UsrSig.ezh.~42x.abcdef", 0},  // not a number
        {"UsrSig.ezh.~4242.abcdef", 0},  // not hidden
        {".UsrSig.ezh.4242.abcdef", 0},  // no mark
        {".notes.~12.ab-cd", 0},         // suffix of letters and digits only
        {"UsrSig.ezh", 0},
    };
    // Only a hidden name with the ".~" mark, a decimal id, a dot and a non-empty suffix of letters
    // and digits yields its writer's id. Every other shape yields 0.
    for (const auto& c : cases) EXPECT_EQ(WriterOfTemporary(c.name), c.writer) << c.name;
}

TEST(Files, PersonalFilesAndFoldersArePrivateOthersFollowTheUmask) {
    test::TempDir dir;
    const char* old = std::getenv("FOLIA_HOME");
    const std::string saved = old ? old : "";
    // FOLIA_HOME and the umask are set for the test and restored at its end, so the expected modes
    // do not depend on the caller's environment.
    setenv("FOLIA_HOME", (dir / "home").c_str(), 1);
    const mode_t mask = ::umask(022);
    auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    const std::string personal = dir / "home/data/UsrSig.ezh";
    ASSERT_TRUE(CreateFolder(dir / "home"));
    ASSERT_TRUE(CreateFolder(dir / "home/data"));
    WriteFileAtomically(personal, "notes");
    // Under FOLIA_HOME the folder is made 0700 and the file 0600. Rewriting tightens a 0644 file
    // back to 0600.
    EXPECT_EQ(mode(dir / "home/data"), 0700u);
    EXPECT_EQ(mode(personal), 0600u);
    ::chmod(personal.c_str(), 0644);  // left so by an earlier version
    WriteFileAtomically(personal, "notes 2");
    EXPECT_EQ(mode(personal), 0600u);

    const std::string published = dir / "pub/page.htm";
    ASSERT_TRUE(CreateFolder(dir / "pub"));
    // Outside FOLIA_HOME, new folders and files follow the 022 umask. Rewriting keeps an existing
    // 0640 mode as it was.
    EXPECT_EQ(mode(dir / "pub"), 0755u);
    WriteFileAtomically(published, "page");
    EXPECT_EQ(mode(published), 0644u);
    ::chmod(published.c_str(), 0640);
    WriteFileAtomically(published, "page 2");
    EXPECT_EQ(mode(published), 0640u);
    ::umask(mask);
    if (old)
        setenv("FOLIA_HOME", saved.c_str(), 1);
    else
        unsetenv("FOLIA_HOME");
}

TEST(Files, CopyAllSubFoldersSkipsTopLevelFiles) {
    test::TempDir dir;
    dir.Write("src/top.txt", "t");
    dir.Write("src/one/a.txt", "a");
    dir.Write("src/one/deep/b.txt", "b");
    dir.Write("dst/one/a.txt", "old");
    // Top-level files are skipped, existing files are overwritten, and nested folders are created
    // as needed.
    ffCopyAllSubFolders(dir / "src", dir / "dst");
    EXPECT_EQ(ffgetFileAsString(dir / "dst/one/a.txt"), "a");
    EXPECT_EQ(ffgetFileAsString(dir / "dst/one/deep/b.txt"), "b");
    EXPECT_FALSE(FileExists(dir / "dst/top.txt"));
}

}  // namespace
}  // namespace folia
