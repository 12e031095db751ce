/*
 * Renders result pages from the results.ezc definition over the agents SQLite table and checks the
 * files written. The Render fixture opens a definition from the test project's library and wraps a
 * filtered Agents query in a recordset. A fresh ezResult then builds one page with GetOutput(size,
 * first, message), which returns the path of the page it wrote, and Inner parses that HTML and
 * pulls out one element's content by id. The tests cover paging and the header line, each way a
 * cell is filled, pictures, link paths, empty and broken definitions, the basic all-columns page,
 * and the URL and currency helpers.
 */
#include "dbpages/ez_result.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbpages/db_project_fixture.h"
#include "dbpages/ez_html_document.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ezc_object.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

class Render : public ::testing::Test {
  protected:
    // Fails the test but still returns the object when OpenFromFile reports anything other than 0;
    // the name is resolved inside the project library.
    std::shared_ptr<ezcObject> Definition(const std::string& name) {
        auto def = std::make_shared<ezcObject>();
        EXPECT_EQ(def->OpenFromFile(project.Library(name)), 0);
        return def;
    }
    // Both defaults select every row; where is a condition whose ? marks take params in order, so
    // "\"ID\" <= ?" with 7 gives seven agents.
    std::shared_ptr<ezRecordset> Agents(const std::string& where = {},
                                        std::vector<SqlValue> params = {}) {
        auto c = ezDbConnection::OpenSqlite(project.Library("db/ezdb1/agents.sqlite"));
        return std::make_shared<ezSqliteRecordset>(c, test::TableQuery("Agents", where, params));
    }
    std::string Output(const std::string& def, std::shared_ptr<ezRecordset> rs, long size,
                       long first, const std::string& msg = "") {
        // A new ezResult on each call builds each page from a clean state, while the fixture's
        // recording UI keeps every progress call across calls.
        ezResult result(&ui, project.settings.ConfigFolder);
        result.Initialize(Definition(def), rs);
        return result.GetOutput(size, first, msg);
    }
    // The text of the element with that id in a generated file ("" when absent).
    static std::string Inner(const std::string& html, const std::string& id) {
        ezHtmlDocument doc(html);
        xmlNodePtr n = doc.FindById(id);
        // Returns the marker "<absent>" rather than an empty string, so an element that is present
        // but empty still differs from a missing one.
        return n ? doc.InnerHTML(n) : "<absent>";
    }
    test::DbProject project;
    test::RecordingUserInterface ui;
};

// With page size 5 and first 0 the page shows records 1 to 5 of 7, and each shown record gets a
// container whose id is its number followed by "set".
TEST_F(Render, WindowHeaderAndContainers) {
    auto seven = Agents("\"ID\" <= ?", {SqlValue::Int(7)});
    std::string first = Output("results.ezc", seven, 5, 0);
    // Pages are written under numbered names, and the second page written in this test takes 0001.
    EXPECT_EQ(GetFileName(first), "full_result0000.ezt");
    std::string html = test::ReadFile(first);
    EXPECT_NE(html.find("Showing results 1 to 5 of 7"), std::string::npos);
    EXPECT_NE(Inner(html, "1set"), "<absent>");
    EXPECT_NE(Inner(html, "5set"), "<absent>");
    EXPECT_EQ(Inner(html, "6set"), "<absent>");

    // first 6 starts the page at record 6, so only records 6 and 7 remain; the message goes
    // straight in front of the header text with no space added.
    std::string second = Output("results.ezc", seven, 5, 6, "Too many results to show all. ");
    EXPECT_EQ(GetFileName(second), "full_result0001.ezt");
    html = test::ReadFile(second);
    EXPECT_NE(html.find("Too many results to show all. Showing results 6 to 7 of 7"),
              std::string::npos);
    // Containers keep absolute record numbers across pages, so 7set exists on this page and 5set
    // does not.
    EXPECT_EQ(Inner(html, "5set"), "<absent>");
    EXPECT_NE(Inner(html, "7set"), "<absent>");
    // The header is a FONT holding the defined inner FONT, first in the repeat element.
    ezHtmlDocument doc(html);
    xmlNodePtr repeat = doc.FindById("ezParentRepeat");
    ASSERT_NE(repeat, nullptr);
    // The tag name is compared ignoring case, so the check does not depend on how the parser
    // stores it.
    EXPECT_EQ(xmlStrcasecmp(xmlFirstElementChild(repeat)->name, BAD_CAST "font"), 0);
    EXPECT_NE(doc.InnerHTML(xmlFirstElementChild(repeat)).find("Verdana, Arial"),
              std::string::npos);
    EXPECT_EQ(ezHtmlDocument::Attribute(doc.Body(), "bgcolor"), "#cad7ff");
    EXPECT_EQ(ui.progressTexts.back(), "Building Results Page...");
    // Two GetOutput calls ran, and the progress display must be hidden at least once for each.
    EXPECT_GE(ui.progressHidden, 2);
}

// Agents() with no condition gives every row, and each record's container checks one way a cell
// can be filled.
TEST_F(Render, EveryCellCase) {
    std::string html = test::ReadFile(Output("results.ezc", Agents(), 5, 0));
    // Record 1: Acme Travel, Leeds, fee 12.5, parking, null notes, logo acme (exists).
    std::string one = Inner(html, "1set");
    // Formatting inside the placeholder stays: the value goes into the innermost last element.
    EXPECT_NE(one.find("<b id=\"cName\">Acme Travel</b>"), std::string::npos) << one;
    EXPECT_NE(one.find("<i>in Leeds</i>"), std::string::npos) << one;
    // A fee of 12.5 is shown as currency with two decimals.
    EXPECT_NE(one.find("$12.50"), std::string::npos) << one;
    EXPECT_NE(one.find(">Parking, <"), std::string::npos) << one;
    EXPECT_NE(one.find("[n/a]"), std::string::npos) << one;  // null + default value
    EXPECT_NE(one.find("<span id=\"cSize\"></span>"), std::string::npos) << one;  // no column
    EXPECT_NE(one.find("acme.gif4"), std::string::npos) << one;  // picture copied, set ID after
    // The picture file itself is placed in the project's temp folder under that changed name.
    EXPECT_TRUE(FileExists(project.dir / "temp/acme.gif4"));
    // The detail link names the detail definition and puts the record ID after a "|".
    EXPECT_NE(html.find("filterdetail.ezc|1\""), std::string::npos);
    // Record 2: no parking and no IfFalse: the placeholder is removed; markup in values works.
    std::string two = Inner(html, "2set");
    EXPECT_EQ(two.find("cParking"), std::string::npos) << two;
    EXPECT_NE(two.find("O'Brien Tours"), std::string::npos);
    // 1500 is shown as "$1,500.00", with thousands grouping.
    EXPECT_NE(two.find("$1,500.00"), std::string::npos) << two;
    // Record 3: null logo: a dummy picture, a missing text as markup, a blank in place.
    std::string three = Inner(html, "3set");
    EXPECT_NE(three.find("dummy.gif"), std::string::npos) << three;
    EXPECT_NE(three.find("<em>no logo</em>"), std::string::npos) << three;
    EXPECT_EQ(three.find("cMissing"), std::string::npos) << three;
    EXPECT_EQ(three.find("cBlank"), std::string::npos) << three;
    // Markup inside the value text stays markup and is not escaped.
    EXPECT_NE(three.find("[50% <b>sale</b>]"), std::string::npos) << three;
    // Record 4: logo "missing" names no file, the set uses the dummy image.
    EXPECT_NE(Inner(html, "4set").find("dummy.gif"), std::string::npos);
}

// Logos that climb out of the library or give an absolute path are neither copied nor shown; those
// records fall back to the dummy picture, and the other records render normally.
TEST_F(Render, APictureLeadingOutsideTheLibraryIsShownAsMissing) {
    test::MakeSqliteDatabase(project.Library("db/ezdb1/agents.sqlite"),
                             "UPDATE Agents SET Logo = '../../../../../../etc/passwd' WHERE ID = 2;"
                             "UPDATE Agents SET Logo = '/etc/hostname' WHERE ID = 3;");
    std::string html = test::ReadFile(Output("results.ezc", Agents(), 5, 0));
    EXPECT_NE(Inner(html, "1set").find("acme.gif4"), std::string::npos);
    for (const char* id : {"2set", "3set"}) {
        std::string record = Inner(html, id);
        EXPECT_NE(record.find("dummy.gif"), std::string::npos) << record;
        EXPECT_EQ(record.find(".gif4"), std::string::npos) << record;  // nothing was copied
    }
    // Record 5 is not touched by the updates and still renders its name.
    EXPECT_NE(Inner(html, "5set").find("Bath Breaks"), std::string::npos);
}

// Moves the library to a folder whose name holds a space, "#", "&" and "'", then builds the
// definition by hand so that its library and temp folders point at the new place.
TEST_F(Render, ALibraryFolderWithUrlCharactersIsEscapedInLinks) {
    const std::string lib = project.dir / "Pubs #1 & Co's";
    std::filesystem::rename(project.settings.LibraryFolder, lib);
    auto def = std::make_shared<ezcObject>();
    def->SetLibraryFolder(lib);
    def->SetTempFolder(project.settings.TempFolder);
    ASSERT_EQ(def->OpenFromFile(lib + "/results.ezc"), 0);
    auto c = ezDbConnection::OpenSqlite(lib + "/db/ezdb1/agents.sqlite");
    ezResult result(&ui, project.settings.ConfigFolder);
    result.Initialize(def, std::make_shared<ezSqliteRecordset>(c, test::TableQuery("Agents")));
    std::string html = test::ReadFile(result.GetOutput(5, 0, ""));
    const std::string url = FileUrlPath(lib);
    // Each of those characters is percent-escaped in the URL form of the path.
    EXPECT_NE(url.find("/Pubs%20%231%20%26%20Co%27s"), std::string::npos) << url;
    EXPECT_NE(html.find("href=\"" + url + "/style.css\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"" + url + "/images/logo.gif\""), std::string::npos);
    EXPECT_NE(html.find(url + "/filterdetail.ezc|2"), std::string::npos);
    // The raw folder name must not appear anywhere, so no link uses the unescaped path.
    EXPECT_EQ(html.find("Pubs #1"), std::string::npos);
}

// Set 5 has no dummy picture, so a record with a null logo gets one no-break space, which may be
// written either as the entity or as its UTF-8 bytes.
TEST_F(Render, ImageSetWithoutDummyGivesABlank) {
    auto def = Definition("results.ezc");
    def->ResultCells.item(std::string("cLogo"))->ImageSetID = "5";
    ezResult result(&ui, project.settings.ConfigFolder);
    result.Initialize(def, Agents("\"ID\" = 3"));
    std::string html = test::ReadFile(result.GetOutput(5, 0, ""));
    std::string one = Inner(html, "1set");
    EXPECT_TRUE(one.find("<span id=\"cLogo\">&nbsp;</span>") != std::string::npos ||
                one.find("<span id=\"cLogo\">\xC2\xA0</span>") != std::string::npos)
        << one;
}

// Relative src and href values in the template become absolute paths under the library folder,
// same-page anchors such as #top stay as they are, and the ezrelativelink marker is removed.
TEST_F(Render, RelativeAddressesPointIntoTheLibraryFolder) {
    std::string html = test::ReadFile(Output("results.ezc", Agents(), 5, 0));
    const std::string lib = project.settings.LibraryFolder;
    EXPECT_NE(html.find("src=\"" + lib + "/images/logo.gif\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"" + lib + "/style.css\""), std::string::npos);
    EXPECT_NE(html.find("href=\"" + lib + "/about.htm\""), std::string::npos);
    EXPECT_NE(html.find("href=\"#top\""), std::string::npos);
    EXPECT_NE(html.find(lib + "/filterdetail.ezc|2"), std::string::npos);
    EXPECT_EQ(html.find("ezrelativelink"), std::string::npos);
    EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
}

// An empty result shows the no-results text inside the repeat element and leaves out the header
// line. A definition without the repeat element, or one naming a cell the template lacks, throws
// an Error whose text names what was missing.
TEST_F(Render, NoRecordsAndBrokenTemplates) {
    std::string html = test::ReadFile(Output("results.ezc", Agents("\"ID\" = 99"), 5, 0));
    EXPECT_NE(Inner(html, "ezParentRepeat").find("No Results To Display"), std::string::npos);
    EXPECT_EQ(html.find("Showing results"), std::string::npos);

    struct Case {
        const char* def;
        const char* needle;
    } cases[] = {{"norepeat.ezc", "ezParentRepeat"}, {"nocell.ezc", "cNowhere"}};
    for (const auto& c : cases) {
        try {
            Output(c.def, Agents(), 5, 0);
            // Reached only when Output did not throw.
            ADD_FAILURE() << c.def;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
        }
    }
    auto def = Definition("results.ezc");
    // An image set ID with no matching set makes page building throw.
    def->ResultCells.item(std::string("cLogo"))->ImageSetID = "77";
    ezResult result(&ui, project.settings.ConfigFolder);
    result.Initialize(def, Agents());
    EXPECT_THROW(result.GetOutput(5, 0, ""), Error);
}

// GetBasicOutput writes the rows in a padded table on its own numbered file, and initializing the
// same ezResult again with an empty recordset yields the no-results text.
TEST_F(Render, BasicOutputListsEveryColumn) {
    ezResult result(&ui, project.settings.ConfigFolder);
    result.Initialize(Definition("results.ezc"), Agents("\"ID\" <= 2"));
    std::string path = result.GetBasicOutput();
    EXPECT_EQ(GetFileName(path), "basic_result0000.ezt");
    std::string html = test::ReadFile(path);
    EXPECT_NE(html.find("cellpadding=\"5\""), std::string::npos);
    EXPECT_NE(html.find("O'Brien Tours"), std::string::npos);
    EXPECT_NE(html.find("West Yorkshire"), std::string::npos);
    result.Initialize(Definition("results.ezc"), Agents("\"ID\" = 99"));
    EXPECT_NE(test::ReadFile(result.GetBasicOutput()).find("No results found"), std::string::npos);
}

// Only letters, digits, "-", ".", "_", "~" and the "/" separators pass through; everything else,
// including each byte of a multi-byte UTF-8 character, becomes %XX with upper-case hex.
TEST(FileUrlPath, EscapesAllButUnreservedCharacters) {
    EXPECT_EQ(FileUrlPath("/a b/c#1/d&e'f\"g%h?i"), "/a%20b/c%231/d%26e%27f%22g%25h%3Fi");
    EXPECT_EQ(FileUrlPath("/Ab-9._~/x"), "/Ab-9._~/x");
    EXPECT_EQ(FileUrlPath("/caf\xC3\xA9"), "/caf%C3%A9");
}

// A true second argument drops the thousands separators. A minus sign goes before the dollar sign
// and the amount is rounded to two places, so -3.456 gives -$3.46, and text that is not a number
// comes back unchanged.
TEST(CurrencyFormat, Cases) {
    EXPECT_EQ(FormatAsCurrency("1234.5", false), "$1,234.50");
    EXPECT_EQ(FormatAsCurrency("1234567", true), "$1234567.00");
    EXPECT_EQ(FormatAsCurrency("-3.456", false), "-$3.46");
    EXPECT_EQ(FormatAsCurrency("n/a", false), "n/a");
}

}  // namespace
}  // namespace folia
