/*
 * Tests reading a project file into ProjectSettings and loading it as the current project.
 * Required writes every mandatory settings element, and Project wraps the result in an anyRoot
 * element. ReadProjectFile parses and validates the file, throwing Error with the file path and
 * the offending element. LoadProjectFile reads the same way, then runs the caller's
 * ProjectLoadSteps around preparing the temporary folder and copying the project's style sheet
 * into it. CleanTempFolder is also tested on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/test_support.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Writes each element with its default value. The element named replaceName is written as
// replacement instead, so the default empty replacement drops it: Required("ezpName") has no
// ezpName. No element is named "", so the default replaceName replaces nothing.
std::string Required(const std::string& replaceName = "", const std::string& replacement = "") {
    const std::pair<std::string, std::string> elements[] = {
        {"ezpHasDBsources", "False"}, {"ezpDescription", "d"},
        {"ezpName", "Demo"},          {"ezpStartupFile", "start.ezs"},
        {"ezpSearchPage", ""},        {"tlbrShowToolTips", "True"},
        {"tlbrVisible", "1"},         {"tlbrBorderStyle", "0"},
        {"tlbrStyle", "1"},           {"tlbrTextAlign", "0"},
        {"tlbrMaskBlue", "255"},      {"tlbrMaskGreen", "0"},
        {"tlbrMaskRed", "255"}};
    std::string xml;
    for (const auto& [name, value] : elements) {
        if (name == replaceName) {
            xml += replacement;
            continue;
        }
        xml += "<" + name + ">" + value + "</" + name + ">";
    }
    return xml;
}

std::string Project(const std::string& body) {
    return "<anyRoot>" + body + "</anyRoot>";
}

TEST(ProjectFile, ReadsSettingsDefaultsAndDerivedFolders) {
    test::TempDir dir;
    std::string path = dir.Write(
        "proj/demo.ezp",
        Project(Required() +
                "<wsoSizeMode>Maximized</wsoSizeMode><ezpName>Second</ezpName>"
                "<ezpSplashScreenAllowClick></ezpSplashScreenAllowClick>"
                "<wsoHeight></wsoHeight><wsoWidth>640</wsoWidth>"
                "<higBase><a><BGcolor>#FF0000</BGcolor></a><b><FontColor>#0000FF</FontColor></b>"
                "<c/></higBase>"));
    // The second argument becomes TempFolder as given. The other folders are derived from the
    // folder holding the project file.
    ProjectSettings s = ReadProjectFile(path, dir / "temp");
    EXPECT_EQ(s.Name, "Demo");  // the first of two wins
    EXPECT_FALSE(s.HasDBsources);
    EXPECT_TRUE(s.ToolbarVisible);
    EXPECT_EQ(s.ToolbarMaskBlue, 255);
    // An empty wsoHeight reads as 0 here, yet an empty tlbrVisible is refused in the next test, so
    // the empty-value rule depends on the element.
    EXPECT_FALSE(s.SplashScreenAllowClick);  // present but empty
    EXPECT_EQ(s.WindowHeight, 0);
    EXPECT_EQ(s.WindowWidth, 640);
    EXPECT_EQ(s.WindowSizeMode, "Maximized");  // kept exactly
    // The entries under higBase are taken by position whatever their own names (a, b, c). The
    // empty c yields empty colour strings rather than an error.
    EXPECT_EQ(s.HighlightColours[0].BGcolor, "#FF0000");
    EXPECT_EQ(s.HighlightColours[1].FontColor, "#0000FF");
    EXPECT_EQ(s.HighlightColours[2].BGcolor, "");
    // The file sits in proj, so config, library, db and pages are expected directly under proj.
    EXPECT_EQ(s.RootFolder, dir / "proj");
    EXPECT_EQ(s.ConfigFolder, dir / "proj/config");
    EXPECT_EQ(s.LibraryFolder, dir / "proj/library");
    EXPECT_EQ(s.DbFolder, dir / "proj/db");
    EXPECT_EQ(s.PagesFolder, dir / "proj/pages");
    EXPECT_EQ(s.TempFolder, dir / "temp");
    EXPECT_EQ(s.ProjectFile, path);
}

TEST(ProjectFile, BrokenFilesNameTheFileAndTheElement) {
    // Eleven colour entries must be refused, and the error must blame higBase.
    std::string tooMany = "<higBase>";
    for (int i = 0; i < 11; ++i) tooMany += "<c><BGcolor>#000000</BGcolor></c>";
    tooMany += "</higBase>";
    struct Case {
        std::string xml;
        std::string element;
    } cases[] = {
        {Project(Required("ezpName")), "ezpName"},
        {Project(Required("tlbrVisible", "<tlbrVisible></tlbrVisible>")), "tlbrVisible"},
        {Project(Required("tlbrVisible", "<tlbrVisible>perhaps</tlbrVisible>")), "tlbrVisible"},
        {Project(Required("tlbrStyle", "<tlbrStyle>40000</tlbrStyle>")), "tlbrStyle"},
        {Project(Required() + "<wsoWidth>wide</wsoWidth>"), "wsoWidth"},
        {Project(Required() + "<ssetDoNotUseCustom>nope</ssetDoNotUseCustom>"),
         "ssetDoNotUseCustom"},
        {Project(Required() + tooMany), "higBase"},
        {"<anyRoot><ezpName>unclosed</anyRoot>", "line"},
    };
    test::TempDir dir;
    // Each case overwrites the same broken.ezp. The error must name that path and the element; for
    // the unclosed tag the expected word is "line", a parse position.
    for (const auto& c : cases) {
        std::string path = dir.Write("broken.ezp", c.xml);
        try {
            ReadProjectFile(path, dir / "temp");
            ADD_FAILURE() << "accepted a project file without a valid " << c.element;
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.element), std::string::npos) << message;
        }
    }
    // A project file that does not exist is an Error too.
    EXPECT_THROW(ReadProjectFile(dir / "missing.ezp", dir / "temp"), Error);
}

// A file that is not a project file says in words that it is no publication, then why.
TEST(ProjectFile, OtherFilesAreNamedAsNotAProjectFile) {
    // These inputs are not project files at all. Each message must begin with the path and the
    // words "is not a publication." and then give the detail.
    struct Case {
        std::string bytes;
        std::string detail;
    } cases[] = {
        {"<?xml version=\"1.0\"?><ezSpineNormal><ezsName>Book</ezsName></ezSpineNormal>",
         "another kind of document (<ezSpineNormal>)"},
        {"Chapter one\nIt was a dark night.\n", "cannot be read as XML: line 1"},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "cannot be read as XML"},
        {"", "cannot be read as XML"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Write("chosen.ezp", c.bytes);
        try {
            ReadProjectFile(path, dir / "temp");
            ADD_FAILURE() << "accepted " << c.bytes;
        } catch (const Error& e) {
            const std::string message = e.what();
            // rfind at position 0 checks that the message starts with exactly this text.
            EXPECT_EQ(message.rfind(path + " is not a publication. ", 0), 0u) << message;
            // The reader is not given the names of settings elements to puzzle over.
            EXPECT_EQ(message.find("ezpName"), std::string::npos) << message;
            EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        }
    }
}

// Paths the project file names stay inside the publication: the start-up file and the search page
// inside the library folder; the project name is used as a file name only when it is one.
TEST(ProjectFile, PathsFromTheProjectFileStayInside) {
    test::TempDir dir;
    // Each value escapes the library folder in a different way: a parent step, a drive path, or
    // repeated parent steps behind a sub-folder. Backslashes are used as in the project files.
    for (const auto& [element, value] : std::vector<std::pair<std::string, std::string>>{
             {"ezpStartupFile", "..\\outside.ezs"},
             {"ezpStartupFile", "C:\\book.ezs"},
             {"ezpSearchPage", "pages\\..\\..\\..\\search.ezc"}}) {
        const std::string path = dir.Write(
            "proj/p.ezp",
            Project(Required(element, "<" + element + ">" + value + "</" + element + ">")));
        try {
            ReadProjectFile(path, dir / "temp");
            ADD_FAILURE() << "accepted " << element << " " << value;
        } catch (const Error& e) {
            // The message must name the file and quote the refused element.
            EXPECT_NE(std::string(e.what()).find(path + ": the element \"" + element + "\""),
                      std::string::npos)
                << e.what();
        }
    }
    // A start-up file in a linked folder that leads outside is refused as well.
    dir.Write("elsewhere/book.ezs", "<ezSpineNormal/>");
    std::filesystem::create_directories(dir / "proj/library");
    // The start-up file path books\book.ezs looks as if it lies inside the library, but books is a
    // link to a folder outside proj.
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "proj/library/books");
    const std::string linked = dir.Write(
        "proj/p.ezp",
        Project(Required("ezpStartupFile", "<ezpStartupFile>books\\book.ezs</ezpStartupFile>")));
    EXPECT_THROW(ReadProjectFile(linked, dir / "temp"), Error);

    // A project name with separators copies no style sheet from or to another folder.
    dir.Write("proj/library/x.css", "inside");
    dir.Write("proj/evil.css", "outside");
    // Names with forward or backward separators and parent steps. Each must still serve as the
    // caption, but must yield no style sheet and copy nothing.
    for (const char* name : {"../evil", "sub/../../evil", "..\\evil"}) {
        const std::string path =
            dir.Write("proj/p.ezp",
                      Project(Required("ezpName", std::string("<ezpName>") + name + "</ezpName>")));
        // No steps and a null user interface are accepted here. Neither the temporary folder nor
        // the folder above proj may receive a copied sheet.
        ProjectSettings s = LoadProjectFile(path, dir / "temp", {}, nullptr);
        EXPECT_EQ(s.Name, name);  // still the caption
        EXPECT_TRUE(ProjectStyleSheet(s).empty());
        EXPECT_TRUE(ListFiles(dir / "temp").empty()) << name;
        EXPECT_FALSE(FileExists(dir / "evil.css")) << name;
    }
    // A style sheet that is a link to a file outside is refused.
    std::filesystem::create_symlink(dir / "proj/evil.css", dir / "proj/library/Demo.css");
    // Demo is Required's default ezpName, and library/Demo.css is the sheet copied into the
    // temporary folder in the next test, so this link is the sheet a load would copy.
    const std::string path = dir.Write("proj/p.ezp", Project(Required()));
    EXPECT_THROW(LoadProjectFile(path, dir / "temp", {}, nullptr), Error);
}

TEST(ProjectFile, LoadRunsItsStepsInOrderAndPreparesTheTemporaryFolder) {
    test::TempDir dir;
    std::string path = dir.Write("proj/demo.ezp", Project(Required()));
    dir.Write("proj/library/Demo.css", "body{}");
    dir.Write("temp/old-result0000.htm", "stale");
    std::vector<std::string> order;
    ProjectLoadSteps steps;
    // Each step records its turn and checks the temporary folder at that moment. The database step
    // runs before it is emptied, the word step after it is emptied, and the signature step after
    // Demo.css is copied.
    steps.loadDatabaseSources = [&](const ProjectSettings& s) {
        order.push_back("db");
        EXPECT_TRUE(FileExists(s.TempFolder + "/old-result0000.htm"));  // not emptied yet
    };
    steps.loadReplacementWords = [&](const ProjectSettings& s) {
        order.push_back("words");
        EXPECT_TRUE(ListFiles(s.TempFolder).empty());
    };
    steps.loadUserSignature = [&](const ProjectSettings& s) {
        order.push_back("usersig");
        EXPECT_TRUE(FileExists(s.TempFolder + "/Demo.css"));
    };
    test::RecordingUserInterface ui;
    ProjectSettings s = LoadProjectFile(path, dir / "temp", steps, &ui);
    EXPECT_EQ(order, (std::vector<std::string>{"db", "words", "usersig"}));
    EXPECT_EQ(ListFiles(s.TempFolder), std::vector<std::string>{"Demo.css"});
    // The user interface is marked busy once for the whole load and then released.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    // A successful load also becomes the current project.
    EXPECT_EQ(CurrentProject().Name, "Demo");

    // Without a style sheet the temporary folder stays empty; a missing folder is created.
    std::string other = dir.Write("other/x.ezp", Project(Required()));
    // The temp2 folder does not exist beforehand. The load creates it, and with no Demo.css in
    // other/library it stays empty.
    ProjectSettings s2 = LoadProjectFile(other, dir / "temp2", {}, nullptr);
    EXPECT_TRUE(FolderExists(s2.TempFolder));
    EXPECT_TRUE(ListFiles(s2.TempFolder).empty());
}

TEST(ProjectFile, CleanTempFolderSparesStyleSheets) {
    test::TempDir dir;
    dir.Write("t/a.htm", "");
    dir.Write("t/Demo.css", "");
    dir.Write("t/b.ezc", "");
    // Deciphered pictures and required files of pages in sub-folders go too.
    dir.Write("t/tides/images/heron.gif", "");
    dir.Write("t/tides/spring.htm", "");
    dir.Write("t/styles/page.css", "");
    dir.Write("t/empty/none/x.js", "");
    std::filesystem::create_symlink(dir.Write("outside.htm", "kept"), dir / "t/link.htm");
    // With false, top-level files go except the .css sheet. Nested folders lose their files and
    // disappear once empty, but styles/page.css stays. The link is removed while the file it
    // points to outside keeps its content.
    CleanTempFolder(dir / "t", false);
    EXPECT_EQ(ListFiles(dir / "t"), std::vector<std::string>{"Demo.css"});
    EXPECT_FALSE(std::filesystem::exists(dir / "t/tides"));
    EXPECT_FALSE(std::filesystem::exists(dir / "t/empty"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "t/link.htm"));
    EXPECT_EQ(ffgetFileAsString(dir / "outside.htm"), "kept");
    EXPECT_TRUE(FileExists(dir / "t/styles/page.css"));
    // Files that pages still show are spared when the caller says so.
    dir.Write("t/result0001.ezt", "");
    dir.Write("t/result0001.ezc", "");
    dir.Write("t/old0000.ezt", "");
    // The predicate receives each path, and returning true spares that file. Here both result0001
    // files survive and old0000.ezt goes.
    CleanTempFolder(dir / "t", false, [](const std::string& path) {
        return path.find("result0001") != std::string::npos;
    });
    EXPECT_EQ(ListFiles(dir / "t"),
              (std::vector<std::string>{"Demo.css", "result0001.ezc", "result0001.ezt"}));
    // With true, style sheets go as well, including the nested one, so the folder ends up empty.
    CleanTempFolder(dir / "t", true);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "t"));
}

}  // namespace
}  // namespace folia
