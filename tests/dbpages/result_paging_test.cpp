/*
 * Drives ezResultPaging through searches, result windows and detail views on a fake pane, over a
 * fixture project whose agents database holds 12 records. actionGoToResults reads form values from
 * the pane, queries the database, and writes a results page that the pane is then sent to. The
 * res* calls move a window of five records over the current results. Each window is checked
 * through the header in the last page the pane was sent to. The tests also cover how a detail view
 * returns to its saved window, that failures leave the paging state unchanged, and that a missing
 * form element fails after a bounded wait.
 */
#include "dbpages/ez_result_paging.h"

#include <gtest/gtest.h>

#include <functional>

#include "dbpages/db_project_fixture.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ezc_object.h"
#include "support/files.h"

namespace folia {
namespace {

class Paging : public ::testing::Test {
  protected:
    // paging is declared after pane and ui, so both exist by the time it binds to them. The 50 ms
    // form wait keeps the missing-element test short. Every form element starts empty and the
    // check box starts unticked.
    Paging() : paging(pane, ui) {
        auto search = std::make_shared<ezcObject>();
        EXPECT_EQ(search->OpenFromFile(project.Library("search.ezc")), 0);
        paging.SetCurrentPageDef(search);
        paging.SetFormWaitLimit(std::chrono::milliseconds(50));
        for (const char* id : {"town", "name", "size", "county", "unbound", "upload"})
            pane.elements[id]["value"] = "";
        pane.elements["parking"]["checked"] = "false";
    }
    // Checks the window reported by paging and the header written into the newest navigated page,
    // so the two must agree.
    void ExpectWindow(long first, long last) {
        EXPECT_EQ(paging.FirstShown(), first);
        EXPECT_EQ(paging.LastShown(), last);
        std::string html = test::ReadFile(pane.navigations.back());
        std::string header = "Showing results " + std::to_string(first) + " to " +
                             std::to_string(last) + " of " + std::to_string(paging.ResultCount());
        EXPECT_NE(html.find(header), std::string::npos) << header;
    }
    test::DbProject project;
    test::FakePane pane;
    test::RecordingUserInterface ui;
    ezResultPaging paging;
};

// Twelve records give windows 1-5, 6-10 and 11-12, and a further next fails. resLast5 shows the
// last five, 12 - 4 = 8 to 12, and resPrev5 from 8 gives 3 to 7.
TEST_F(Paging, TwelveRecordsPageInFives) {
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    EXPECT_TRUE(paging.ResultsActive());
    EXPECT_EQ(paging.ResultCount(), 12);
    EXPECT_EQ(paging.ResultsPageFile(), "results.ezc");
    ExpectWindow(1, 5);
    EXPECT_FALSE(paging.resCanDoPrev());
    EXPECT_FALSE(paging.resCanDoFirst());
    EXPECT_TRUE(paging.resCanDoAll());
    ASSERT_TRUE(paging.resNext5());
    ExpectWindow(6, 10);
    ASSERT_TRUE(paging.resNext5());
    ExpectWindow(11, 12);
    EXPECT_FALSE(paging.resCanDoNext());
    EXPECT_FALSE(paging.resCanDoLast());
    EXPECT_FALSE(paging.resNext5());
    ASSERT_TRUE(paging.resFirst5());
    ExpectWindow(1, 5);
    ASSERT_TRUE(paging.resLast5());
    ExpectWindow(8, 12);
    ASSERT_TRUE(paging.resPrev5());
    ExpectWindow(3, 7);
    ASSERT_TRUE(paging.resPrev5());  // would start before the first record: the first five
    ExpectWindow(1, 5);
    EXPECT_EQ(ui.progressTexts.front(), "Please Wait...");
    EXPECT_EQ(ui.progressHidden > 0, true);
}

TEST_F(Paging, ShowAllLimits) {
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_TRUE(paging.resShowAll());
    ExpectWindow(1, 12);
    // Three records: all of them.
    pane.elements["county"]["value"] = "Somerset";
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    EXPECT_EQ(paging.ResultCount(), 4);
    ASSERT_TRUE(paging.resShowAll());
    ExpectWindow(1, 4);
}

TEST_F(Paging, ShowAllAboveTwentyShowsElevenWithTheMessage) {
    // Adds agents 13 to 40, giving 40 records in all; show all then caps the window at 11 and
    // writes the message.
    test::MakeSqliteDatabase(project.Library("db/ezdb1/agents.sqlite"),
                             "WITH RECURSIVE c(x) AS (SELECT 13 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 40) INSERT INTO Agents (ID, Name, Town) "
                             "SELECT x, 'Agent ' || x, 'Leeds' FROM c;");
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_EQ(paging.ResultCount(), 40);
    ASSERT_TRUE(paging.resShowAll());
    ExpectWindow(1, 11);
    EXPECT_NE(test::ReadFile(pane.navigations.back())
                  .find("Too many results to show all. Showing results 1 to 11 of 40"),
              std::string::npos);
}

TEST_F(Paging, FormValuesOfEveryElementTypeBecomeCriteria) {
    struct Case {
        std::map<std::string, std::string> values;  // id -> value ("parking" -> checked)
        long count;
    } cases[] = {
        {{}, 12},                                      // no WHERE: the whole table
        {{{"town", "lee"}}, 3},                        // text, Start of Field
        {{{"town", "lee"}, {"parking", "true"}}, 1},   // ticked check box
        {{{"town", "lee"}, {"parking", "false"}}, 3},  // unticked: no criterion
        {{{"town", "Leds"}}, 2},                       // replacement word Leds|Leeds
        {{{"size", "25"}}, 2},                         // select, Greater Than
        {{{"name", "'Brien"}}, 1},                     // textarea, quote in the value
        {{{"county", "Somerset"}, {"name", "_"}}, 1},  // radio; "_" is literal
        {{{"upload", "x"}, {"unbound", "x"}}, 12},     // unhandled type, unbound
    };
    // Every element is reset first (checked to "false", values to empty), so values from one case
    // never reach the next. The parking entry sets "checked" rather than "value".
    for (const auto& c : cases) {
        for (auto& [id, props] : pane.elements)
            for (auto& [prop, value] : props) value = prop == "checked" ? "false" : "";
        for (const auto& [id, value] : c.values)
            pane.elements[id][id == "parking" ? "checked" : "value"] = value;
        ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc")) << ui.messages.back().text;
        EXPECT_EQ(paging.ResultCount(), c.count) << c.values.size();
    }
}

TEST_F(Paging, DetailViewAndTheReturnToTheSavedWindow) {
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_TRUE(paging.resNext5());
    // "detail.ezc|7" names the detail template and the ID after the bar. The 6-10 window is saved
    // before the detail view replaces the results.
    ASSERT_TRUE(paging.actionGoToResults("", "detail.ezc|7", ""));
    EXPECT_TRUE(paging.DetailFilterActive());
    EXPECT_EQ(paging.DetailPageFile(), "detail.ezc");
    EXPECT_EQ(paging.ResultCount(), 1);
    EXPECT_EQ(paging.SavedFirst(), 6);
    EXPECT_EQ(paging.SavedLast(), 10);
    EXPECT_FALSE(paging.resCanDoNext());
    std::string detail = test::ReadFile(pane.navigations.back());
    EXPECT_NE(detail.find("York Ways"), std::string::npos);
    EXPECT_NE(detail.find("Showing results 1 to 1 of 1"), std::string::npos);

    // Any submission now returns to the saved window without reading the form.
    pane.elements["town"]["value"] = "Bath";
    // The pane query count proves the return used the saved state without reading the changed
    // town.
    int queries = pane.queries;
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    EXPECT_EQ(pane.queries, queries);
    EXPECT_FALSE(paging.DetailFilterActive());
    EXPECT_EQ(paging.ResultCount(), 12);
    ExpectWindow(6, 10);
    ASSERT_TRUE(paging.resNext5());
    ExpectWindow(11, 12);
    // A detail filter value is a value, never SQL.
    ASSERT_TRUE(paging.actionGoToResults("", "detail.ezc|1 OR 1=1", ""));
    EXPECT_EQ(paging.ResultCount(), 0);
    // After a detail view with no record, "goResults" brings back the saved 11-12 window.
    ASSERT_TRUE(paging.actionGoToResults("goResults", "", ""));
    ExpectWindow(11, 12);
    EXPECT_FALSE(paging.resCanDoNext());
}

TEST_F(Paging, LeavingTheDetailViewEndsIt) {
    // However the reader leaves the detail view, the next submission runs its own query.
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"results ended", [&] { paging.SetResultsActive(false); }},
        {"another page loaded",
         [&] {
             // Loading the detail page itself keeps the detail view, and only a different page
             // ends it.
             paging.PageLoaded(pane.navigations.back());  // the detail page itself
             ASSERT_TRUE(paging.DetailFilterActive());
             paging.PageLoaded(project.Library("search.htm"));
         }},
        {"a page definition's page",
         [&] { ASSERT_TRUE(paging.actionGoToEZCpage(project.Library("search.ezc"), false)); }},
    };
    for (const auto& c : cases) {
        pane.elements["town"]["value"] = "";
        ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
        ASSERT_TRUE(paging.actionGoToResults("", "detail.ezc|7", ""));
        ASSERT_TRUE(paging.DetailFilterActive());
        c.leave();
        EXPECT_FALSE(paging.DetailFilterActive()) << c.name;
        pane.elements["town"]["value"] = "Bath";
        int queries = pane.queries;
        ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc")) << c.name;
        // More pane queries than before show the form was read again, so Bath's 2 records replace
        // the results.
        EXPECT_GT(pane.queries, queries) << c.name;  // the form was read
        EXPECT_EQ(paging.ResultCount(), 2) << c.name;
        EXPECT_NE(test::ReadFile(pane.navigations.back()).find("Showing results 1 to 2 of 2"),
                  std::string::npos)
            << c.name;
    }
}

// Page B binds only the name, searching anywhere in the field. The town still says "lee" in the
// pane but is no longer bound, so the counts are 12, 1 and 9.
TEST_F(Paging, EverySubmissionStartsFromEmptyValues) {
    // Page A binds the town; page B, over the same database, binds only the name.
    pane.elements["town"]["value"] = "lee";
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_EQ(paging.ResultCount(), 3);
    auto pageB = std::make_shared<ezcObject>();
    pageB->EZDBid = "1";
    pageB->HTMLFormElements.Add("TEXT", false, "INPUT", "name", "name", "Name").SearchInstructions =
        "Anywhere in Field";
    paging.SetCurrentPageDef(pageB);
    struct Case {
        const char* name;
        long count;
    } cases[] = {{"", 12}, {"Tours", 1}, {"e", 9}};
    for (const auto& c : cases) {
        pane.elements["name"]["value"] = c.name;
        ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc")) << ui.messages.back().text;
        EXPECT_EQ(paging.ResultCount(), c.count) << c.name;
    }
}

// A detail link arriving when no results are active is treated as a submission and returns all 12
// records.
TEST_F(Paging, DetailLinkWithoutResultsIsASubmission) {
    ASSERT_TRUE(paging.actionGoToResults("results.ezc", "detail.ezc|7", ""));
    EXPECT_FALSE(paging.DetailFilterActive());
    EXPECT_EQ(paging.ResultCount(), 12);
}

// The window reports 1 to 5 as defined, while the header shows the 4 records that exist.
TEST_F(Paging, RegisteredSearchUsesTheFixedResultsPage) {
    ASSERT_TRUE(paging.RegisterSearchOnCounty("Somerset"));
    EXPECT_EQ(paging.ResultsPageFile(), "TravelAgentsResults.ezc");
    EXPECT_EQ(paging.ResultCount(), 4);
    EXPECT_EQ(paging.FirstShown(), 1);
    EXPECT_EQ(paging.LastShown(), 5);  // as defined, even with fewer records
    EXPECT_FALSE(paging.resCanDoNext());
    EXPECT_NE(test::ReadFile(pane.navigations.back()).find("Showing results 1 to 4 of 4"),
              std::string::npos);
}

// The paging starts at window 6-10 of 12 records. Each failure must return false, add exactly one
// message naming its cause, and hide the progress. It must also keep the same recordset object,
// count, window and detail flag. The bad size is cleared in the next case, so each later case
// fails only for its own cause. No failing call may send the pane anywhere.
TEST_F(Paging, ErrorsLeaveTheStateAsItWas) {
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_TRUE(paging.resNext5());
    auto records = paging.ResultsRecordset();
    const size_t shown = pane.navigations.size();
    const int hidden = ui.progressHidden;
    struct Case {
        const char* name;
        std::function<bool()> run;
        const char* needle;
    } cases[] = {
        {"bad number",
         [&] {
             pane.elements["size"]["value"] = "ten";
             return paging.actionGoToResults("", "", "results.ezc");
         },
         "\"Size\""},
        {"missing results page",
         [&] {
             pane.elements["size"]["value"] = "";
             return paging.actionGoToResults("", "", "nothere.ezc");
         },
         "nothere.ezc"},
        {"template without repeat",
         [&] { return paging.actionGoToResults("", "", "norepeat.ezc"); }, "ezParentRepeat"},
        {"missing cell", [&] { return paging.actionGoToResults("", "", "nocell.ezc"); },
         "cNowhere"},
        {"detail template missing",
         [&] { return paging.actionGoToResults("", "nothere.ezc|3", ""); }, "nothere.ezc"},
        {"path leaving the library",
         [&] { return paging.actionGoToResults("", "", "../../etc/passwd"); }, "passwd"},
    };
    for (const auto& c : cases) {
        size_t messages = ui.messages.size();
        EXPECT_FALSE(c.run()) << c.name;
        ASSERT_EQ(ui.messages.size(), messages + 1) << c.name;
        EXPECT_NE(ui.messages.back().text.find(c.needle), std::string::npos)
            << c.name << ": " << ui.messages.back().text;
        EXPECT_GT(ui.progressHidden, hidden) << c.name;
        EXPECT_EQ(paging.ResultsRecordset(), records) << c.name;
        EXPECT_EQ(paging.ResultCount(), 12) << c.name;
        EXPECT_EQ(paging.FirstShown(), 6) << c.name;
        EXPECT_EQ(paging.LastShown(), 10) << c.name;
        EXPECT_FALSE(paging.DetailFilterActive()) << c.name;
        EXPECT_EQ(records->RecordCount(), 12) << c.name;
    }
    EXPECT_EQ(pane.navigations.size(), shown);
}

TEST_F(Paging, AFormElementThePageLacksIsReportedAfterABoundedWait) {
    // Without the size element, the read waits up to the 50 ms form limit and then fails, with
    // results left inactive.
    pane.elements.erase("size");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(paging.actionGoToResults("", "", "results.ezc"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("\"size\""), std::string::npos);
    EXPECT_FALSE(paging.ResultsActive());
}

// Opening a page definition's page ends the results. With false the page is sent from the
// library's sub folder, and with true it is written to the temporary folder.
TEST_F(Paging, PageOfAPageDefinition) {
    ASSERT_TRUE(paging.actionGoToResults("", "", "results.ezc"));
    ASSERT_TRUE(paging.actionGoToEZCpage(project.Library("results.ezc"), false));
    EXPECT_EQ(pane.navigations.back(), project.Library("sub/results.htm"));
    EXPECT_FALSE(paging.ResultsActive());
    EXPECT_FALSE(paging.resCanDoAll());
    ASSERT_TRUE(paging.actionGoToEZCpage(project.Library("search.ezc"), true));
    EXPECT_EQ(pane.navigations.back(), project.settings.TempFolder + "/search.htm");
}

}  // namespace
}  // namespace folia
