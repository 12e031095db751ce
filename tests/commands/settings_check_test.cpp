// folia-tool check over the settings files, and folia-tool usersig show.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "support/files.h"

namespace folia {
namespace {

// Substring search, so an assertion needs to match only part of a message.
bool Has(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
}

// Runs the built folia-tool through the shell, with FOLIA_HOME set to home and stderr merged into
// the output; a missing binary records a failure but the command is still attempted, and arguments
// are pasted in as they are, so callers quote paths themselves.
test::CommandResult Tool(const std::string& home, const std::string& arguments) {
    EXPECT_TRUE(FileExists(FOLIA_TOOL)) << "folia-tool is not built: " << FOLIA_TOOL;
    return test::RunCommand("FOLIA_HOME='" + home + "' '" + std::string(FOLIA_TOOL) + "' " +
                            arguments + " 2>&1");
}

TEST(SettingsCheck, ReportsProblemsOfTheThreeFiles) {
    test::TempDir dir;
    // The demo project is copied so that the config files written beside it below are the ones
    // checked.
    const std::string project =
        dir.Write("pub/book.ezp", test::ReadFile(std::string(FOLIA_SAMPLES) + "/demo/demo.ezp"));
    // The frame type is written "DefaultBrowser" while the check names "defaultBrowser", so the
    // type match is exact; the TOC frame comes first, and the side frame's default page climbs
    // upward with .. segments.
    dir.Write("pub/config/deffset.ezh", R"(<lyFrameSet_Standard><lyFrames>
<f><lyfID>toc</lyfID><lyftype>TOC</lyftype></f>
<f><lyfID>main</lyfID><lyftype>DefaultBrowser</lyftype><HasBrowser>True</HasBrowser></f>
<f><lyfID>side</lyfID><lyftype>Browser</lyftype><lyfDefaultPage>..\..\etc\passwd</lyfDefaultPage><HasBrowser>True</HasBrowser></f>
</lyFrames></lyFrameSet_Standard>)");
    // One layout, 'wide', whose element 4 points at a frame ID that does not exist; no layout is
    // named ly1.
    dir.Write("pub/config/deflyset.ezh", R"(<lyLayoutSet_Standard><lyLayouts>
<l><lyLid>wide</lyLid><lyLayoutElements><lyLayoutElement><lyLEassocFrameID>nowhere</lyLEassocFrameID>
<lyLEeleHeight>1</lyLEeleHeight><lyLEeleWidth>1</lyLEeleWidth><lyLEeleLeft>1</lyLEeleLeft>
<lyLEeleTop>1</lyLEeleTop><lyLEid>4</lyLEid></lyLayoutElement></lyLayoutElements></l>
</lyLayouts></lyLayoutSet_Standard>)");
    // A menus file with a miscased built-in code, an unknown action type, and two toolbar buttons
    // whose image variants are checked.
    dir.Write("pub/config/defts.tbx",
              R"(<menuSettings_Global><tsMenus><m><tsMname>Go</tsMname><tsMid>2</tsMid>
<tsMenuItems>
<e><tsAction>BUILTIN</tsAction><tsA1>GO_Home</tsA1><tsName>Home</tsName><tsShowToolbar>True</tsShowToolbar><tsImageData>home.bmp</tsImageData><tsID>1</tsID></e>
<e><tsAction>RUNPROGRAM</tsAction><tsA1>x</tsA1><tsName>Run</tsName><tsID>2</tsID></e>
<e><tsAction>BUILTIN</tsAction><tsA1>DO_QUIT</tsA1><tsName>Quit</tsName><tsShowToolbar>True</tsShowToolbar><tsImageData>quit.bmp</tsImageData><tsID>3</tsID></e>
</tsMenuItems></m></tsMenus></menuSettings_Global>)");
    dir.Write("pub/config/quit.bmp", "");
    dir.Write("pub/config/quit_e.bmp", "");
    // Only quit.bmp and quit_e.bmp match exactly; Quit_d.bmp differs in case, so quit_d.bmp is
    // still reported missing.
    dir.Write("pub/config/Quit_d.bmp", "");  // the image lookup is exact

    const auto result = Tool(dir / "home", "check '" + project + "'");
    const std::string& out = result.output;
    // Any reported problem makes the exit code non-zero.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(Has(out, "deffset.ezh: no frame has the type \"defaultBrowser\"")) << out;
    EXPECT_TRUE(Has(out, "the \"TOC\" frame 'toc' comes before")) << out;
    EXPECT_TRUE(Has(out, "deffset.ezh: frame 'side': ")) << out;
    EXPECT_TRUE(Has(out, "deflyset.ezh: there is no layout \"ly1\"")) << out;
    EXPECT_TRUE(Has(out, "layout 'wide', element 4: no frame has the ID 'nowhere'")) << out;
    EXPECT_TRUE(Has(out, "the built-in code 'GO_Home' runs nothing (did you mean 'GO_HOME'?)"))
        << out;
    EXPECT_TRUE(Has(out, "entry 'Run' (tsID 2): unknown action type 'RUNPROGRAM'")) << out;
    EXPECT_TRUE(Has(out, "config/home_e.bmp is missing")) << out;
    EXPECT_TRUE(Has(out, "config/quit_d.bmp is missing")) << out;
    EXPECT_FALSE(Has(out, "config/quit_e.bmp is missing")) << out;
}

// The unchanged demo project must give its summary lines and no per-file problem lines.
TEST(SettingsCheck, DemoSettingsAreClean) {
    test::TempDir dir;
    const auto result =
        Tool(dir.path(), "check '" + std::string(FOLIA_SAMPLES) + "/demo/demo.ezp'");
    const std::string& out = result.output;
    EXPECT_TRUE(Has(out, "Frame set: 3 frames, default browser 'main'")) << out;
    EXPECT_TRUE(Has(out, "Layout set: 3 layouts")) << out;
    EXPECT_TRUE(Has(out, "Menus: 7 menus, 37 entries")) << out;
    EXPECT_FALSE(Has(out, "defts.tbx:")) << out;
    EXPECT_FALSE(Has(out, "deflyset.ezh:")) << out;
    EXPECT_FALSE(Has(out, "no frame has the type")) << out;
}

TEST(UserSignatureTool, ShowsTheCurrentUsersAnnotations) {
    test::TempDir home;
    // A home folder with no signature file exits with 0 and reports "No annotations".
    auto none = Tool(home.path(), "usersig show");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(Has(none.output, "No annotations")) << none.output;

    // The signature file goes to data/UsrBin/UsrSig.ezh under home, where usersig show looks when
    // no --folder is given.
    home.Write("data/UsrBin/UsrSig.ezh", R"(<usgUsrSig><initNode/>
<usgDateCreated>2026-01-02T03:04:05</usgDateCreated><usgProjectFileName>demo.ezp</usgProjectFileName>
<usgNotes><n><id>4</id><p>True</p><pr>egret.htm</pr><rr/><si>12</si><un>all</un>
<es><e><d>2026-01-02T03:04:05</d><id>1</id><t>Seen at dawn
near the creek</t><un>all</un></e></es></n></usgNotes>
<usgBookmarks><b><id>2</id><t>Egrets</t><pr>egret.htm</pr><si>3</si></b></usgBookmarks>
</usgUsrSig>)");
    auto shown = Tool(home.path(), "usersig show");
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_TRUE(Has(shown.output, "Project: demo.ezp")) << shown.output;
    EXPECT_TRUE(Has(shown.output, "note 4: page \"egret.htm\"")) << shown.output;
    // Each line of a multi-line note is printed with a six-space indent.
    EXPECT_TRUE(Has(shown.output, "      Seen at dawn\n      near the creek")) << shown.output;
    EXPECT_TRUE(Has(shown.output, "bookmark 2: \"Egrets\"")) << shown.output;

    // A path that is not what it should be is an error naming it.
    const std::string file = home.Write("elsewhere/notes.txt", "x");
    const std::string folderAsFile = home / "odd";
    // Creating directories down to UsrSig.ezh makes that path a folder, so the lookup finds
    // something that is not a file.
    std::filesystem::create_directories(folderAsFile + "/UsrBin/UsrSig.ezh");
    struct Case {
        std::string arguments, path, message;
    };
    // Each case passes --folder and expects a non-zero exit, with the offending path followed by
    // its message.
    for (const Case& c : std::vector<Case>{
             {"--folder '" + file + "'", file, ": is not a folder"},
             {"--folder '" + home / "missing" + "'", home / "missing",
              ": the folder does not exist"},
             {"--folder '" + folderAsFile + "/UsrBin'", folderAsFile + "/UsrBin/UsrSig.ezh",
              ": is not a file"},
         }) {
        auto r = Tool(home.path(), "usersig show " + c.arguments);
        EXPECT_NE(r.exitCode, 0) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.path + c.message)) << r.output;
    }

    // An unreadable file is reported and left where it is.
    const std::string broken = home.Write("data/UsrBin/UsrSig.ezh", "<usgUsrSig><n>");
    auto bad = Tool(home.path(), "usersig show");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(Has(bad.output, "could not be read")) << bad.output;
    // The unreadable file stays byte for byte as it was.
    EXPECT_EQ(test::ReadFile(broken), "<usgUsrSig><n>");
}

}  // namespace
}  // namespace folia
