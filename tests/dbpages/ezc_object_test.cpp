// Page definitions: reading every property, required values, saving, the displayed page and the
// forwarding of database work through the seam.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "dbpages/ezc_database_seam.h"
#include "dbpages/ezc_object.h"
#include "spine/page_cipher.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

// A results page with one element of each kind, plus an unknown somethingNew element and a stray
// <other/> among the form elements. Yes/no values are spelled False, 0, yes, true, True and TRUE
// to exercise how they are read.
const char* kFull = R"(<?xml version="1.0"?>
<ezHTMLResultsPage>
  <initNode/>
  <somethingNew>kept when saved in place</somethingNew>
  <AssociatedHTMLfileName>results.htm</AssociatedHTMLfileName>
  <AssociatedHTMLrelativePath>pages</AssociatedHTMLrelativePath>
  <AssociatedHTMLoriginalSourceFilePath>C:\work\results.htm</AssociatedHTMLoriginalSourceFilePath>
  <EZDBid>1</EZDBid>
  <assocEncrypted>False</assocEncrypted>
  <ezHTMLFormElements>
    <ezHFE><Type>TEXT</Type><IsMultiLine>False</IsMultiLine><tagName>INPUT</tagName><id>txtName</id>
      <ElementName>name</ElementName><AssocEZDBF>CommonName</AssocEZDBF><searchIns>Start of Field</searchIns>
      <insData>x</insData><mCase>true</mCase><UseRepWords>True</UseRepWords></ezHFE>
    <ezHFE><Type>CHECKBOX</Type><IsMultiLine>0</IsMultiLine><tagName>INPUT</tagName><id>chkResident</id>
      <ElementName></ElementName><mCase>yes</mCase></ezHFE>
    <other/>
  </ezHTMLFormElements>
  <ezHTMLLinkElements>
    <ezHLE><Link>leaf.htm</Link><Text>Go</Text><hasImage>TRUE</hasImage><ImageSrc>go.png</ImageSrc>
      <ImageDescription>arrow</ImageDescription><id>lnkGo</id><customLink>True</customLink>
      <linkAction>action_GoToSpineLeaf</linkAction><actionData>marsh.ezs</actionData><actionData2>-%-12</actionData2></ezHLE>
  </ezHTMLLinkElements>
  <ezResultCells>
    <EZRC><desc>Name</desc><id>cName</id><AssocEZDBF>CommonName</AssocEZDBF><def>unknown</def>
      <iHeight>40</iHeight><iWidth>60</iWidth><iMAR>True</iMAR><iicell>False</iicell><vspa>zoom</vspa>
      <vspaData>z</vspaData><imageSetID>2</imageSetID><IfTrue>yes</IfTrue><IfFalse>no</IfFalse>
      <Prefix>[</Prefix><Suffix>]</Suffix><IfResultIsMissing>-</IfResultIsMissing>
      <InsertAsHTML>True</InsertAsHTML><NoComma>True</NoComma><FormatAsCurrency>True</FormatAsCurrency></EZRC>
  </ezResultCells>
  <ezRFS><RF><fn>images/a.png</fn><ft>IMAGE</ft><ec>True</ec></RF><RF><fn>b.css</fn><ft>CSS</ft></RF></ezRFS>
</ezHTMLResultsPage>
)";

TEST(PageDefinition, ReadsEveryProperty) {
    test::TempDir dir;
    std::string path = dir.Write("results.ezc", kFull);
    ezcObject page;
    // A successful open returns 0 and leaves the page ready.
    EXPECT_EQ(page.OpenFromFile(path), 0);
    EXPECT_EQ(page.Status(), "ready");
    EXPECT_EQ(page.FilePath, path);
    EXPECT_EQ(page.PageType, "ezHTMLResultsPage");
    EXPECT_EQ(page.AssocHTMLFileName, "results.htm");
    EXPECT_EQ(page.AssocHTMLRelativePath, "pages");
    EXPECT_EQ(page.AssocHTMLoriginalSourceFilePath, "C:\\work\\results.htm");
    EXPECT_EQ(page.EZDBid, "1");
    EXPECT_FALSE(page.assocEncrypted);

    // Only the two ezHFE entries count; the <other/> sibling is skipped.
    ASSERT_EQ(page.HTMLFormElements.Count(), 2);
    const auto* name = page.HTMLFormElements.item("txtName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->hfeType, "TEXT");
    EXPECT_EQ(name->TagName, "INPUT");
    EXPECT_EQ(name->ElementName(), "name");
    EXPECT_EQ(name->AssocDBFieldName, "CommonName");
    EXPECT_EQ(name->SearchInstructions, "Start of Field");
    EXPECT_EQ(name->InstructionData, "x");
    // The lowercase "true" still counts as true, so the comparison ignores case.
    EXPECT_TRUE(name->MatchCase);
    EXPECT_TRUE(name->ReplaceWords);
    // The checkbox is the second entry, so numeric lookup starts at 1.
    const auto* box = page.HTMLFormElements.item(2);
    EXPECT_EQ(box->ElementName(), "CHECKBOX");  // an empty name takes the type
    EXPECT_FALSE(box->MatchCase);               // "yes" is not "TRUE"
    // With no UseRepWords element, word replacement stays off.
    EXPECT_FALSE(box->ReplaceWords);

    const auto* link = page.HTMLLinkElements.item("lnkGo");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->hasImage);
    EXPECT_TRUE(link->isCustomLink);
    EXPECT_EQ(link->ImageSrc, "go.png");
    EXPECT_EQ(link->ImageDescription, "arrow");
    EXPECT_EQ(link->LinkAction, "action_GoToSpineLeaf");
    EXPECT_EQ(link->ActionData, "marsh.ezs");
    // Action data is kept as written, percent and minus signs included.
    EXPECT_EQ(link->ActionData2, "-%-12");

    const auto* cell = page.ResultCells.item("cName");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Description, "Name");
    EXPECT_EQ(cell->DefaultValue, "unknown");
    EXPECT_EQ(cell->ImageHeight, 40);
    EXPECT_EQ(cell->ImageWidth, 60);
    EXPECT_TRUE(cell->ImageMaintainAspect);
    EXPECT_FALSE(cell->IsImageCell);
    EXPECT_EQ(cell->ViewSpecialAction, "zoom");
    EXPECT_EQ(cell->ViewSpecialData, "z");
    EXPECT_EQ(cell->ImageSetID, "2");
    // Five texts are checked at once, joined as "yes" + "no" + "[" + "]" + "-".
    EXPECT_EQ(cell->IfTrue + cell->IfFalse + cell->Prefix + cell->Suffix + cell->IfResultIsMissing,
              "yesno[]-");
    EXPECT_TRUE(cell->InsertAsHTML && cell->NoComma && cell->FormatAsCurrency);

    ASSERT_EQ(page.RequiredFiles.Count(), 2);
    EXPECT_TRUE(page.RequiredFiles.item("images/a.png")->Encrypted);
    // A required file without an ec element is not encrypted.
    EXPECT_FALSE(page.RequiredFiles.item("b.css")->Encrypted);
    // Each required file points back to the collection that holds it.
    EXPECT_EQ(page.RequiredFiles.item("b.css")->ParentReqdFiles, &page.RequiredFiles);

    // Cancelling empties every collection and changes the status.
    page.cancel();
    EXPECT_EQ(page.Status(), "cancelled");
    EXPECT_EQ(
        page.HTMLFormElements.Count() + page.HTMLLinkElements.Count() + page.RequiredFiles.Count(),
        0);
}

TEST(PageDefinition, MissingFileAndRequiredValues) {
    test::TempDir dir;
    ezcObject page;
    // A missing file gives an error code instead of an exception and leaves the page unread.
    EXPECT_EQ(page.OpenFromFile(dir / "none.ezc"), -2147220991);
    EXPECT_EQ(page.Status(), "ready");
    EXPECT_EQ(page.PageType, "");

    struct Case {
        std::string item;
        std::string element;
    };
    const std::string cell =
        "<EZRC><id>c</id><iHeight>1</iHeight><iWidth>1</iWidth><iMAR>False</iMAR>"
        "<iicell>False</iicell></EZRC>";
    // Each case breaks one rule: a missing or empty IsMultiLine, a missing cell size or flag, a
    // non-numeric width, or a cell id used twice. The element text must appear in the error
    // message.
    const std::vector<Case> cases = {
        {"<ezHTMLFormElements><ezHFE><id>a</id></ezHFE></ezHTMLFormElements>", "IsMultiLine"},
        {"<ezHTMLFormElements><ezHFE><id>a</id><IsMultiLine></IsMultiLine></ezHFE>"
         "</ezHTMLFormElements>",
         "IsMultiLine"},
        {"<ezResultCells>" + ReplaceAll(cell, "<iHeight>1</iHeight>", "") + "</ezResultCells>",
         "iHeight"},
        {"<ezResultCells>" + ReplaceAll(cell, "<iWidth>1</iWidth>", "") + "</ezResultCells>",
         "iWidth"},
        {"<ezResultCells>" + ReplaceAll(cell, "<iMAR>False</iMAR>", "") + "</ezResultCells>",
         "iMAR"},
        {"<ezResultCells>" + ReplaceAll(cell, "<iicell>False</iicell>", "") + "</ezResultCells>",
         "iicell"},
        {"<ezResultCells>" + ReplaceAll(cell, "<iWidth>1<", "<iWidth>wide<") + "</ezResultCells>",
         "iWidth"},
        {"<ezResultCells>" + cell + cell + "</ezResultCells>", "EZRC \"c\" appears twice"},
    };
    for (const auto& c : cases) {
        // Every round rewrites the same bad.ezc, and Write truncates the file first.
        std::string path = dir.Write(
            "bad.ezc", "<ezHTMLDataPage><EZDBid>3</EZDBid>" + c.item + "</ezHTMLDataPage>");
        ezcObject bad;
        try {
            bad.OpenFromFile(path);
            // Reached only when the bad file was read without an exception.
            ADD_FAILURE() << c.element << " was accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.element), std::string::npos) << e.what();
        }
        // The file sets EZDBid to 3, yet after the failed open it is empty and no cells remain, so
        // nothing read before the fault is kept.
        EXPECT_EQ(bad.EZDBid, "") << c.element;
        EXPECT_EQ(bad.ResultCells.Count(), 0) << c.element;
        EXPECT_EQ(bad.Status(), "ready");
    }
}

TEST(PageDefinition, SavesFreshOrInPlace) {
    test::TempDir dir;
    std::string path = dir.Write("results.ezc", kFull);
    ezcObject page;
    page.OpenFromFile(path);
    std::string fresh = dir / "fresh.ezc";
    // Saving with the last argument true builds a new document, so the unknown somethingNew
    // element is dropped.
    page.Save(fresh, "ezHTMLResultsPage", true);
    std::string text = test::ReadFile(fresh);
    // Expects two-space indentation, with the file name right after initNode.
    EXPECT_NE(text.find("<ezHTMLResultsPage>\n  <initNode/>\n  <AssociatedHTMLfileName>"),
              std::string::npos);
    EXPECT_EQ(text.find("somethingNew"), std::string::npos);

    ezcObject again;
    again.OpenFromFile(fresh);
    std::string second = dir / "second.ezc";
    again.Save(second, "ezHTMLResultsPage", true);
    // Reading a fresh save and saving it again gives identical bytes.
    EXPECT_EQ(test::ReadFile(second), text);

    // In place: the loaded document is updated, unknown elements stay.
    again.EZDBid = "7";
    again.RequiredFiles.Add("c.png", "IMAGE", false);
    // Without arguments, Save writes back into the document it was opened from, fresh.ezc here.
    again.Save();
    ezcObject reread;
    reread.OpenFromFile(fresh);
    EXPECT_EQ(reread.EZDBid, "7");
    // The two files from kFull plus c.png.
    EXPECT_EQ(reread.RequiredFiles.Count(), 3);
    page.Save();
    // Saving in place into results.ezc keeps the unknown element.
    EXPECT_NE(test::ReadFile(path).find("somethingNew"), std::string::npos);

    // A definition edited through a temporary copy goes to its final place with its page.
    test::TempDir work;
    std::string copy = work.Write("edit.ezc", kFull);
    work.Write("results.htm", "<p>page</p>");
    ezcObject edited;
    // Opened from a working copy and given dir as the final folder. Saving then places edit.ezc in
    // dir and brings results.htm along from the working folder.
    edited.OpenFromFile(copy, copy, dir.path());
    edited.EZDBid = "9";
    edited.Save();
    ezcObject placed;
    placed.OpenFromFile(dir / "edit.ezc");
    EXPECT_EQ(placed.EZDBid, "9");
    EXPECT_EQ(test::ReadFile(dir / "results.htm"), "<p>page</p>");
}

// The page path is the library folder, the relative folder and the file name. Backslashes at
// either end of the folder are dropped, and a folder that climbs out with .. is refused.
TEST(PageDefinition, PageToDisplay) {
    test::TempDir library;
    test::TempDir temp;
    ezcObject page;
    page.SetLibraryFolder(library.path());
    page.SetTempFolder(temp.path());
    page.AssocHTMLFileName = "heron.htm";
    for (const char* folder : {"pages", "\\pages", "pages\\"}) {
        page.AssocHTMLRelativePath = folder;
        // All three spellings of the folder give library/pages/heron.htm.
        EXPECT_EQ(page.ActualAssocPage(), library / "pages/heron.htm") << folder;
    }
    page.AssocHTMLRelativePath = "";
    EXPECT_EQ(page.ActualAssocPage(), library / "heron.htm");
    page.AssocHTMLRelativePath = "..\\elsewhere";
    EXPECT_THROW(page.ActualAssocPage(), Error);

    // An enciphered page is shown from a deciphered copy, with its enciphered pictures.
    page.AssocHTMLRelativePath = "pages";
    const std::string html = "<img src=\"images/heron.svg\">";
    library.Write("pages/heron.htm", html);
    library.Write("pages/images/heron.svg", "<svg/>");
    library.Write("pages/plain.css", "p{}");
    // The picture is flagged as encrypted and the stylesheet is not; this decides which files the
    // shown copy below gets.
    page.RequiredFiles.Add("images/heron.svg", "IMAGE", true);
    page.RequiredFiles.Add("plain.css", "CSS", false);
    // Enciphers the library page in place and sets assocEncrypted.
    page.EncryptAssocPage();
    EXPECT_TRUE(page.assocEncrypted);
    // Enciphering the picture matches its flag, so the deciphered copy below can be compared with
    // the plain text.
    Encipher(library / "pages/images/heron.svg");
    page.EncryptAssocPage();  // already enciphered: nothing happens
    EXPECT_NE(test::ReadFile(library / "pages/heron.htm"), html);

    // For an enciphered page, the shown path is in the temp folder. There the page and its flagged
    // pictures are deciphered at the same relative places, while unflagged files such as plain.css
    // are not copied.
    std::string shown = page.ActualAssocPage();
    EXPECT_EQ(shown, temp / "heron.htm");
    EXPECT_EQ(test::ReadFile(shown), html);
    EXPECT_EQ(test::ReadFile(temp / "images/heron.svg"), "<svg/>");
    EXPECT_FALSE(FileExists(temp / "plain.css"));

    // Restores the plain page in the library and clears the flag. A second call changes nothing,
    // and the shown page is once more the library file.
    page.DecryptAssocPage();
    EXPECT_FALSE(page.assocEncrypted);
    EXPECT_EQ(test::ReadFile(library / "pages/heron.htm"), html);
    page.DecryptAssocPage();
    EXPECT_EQ(page.ActualAssocPage(), library / "pages/heron.htm");
}

// Records each database call as one text, so order and arguments can be compared as a list.
// Queries return null, ColumnText gives "" for a column named Empty and "value of X" otherwise,
// and word replacement turns "St" into "Saint".
class RecordingSeam : public ezcDatabaseSeam {
  public:
    void CopyFieldData(const std::string& dbId, const std::string& field, const std::string& data,
                       const std::string& ins, const std::string& insData) override {
        calls.push_back(dbId + "|" + field + "|" + data + "|" + ins + "|" + insData);
    }
    void ClearFieldData(const std::string& dbId) override { calls.push_back("clear " + dbId); }
    std::shared_ptr<ezRecordset> RunQuery(const std::string& dbId) override {
        calls.push_back("run " + dbId);
        return nullptr;
    }
    std::shared_ptr<ezRecordset> SetupRegSearch(const std::string& dbId,
                                                const std::string& county) override {
        calls.push_back("reg " + dbId + " " + county);
        return nullptr;
    }
    std::string GetEZDBqueryString(const std::string& dbId) override { return "SQL " + dbId; }
    std::string ColumnText(const ezRecordset&, const std::string& column) override {
        return column == "Empty" ? "" : "value of " + column;
    }
    std::string ReplaceWords(const std::string& text) override {
        return ReplaceAll(text, "St", "Saint");
    }
    std::vector<std::string> calls;
};

TEST(PageDefinition, DatabaseWorkGoesThroughTheSeam) {
    ezcObject page;
    page.EZDBid = "2";
    // The last argument names the bound database field, Town.
    auto& bound = page.HTMLFormElements.Add("TEXT", false, "INPUT", "txtTown", "town", "Town");
    bound.SearchInstructions = "Exact Match";
    bound.ReplaceWords = true;
    // An empty field name leaves this element unbound.
    page.HTMLFormElements.Add("TEXT", false, "INPUT", "txtFree", "free", "");
    // With no seam installed, database work throws.
    EXPECT_THROW(page.RunQuery(), Error);  // no database layer installed

    RecordingSeam seam;
    SetDatabaseSeam(&seam);
    // A bound element with ReplaceWords on passes its text through the seam, so "St Ives" is
    // stored as "Saint Ives". The free element keeps its text unchanged.
    bound.SetData("St Ives");
    EXPECT_EQ(bound.Data(), "Saint Ives");
    page.HTMLFormElements.item("txtFree")->SetData("St Ives");
    EXPECT_EQ(page.HTMLFormElements.item("txtFree")->Data(), "St Ives");
    page.CopyFieldDataToEZDB();
    page.RunQuery();
    page.SetupRegSearch("Norfolk");
    EXPECT_EQ(page.GetEZDBqueryString(), "SQL 2");
    // Copying clears the database's field data first. Then only bound elements are copied, so
    // txtFree is absent, and the empty instruction data ends the text.
    EXPECT_EQ(seam.calls, (std::vector<std::string>{"clear 2", "2|Town|Saint Ives|Exact Match|",
                                                    "run 2", "reg 2 Norfolk"}));
    auto& cell = page.ResultCells.Add("d", "c");
    cell.AssocEZDBF = "Empty";
    cell.DefaultValue = "none";
    // The fake seam never looks into the record set, so a stand-in object serves.
    static const int standIn = 0;
    const auto& records = *reinterpret_cast<const ezRecordset*>(&standIn);
    // The column text is empty, so GetData falls back to DefaultValue, "none".
    EXPECT_EQ(cell.GetData(records), "none");
    cell.AssocEZDBF = "Town";
    EXPECT_EQ(cell.GetData(records), "value of Town");
    // The seam is global state, so it is removed before later tests run.
    SetDatabaseSeam(nullptr);
}

}  // namespace
}  // namespace folia
