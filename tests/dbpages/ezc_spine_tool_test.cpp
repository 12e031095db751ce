// folia-tool spine commands and the spine part of folia-tool check, on copies of the demo.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_support.h"
#include "spine/page_cipher.h"
#include "support/files.h"

namespace folia {
namespace {

namespace fs = std::filesystem;

// Quotes the tool path so that a path with spaces stays one word in the shell command.
std::string Tool(const std::string& arguments) {
    return std::string("\"") + FOLIA_TOOL + "\" " + arguments;
}

class SpineTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copies the whole demo, project file included, so each test can change library files
        // freely.
        fs::copy(std::string(FOLIA_SAMPLES) + "/demo", root.path(), fs::copy_options::recursive);
        library = root.path() + "/library";
        project = root.path() + "/demo.ezp";
    }
    test::TempDir root;
    std::string library;
    std::string project;
};

TEST_F(SpineTool, InfoCountsTheDemoSpine) {
    auto r = test::RunCommand(Tool("spine info \"" + library + "/marsh.ezs\""));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // These totals come from the demo spine: 21 leaves of which 4 are hidden, 8 branches, depth 4,
    // and leaf 1 as the default.
    for (const char* line : {"Spine: Salt Marsh Birds (marsh.ezs)", "Leaves: 21 (hidden: 4)",
                             "Branches: 8", "Depth: 4", "Default leaf: 1 \"Welcome\""})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    // A missing spine must give a nonzero exit code and name the file in the output.
    auto missing = test::RunCommand(Tool("spine info \"" + library + "/nothing.ezs\""));
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("nothing.ezs"), std::string::npos);
}

TEST_F(SpineTool, CheckReportsEachProblemWithItsFile) {
    // The untouched demo must raise no problem line for either spine. The leading newline makes
    // the search match only lines that begin with the path.
    auto clean = test::RunCommand(Tool("check \"" + project + "\""));
    // Problem lines start with the file; information lines with "Spine".
    for (const char* spine : {"/marsh.ezs: ", "/tides.ezs: "})
        EXPECT_EQ(clean.output.find("\n" + library + spine), std::string::npos) << clean.output;

    // Packs several faults into one spine, each of which check must report against broken.ezs. A
    // leaf and a branch share ID 2, two leaves are marked default, one leaf's definition does not
    // exist, and one leaf's relative root climbs above the project.
    root.Write("library/broken.ezs", R"(<ezSpineNormal><ezsName>Broken</ezsName><ezsLeaves>
<ezLeaf><ezLeafID>1</ezLeafID><ezLeafArrayIndex>1</ezLeafArrayIndex><ezLeafName>Start</ezLeafName>
 <ezLeafPageName>welcome.ezc</ezLeafPageName><ezLeafDefault>True</ezLeafDefault></ezLeaf>
<ezLeaf><ezLeafID>2</ezLeafID><ezLeafArrayIndex>3</ezLeafArrayIndex><ezLeafName>Gone</ezLeafName>
 <ezLeafPageName>gone.ezc</ezLeafPageName><ezLeafDefault>True</ezLeafDefault></ezLeaf>
<ezLeaf><ezLeafID>3</ezLeafID><ezLeafArrayIndex>2</ezLeafArrayIndex><ezLeafName>Away</ezLeafName>
 <ezLeafPageName>x.ezc</ezLeafPageName><ezLeafRelativeRoot>..\..\etc</ezLeafRelativeRoot></ezLeaf>
</ezsLeaves><ezsBranches><ezBranch><ezBranchID>2</ezBranchID><ezBranchArrayIndex>1</ezBranchArrayIndex>
<ezBranchName>Twin</ezBranchName></ezBranch></ezsBranches></ezSpineNormal>)");
    // This definition names a page that does not exist, and nopage.ezs makes a spine use it.
    root.Write("library/nopage.ezc",
               "<ezHTMLStaticPage><AssociatedHTMLfileName>nopage.htm</AssociatedHTMLfileName>"
               "</ezHTMLStaticPage>");
    root.Write("library/nopage.ezs",
               "<ezSpineNormal><ezsLeaves><ezLeaf><ezLeafID>1</ezLeafID><ezLeafPageName>"
               "nopage.ezc</ezLeafPageName><ezLeafDefault>True</ezLeafDefault></ezLeaf>"
               "</ezsLeaves></ezSpineNormal>");
    // Gives ezsEnc a value that is neither true nor false, so check must report it with its line.
    root.Write("library/bad.ezs", "<ezSpineNormal><ezsEnc>perhaps</ezsEnc></ezSpineNormal>");
    // A spine in config with the same name as a library spine but different content.
    root.Write("config/marsh.ezs", "<ezSpineNormal/>");

    auto r = test::RunCommand(Tool("check \"" + project + "\""));
    // Any problem line makes check exit nonzero.
    EXPECT_NE(r.exitCode, 0);
    const std::string broken = library + "/broken.ezs: ";
    for (const std::string& line : {
             broken + "ID 2 is used by leaf \"Gone\" and by branch \"Twin\"",
             broken + "2 leaves are marked default; only the last one is used",
             broken + "leaf 2 \"Gone\": the page definition " + library +
                 "/gone.ezc does not exist",
             broken + "leaf 3 \"Away\" points outside the project",
             library + "/nopage.ezc: the page " + library + "/nopage.htm does not exist",
             library + "/bad.ezs: line 1: the element ezsEnc holds \"perhaps\"",
             root.path() + "/config/marsh.ezs: differs from the spine file of the same name",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    // A gap in ArrayIndex hides the leaves after it; repair closes it.
    root.Write("library/gap.ezs",
               "<ezSpineNormal><ezsLeaves><ezLeaf><ezLeafID>1</ezLeafID><ezLeafArrayIndex>1"
               "</ezLeafArrayIndex><ezLeafPageName>welcome.ezc</ezLeafPageName><ezLeafDefault>True"
               "</ezLeafDefault></ezLeaf><ezLeaf><ezLeafID>2</ezLeafID><ezLeafArrayIndex>4"
               "</ezLeafArrayIndex><ezLeafPageName>using.ezc</ezLeafPageName></ezLeaf></ezsLeaves>"
               "</ezSpineNormal>");
    auto gap = test::RunCommand(Tool("check \"" + project + "\""));
    // The indices are 1 and 4, so the leaf at 4 is out of order, giving 1 of 2.
    EXPECT_NE(gap.output.find(library + "/gap.ezs: 1 of 2 leaves of the spine are out of reading "
                                        "order"),
              std::string::npos)
        << gap.output;
    auto repair = test::RunCommand(Tool("spine repair \"" + library + "/gap.ezs\""));
    EXPECT_EQ(repair.exitCode, 0) << repair.output;
    // Only the second leaf needs a new index, from 4 to 2, so the repair counts one leaf.
    EXPECT_NE(repair.output.find("Renumbered 0 branches and 1 leaf"), std::string::npos)
        << repair.output;
    auto after = test::RunCommand(Tool("check \"" + project + "\""));
    EXPECT_EQ(after.output.find("\n" + library + "/gap.ezs: "), std::string::npos) << after.output;
}

// An index of 2147483647 followed by an empty one: the empty one comes after it, and the repair
// numbers the two 1 and 2 in that order.
TEST_F(SpineTool, RepairAfterTheGreatestIndexKeepsTheOrder) {
    const std::string file = root.Write(
        "library/last.ezs",
        "<ezSpineNormal><ezsLeaves><ezLeaf><ezLeafID>1</ezLeafID><ezLeafArrayIndex>2147483647"
        "</ezLeafArrayIndex><ezLeafName>First</ezLeafName></ezLeaf><ezLeaf><ezLeafID>2</ezLeafID>"
        "<ezLeafName>Second</ezLeafName></ezLeaf></ezsLeaves></ezSpineNormal>");
    // Both leaves are renumbered, the first from the greatest int to 1 and the one without an
    // index to 2, so the count is 2.
    auto repair = test::RunCommand(Tool("spine repair \"" + file + "\""));
    EXPECT_EQ(repair.exitCode, 0) << repair.output;
    EXPECT_NE(repair.output.find("Renumbered 0 branches and 2 leaves"), std::string::npos)
        << repair.output;
    const std::string saved = test::ReadFile(file);
    const size_t first = saved.find("<ezLeafArrayIndex>1</ezLeafArrayIndex>");
    const size_t second = saved.find("<ezLeafArrayIndex>2</ezLeafArrayIndex>");
    ASSERT_NE(first, std::string::npos) << saved;
    ASSERT_NE(second, std::string::npos) << saved;
    // Leaves keep their file order, and each new index lies inside its own leaf: the 1 before
    // First, the 2 after it.
    EXPECT_LT(saved.find("First"), saved.find("Second"));
    EXPECT_LT(first, saved.find("First"));
    EXPECT_GT(second, saved.find("First"));
}

TEST_F(SpineTool, EncipherAndDecipherThroughTheTool) {
    const std::string before = test::ReadFile(library + "/owl.htm");
    // Enciphers marsh.ezs through the project file. The run counts 16 definitions and 8 required
    // files, and the spine file gains ezsEnc True.
    auto enc = test::RunCommand(Tool("spine encrypt \"" + project + "\" marsh.ezs"));
    EXPECT_EQ(enc.exitCode, 0) << enc.output;
    EXPECT_NE(enc.output.find("Enciphered the pages of 16 page definitions and 8 required files"),
              std::string::npos)
        << enc.output;
    EXPECT_NE(test::ReadFile(library + "/owl.htm"), before);
    EXPECT_NE(test::ReadFile(library + "/marsh.ezs").find("<ezsEnc>True</ezsEnc>"),
              std::string::npos);
    // check must report neither the enciphered spine nor its enciphered page as a problem.
    auto check = test::RunCommand(Tool("check \"" + project + "\""));
    EXPECT_EQ(check.output.find("\n" + library + "/marsh.ezs: "), std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find("\n" + library + "/owl"), std::string::npos) << check.output;

    // No progress bar when the output is not a terminal; one on a terminal (script runs the
    // command on a pseudo-terminal).
    EXPECT_EQ(enc.output.find('\r'), std::string::npos) << enc.output;
    // Without script, decrypt runs plainly and the progress-bar checks are skipped.
    const bool terminal = FileExists("/usr/bin/script");
    auto dec = test::RunCommand(
        terminal
            ? "script -qec '" + Tool("spine decrypt \"" + project + "\" marsh.ezs") + "' /dev/null"
            : Tool("spine decrypt \"" + project + "\" marsh.ezs"));
    EXPECT_EQ(dec.exitCode, 0) << dec.output;
    if (terminal) {
        // Progress is redrawn after a carriage return, and the leaf total of 21 matches the count
        // from spine info.
        EXPECT_NE(dec.output.find("\rDecrypting Spine... "), std::string::npos) << dec.output;
        EXPECT_NE(dec.output.find("Decrypting leaf 2 of 21 [##"), std::string::npos) << dec.output;
    }
    EXPECT_EQ(test::ReadFile(library + "/owl.htm"), before);
    // Deciphering returns the spine file byte for byte to the demo's copy, so the ezsEnc flag
    // written by encrypt is undone.
    EXPECT_EQ(test::ReadFile(library + "/marsh.ezs"),
              test::ReadFile(std::string(FOLIA_SAMPLES) + "/demo/library/marsh.ezs"));
}

// What a killed "spine encrypt" leaves: files enciphered that their definitions call plain, and
// the record of the run. check reports it; "spine decrypt" deciphers them and exits 0.
TEST_F(SpineTool, DecipherAfterAnInterruptedRun) {
    const std::string page = test::ReadFile(library + "/owl.htm");
    const std::string picture = test::ReadFile(library + "/images/birds/owl.svg");
    Encipher(library + "/owl.htm");
    Encipher(library + "/images/birds/owl.svg");
    // The record lists the two enciphered files one per line, as paths relative to the library.
    root.Write("library/.marsh.ezs.cipher-run", "images/birds/owl.svg\nowl.htm\n");
    const std::string cutShort =
        library + "/marsh.ezs: an enciphering run over the spine was cut short";
    auto check = test::RunCommand(Tool("check \"" + project + "\""));
    EXPECT_NE(check.output.find(cutShort), std::string::npos) << check.output;

    auto dec = test::RunCommand(Tool("spine decrypt \"" + project + "\" marsh.ezs"));
    EXPECT_EQ(dec.exitCode, 0) << dec.output;
    // decrypt reports the earlier cut-short run yet still exits 0.
    EXPECT_NE(dec.output.find("An earlier run over marsh.ezs was cut short"), std::string::npos)
        << dec.output;
    EXPECT_EQ(test::ReadFile(library + "/owl.htm"), page);
    EXPECT_EQ(test::ReadFile(library + "/images/birds/owl.svg"), picture);
    // A completed decipher removes the record, so check no longer reports the cut.
    EXPECT_FALSE(FileExists(library + "/.marsh.ezs.cipher-run"));
    auto after = test::RunCommand(Tool("check \"" + project + "\""));
    EXPECT_EQ(after.output.find(cutShort), std::string::npos) << after.output;
}

TEST_F(SpineTool, LeafLogIsWrittenIntoTheFolder) {
    // A separate folder, so the only file in it must be the log.
    test::TempDir logs;
    auto r = test::RunCommand(
        Tool("spine leaflog \"" + library + "/marsh.ezs\" \"" + logs.path() + "\""));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto files = ListFiles(logs.path());
    ASSERT_EQ(files.size(), 1u);
    // rfind from position 0 tests that the name starts with the prefix.
    EXPECT_EQ(files[0].rfind("log_leaves_", 0), 0u);
    std::string log = test::ReadFile(logs / files[0]);
    // The redshank leaf's row, with its definition file and name, in the pipe-separated layout.
    EXPECT_NE(log.find("31  |  8 | 1  |  21  |  REDSHANK  |  redshank.ezc  |  Redshank"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace folia
