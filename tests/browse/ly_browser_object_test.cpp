#include "browse/ly_browser_object.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

#include "browse/ly_page_list_component.h"
#include "browse/ly_reading_order.h"
#include "browse/navigation_filter.h"
#include "browse_fakes.h"
#include "common/test_support.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::test {
namespace {

struct ResultsCall {
    bool withLink = false;
    std::string linkId;
    std::string filter;
    std::string submit;
};

class BrowserObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ProjectSettings project = UseTestProject(dir.path(), "home.ezc");
        lib = project.LibraryFolder;
        temp = project.TempFolder;

        definitions = std::make_shared<FakeDefinitions>();
        browser = std::make_unique<lyBrowserObject>(definitions, ui);
        browser->SetWebBrowser(&pane);
        auto& hooks = browser->Hooks();
        // A results page is shown unless the query fails.
        hooks.goToResults = [this](lyBrowserObject& b, const lyLinkElement* link,
                                   const std::string& filter, const std::string& submit) {
            results.push_back({link != nullptr, link ? link->ID : "", filter, submit});
            if (!queryFails) b.ShowGeneratedPage(temp + "/full_result0000.ezt");
        };
        hooks.registerSearchOnCounty = [this](lyBrowserObject& b, const lyLinkElement& link) {
            calls.push_back("county:" + link.ActionData);
            b.ShowGeneratedPage(temp + "/full_result0000.ezt");
        };
        hooks.gotoResultIndex = [this](lyBrowserObject& b, long index) {
            calls.push_back("fulltext:" + std::to_string(index));
            b.ShowGeneratedPage(temp + "/page.htm");
        };
        hooks.openExternal = [this](const std::string& url) { calls.push_back("open:" + url); };
        hooks.synchroniseTree = [this](lyBrowserObject&, const ezLeafPtr&) {
            calls.push_back("tree");
        };
        hooks.drawNotes = [this](lyBrowserObject&) { calls.push_back("notes"); };
    }

    // A page with a definition beside it in the library folder.
    std::string AddPage(const std::string& base, std::vector<lyLinkElement> links = {}) {
        std::string page = dir.Write("library/" + base + ".htm", "<html></html>");
        std::string def = dir.Write("library/" + base + ".ezc", "<ezHTMLStaticPage/>");
        definitions->definitions[def] = {page, "", base + ".htm", std::move(links)};
        return page;
    }

    void ShowPageWithLinks(std::vector<lyLinkElement> links) {
        std::string page = AddPage("links", std::move(links));
        browser->SetLaunched(true);
        browser->NavigateComplete(page);
        ASSERT_NE(browser->CurrentPageDef(), nullptr);
        ASSERT_TRUE(browser->CurrentPageDef()->HasCustomLinks());
    }

    static lyLinkElement Custom(const std::string& id, const std::string& action,
                                const std::string& data = "", const std::string& data2 = "") {
        lyLinkElement link;
        link.ID = id;
        link.isCustomLink = true;
        link.LinkAction = action;
        link.ActionData = data;
        link.ActionData2 = data2;
        return link;
    }

    TempDir dir;
    std::string lib;
    std::string temp;
    RecordingUserInterface ui;
    FakePane pane;
    std::shared_ptr<FakeDefinitions> definitions;
    std::unique_ptr<lyBrowserObject> browser;
    std::vector<ResultsCall> results;
    std::vector<std::string> calls;
    bool queryFails = false;
};

TEST_F(BrowserObjectTest, FilterAndSubmitAddressesGoToResultsEvenBeforeLaunch) {
    struct Case {
        std::string url;
        std::string filter;
        std::string submit;
        bool actionFlag;
    };
    const Case cases[] = {
        {"/tmp/t/filterdetail.ezc|7", "detail.ezc|7", "", false},
        {"/lib/ezsubmitform?a=1&b=2", "", "a=1&b=2", true},
        {"/lib/ezsubmitform?DemoResults.ezc", "", "DemoResults.ezc", true},
        {"/lib/ezsubmitform", "", "", true},
    };
    for (const auto& c : cases) {
        results.clear();
        pane.navigations.clear();
        browser->SetActionFlag(false);
        EXPECT_EQ(browser->BeforeNavigate(c.url), NavigationVerdict::Cancel) << c.url;
        // The engine has its answer before the query runs.
        EXPECT_TRUE(results.empty());
        pane.RunDeferred();
        ASSERT_EQ(results.size(), 1u) << c.url;
        EXPECT_FALSE(results[0].withLink);
        EXPECT_EQ(results[0].filter, c.filter) << c.url;
        EXPECT_EQ(results[0].submit, c.submit) << c.url;
        EXPECT_EQ(browser->ActionFlag(), c.actionFlag) << c.url;
    }
    // A submission whose query fails shows nothing and leaves no action flag behind, so the next
    // page still gets its definition.
    queryFails = true;
    browser->SetActionFlag(false);
    browser->BeforeNavigate("/lib/ezsubmitform?DemoResults.ezc");
    pane.RunDeferred();
    EXPECT_FALSE(browser->ActionFlag());
    // A segment shorter than "filter" is an ordinary address.
    EXPECT_EQ(browser->BeforeNavigate("/lib/filte"), NavigationVerdict::Proceed);
}

TEST_F(BrowserObjectTest, DeferredWorkOfAReleasedObjectDoesNothing) {
    browser->BeforeNavigate("/lib/ezsubmitform?R.ezc");
    ASSERT_EQ(pane.deferred.size(), 1u);
    browser.reset();
    pane.RunDeferred();
    EXPECT_TRUE(results.empty());
}

TEST_F(BrowserObjectTest, BeforeLaunchEvenDefinitionAddressesProceed) {
    EXPECT_FALSE(browser->Launched());
    EXPECT_EQ(browser->BeforeNavigate(lib + "/x.ezc"), NavigationVerdict::Proceed);
    EXPECT_TRUE(pane.navigations.empty());
}

TEST_F(BrowserObjectTest, IgnoreNextNavLetsOneNavigationPass) {
    browser->SetLaunched(true);
    browser->SetIgnoreNextNav(true);
    EXPECT_EQ(browser->BeforeNavigate(lib + "/x.ezc"), NavigationVerdict::Proceed);
    EXPECT_FALSE(browser->IgnoreNextNav());
    // The next one is examined: a definition address without a page definition needs the id.
    EXPECT_EQ(browser->BeforeNavigate(lib + "/x.ezc"), NavigationVerdict::Examine);
}

TEST_F(BrowserObjectTest, RedirectFlagShowsTheDefinitionsPage) {
    std::string page = AddPage("chapter");
    browser->SetRedirectToDefinition(true);
    EXPECT_EQ(browser->BeforeNavigate(lib + "/chapter.htm"), NavigationVerdict::Cancel);
    EXPECT_FALSE(browser->RedirectToDefinition());
    EXPECT_TRUE(pane.navigations.empty());
    pane.RunDeferred();
    ASSERT_EQ(pane.navigations.size(), 1u);
    EXPECT_EQ(pane.navigations[0], page);
    EXPECT_TRUE(browser->IgnoreNextNav());
}

TEST_F(BrowserObjectTest, DefinitionAddressIsShownAsItsPage) {
    std::string page = AddPage("target");
    browser->SetLaunched(true);
    browser->SetResultsActive(true);
    // Without a page definition the active element decides: an empty id leads to the page.
    EXPECT_EQ(browser->BeforeNavigate(lib + "/target.ezc"), NavigationVerdict::Examine);
    pane.active = ActiveElementInfo{"", "BODY", "<body>"};
    browser->ExamineNavigation(lib + "/target.ezc");
    pane.RunDeferred();
    ASSERT_EQ(pane.navigations, std::vector<std::string>{page});
    EXPECT_FALSE(browser->ResultsActive());

    // An element with an id on a page without a definition lets the navigation go on: it is
    // issued again and passes once.
    pane.navigations.clear();
    pane.active = ActiveElementInfo{"lnk", "A", "<a id=lnk href=target.ezc>"};
    browser->ExamineNavigation(lib + "/target.ezc");
    ASSERT_EQ(pane.navigations, std::vector<std::string>{lib + "/target.ezc"});
    EXPECT_EQ(browser->BeforeNavigate(lib + "/target.ezc"), NavigationVerdict::Proceed);
}

TEST_F(BrowserObjectTest, PageWithoutCustomLinksDecidesAtOnce) {
    std::string page = AddPage("plain", {lyLinkElement{"a1", "x.htm", false, "", "", ""}});
    browser->SetLaunched(true);
    browser->NavigateComplete(page);
    ASSERT_NE(browser->CurrentPageDef(), nullptr);
    EXPECT_EQ(browser->BeforeNavigate(lib + "/other.htm"), NavigationVerdict::Proceed);
    std::string target = AddPage("target");
    EXPECT_EQ(browser->BeforeNavigate(lib + "/target.ezc"), NavigationVerdict::Cancel);
    pane.RunDeferred();
    EXPECT_EQ(pane.navigations.back(), target);
}

TEST_F(BrowserObjectTest, LinkActionsRunInsteadOfTheNavigation) {
    ShowPageWithLinks({Custom("res", kActionGoToResultsPage, "Results.ezc"),
                       Custom("ft", kActionGoToFullTextResult, "3"),
                       Custom("ext", kActionExternalLink),
                       Custom("county", kActionRegSearchCounty, "Kent"),
                       Custom("odd", "action_Unknown"),
                       {"plainlink", "p.htm", false, "", "", ""}});
    InitDebugLogCapture();
    struct Case {
        std::string id;
        std::string url;
        std::string call;  // expected hook call ("" for none)
        bool resultsCall;
        bool showsPage;  // the action shows a page, so its completion keeps the definition
    };
    const Case cases[] = {
        {"res", lib + "/x.htm", "", true, true},
        {"ft", lib + "/x.htm", "fulltext:3", false, true},
        {"ext", "https://example.org/a", "open:https://example.org/a", false, false},
        {"ext", "mailto:someone@example.org", "open:mailto:someone@example.org", false, false},
        {"county", lib + "/x.htm", "county:Kent", false, true},
        {"odd", lib + "/x.htm", "", false, false},
    };
    for (const auto& c : cases) {
        calls.clear();
        results.clear();
        browser->SetActionFlag(false);
        browser->SetIgnoreNextNav(false);
        browser->SetResultsActive(true);
        EXPECT_EQ(browser->BeforeNavigate(c.url), NavigationVerdict::Examine) << c.id;
        pane.navigations.clear();
        pane.active = ActiveElementInfo{c.id, "A", "<a>"};
        browser->ExamineNavigation(c.url);
        // The navigation itself is never issued again; only the action's own page is shown.
        EXPECT_EQ(pane.navigations.size(), c.showsPage ? 1u : 0u) << c.id;
        EXPECT_EQ(browser->ActionFlag(), c.showsPage) << c.id;
        if (c.call.empty()) {
            EXPECT_TRUE(calls.empty()) << c.id;
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.id;
        }
        ASSERT_EQ(results.size(), c.resultsCall ? 1u : 0u) << c.id;
        if (c.resultsCall) {
            EXPECT_TRUE(results[0].withLink);
            EXPECT_EQ(results[0].linkId, "res");
        }
    }
    EXPECT_NE(CapturedDebugLog().find("Action not found: action_Unknown"), std::string::npos);
    EXPECT_FALSE(browser->ResultsActive());

    // A plain link element, or an element the definition does not name, navigates normally.
    for (const char* id : {"plainlink", "nothere", ""}) {
        pane.navigations.clear();
        pane.active = ActiveElementInfo{id, "A", "<a>"};
        browser->ExamineNavigation(lib + "/next.htm");
        EXPECT_EQ(pane.navigations, std::vector<std::string>{lib + "/next.htm"}) << id;
        EXPECT_EQ(browser->BeforeNavigate(lib + "/next.htm"), NavigationVerdict::Proceed);
    }
}

TEST_F(BrowserObjectTest, ExternalLinkOpensOnlyWebAndMailAddresses) {
    ShowPageWithLinks({Custom("ext", kActionExternalLink)});
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)"}) {
        calls.clear();
        ui.messages.clear();
        pane.active = ActiveElementInfo{"ext", "A", "<a>"};
        browser->ExamineNavigation(url);
        EXPECT_TRUE(calls.empty()) << url;
        EXPECT_TRUE(pane.navigations.empty()) << url;
        ASSERT_EQ(ui.messages.size(), 1u) << url;
        EXPECT_NE(ui.messages[0].text.find(url), std::string::npos);
    }
}

TEST_F(BrowserObjectTest, PageThatDoesNotAnswerGivesAMessageAndStays) {
    ShowPageWithLinks({Custom("res", kActionGoToResultsPage)});
    pane.ready = false;
    browser->ExamineNavigation(lib + "/x.htm");
    EXPECT_TRUE(pane.navigations.empty());
    EXPECT_TRUE(results.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("did not answer in time"), std::string::npos);

    ui.messages.clear();
    pane.ready = true;
    pane.active.reset();
    browser->ExamineNavigation(lib + "/x.htm");
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(BrowserObjectTest, CompletionLoadsDefinitionBesideThePage) {
    std::string page = AddPage("withdef", {Custom("l", kActionGoToResultsPage)});
    std::string bare = dir.Write("library/bare.htm", "<html></html>");
    browser->NavigateComplete(page);
    ASSERT_NE(browser->CurrentPageDef(), nullptr);
    EXPECT_EQ(browser->CurrentPageDef()->FilePath(), lib + "/withdef.ezc");

    // After a link action the definition stays, even for a page that has none beside it.
    browser->SetActionFlag(true);
    browser->NavigateComplete(bare);
    EXPECT_NE(browser->CurrentPageDef(), nullptr);
    EXPECT_FALSE(browser->ActionFlag());
    // Without the action flag a page without a definition has none.
    browser->NavigateComplete(bare);
    EXPECT_EQ(browser->CurrentPageDef(), nullptr);
}

TEST_F(BrowserObjectTest, CompletionFinishesThePage) {
    std::string page = AddPage("p");
    dir.Write("tempfiles/Demo.css", "body{}");
    dir.Write("tempfiles/copy.htm", "x");
    dir.Write("tempfiles/result0000.ezt", "x");
    pane.elementIds["sec2"] = 1;
    pane.metrics = ScrollMetrics{2340, 0};
    // A pending element from a leaf load is brought into view once.
    std::string leafDef = dir.Write("library/leaf.ezc", "<x/>");
    definitions->definitions[leafDef] = {page, "", "p.htm", {}};
    auto spineLeaf = std::make_shared<ezLeaf>();
    spineLeaf->SetPageName("leaf.ezc");
    spineLeaf->SetPageElementID("sec2");
    browser->actionGoToThisLeaf(spineLeaf, false);
    EXPECT_EQ(browser->PendingElement(), "sec2");
    browser->NavigateComplete(page);
    EXPECT_EQ(pane.scrolledTo, std::vector<std::string>{"sec2"});
    EXPECT_TRUE(browser->PendingElement().empty());
    // Hidden after the load and again when the scroll bar is set up.
    EXPECT_EQ(pane.bodyScroll, (std::vector<bool>{false, false}));
    EXPECT_EQ(calls, (std::vector<std::string>{"tree", "notes"}));
    EXPECT_TRUE(FileExists(temp + "/Demo.css"));
    EXPECT_FALSE(FileExists(temp + "/copy.htm"));
    EXPECT_FALSE(FileExists(temp + "/result0000.ezt"));
    EXPECT_TRUE(pane.barEnabled);
    EXPECT_EQ(pane.barMaximum, 18);
}

TEST_F(BrowserObjectTest, DecipheredCopyFindsItsDefinitionBesideTheOriginal) {
    dir.Write("library/sub/enc.ezc", "<x/>");
    std::string copy = dir.Write("tempfiles/enc.htm", "<html></html>");
    definitions->definitions[lib + "/sub/enc.ezc"] = {copy, "sub", "enc.htm", {}};
    auto leaf = std::make_shared<ezLeaf>();
    leaf->SetPageName("enc.ezc");
    leaf->SetRelativeRoot("sub");
    browser->actionGoToThisLeaf(leaf, false);
    EXPECT_EQ(pane.navigations, std::vector<std::string>{copy});
    // The navigation the leaf load started keeps the page's folder.
    EXPECT_EQ(browser->BeforeNavigate(copy), NavigationVerdict::Proceed);
    EXPECT_EQ(browser->CurrentPageFolder(), lib + "/sub");
    browser->NavigateComplete(copy);
    ASSERT_NE(browser->CurrentPageDef(), nullptr);
    EXPECT_EQ(browser->CurrentPageDef()->FilePath(), lib + "/sub/enc.ezc");
    // Any other navigation forgets the leaf's page.
    browser->BeforeNavigate(lib + "/other.htm");
    EXPECT_TRUE(browser->CurrentPageFolder().empty());
}

TEST_F(BrowserObjectTest, MissingLeafPageLeavesThePaneAsItWas) {
    auto leaf = std::make_shared<ezLeaf>();
    leaf->SetName("Lost");
    leaf->SetPageName("missing.ezc");
    browser->actionGoToThisLeaf(leaf, false);
    EXPECT_TRUE(pane.navigations.empty());
    EXPECT_FALSE(browser->IgnoreNextNav());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("missing.ezc"), std::string::npos);
    // A path that leaves the library folder is refused.
    ui.messages.clear();
    leaf->SetPageName("..\\..\\etc\\passwd");
    browser->actionGoToThisLeaf(leaf, false);
    EXPECT_TRUE(pane.navigations.empty());
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(BrowserObjectTest, PageDefinitionPagesFromLibraryAndTemporaryFolder) {
    std::string search = AddPage("search");
    browser->SetResultsActive(true);
    browser->GoSearch();
    EXPECT_EQ(pane.navigations.back(), search);
    EXPECT_FALSE(browser->ResultsActive());

    std::string home = AddPage("home");
    browser->GoHome();
    EXPECT_EQ(pane.navigations.back(), home);

    std::string def = dir.Write("tempfiles/fts.ezc", "<x/>");
    definitions->definitions[def] = {"unused", "\\res", "full0001.htm", {}};
    browser->actionGoToEZCpage(def, true);
    EXPECT_EQ(pane.navigations.back(), temp + "/res/full0001.htm");

    size_t before = pane.navigations.size();
    browser->actionGoToEZCpage(lib + "/nothere.ezc", false);
    EXPECT_EQ(pane.navigations.size(), before);
    EXPECT_EQ(ui.messages.size(), 1u);

    // A library page becomes the current definition and is recorded in the history.
    std::vector<std::string> history;
    browser->Hooks().recordHistory = [&](lyBrowserObject&, const std::string& value,
                                         const std::string& type) {
        history.push_back(type + ":" + value);
    };
    browser->LoadPage("search.ezc");
    EXPECT_EQ(pane.navigations.back(), search);
    EXPECT_EQ(history, std::vector<std::string>{"LIBPAGE:search.ezc"});
    EXPECT_EQ(browser->CurrentPageDef()->FilePath(), lib + "/search.ezc");
}

TEST_F(BrowserObjectTest, FramePageDefinitionStaysInsideTheLibrary) {
    std::string side = AddPage("frames/side");
    browser->OpenFramePage("frames\\side.ezc");
    ASSERT_FALSE(pane.navigations.empty());
    EXPECT_EQ(pane.navigations.back(), side);
    EXPECT_TRUE(ui.messages.empty());

    // Definitions outside the library, by "..", by an absolute path and through a symbolic link.
    dir.Write("outside/secret.ezc", "<ezHTMLStaticPage/>");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (lib + "/linked").c_str()), 0);
    for (const char* page : {"..\\outside\\secret.ezc", "../outside/secret.ezc", "C:\\secret.ezc",
                             "linked/secret.ezc"}) {
        definitions->opened.clear();
        ui.messages.clear();
        size_t before = pane.navigations.size();
        browser->OpenFramePage(page);
        EXPECT_TRUE(definitions->opened.empty()) << page;
        EXPECT_EQ(pane.navigations.size(), before) << page;
        ASSERT_EQ(ui.messages.size(), 1u) << page;
        EXPECT_NE(ui.messages[0].text.find("secret.ezc"), std::string::npos) << ui.messages[0].text;
    }
}

// A spine file with two leaves; the second is the default when `withDefault`.
std::string SpineFile(bool withDefault) {
    return SpineXml({{1, "ONE", "one.ezc"}, {2, "TWO", "two.ezc", false, withDefault}});
}

TEST_F(BrowserObjectTest, LaunchShowsTheSpinesDefaultLeaf) {
    dir.Write("library/book.ezs", SpineFile(true));
    std::string one = AddPage("pages/one");
    std::string two = AddPage("pages/two");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);

    browser->LaunchProject();
    EXPECT_TRUE(browser->Launched());
    ASSERT_NE(browser->SpineCurrent(), nullptr);
    EXPECT_EQ(pane.navigations, std::vector<std::string>{two});
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");
    EXPECT_EQ(browser->PendingElement(), "sec");
    EXPECT_FALSE(browser->IgnoreNextNav());
    EXPECT_TRUE(browser->SpinePageFlag());

    // A leaf link by ID and by key, in the current spine.
    lyLinkElement byId{"l1", "", true, kActionGoToSpineLeaf, "book.ezs", "-%-1"};
    browser->actionGoToSpineLeaf(byId);
    EXPECT_EQ(pane.navigations.back(), one);
    lyLinkElement byKey{"l2", "", true, kActionGoToSpineLeaf, "book.ezs", "  two "};
    browser->actionGoToSpineLeaf(byKey);
    EXPECT_EQ(pane.navigations.back(), two);
    // A target that does not exist shows nothing.
    size_t shown = pane.navigations.size();
    lyLinkElement missing{"l3", "", true, kActionGoToSpineLeaf, "book.ezs", "-%-42"};
    browser->actionGoToSpineLeaf(missing);
    EXPECT_EQ(pane.navigations.size(), shown);
    // Home is the default leaf again when the start page is a spine.
    browser->GoHome();
    EXPECT_EQ(pane.navigations.back(), two);
}

TEST_F(BrowserObjectTest, HistoryRevisitsLeavesAndLibraryPages) {
    dir.Write("library/book.ezs", SpineFile(true));
    std::string one = AddPage("pages/one");
    std::string two = AddPage("pages/two");
    std::string search = AddPage("search");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    browser->LaunchProject();
    EXPECT_TRUE(browser->HasHistory());
    browser->LoadPage("search.ezc");
    browser->actionGoToSpineLeaf({"l1", "", true, kActionGoToSpineLeaf, "book.ezs", "-%-1"});
    EXPECT_EQ(pane.navigations.back(), one);
    ASSERT_EQ(browser->History().Entries().size(), 4u);

    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), search);
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), two);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");
    EXPECT_TRUE(browser->HasForwardHistory());
    // Revisits do not record themselves.
    EXPECT_EQ(browser->History().Entries().size(), 4u);
    EXPECT_TRUE(browser->HistoryForward());
    EXPECT_EQ(pane.navigations.back(), search);

    // Past the first entry the history empties and the pane stays where it is.
    browser->HistoryBack();
    size_t shown = pane.navigations.size();
    EXPECT_FALSE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.size(), shown);
    EXPECT_FALSE(browser->HasHistory());
    EXPECT_FALSE(browser->HasForwardHistory());
    // The engine's own history is left alone outside plug-in mode.
    EXPECT_EQ(pane.backs, 0);
}

TEST_F(BrowserObjectTest, HistoryBackReturnsToALeafOfTheSpineItWasShownIn) {
    // Both spines number their leaves from 1: going back after a link into the second spine must
    // show leaf 1 of the first, not leaf 1 of the spine now current.
    dir.Write("library/book.ezs", SpineXml({{1, "ONE", "one.ezc", false, true}}));
    dir.Write("library/other.ezs", SpineXml({{1, "ELSE", "two.ezc", false, true}}));
    std::string one = AddPage("pages/one");
    std::string two = AddPage("pages/two");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    browser->LaunchProject();
    ASSERT_EQ(pane.navigations.back(), one);

    browser->actionGoToSpineLeaf({"l1", "", true, kActionGoToSpineLeaf, "other.ezs", "else"});
    ASSERT_EQ(pane.navigations.back(), two);
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), one);
    EXPECT_EQ(browser->SpineCurrent()->FileName(), "book.ezs");
    EXPECT_TRUE(browser->HistoryForward());
    EXPECT_EQ(pane.navigations.back(), two);
    EXPECT_EQ(browser->SpineCurrent()->FileName(), "other.ezs");
}

TEST_F(BrowserObjectTest, PagesReachedByLinksAndFormsAreInTheHistoryAndKeepTheirLeaf) {
    // A, B, then a link in B to the second section of C: Back shows B where the reader was.
    dir.Write("library/book.ezs", SpineXml({{1, "A", "a.ezc", false, true, ""},
                                            {2, "B", "b.ezc", false, false, ""},
                                            {3, "C", "C.ezc", false, false, "top"},
                                            {4, "X", "C.ezc", false, false, "x"}}));
    std::string a = AddPage("pages/a");
    std::string b = AddPage("pages/b");
    std::string c = AddPage("pages/C");
    std::string other = AddPage("other");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    // The engine performs the navigation the object issued last.
    auto arrive = [&] {
        browser->BeforeNavigate(pane.navigations.back());
        browser->NavigateComplete(pane.navigations.back());
    };
    browser->LaunchProject();
    arrive();
    auto show = [&](long id) {
        browser->actionGoToThisLeaf(browser->SpineCurrent()->AllLeaves().ItemByID(id), false);
        arrive();
    };
    // The reader follows a link (or the page a form): the engine loads it on its own.
    auto follow = [&](const std::string& address) {
        EXPECT_EQ(browser->BeforeNavigate(address), NavigationVerdict::Proceed) << address;
        pane.scrollTop = 0;
        browser->NavigateComplete(address);
    };
    auto leafShown = [&] {
        return browser->ShownLeaf() ? browser->ShownLeaf()->ID() : std::string("none");
    };
    show(2);
    pane.scrollTop = 300;
    follow(ToLowerAscii(c) + "#x");  // names of another letter case are the same page
    EXPECT_EQ(leafShown(), "4");
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "4");
    EXPECT_EQ(browser->CurrentPageName(), "C.ezc");
    const lyHistoryEntry& entry = browser->History().Entries().back();
    EXPECT_EQ(entry.PageType + " " + entry.Value + " " + entry.Anchor, "LEAF 4 #x");

    pane.scrollTop = 120;
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), b);
    arrive();
    EXPECT_EQ(leafShown(), "2");
    ASSERT_FALSE(pane.scrollTops.empty());
    EXPECT_EQ(pane.scrollTops.back(), 300);
    EXPECT_TRUE(browser->HistoryForward());
    EXPECT_EQ(pane.navigations.back(), c + "#x");
    arrive();
    EXPECT_EQ(leafShown(), "4");
    EXPECT_EQ(pane.scrollTops.back(), 120);

    // Without a fragment naming a section, the page is the current leaf's or its first leaf's.
    follow(c + "?q=1");
    EXPECT_EQ(leafShown(), "4");
    show(1);
    follow(c);
    EXPECT_EQ(leafShown(), "3");

    // A page of no leaf, reached through a form, is shown again by its address.
    follow(other + "?q=marsh#hit");
    EXPECT_EQ(leafShown(), "none");
    EXPECT_EQ(browser->History().Entries().back().PageType, "HTM");
    show(2);
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), other + "?q=marsh#hit");
    arrive();
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.navigations.back(), c);
    arrive();

    // A page of the temporary folder is not kept: it is gone once the folder is cleaned.
    size_t kept = browser->History().Entries().size();
    long offset = browser->History().BackOffset();
    follow(temp + "/copy.htm#x");
    EXPECT_EQ(browser->History().Entries().size(), kept);
    EXPECT_EQ(browser->History().BackOffset(), offset);

    // A link overtaken by a page the object shows itself records nothing, even when a late
    // completion of its page arrives.
    browser->BeforeNavigate(c + "#x");
    browser->actionGoToThisLeaf(browser->SpineCurrent()->AllLeaves().ItemByID(1), false);
    size_t entries = browser->History().Entries().size();
    browser->NavigateComplete(c + "#x");
    EXPECT_EQ(browser->History().Entries().size(), entries);
    EXPECT_EQ(browser->History().Entries().back().Value, "1");
}

TEST_F(BrowserObjectTest, MoveInSpineStepsSectionsAndPages) {
    // A and B are sections of pages/a.ezc, C (hidden) is pages/c.ezc.
    dir.Write(
        "library/book.ezs",
        SpineXml({{1, "A", "a.ezc", false, true}, {2, "B", "a.ezc"}, {3, "C", "c.ezc", true}}));
    std::string a = AddPage("pages/a");
    std::string c = AddPage("pages/c");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    ReadingOrderCache().Clear();

    // Nothing is shown before a leaf is.
    browser->actionMoveInSpine("next");
    EXPECT_TRUE(pane.navigations.empty());
    EXPECT_FALSE(ReadingOrderCache().Built());

    browser->LaunchProject();
    ASSERT_EQ(browser->CurrentLeaf()->ID(), "1");
    browser->actionMoveInSpine("nextPage");
    EXPECT_EQ(pane.navigations.back(), c);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    EXPECT_TRUE(ReadingOrderCache().Built());

    // On the last leaf "next" shows nothing, "nextPage" shows the leaf again.
    size_t shown = pane.navigations.size();
    browser->actionMoveInSpine("next");
    browser->actionMoveInSpine("Next");
    EXPECT_EQ(pane.navigations.size(), shown);
    browser->actionMoveInSpine("nextPage");
    EXPECT_EQ(pane.navigations.size(), shown + 1);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");

    browser->actionMoveInSpine("prev");
    EXPECT_EQ(pane.navigations.back(), a);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");
    browser->actionMoveInSpine("prev");
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "1");
    // The hidden leaf is reached section by section.
    browser->actionMoveInSpine("next");
    browser->actionMoveInSpine("next");
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    ReadingOrderCache().Clear();
}

TEST_F(BrowserObjectTest, StepsFollowTheSpineALeafLinkMadeCurrent) {
    dir.Write("library/book.ezs", SpineXml({{1, "A", "a.ezc", false, true}, {2, "B", "b.ezc"}}));
    dir.Write("library/other.ezs", SpineXml({{1, "X", "x.ezc", false, true}, {2, "Y", "y.ezc"}}));
    AddPage("pages/a");
    std::string b = AddPage("pages/b");
    AddPage("pages/x");
    std::string y = AddPage("pages/y");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    ReadingOrderCache().Clear();

    browser->LaunchProject();
    browser->actionMoveInSpine("next");
    EXPECT_EQ(pane.navigations.back(), b);
    lyLinkElement link;
    link.ActionData = "other.ezs";
    link.ActionData2 = "-%-1";
    browser->actionGoToSpineLeaf(link);
    ASSERT_EQ(browser->CurrentLeaf()->Name(), "X");
    // The order of the first spine went with it: the step follows the other spine.
    browser->actionMoveInSpine("next");
    EXPECT_EQ(pane.navigations.back(), y);
    EXPECT_EQ(ReadingOrderCache().Source(), browser->SpineCurrent());
    ReadingOrderCache().Clear();
}

TEST_F(BrowserObjectTest, LeafLinkToASpineThatCannotBeLoadedKeepsTheCurrentOne) {
    dir.Write("library/book.ezs", SpineXml({{1, "A", "a.ezc", false, true}}));
    dir.Write("library/other.ezs", SpineXml({{1, "X", "x.ezc", false, true}}));
    dir.Write("library/broken.ezs", "<ezSpineNormal><ezsName>Broken</ezsName><ezsLeaves>");
    std::string a = AddPage("pages/a");
    std::string x = AddPage("pages/x");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    std::vector<const ezSpine*> changedTo;
    browser->Hooks().spineChanged = [&](lyBrowserObject& b) {
        changedTo.push_back(b.SpineCurrent());
    };
    browser->LaunchProject();
    ezSpine* book = browser->SpineCurrent();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(changedTo.size(), 1u);

    for (const char* file : {"gone.ezs", "broken.ezs"}) {
        ui.messages.clear();
        size_t shown = pane.navigations.size();
        browser->actionGoToSpineLeaf({"l", "", true, kActionGoToSpineLeaf, file, "-%-1"});
        EXPECT_EQ(browser->SpineCurrent(), book) << file;
        EXPECT_EQ(pane.navigations.size(), shown) << file;
        EXPECT_EQ(browser->CurrentLeaf()->ID(), "1") << file;
        ASSERT_FALSE(ui.messages.empty()) << file;
        EXPECT_NE(ui.messages.back().text.find(lib + "/" + file), std::string::npos)
            << ui.messages.back().text;
        EXPECT_NE(ui.messages.back().text.find("could not be loaded"), std::string::npos);
    }
    EXPECT_EQ(changedTo.size(), 1u);
    // A spine that loads replaces the current one, and those who show it are told.
    browser->actionGoToSpineLeaf({"l", "", true, kActionGoToSpineLeaf, "other.ezs", "-%-1"});
    EXPECT_EQ(pane.navigations.back(), x);
    ASSERT_EQ(changedTo.size(), 2u);
    EXPECT_EQ(changedTo.back(), browser->SpineCurrent());
    EXPECT_NE(browser->SpineCurrent(), book);
    ReadingOrderCache().Clear();
}

TEST_F(BrowserObjectTest, LeafWhosePageIsMissingIsPassedAndTheTreeKeepsThePageShown) {
    // B's page definition names a page that is not there.
    dir.Write("library/book.ezs",
              SpineXml({{1, "A", "a.ezc", false, true}, {2, "B", "b.ezc"}, {3, "C", "c.ezc"}}));
    std::string a = AddPage("pages/a");
    std::string c = AddPage("pages/c");
    definitions->definitions[lib + "/pages/b.ezc"] = {lib + "/pages/b.htm", "", "b.htm", {}};
    AddPage("search");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    ReadingOrderCache().Clear();
    std::vector<std::string> tree;  // the leaf the tree is asked to show, "-" for none
    browser->Hooks().synchroniseTree = [&](lyBrowserObject&, const ezLeafPtr& leaf) {
        tree.push_back(leaf ? leaf->ID() : "-");
    };
    browser->LaunchProject();
    browser->NavigateComplete(a);
    ASSERT_EQ(browser->ShownLeaf(), browser->CurrentLeaf());

    browser->actionMoveInSpine("next");
    EXPECT_EQ(pane.navigations.back(), a);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "2");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("b.htm"), std::string::npos);
    EXPECT_EQ(tree, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(browser->History().Entries().back().Value, "1");
    // The next step passes the leaf instead of meeting it again.
    browser->actionMoveInSpine("next");
    EXPECT_EQ(pane.navigations.back(), c);
    browser->NavigateComplete(c);
    EXPECT_EQ(tree.back(), "3");
    EXPECT_EQ(ui.messages.size(), 1u);

    // A page that is no leaf's leaves no node selected; the position stays for the next step.
    browser->GoSearch();
    browser->NavigateComplete(pane.navigations.back());
    EXPECT_EQ(tree.back(), "-");
    EXPECT_EQ(browser->ShownLeaf(), nullptr);
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    ReadingOrderCache().Clear();
}

TEST_F(BrowserObjectTest, JumpsFindSectionsByKeyAndPagesByName) {
    dir.Write("library/book.ezs", SpineXml({{1, "INTRO", "intro.ezc", false, true},
                                            {2, "TWO", "chapa1.ezc"},
                                            {3, "THREE", "chapa12.ezc"}}));
    AddPage("pages/intro");
    std::string chap = AddPage("pages/chapa1");
    std::string chap12 = AddPage("pages/chapa12");
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    FakeJumpDialog dialog;
    browser->SetJumpDialog(&dialog);
    browser->LaunchProject();
    ASSERT_EQ(browser->CurrentLeaf()->ID(), "1");

    // Part of a page name, case-sensitive, first in spine order.
    dialog.answers = {"a1", "A1", "", "three!", "nothing"};
    browser->actionJumpToPage();
    EXPECT_EQ(pane.navigations.back(), chap);
    EXPECT_EQ(ui.progressTexts, std::vector<std::string>{"Searching For Page..."});
    size_t shown = pane.navigations.size();
    browser->actionJumpToPage();
    EXPECT_EQ(pane.navigations.size(), shown);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not find page");
    EXPECT_EQ(ui.messages[0].title, "Demo");
    EXPECT_EQ(ui.progressHidden, 2);

    // Sections by key: cancelled, found with its punctuation dropped, not found.
    browser->actionJumpToLeaf();
    EXPECT_EQ(pane.navigations.size(), shown);
    browser->actionJumpToLeaf();
    EXPECT_EQ(pane.navigations.back(), chap12);
    browser->actionJumpToLeaf();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Section Not Found");
    EXPECT_EQ(ui.messages[1].title, "Demo");
    EXPECT_EQ(browser->CurrentLeaf()->ID(), "3");
    EXPECT_FALSE(ui.busyChanges.empty());
    EXPECT_FALSE(ui.busyChanges.back());

    EXPECT_EQ(dialog.asked,
              (std::vector<std::string>{
                  "Jump to page|Page Name:|intro", "Jump to page|Page Name:|chapa1",
                  "Jump to section|Section Name:|TWO", "Jump to section|Section Name:|TWO",
                  "Jump to section|Section Name:|THREE"}));
}

TEST_F(BrowserObjectTest, LaunchWithoutDefaultLeafOrWithPageListShowsNothing) {
    dir.Write("library/book.ezs", SpineFile(false));
    ProjectSettings project = CurrentProject();
    project.StartupFile = "book.ezs";
    SetCurrentProject(project);
    browser->LaunchProject();
    EXPECT_TRUE(browser->Launched());
    EXPECT_TRUE(pane.navigations.empty());
    EXPECT_TRUE(ui.messages.empty());

    lyBrowserObject plugin(definitions, ui);
    plugin.SetWebBrowser(&pane);
    project.StartupFile = "pages.cpl";
    SetCurrentProject(project);
    plugin.LaunchProject();
    EXPECT_EQ(plugin.Mode(), lyBrowserMode::PlugIn);
    // A plug-in page steps through the engine's own history.
    EXPECT_TRUE(plugin.HasHistory() && plugin.HasForwardHistory());
    EXPECT_TRUE(plugin.HistoryBack());
    EXPECT_TRUE(plugin.HistoryForward());
    EXPECT_EQ(pane.backs, 1);
    EXPECT_EQ(pane.forwards, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("pages.cpl"), std::string::npos);
}

// A page-list component that records its calls and answers links from a table.
class FakePageList : public lyPageListComponent {
  public:
    void Start(const std::string& startPagePath, const std::string& settings,
               const std::string& libraryFolder) override {
        calls.push_back("start:" + startPagePath + "|" + libraryFolder);
        this->settings = settings;
    }
    std::string FirstAddress() override {
        calls.push_back("first");
        return first;
    }
    lyPageListAnswer LinkClicked(const std::string& linkText) override {
        calls.push_back("link:" + linkText);
        if (fails) throw Error("The page-list component fake stopped with signal 11");
        auto it = answers.find(linkText);
        return it != answers.end() ? it->second : lyPageListAnswer{};
    }
    void PageLoaded(const std::string& address) override { calls.push_back("loaded:" + address); }

    std::vector<std::string> calls;
    std::string settings;
    std::string first;
    std::map<std::string, lyPageListAnswer> answers;
    bool fails = false;
};

TEST_F(BrowserObjectTest, PageListComponentDecidesEveryNavigation) {
    const std::string a = lib + "/pages/a.htm";
    const std::string b = lib + "/pages/b.htm";
    FakePageList* list = nullptr;
    SetPageListFactory([&](const std::string& startPage) -> std::unique_ptr<lyPageListComponent> {
        EXPECT_EQ(startPage, "pages.cpl");
        auto made = std::make_unique<FakePageList>();
        made->first = a;
        made->answers[a] = {lyPageListAnswer::Address, a};
        made->answers["next"] = {lyPageListAnswer::Address, "pages/b.htm#top"};
        made->answers["action:home"] = {lyPageListAnswer::Action, "GO_HOME"};
        made->answers["away"] = {lyPageListAnswer::Address, "/etc/passwd"};
        made->answers["up"] = {lyPageListAnswer::Address, "../../x.htm"};
        list = made.get();
        return made;
    });
    ProjectSettings project = CurrentProject();
    project.StartupFile = "pages.cpl";
    project.Description = "two\nlines";
    project.HighlightColours[1] = {"#FFFF66", "#000000"};
    SetCurrentProject(project);
    browser->LaunchProject();
    SetPageListFactory(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(browser->Mode(), lyBrowserMode::PlugIn);
    // Initialised with the start page, the settings and the library folder; the first address
    // is a navigation the component decides, shown once as it answered.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"start:" + lib + "/pages.cpl|" + lib, "first",
                                                     "link:" + a}));
    EXPECT_NE(list->settings.find("StartupFile=pages.cpl\n"), std::string::npos);
    EXPECT_NE(list->settings.find("LibraryFolder=" + lib + "\n"), std::string::npos);
    // One line per setting: a line break inside a value is not a new setting.
    EXPECT_NE(list->settings.find("\nDescription=two lines\n"), std::string::npos);
    EXPECT_NE(list->settings.find("\nHighlightColour2BGcolor=#FFFF66\n"), std::string::npos);
    EXPECT_EQ(pane.navigations, std::vector<std::string>{a});
    EXPECT_EQ(browser->BeforeNavigate(a), NavigationVerdict::Proceed);
    // A loaded page is reported, and nothing else is done to it.
    browser->NavigateComplete(a);
    EXPECT_EQ(list->calls.back(), "loaded:" + a);
    EXPECT_TRUE(calls.empty());

    // A link is cancelled and its text handed to the component; a relative answer is a page of
    // the library folder.
    list->calls.clear();
    pane.navigations.clear();
    EXPECT_EQ(browser->BeforeNavigate(lib + "/pages/next"), NavigationVerdict::Examine);
    pane.active = ActiveElementInfo{"next", "A", "<a id=\"next\" href=\"next\">Next</a>"};
    browser->ExamineNavigation(lib + "/pages/next");
    EXPECT_EQ(list->calls, std::vector<std::string>{"link:next"});
    EXPECT_EQ(pane.navigations, std::vector<std::string>{b + "#top"});
    EXPECT_EQ(browser->BeforeNavigate(b + "#top"), NavigationVerdict::Proceed);
    EXPECT_FALSE(ui.progressTexts.empty());
    // The pass is for the page chosen: when that navigation never came, the next link is the
    // component's again.
    pane.navigations.clear();
    browser->ExamineNavigation(lib + "/pages/next");
    EXPECT_EQ(pane.navigations, std::vector<std::string>{b + "#top"});
    EXPECT_EQ(browser->BeforeNavigate(lib + "/pages/next"), NavigationVerdict::Examine);

    // Result kind 1 runs the built-in action: GO_HOME starts the list over.
    list->calls.clear();
    pane.navigations.clear();
    pane.active = ActiveElementInfo{"", "A", "<a href=\"action:home\">Home</a>"};
    browser->ExamineNavigation("action:home");
    EXPECT_EQ(list->calls, (std::vector<std::string>{"link:action:home", "first", "link:" + a}));
    EXPECT_EQ(pane.navigations, std::vector<std::string>{a});
    browser->BeforeNavigate(a);

    // A library page is a navigation the component decides.
    list->calls.clear();
    browser->LoadPage("pages\\b.htm");
    EXPECT_EQ(list->calls, std::vector<std::string>{"link:" + b});

    // A page outside the publication is not shown; the reader is told.
    pane.navigations.clear();
    for (const char* link : {"away", "up"}) {
        ui.messages.clear();
        pane.active = ActiveElementInfo{"", "A", std::string("<a href=\"") + link + "\">x</a>"};
        browser->ExamineNavigation(lib + "/pages/" + link);
        ASSERT_EQ(ui.messages.size(), 1u) << link;
        EXPECT_NE(ui.messages[0].text.find("outside the publication"), std::string::npos);
    }
    EXPECT_TRUE(pane.navigations.empty());

    // Back and forward are the engine's steps, not links for the component.
    list->calls.clear();
    EXPECT_TRUE(browser->HistoryBack());
    EXPECT_EQ(pane.backs, 1);
    EXPECT_EQ(browser->BeforeNavigate(a), NavigationVerdict::Proceed);
    EXPECT_TRUE(browser->HistoryForward());
    EXPECT_EQ(browser->BeforeNavigate(b), NavigationVerdict::Proceed);
    EXPECT_TRUE(list->calls.empty());

    // A component that fails gives its message; the pane stays where it is.
    list->fails = true;
    ui.messages.clear();
    pane.active = ActiveElementInfo{"next", "A", "<a href=\"next\">Next</a>"};
    browser->ExamineNavigation(lib + "/pages/next");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("fake stopped"), std::string::npos);
    EXPECT_TRUE(pane.navigations.empty());
}

// A runtime that records what it is handed and cancels links whose text names "stop".
class FakeRuntime : public lyScriptedRuntime {
  public:
    void dmrStartProject() override { started = true; }
    bool TakeCancelNext() override { return std::exchange(cancelNext, false); }
    void DMRnavigate(const std::string& linkText, bool& cancel) override {
        handed.push_back(linkText + (cancel ? " (cancelled)" : ""));
        if (linkText.find("stop") != std::string::npos) cancel = true;
    }
    void DMRdocumentComplete(const std::string& url) override { completed.push_back(url); }
    bool started = false;
    bool cancelNext = false;
    std::vector<std::string> handed;
    std::vector<std::string> completed;
};

TEST_F(BrowserObjectTest, ScriptedRuntimeDecidesItsNavigations) {
    dir.Write("library/dmrroot/course.xml", "<course/>");
    FakeRuntime* runtime = nullptr;
    browser->Hooks().createRuntime = [&](lyBrowserObject&) {
        auto made = std::make_unique<FakeRuntime>();
        runtime = made.get();
        return made;
    };
    browser->LaunchProject();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(browser->Mode(), lyBrowserMode::ScriptedRuntime);
    EXPECT_TRUE(runtime->started);

    // The link text is the anchor's href up to the character before its ">".
    const std::string url = lib + "/dmrnav.htm?action=next";
    EXPECT_EQ(browser->BeforeNavigate(url), NavigationVerdict::Examine);
    pane.active = ActiveElementInfo{"", "A", "<a href=\"dmrnav.htm?action=next\">Next</a>"};
    browser->ExamineNavigation(url);
    EXPECT_EQ(runtime->handed, std::vector<std::string>{"dmrnav.htm?action=next"});
    // The runtime let it go on: it is issued again and passes once.
    ASSERT_EQ(pane.navigations, std::vector<std::string>{url});
    EXPECT_EQ(browser->BeforeNavigate(url), NavigationVerdict::Proceed);

    // A link the runtime stops is not issued again.
    pane.navigations.clear();
    pane.active = ActiveElementInfo{"", "A", "<a href=\"dmrnav.htm?action=stop\">Stop</a>"};
    browser->ExamineNavigation(lib + "/dmrnav.htm?action=stop");
    EXPECT_TRUE(pane.navigations.empty());

    // A link whose text does not name the address's file goes on unexamined by the runtime.
    runtime->handed.clear();
    pane.active = ActiveElementInfo{"", "A", "<a href=\"other.htm\">x</a>"};
    browser->ExamineNavigation(lib + "/page.htm");
    EXPECT_TRUE(runtime->handed.empty());
    EXPECT_EQ(pane.navigations, std::vector<std::string>{lib + "/page.htm"});

    // The cancel-next flag stops the next navigation; the runtime is told its address.
    runtime->cancelNext = true;
    EXPECT_EQ(browser->BeforeNavigate(lib + "/x.htm"), NavigationVerdict::Cancel);
    pane.RunDeferred();
    EXPECT_EQ(runtime->handed.back(), lib + "/x.htm (cancelled)");

    browser->NavigateComplete(lib + "/dmrnav.htm");
    EXPECT_EQ(runtime->completed, std::vector<std::string>{lib + "/dmrnav.htm"});
    EXPECT_TRUE(calls.empty());  // no tree or notes in a scripted course
}

TEST(ScrollBarRange, FollowsPageAndPaneHeights) {
    struct Case {
        long height, top, visible;
        bool enabled;
        long maximum, value;
    };
    const Case cases[] = {
        {2340, 0, 500, true, 18, 0},
        {2450, 0, 500, true, 20, 0},
        {2450, 250, 500, true, 20, 2},
        {2450, 350, 500, true, 20, 4},
        {400, 0, 500, false, 0, 0},
        {-5, -5, 0, false, 0, 0},
        // The engine reports a short page as high as the pane: nothing to scroll.
        {500, 0, 500, false, 0, 0},
        {540, 0, 500, false, 0, 0},
        {560, 40, 500, true, 1, 0},
    };
    for (const auto& c : cases) {
        lyScrollRange r = ScrollBarRange(c.height, c.top, c.visible);
        EXPECT_EQ(r.enabled, c.enabled) << c.height;
        EXPECT_EQ(r.maximum, c.maximum) << c.height;
        EXPECT_EQ(r.value, c.value) << c.height;
    }
}

TEST(NavigationFilter, DropsTheEnginesOwnPages) {
    for (const char* url : {"res://ieframe.dll/navcancl.htm", "about:navcancl", "http:///x",
                            "file:///a/EMBED/b", "chrome-error://chromewebdata/"}) {
        EXPECT_TRUE(IsEngineOwnAddress(url)) << url;
    }
    for (const char* url : {"/lib/page.htm", "https://example.org/embed", "mailto:a@b"}) {
        EXPECT_FALSE(IsEngineOwnAddress(url)) << url;
    }
}

TEST(ExternalAddresses, OnlyWebAndMail) {
    EXPECT_TRUE(IsExternalAddressAllowed("HTTPS://example.org"));
    EXPECT_TRUE(IsExternalAddressAllowed("http://example.org/x"));
    EXPECT_TRUE(IsExternalAddressAllowed("mailto:a@example.org"));
    EXPECT_FALSE(IsExternalAddressAllowed("file:///etc/passwd"));
    EXPECT_FALSE(IsExternalAddressAllowed("/usr/bin/xterm"));
    EXPECT_FALSE(IsExternalAddressAllowed("ftp://example.org"));
}

}  // namespace
}  // namespace folia::test
