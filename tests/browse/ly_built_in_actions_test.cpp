// The browser object's built-in actions, spine-file leaves of menu entries, the engine's history
// with the full-text results page, scroll sets and term marking in enciphered pages, over real
// page definition files.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "browse/ezc_page_definitions.h"
#include "browse/ly_browser_object.h"
#include "browse/ly_reading_order.h"
#include "browse_fakes.h"
#include "common/test_support.h"
#include "search/full_text_search.h"
#include "spine/ez_spine.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::test {
namespace {

// Worked example for the marking cases: "tide" stands alone once ("Spring tide,") and opens a
// longer word once ("tides"), so a whole-word search marks one place and a start-of-word search
// marks two.
const char* kPageText = "<html><body><p>Spring tide, neap tides.</p></body></html>";

// Each test gets a fresh project in a temporary folder whose startup file is book.ezs, and a
// search page at the library root that the search codes show.
class BuiltInActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // lib and temp are kept so tests can tell a page shown from the library apart from a copy
        // or results page written to the temporary folder.
        ProjectSettings project = UseTestProject(dir.path(), "book.ezs");
        lib = project.LibraryFolder;
        temp = project.TempFolder;
        // The reading-order cache and the full-text search component are process-wide, so they are
        // cleared both here and in TearDown; otherwise one test's spine order or results would
        // reach the next.
        ReadingOrderCache().Clear();
        FullTextSearchComponent().Reset();
        // Real page definitions are used, so the .ezc files that AddPage writes are parsed as the
        // product would parse them.
        definitions = std::make_shared<ezcPageDefinitions>(&ui);
        // SHOW_SearchDatabase and SHOW_SearchDefault show search.htm, which is this page.
        AddPage("", "search");
    }
    void TearDown() override {
        ReadingOrderCache().Clear();
        FullTextSearchComponent().Reset();
    }

    // A page and its definition file in the library folder (or its sub-folder).
    std::string AddPage(const std::string& folder, const std::string& base,
                        const std::string& html = kPageText, bool enciphered = false) {
        // An empty folder puts both files at the library root, and the definition's relative path
        // is then empty too.
        std::string prefix = folder.empty() ? "library/" : "library/" + folder + "/";
        std::string page = dir.Write(prefix + base + ".htm", html);
        // The definition names the HTML file, its folder and whether it is enciphered; the browser
        // finds the page through these fields, not through the .ezc file's own name.
        dir.Write(prefix + base + ".ezc",
                  "<ezHTMLStaticPage><initNode/><AssociatedHTMLfileName>" + base +
                      ".htm</AssociatedHTMLfileName><AssociatedHTMLrelativePath>" + folder +
                      "</AssociatedHTMLrelativePath><assocEncrypted>" +
                      (enciphered ? "True" : "False") +
                      "</assocEncrypted><ezHTMLLinkElements/></ezHTMLStaticPage>");
        // The page is enciphered only after it is written, so the stored file holds cipher text;
        // TermsAreMarkedOnlyInDecipheredCopies compares these stored bytes to show that marking
        // never touches them.
        if (enciphered) Encipher(page);
        return page;
    }

    // Leaves A, B and C on pages a, b and c; C is the default leaf.
    void UseThreeLeaves() {
        // The trailing true on C makes it the default leaf, which is why LaunchProject and GO_HOME
        // both show c.htm.
        dir.Write("library/book.ezs",
                  SpineXml({{1, "A", "a.ezc"}, {2, "B", "b.ezc"}, {3, "C", "c.ezc", false, true}}));
        for (const char* base : {"a", "b", "c"}) AddPage("pages", base);
    }

    // Every fake is wired in, so window calls, engine commands, jump answers and scroll-set
    // choices all land in fixture fields that the tests read back.
    std::unique_ptr<lyBrowserObject> NewBrowser() {
        auto browser = std::make_unique<lyBrowserObject>(definitions, ui);
        browser->SetWebBrowser(&pane);
        browser->SetWindowCommands(&window);
        browser->SetJumpDialog(&jump);
        browser->SetScrollSetChooser(&chooser);
        return browser;
    }

    // The engine performs the navigation last issued and loads its page.
    void Complete(lyBrowserObject& browser) {
        // The fake pane only records navigations, so the test plays the engine here:
        // BeforeNavigate must let the address through, and only NavigateComplete moves the return
        // counter and runs live term marking.
        const std::string url = pane.navigations.back();
        EXPECT_EQ(browser.BeforeNavigate(url), NavigationVerdict::Proceed) << url;
        browser.NavigateComplete(url);
    }

    // Only the file name is compared, so an enciphered page shown through a temporary copy and a
    // plain library page are checked the same way.
    std::string Shown() const { return GetFileName(pane.navigations.back()); }

    // Results with matches on pages A (2) and C (1), none on B.
    static void FillResults(const std::string& criteria) {
        // The third field holds the match counts 2, 0 and 1, which gives the "3 matches found on 2
        // page(s)" line of the results page; B's zero is the row that previous and next result
        // skip.
        FullTextSearch& search = FullTextSearchComponent();
        search.FullTextResults = {{"pages/a.htm", 1, 2, "Alpha", "book.ezs", "A", 0},
                                  {"pages/b.htm", 2, 0, "Beta", "book.ezs", "B", 0},
                                  {"pages/c.htm", 3, 1, "Gamma", "book.ezs", "-%-3", 0}};
        search.FullTextResultsAvailable = true;
        // Term marking reads its words from the stored last criteria, so the criteria must be set
        // together with the results.
        search.sFTSlastCriteria = criteria;
    }

    TempDir dir;
    std::string lib;
    std::string temp;
    RecordingUserInterface ui;
    FakePane pane;
    FakeWindowCommands window;
    FakeJumpDialog jump;
    FakeScrollSetChooser chooser;
    std::shared_ptr<lyPageDefinitions> definitions;
};

// Used to check whether a navigation went to the temporary folder.
std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// Results pages are recognised only by their .ezt extension.
bool IsResultsPage(const std::string& path) {
    return std::filesystem::path(path).extension() == ".ezt";
}

// Splits the captured debug log so each line of an error report can be checked on its own.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each code runs on a fresh browser that is shown at B, the middle leaf, so next and previous both
// have a target. The history holds C (from the launch) and then B, which is why GO_HistoryBack
// shows c.htm and GO_HistoryForward shows nothing.
TEST_F(BuiltInActionTest, EachCodeRunsItsOperation) {
    UseThreeLeaves();
    struct Case {
        const char* code;
        std::string effect;
    };
    const Case cases[] = {
        {"DO_QUIT", "window:quit "},
        {"SHOW_About", "window:about "},
        {"SHOW_SearchFullTextStandard", "window:search "},
        {"DO_ChangeToolbarPosition", "window:position "},
        {"DO_ShowHideToolbar", "window:hide "},
        {"SHOW_IE_Print", "command:6 "},
        {"SHOW_IE_PageSetup", "command:8 "},
        {"DO_COPY", "command:12 "},
        {"DO_SelectAll", "command:17 "},
        {"SHOW_IE_PrintPreview", "command:7 focus "},
        {"SHOW_IE_Find", "focus find "},
        {"GO_HOME", "show:c.htm "},
        {"SHOW_SearchDatabase", "show:search.htm "},
        {"SHOW_SearchDefault", "show:search.htm "},
        {"GO_SPINE_Next", "show:c.htm "},
        {"GO_SPINE_Previous", "show:a.htm "},
        {"GO_SPINE_NextPage", "show:c.htm "},
        {"GO_SPINE_PreviousPage", "show:a.htm "},
        {"GO_SPINE_JumpToLeaf", "show:a.htm "},
        {"GO_SPINE_JumpToPage", "show:a.htm "},
        {"GO_HistoryBack", "show:c.htm "},
        {"GO_HistoryForward", ""},
        // Without database or full-text results these have nothing to show.
        {"GO_NextSearchResult", ""},
        {"GO_PreviousSearchResult", ""},
        {"GO_FirstSearchResult", ""},
        {"GO_LastSearchResult", ""},
        {"GO_AllRecords", ""},
        {"GO_LastResultsPage", ""},
        {"GO_FullText_NextResult", ""},
        {"GO_FullText_PrevResult", ""},
        // Accepted and inert, or not codes of the dispatcher at all.
        {"GO_Home", ""},
        {"go_home", ""},
        {"NONE", ""},
        {"DO_Stop", ""},
        {"DO_Refresh", ""},
        {"DO_Manage_Notes", "window:notes "},
        {"DO_Manage_Bookmarks", "window:bookmarks "},
        // The annotation modes change the cursor only; the user signature is not loaded here,
        // so no bookmark is added.
        {"DO_Add_Note", ""},
        {"DO_Add_Highlight", ""},
        {"DO_Add_Bookmark", ""},
        {"SHOW_Nothing", ""},
    };
    // Capture starts before the loop, so the final check covers every code: a code in the wrong
    // letter case is ignored without being logged.
    InitDebugLogCapture();
    for (const auto& c : cases) {
        // A new pane and empty window calls make each effect string hold only this code's work.
        pane = FakePane();
        window.calls.clear();
        // JumpToLeaf and JumpToPage ask the jump dialog, which answers "a", so both show a.htm.
        jump.answers = {"a"};
        ReadingOrderCache().Clear();
        auto browser = NewBrowser();
        browser->LaunchProject();
        // The spine-file name and key pick leaf B, which sets the starting point for next,
        // previous and back.
        browser->actionGoToSpineLeaf({"", "", true, kActionGoToSpineLeaf, "book.ezs", "B"});
        ASSERT_EQ(Shown(), "b.htm");
        size_t before = pane.navigations.size();
        // Cleared so the busy flags seen are only those of the dispatch; the flags set during
        // launch and navigation must not count.
        ui.busyChanges.clear();

        browser->DoBuiltInAction(c.code);

        std::string effect;
        // Effects are joined in a fixed order (window calls, commands, focus, find, pages shown),
        // which is why print preview reads "command:7 focus ".
        for (const auto& call : window.calls) effect += "window:" + call + " ";
        for (int command : pane.commands) effect += "command:" + std::to_string(command) + " ";
        if (pane.focused) effect += "focus ";
        if (pane.finds) effect += "find ";
        for (size_t i = before; i < pane.navigations.size(); ++i)
            effect += "show:" + GetFileName(pane.navigations[i]) + " ";
        EXPECT_EQ(effect, c.effect) << c.code;
        // Every code, even one that does nothing, must set the busy state first and clear it last.
        ASSERT_FALSE(ui.busyChanges.empty()) << c.code;
        EXPECT_TRUE(ui.busyChanges.front()) << c.code;
        EXPECT_FALSE(ui.busyChanges.back()) << c.code;
    }
    EXPECT_TRUE(ui.messages.empty());
    std::string log = CapturedDebugLog();
    EXPECT_EQ(log.find("GO_Home"), std::string::npos);

    // Without the window's commands its codes do nothing.
    window.calls.clear();
    // With no window commands installed, the codes that need them do nothing and do not fail.
    auto browser = NewBrowser();
    browser->SetWindowCommands(nullptr);
    for (const char* code : {"DO_QUIT", "SHOW_About", "SHOW_SearchFullTextStandard"})
        browser->DoBuiltInAction(code);
    EXPECT_TRUE(window.calls.empty());
}

// An operation that throws is reported only in the debug log, as five lines: the message with the
// code, then the error's number, description, source and last library error.
TEST_F(BuiltInActionTest, FailureOfAnOperationIsLoggedNotShown) {
    auto browser = NewBrowser();
    InitDebugLogCapture();
    // The fake pane throws when it is asked to run command 12, which DO_COPY sends.
    pane.failingCommand = 12;
    ui.busyChanges.clear();
    browser->DoBuiltInAction("DO_COPY");
    std::vector<std::string> lines = Lines(CapturedDebugLog());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "An error occoured whilst performing the DO_COPY built-in action.");
    EXPECT_EQ(lines[1], "Number:      42");
    EXPECT_EQ(lines[2], "Description: the command failed");
    EXPECT_EQ(lines[3], "Source:      pane");
    EXPECT_EQ(lines[4].rfind("lastDLLerr:  ", 0), 0u);
    // The busy state is cleared even though the dispatch was cut short.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));

    // Any other exception ends the dispatch the same way.
    InitDebugLogCapture();
    // The window fake throws an exception that carries no number, so its report shows Number 0 and
    // its own text as the description.
    window.fails = true;
    browser->DoBuiltInAction("SHOW_About");
    lines = Lines(CapturedDebugLog());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "An error occoured whilst performing the SHOW_About built-in action.");
    EXPECT_EQ(lines[1], "Number:      0");
    EXPECT_EQ(lines[2], "Description: window gone");
    EXPECT_FALSE(ui.busyChanges.back());
    EXPECT_TRUE(ui.messages.empty());

    // The next action runs normally.
    browser->DoBuiltInAction("DO_SelectAll");
    // A failure leaves no state behind that would block the next dispatch.
    EXPECT_EQ(pane.commands.back(), 17);

    // The print preview reports its own failure and gives the focus back in every case.
    InitDebugLogCapture();
    // Print preview catches its own failure, shows it to the user as a message and does not log
    // it; focus goes back to the pane whether or not the preview succeeds, so the counter reaches
    // 2 after the successful call.
    pane.previewFails = true;
    browser->DoBuiltInAction("SHOW_IE_PrintPreview");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Print Preview Error: no printer");
    EXPECT_EQ(pane.focused, 1);
    EXPECT_EQ(CapturedDebugLog().find("An error occoured"), std::string::npos);
    pane.previewFails = false;
    browser->PrintPreview();
    EXPECT_EQ(pane.focused, 2);
}

// A leaf is loaded only when the file names the current spine file. The names are matched without
// regard to letter case, and other files, sub-folders, parent paths, unknown keys and empty names
// show nothing.
TEST_F(BuiltInActionTest, LoadSpineAndLeafOnlyInTheCurrentSpineFile) {
    UseThreeLeaves();
    dir.Write("library/other.ezs", SpineXml({{1, "A", "a.ezc"}}));
    dir.Write("library/sub/book.ezs", SpineXml({{1, "A", "a.ezc"}}));
    auto browser = NewBrowser();
    browser->LaunchProject();
    ASSERT_EQ(Shown(), "c.htm");
    struct Case {
        const char* file;
        const char* key;
        const char* shows;  // "" for nothing
    };
    const Case cases[] = {
        {"book.ezs", "A", "a.htm"},
        // Names as stored on Windows: any letter case, backslashes.
        {"BOOK.EZS", "b", "b.htm"},
        {"other.ezs", "A", ""},
        {"sub\\book.ezs", "A", ""},
        {"..\\book.ezs", "A", ""},
        {"book.ezs", "NOSUCHKEY", ""},
        {"", "A", ""},
    };
    for (const auto& c : cases) {
        size_t before = pane.navigations.size();
        browser->actionLoadSpineAndLeaf(c.file, c.key);
        // An empty shows string marks a case in which no navigation may happen.
        if (*c.shows) {
            ASSERT_EQ(pane.navigations.size(), before + 1) << c.file;
            EXPECT_EQ(Shown(), c.shows) << c.file;
        } else {
            EXPECT_EQ(pane.navigations.size(), before) << c.file << " " << c.key;
        }
        // No case switches the spine, not even one that names another existing spine file.
        EXPECT_EQ(browser->SpineCurrent()->FileName(), "book.ezs");
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The return counter is traced through this test: it is 1 after the launch completes, reset to 0
// when the results page is written, and back to 1 when that page completes.
TEST_F(BuiltInActionTest, ResultsPageAndEngineHistoryWithTheReturnCounter) {
    UseThreeLeaves();
    FillResults("tide");
    auto browser = NewBrowser();
    int liveMarks = 0;
    browser->Hooks().searchAndHighlight = [&](lyBrowserObject&) { ++liveMarks; };
    browser->LaunchProject();
    Complete(*browser);
    EXPECT_EQ(browser->FullTextReturnCounter(), 1);

    browser->DoBuiltInAction("GO_LastResultsPage");
    std::string resultsPage = pane.navigations.back();
    // The results page is generated into the temporary folder, and its text is built from the rows
    // given to FillResults.
    EXPECT_EQ(FolderOf(resultsPage), temp);
    EXPECT_NE(ReadFile(resultsPage).find("3 matches found on 2 page(s)"), std::string::npos);
    EXPECT_EQ(browser->FullTextReturnCounter(), 0);
    Complete(*browser);
    EXPECT_EQ(browser->FullTextReturnCounter(), 1);
    ASSERT_NE(browser->CurrentPageDef(), nullptr);
    // The results page comes with its own link elements, which is why a result link goes to
    // ExamineNavigation and is not allowed straight through.
    ASSERT_TRUE(browser->CurrentPageDef()->HasCustomLinks());

    // A result link opens its leaf with the terms marked; the results page enters the history
    // just before it.
    const std::string link = lib + "/pages/c.htm";
    ASSERT_EQ(browser->BeforeNavigate(link), NavigationVerdict::Examine);
    // The active element's id carries the row, so this link selects row 2 (C) and sets
    // LastResultIndex to 2.
    pane.active = ActiveElementInfo{"2ezHLE", "A", "<a id='2ezHLE'>"};
    browser->ExamineNavigation(link);
    EXPECT_EQ(Shown(), "c.htm");
    EXPECT_EQ(browser->LastResultIndex(), 2);
    ASSERT_GE(browser->History().Entries().size(), 2u);
    EXPECT_EQ(browser->History().Entries().back().PageType, "LEAF");
    EXPECT_EQ(browser->History().Entries().end()[-2].PageType, "FTS");
    Complete(*browser);
    EXPECT_EQ(liveMarks, 1);
    EXPECT_EQ(browser->FullTextReturnCounter(), 2);

    // Back at 1 shows the results page again instead of the engine's previous page.
    size_t shown = pane.navigations.size();
    // The counter stands at 2 here, so GoBack rebuilds the results page in the temporary folder
    // and does not call the engine's back; the engine history depth is then 1.
    browser->GoBack();
    ASSERT_EQ(pane.navigations.size(), shown + 1);
    EXPECT_EQ(FolderOf(pane.navigations.back()), temp);
    EXPECT_TRUE(IsResultsPage(pane.navigations.back()));
    EXPECT_EQ(pane.backs, 0);
    EXPECT_EQ(browser->EngineHistoryDepth(), 1);
    Complete(*browser);
    EXPECT_EQ(browser->FullTextReturnCounter(), 1);
    // From the results page itself the engine steps back.
    browser->GoBack();
    EXPECT_EQ(pane.backs, 1);
    EXPECT_TRUE(browser->IgnoreNextNav());
    EXPECT_EQ(browser->EngineHistoryDepth(), 2);
    browser->GoForward();
    EXPECT_EQ(pane.forwards, 1);
    EXPECT_EQ(browser->FullTextReturnCounter(), 1);
    EXPECT_EQ(browser->EngineHistoryDepth(), 1);
    EXPECT_EQ(liveMarks, 1);

    // Previous and next result skip pages without matches and stop at the ends.
    browser->DoBuiltInAction("GO_FullText_PrevResult");
    EXPECT_EQ(Shown(), "a.htm");
    EXPECT_EQ(browser->LastResultIndex(), 0);
    browser->DoBuiltInAction("GO_FullText_NextResult");
    EXPECT_EQ(Shown(), "c.htm");
    shown = pane.navigations.size();
    browser->DoBuiltInAction("GO_FullText_NextResult");
    EXPECT_EQ(pane.navigations.size(), shown);

    // The reader's own history rebuilds the results page for its "FTS" entry.
    browser->actionGoToSpineLeaf({"", "", true, kActionGoToSpineLeaf, "book.ezs", "B"});
    // Cleaning the temporary folder deletes the results page, so the step back must write it
    // again; the final FileExists check proves this.
    CleanTempFolder(temp, true);
    auto entryType = [&] {
        const lyHistory& h = browser->History();
        return h.Entries()[h.Entries().size() - 1 - h.BackOffset()].PageType;
    };
    // At most six steps are allowed, so a history that never reaches the FTS entry fails the test
    // and does not loop forever.
    for (int i = 0; i < 6 && entryType() != "FTS"; ++i) ASSERT_TRUE(browser->HistoryBack());
    ASSERT_EQ(entryType(), "FTS");
    EXPECT_TRUE(IsResultsPage(pane.navigations.back()));
    EXPECT_TRUE(FileExists(pane.navigations.back()));

    // Without full-text results a pane paging database results returns to its list.
    FullTextSearchComponent().FullTextResultsAvailable = false;
    int listReturns = 0;
    browser->Hooks().goToResults = [&](lyBrowserObject&, const lyLinkElement* l,
                                       const std::string& filter, const std::string& submit) {
        if (!l && filter.empty() && submit.empty()) ++listReturns;
    };
    browser->SetResultsActive(true);
    long counter = browser->FullTextReturnCounter();
    browser->GoBack();
    EXPECT_EQ(listReturns, 1);
    EXPECT_EQ(pane.backs, 1);
    Complete(*browser);
    EXPECT_EQ(browser->FullTextReturnCounter(), counter);
}

// Scroll set 0 moves by page, 1 by section and 2 by search result; the browser starts on C, the
// last leaf.
TEST_F(BuiltInActionTest, ScrollSetsJumpByPageSectionOrResult) {
    // A and B are sections of page a, C is page c and the last leaf.
    dir.Write("library/book.ezs",
              SpineXml({{1, "A", "a.ezc"}, {2, "B", "a.ezc"}, {3, "C", "c.ezc", false, true}}));
    AddPage("pages", "a");
    AddPage("pages", "c");
    auto browser = NewBrowser();
    browser->SetAssocBrowserControlIndex(3);
    browser->LaunchProject();
    ASSERT_EQ(browser->CurrentLeaf()->ID(), "3");
    EXPECT_EQ(browser->ScrollSet(), 0);

    // On the last leaf, by page shows it again; by section does nothing.
    size_t shown = pane.navigations.size();
    // By page, "down" on the last leaf shows its page again; by section there is no later section,
    // so nothing is shown.
    browser->DoScrollSetDown();
    EXPECT_EQ(pane.navigations.size(), shown + 1);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    chooser.answer = 1;
    browser->DoScrollSet();
    EXPECT_EQ(browser->ScrollSet(), 1);
    shown = pane.navigations.size();
    browser->DoScrollSetDown();
    EXPECT_EQ(pane.navigations.size(), shown);

    // By section, "up" from C goes to B, which sits on page a next to A. By page, "down" from B
    // then reaches C again.
    browser->DoScrollSetUp();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");
    chooser.answer = 0;
    browser->DoScrollSet();
    browser->DoScrollSetDown();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    browser->DoScrollSetUp();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");

    // Values the chooser cannot mean are ignored.
    for (long odd : {-1L, 3L}) {
        chooser.answer = odd;
        browser->DoScrollSet();
        EXPECT_EQ(browser->ScrollSet(), 0) << odd;
    }
    EXPECT_EQ(chooser.asked,
              (std::vector<std::string>{"0@300,7", "1@300,7", "0@300,7", "0@300,7"}));

    // By search result: the next and previous hits.
    FillResults("tide");
    chooser.answer = 2;
    browser->DoScrollSet();
    // By result, the steps follow the rows with matches: down reaches A, then C, and up returns to
    // A.
    browser->DoScrollSetDown();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "1");
    browser->DoScrollSetDown();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    browser->DoScrollSetUp();
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "1");
}

TEST_F(BuiltInActionTest, ScrollBarFollowsTheProjectSetting) {
    auto browser = NewBrowser();
    // From these metrics the bar maximum becomes 20, and scrolling 3 steps moves the page to 300
    // pixels, 100 per step.
    pane.metrics = ScrollMetrics{2450, 0};
    browser->initScrollFunctions();
    EXPECT_FALSE(browser->ScrollBusy());
    EXPECT_EQ(pane.barMaximum, 20);
    browser->ScrollBroswer(3);
    EXPECT_EQ(pane.scrollTops, std::vector<long>{300});
    EXPECT_EQ(pane.focused, 1);
    browser->ShowScrollBar(true);
    browser->DestroyIEScrollBar();
    // initScrollFunctions, ShowScrollBar(true) and DestroyIEScrollBar each record one body-scroll
    // setting, in that order.
    EXPECT_EQ(pane.bodyScroll, (std::vector<bool>{false, true, false}));

    // With the engine's own bar kept, the pane's bar is never set up and stays inert.
    ProjectSettings project = CurrentProject();
    // When the project keeps the engine's own scroll bar, initScrollFunctions leaves the browser
    // busy, so the pane's bar is never enabled and scrolling neither moves the page nor takes
    // focus.
    project.ScrollSetDoNotUseCustom = true;
    SetCurrentProject(project);
    // A fresh pane makes sure the checks see only the effects of this second set-up.
    pane = FakePane();
    pane.metrics = ScrollMetrics{2450, 0};
    browser->initScrollFunctions();
    EXPECT_TRUE(browser->ScrollBusy());
    EXPECT_FALSE(pane.barEnabled);
    browser->ScrollBroswer(3);
    EXPECT_TRUE(pane.scrollTops.empty());
    EXPECT_EQ(pane.focused, 0);
}

TEST_F(BuiltInActionTest, ScrollBarTakesOnlyTheLatestPagesAnswer) {
    auto browser = NewBrowser();
    // The pane keeps its scroll answers instead of returning them, so the test can choose when
    // each one arrives and in which order.
    pane.holdScrollAnswers = true;
    browser->initScrollFunctions();  // a page that is left before the engine answers
    browser->initScrollFunctions();  // the page that stays
    ASSERT_EQ(pane.heldScrollAnswers.size(), 2u);
    // The bar stays inert until the page answers.
    EXPECT_TRUE(browser->ScrollBusy());
    browser->ScrollBroswer(3);
    EXPECT_TRUE(pane.scrollTops.empty());
    // Only the answer for the latest set-up is taken: it clears the busy state and sets the bar,
    // and the earlier page's answer with its much larger height is ignored.
    pane.heldScrollAnswers[1](ScrollMetrics{2450, 0});
    EXPECT_FALSE(browser->ScrollBusy());
    EXPECT_EQ(pane.barMaximum, 20);
    // The earlier page's late answer changes nothing.
    pane.heldScrollAnswers[0](ScrollMetrics{90000, 0});
    EXPECT_EQ(pane.barMaximum, 20);
    // An answer that comes after the browser object is gone is dropped.
    auto late = NewBrowser();
    late->initScrollFunctions();
    auto answer = pane.heldScrollAnswers.back();
    // The answer outlives its browser object, so calling it after the object is destroyed must do
    // nothing, and the bar is left at 0.
    late.reset();
    answer(ScrollMetrics{90000, 0});
    EXPECT_EQ(pane.barMaximum, 0);
}

TEST_F(BuiltInActionTest, TermsAreMarkedOnlyInDecipheredCopies) {
    std::string stored;
    // Each launch cleans the temporary folder and writes the spine and page again, so a copy
    // marked in one case cannot be seen in the next.
    auto launch = [&](bool encipheredSpine, bool encipheredPage) {
        CleanTempFolder(temp, true);
        dir.Write("library/book.ezs", SpineXml({{1, "A", "a.ezc", false, true}}, encipheredSpine));
        std::string page = AddPage("pages", "a", kPageText, encipheredPage);
        stored = ReadFile(page);
        auto browser = NewBrowser();
        browser->LaunchProject();
        return browser;
    };
    FullTextSearch& search = FullTextSearchComponent();
    const std::string mark = "<FONT STYLE='background-color: #00FF00'>";
    struct Case {
        const char* criteria;
        WordMatch match;
        const char* marked;  // the text of the page's paragraph after marking
    };
    // Worked cases: "tide" as a whole word marks only the first "tide"; "TIDE" as a start of word,
    // ignoring case, marks "tide" and the start of "tides"; the wildcards in "ti*" and "?ides"
    // turn into spaces, so "ti" and "ides" are marked wherever they appear.
    const Case cases[] = {
        {"tide", WordMatch::WholeWord, "Spring #tide/, neap tides."},
        {"TIDE", WordMatch::StartOfWord, "Spring #tide/, neap #tide/s."},
        // A wildcard is a space, and the words are then found anywhere.
        {"ti*", WordMatch::WholeWord, "Spring #ti/de, neap #ti/des."},
        {"\"?ides\"", WordMatch::WholeWord, "Spring tide, neap t#ides/."},
    };
    for (const auto& c : cases) {
        // An enciphered page is shown through a deciphered copy in the temporary folder; it is
        // unmarked at launch and marked only when the leaf is shown again with marking asked for.
        auto browser = launch(true, true);
        std::string copy = pane.navigations.back();
        ASSERT_EQ(FolderOf(copy), temp);
        EXPECT_EQ(ReadFile(copy), kPageText);  // launched without marking
        search.sFTSlastCriteria = c.criteria;
        search.Options.match = c.match;
        search.bFTSlastIgnoreCase = true;
        browser->actionGoToThisLeaf(browser->CurrentLeaf(), true);
        std::string expected = ReplaceAll(ReplaceAll(c.marked, "#", mark), "/", "</FONT>");
        EXPECT_NE(ReadFile(pane.navigations.back()).find("<p>" + expected + "</p>"),
                  std::string::npos)
            << c.criteria << ": " << ReadFile(pane.navigations.back());
        // Marking rewrites only the copy; the enciphered file in the library keeps its stored
        // bytes.
        EXPECT_EQ(ReadFile(lib + "/pages/a.htm"), stored) << c.criteria;
    }

    // A plain spine keeps its page file; the live page is marked after loading.
    search.sFTSlastCriteria = "tide";
    search.Options.match = WordMatch::WholeWord;
    // A plain page is shown straight from the library and never rewritten. Terms are marked in the
    // live page after it loads, but only under a plain spine and only for the call that asks for
    // marking, so the count is 1 or 0.
    for (bool encipheredSpine : {false, true}) {
        auto browser = launch(encipheredSpine, false);
        int liveMarks = 0;
        browser->Hooks().searchAndHighlight = [&](lyBrowserObject&) { ++liveMarks; };
        browser->actionGoToThisLeaf(browser->CurrentLeaf(), true);
        EXPECT_EQ(pane.navigations.back(), lib + "/pages/a.htm");
        EXPECT_EQ(ReadFile(lib + "/pages/a.htm"), kPageText) << encipheredSpine;
        Complete(*browser);
        browser->actionGoToThisLeaf(browser->CurrentLeaf(), false);
        Complete(*browser);
        EXPECT_EQ(liveMarks, encipheredSpine ? 0 : 1);
    }
}

}  // namespace
}  // namespace folia::test
