// The action catalogue, the dispatcher's choice of operation, action states, menu item keys and
// the action-type dispatch of menu entries.

#include <gtest/gtest.h>

#include "commands/built_in_actions.h"
#include "commands/menu_item_key.h"
#include "commands/toolbar_images.h"
#include "commands/ts_menu_settings.h"
#include "commands/ts_run_menu_item.h"
#include "common/test_support.h"

namespace folia {
namespace {

// The catalogue is read by position: slot 0 is an empty code and label, and each listed slot must
// keep its code and label. IsCatalogueCode compares the exact spelling, so "GO_HOME" is unknown
// even though "GO_Home" is listed.
TEST(BuiltInActions, CatalogueOrder) {
    const auto& catalogue = BuiltInActionCatalogue();
    ASSERT_EQ(catalogue.size(), 57u);
    EXPECT_EQ(catalogue[0].Code, "");
    EXPECT_EQ(catalogue[0].Label, "");
    struct {
        size_t pos;
        const char* code;
        const char* label;
    } spots[] = {{1, "NONE", "NONE"},
                 {2, "DO_QUIT", "Quit Application"},
                 {16, "DO_ChangeToolbarPosition", "Change the position of the toolbar"},
                 {39, "GO_Home", "Goto Home Page"},
                 {45, "SHOW_IE_PrintPreview", "Show IE Print Preview (IE 5.5 only)"},
                 {56, "SHOW_About", "Show About"}};
    for (const auto& s : spots) {
        EXPECT_EQ(catalogue[s.pos].Code, s.code);
        EXPECT_EQ(catalogue[s.pos].Label, s.label);
    }
    EXPECT_TRUE(IsCatalogueCode("GO_Home"));
    EXPECT_FALSE(IsCatalogueCode("GO_HOME"));
}

// The dispatcher matches its own spellings exactly, and they need not match the catalogue:
// "GO_HOME" dispatches while the catalogue's "GO_Home" and a lower-case "do_quit" are
// Unrecognised. Only ExecWB operations carry a command number, only MoveInSpine a direction, and
// only the note and highlight actions a state. Every other field stays 0 or empty. DO_Stop and
// DO_Refresh are known codes that do Nothing, which is not the same as Unrecognised.
TEST(BuiltInActions, DispatchChoosesTheOperation) {
    using Op = BuiltInOperation;
    struct {
        const char* code;
        Op op;
        int execWB;
        const char* direction;
        int usg;
    } cases[] = {
        {"GO_HOME", Op::GoHome, 0, "", 0},
        {"GO_Home", Op::Unrecognised, 0, "", 0},
        {"do_quit", Op::Unrecognised, 0, "", 0},
        {"DO_QUIT", Op::Quit, 0, "", 0},
        {"SHOW_IE_PageSetup", Op::ExecWB, 8, "", 0},
        {"SHOW_IE_Print", Op::ExecWB, 6, "", 0},
        {"DO_COPY", Op::ExecWB, 12, "", 0},
        {"DO_SelectAll", Op::ExecWB, 17, "", 0},
        {"SHOW_SearchDefault", Op::GoSearch, 0, "", 0},
        {"GO_SPINE_PreviousPage", Op::MoveInSpine, 0, "prevPage", 0},
        {"GO_SPINE_Next", Op::MoveInSpine, 0, "next", 0},
        {"DO_Add_Note", Op::UsgChangeState, 0, "", 2},
        {"DO_Add_Highlight", Op::UsgChangeState, 0, "", 1},
        {"DO_Stop", Op::Nothing, 0, "", 0},
        {"DO_Refresh", Op::Nothing, 0, "", 0},
        {"DO_Manage_Notes", Op::ManageNotes, 0, "", 0},
        {"DO_Manage_Bookmarks", Op::ManageBookmarks, 0, "", 0},
        {"SHOW_TOC", Op::Unrecognised, 0, "", 0},
        {"GO_LastResultsPage", Op::LastResultsPage, 0, "", 0},
    };
    for (const auto& c : cases) {
        BuiltInDispatch d = DispatchBuiltInAction(c.code);
        EXPECT_EQ(d.Operation, c.op) << c.code;
        EXPECT_EQ(d.ExecWBCommand, c.execWB) << c.code;
        // The directions are the same words that lyReadingOrder::Step takes, such as "next" and
        // "prevPage".
        EXPECT_EQ(d.MoveDirection, c.direction) << c.code;
        EXPECT_EQ(d.UsgState, c.usg) << c.code;
    }
    // The arguments are the action code, a number, a message, a pane name and the last error
    // value. The exact wording of the first and last of the five lines is compared, so any change
    // to that text fails here.
    auto lines = BuiltInActionFailureLines("GO_HOME", 5, "bad", "pane", 2);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "An error occoured whilst performing the GO_HOME built-in action.");
    EXPECT_EQ(lines[4], "lastDLLerr:  2");
}

// Each capability returns a field the test sets, and all of them start false.
struct FakeBrowser : tsBrowserCapabilities {
    bool first = false, last = false, next = false, prev = false, all = false, back = false,
         forward = false;
    bool resCanDoFirst() const override { return first; }
    bool resCanDoLast() const override { return last; }
    bool resCanDoNext() const override { return next; }
    bool resCanDoPrev() const override { return prev; }
    bool resCanDoAll() const override { return all; }
    bool HasHistory() const override { return back; }
    bool HasForwardHistory() const override { return forward; }
};

// The browser pointer may stay null. The count and the flag decide the database and full-text
// states below.
struct FakeSources : tsActionStateSources {
    const tsBrowserCapabilities* browser = nullptr;
    long sources = 0;
    bool fullText = false;
    const tsBrowserCapabilities* DefaultBrowser() const override { return browser; }
    long DatabaseSourceCount() const override { return sources; }
    bool FullTextResultsAvailable() const override { return fullText; }
};

TEST(BuiltInActions, States) {
    test::TempDir config;
    FakeBrowser browser;
    browser.next = true;
    browser.back = true;
    FakeSources sources;
    sources.browser = &browser;
    // The second argument is empty here, so SHOW_SearchDefault reads NOTVISIBLE. Built with
    // "search.htm" further down, the same code reads ENABLED.
    tsBuiltInActionStates states(config.path(), "");
    struct {
        const char* code;
        const char* state;
    } cases[] = {
        {"GO_NextSearchResult", "DISABLED"},
        {"GO_PreviousSearchResult", "DISABLED"},
        {"GO_FirstSearchResult", "DISABLED"},
        {"GO_LastSearchResult", "DISABLED"},
        {"GO_HistoryBack", "ENABLED"},
        {"GO_HistoryForward", "DISABLED"},
        {"GO_AllRecords", "DISABLED"},
        // Without database sources the database commands are disabled.
        {"SHOW_SearchDatabase", "DISABLED"},
        {"DO_TagRecord", "DISABLED"},
        {"SHOW_SearchDefault", "NOTVISIBLE"},
        {"GO_FullText_NextResult", "DISABLED"},
        {"GO_Home", "ENABLED"},
        {"anything at all", "ENABLED"},
        {"DO_Stop", "ENABLED"},
        {"DO_Add_Note", "ENABLED"},
        {"DO_Add_Highlight", "ENABLED"},
        {"DO_Add_Bookmark", "ENABLED"},
        {"DO_Manage_Notes", "ENABLED"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(states.GetBuiltInActionState(c.code, sources), c.state) << c.code;

    // With two database sources and full-text results, the database commands turn on. Result
    // navigation now follows the browser: next is set and previous is not.
    sources.sources = 2;
    sources.fullText = true;
    EXPECT_EQ(states.GetBuiltInActionState("SHOW_SearchDatabase", sources), "ENABLED");
    EXPECT_EQ(states.GetBuiltInActionState("DO_TagRecord", sources), "ENABLED");
    EXPECT_EQ(states.GetBuiltInActionState("GO_NextSearchResult", sources), "ENABLED");
    EXPECT_EQ(states.GetBuiltInActionState("GO_PreviousSearchResult", sources), "DISABLED");
    EXPECT_EQ(states.GetBuiltInActionState("GO_FullText_PrevResult", sources), "ENABLED");
    EXPECT_EQ(tsBuiltInActionStates(config.path(), "search.htm")
                  .GetBuiltInActionState("SHOW_SearchDefault", sources),
              "ENABLED");
    // Without a default browser every capability reads false.
    sources.browser = nullptr;
    EXPECT_EQ(states.GetBuiltInActionState("GO_NextSearchResult", sources), "DISABLED");
}

// The folder holds only BOOK.EZS, and that upper-case name does not count as a spine, so full-text
// search is not offered. The answer is worked out once per states object and kept.
TEST(BuiltInActions, FullTextAvailabilityIsCachedAndExact) {
    test::TempDir config;
    config.Write("BOOK.EZS", "");
    FakeSources sources;
    tsBuiltInActionStates states(config.path(), "");
    // Nothing is cached until a state is first asked for.
    EXPECT_EQ(states.CachedFullTextAvailability(), "");
    EXPECT_EQ(states.GetBuiltInActionState("SHOW_SearchFullTextStandard", sources), "NOTVISIBLE");
    // A spine added later is not noticed by this reader run.
    config.Write("book.ezs", "");
    EXPECT_EQ(states.GetBuiltInActionState("SHOW_SearchFullTextStandard", sources), "NOTVISIBLE");
    // A new states object looks at the folder again and finds book.ezs.
    tsBuiltInActionStates fresh(config.path(), "");
    EXPECT_EQ(fresh.GetBuiltInActionState("SHOW_SearchFullTextStandard", sources), "ENABLED");
}

// A key is a kind letter, an item id, "m" and a menu id. Keys missing any part, with non-digits
// where an id belongs, or with a second "m" part are rejected. A negative item id is accepted.
// MenuHeaderKey gives "m" and the menu id alone, a form ParseMenuItemKey rejects.
TEST(MenuItemKeys, Parse) {
    struct {
        const char* key;
        bool valid;
        char kind;
        int32_t item, menu;
    } cases[] = {
        {"t7m3", true, 't', 7, 3}, {"i12m4", true, 'i', 12, 4}, {"t0m0", true, 't', 0, 0},
        {"m3", false, 0, 0, 0},    {"t7", false, 0, 0, 0},      {"tm3", false, 0, 0, 0},
        {"t7m", false, 0, 0, 0},   {"t7mx", false, 0, 0, 0},    {"t7m3m2", false, 0, 0, 0},
        {"", false, 0, 0, 0},      {"t-2m5", true, 't', -2, 5},
    };
    for (const auto& c : cases) {
        auto key = ParseMenuItemKey(c.key);
        ASSERT_EQ(key.has_value(), c.valid) << c.key;
        if (!key) continue;
        EXPECT_EQ(key->Kind, c.kind);
        EXPECT_EQ(key->ItemID, c.item);
        EXPECT_EQ(key->MenuID, c.menu);
    }
    EXPECT_EQ(MenuItemKey('i', 7, 3), "i7m3");
    EXPECT_EQ(MenuHeaderKey(3), "m3");
}

// Menu 9 is added first so the lookup must pick menu 4 by id. Each case adds an entry with the
// next id from 10 and resolves it by the key t<id>m4. Action types match case-sensitively, so
// "builtin" runs nothing.
TEST(RunMenuItem, ActionTypeDispatch) {
    tsMenuSettings settings;
    settings.Menus().Add("first", 9);
    tsMenu* menu = settings.Menus().Add("target", 4);
    struct Case {
        const char* type;
        const char* data1;
        tsMenuOperation op;
        const char* runData1;
        const char* form;
    } cases[] = {
        {"BUILTIN", "GO_HOME", tsMenuOperation::BuiltIn, "GO_HOME", ""},
        {"LOADPAGE", "**ACTION**lrnresults", tsMenuOperation::SubmitFormThenNavigate,
         "dmrnav.htm?action=showchapter&mode=results&chapter=5", "ezset"},
        {"LOADPAGE", "**ACTION**lrnquestions", tsMenuOperation::SubmitFormThenNavigate,
         "dmrnav.htm?action=showchapter&mode=questions&chapter=5", "ezset"},
        {"LOADPAGE", "**ACTION**lrnhelp", tsMenuOperation::None, "", ""},
        {"LOADPAGE", "**ACTION**", tsMenuOperation::None, "", ""},
        {"LOADPAGE", "dmrnav.htm?action=lrnhelp", tsMenuOperation::RuntimeNavigate,
         "dmrnav.htm?action=lrnhelp", ""},
        {"GOTOSPINELEAF", "demo.ezs", tsMenuOperation::LoadSpineAndLeaf, "demo.ezs", ""},
        {"builtin", "GO_HOME", tsMenuOperation::None, "", ""},
        {"", "", tsMenuOperation::None, "", ""},
    };
    int32_t id = 10;
    for (const auto& c : cases) {
        menu->MenuItems().Add(c.type, c.data1, "leaf7", "", "", "", true, true, "", "", "", id);
        tsMenuRun run = ResolveMenuItem(settings, MenuItemKey('t', id, 4));
        EXPECT_EQ(run.Operation, c.op) << c.type << " " << c.data1;
        EXPECT_EQ(run.Data1, c.runData1) << c.data1;
        EXPECT_EQ(run.FormName, c.form) << c.data1;
        // For a spine entry the spine name goes to Data1 and the leaf ("leaf7", the third argument
        // of Add) to Data2.
        if (c.op == tsMenuOperation::LoadSpineAndLeaf) {
            EXPECT_EQ(run.Data2, "leaf7");
        }
        ++id;
    }
    // For a built-in entry the dispatcher's result is carried in BuiltIn.
    EXPECT_EQ(ResolveMenuItem(settings, "t10m4").BuiltIn.Operation, BuiltInOperation::GoHome);

    // "GO_Home" as the catalogue spells it is a built-in entry whose code runs nothing.
    menu->MenuItems().Add("BUILTIN", "GO_Home", "", "", "", "", true, true, "", "", "", 12);
    EXPECT_EQ(ResolveMenuItem(settings, "i12m4").BuiltIn.Operation, BuiltInOperation::Unrecognised);
    // Missing menu or entry, or a broken key, runs nothing.
    EXPECT_EQ(ResolveMenuItem(settings, "t10m9").Operation, tsMenuOperation::None);
    EXPECT_EQ(ResolveMenuItem(settings, "t10m5").Operation, tsMenuOperation::None);
    EXPECT_EQ(ResolveMenuItem(settings, "m4").Operation, tsMenuOperation::None);
}

// Only built-in entries are touched. A NOTVISIBLE state (the search page is empty) still leaves
// the button enabled with its enabled image. GO_HistoryBack without a browser reads DISABLED,
// which turns the button and its enabled image off. The spine entry and the missing entry 9 are
// left alone.
TEST(RunMenuItem, ButtonStatesOnlyDisableOnDisabled) {
    tsMenuSettings settings;
    tsMenu* menu = settings.Menus().Add("m", 1);
    menu->MenuItems().Add("BUILTIN", "SHOW_SearchDefault", "", "", "", "", true, true, "", "db.bmp",
                          "", 1);
    menu->MenuItems().Add("BUILTIN", "GO_HistoryBack", "", "", "", "", true, true, "", "back.bmp",
                          "", 2);
    menu->MenuItems().Add("GOTOSPINELEAF", "x.ezs", "1", "", "", "", true, true, "", "leaf.bmp", "",
                          3);
    test::TempDir config;
    tsBuiltInActionStates states(config.path(), "");
    FakeSources sources;  // no database sources, no browser

    tsButtonState notVisible = ButtonState(settings, "t1m1", states, sources);
    EXPECT_TRUE(notVisible.Touched);
    EXPECT_TRUE(notVisible.Enabled);
    EXPECT_TRUE(notVisible.SetEnabledImage);
    EXPECT_EQ(notVisible.ImageData, "db.bmp");

    tsButtonState disabled = ButtonState(settings, "t2m1", states, sources);
    EXPECT_TRUE(disabled.Touched);
    EXPECT_FALSE(disabled.Enabled);
    EXPECT_FALSE(disabled.SetEnabledImage);

    EXPECT_FALSE(ButtonState(settings, "t3m1", states, sources).Touched);
    EXPECT_FALSE(ButtonState(settings, "t9m1", states, sources).Touched);
}

// ENABLED and DISABLED insert "_e" or "_d" before the first dot, as "a.b.bmp" becoming "a_e.b.bmp"
// shows, or append it when there is no dot. HOT keeps the name. An image's files list the enabled,
// disabled and plain names in that order, and "NONE" has none.
TEST(ToolbarImages, KeysAndFolder) {
    struct {
        const char* data;
        const char* state;
        const char* key;
    } cases[] = {{"home.bmp", "HOT", "home.bmp"},
                 {"home.bmp", "ENABLED", "home_e.bmp"},
                 {"home.bmp", "DISABLED", "home_d.bmp"},
                 {"a.b.bmp", "ENABLED", "a_e.b.bmp"},
                 {"plain", "ENABLED", "plain_e"}};
    for (const auto& c : cases) EXPECT_EQ(tsImageKey(c.data, c.state), c.key);
    EXPECT_TRUE(tsImageFilesFor("NONE").empty());
    EXPECT_EQ(tsImageFilesFor("x.bmp"), (std::vector<std::string>{"x_e.bmp", "x_d.bmp", "x.bmp"}));

    test::TempDir root;
    root.Write("config/x.bmp", "");
    // The config folder is used until library/DmrRoot/<language> exists, here made by writing
    // a.bmp into it. From then on the language folder is chosen.
    EXPECT_EQ(tsToolbarImageFolder(root / "library", root / "config", "english"), root / "config");
    root.Write("library/DmrRoot/english/a.bmp", "");
    EXPECT_EQ(tsToolbarImageFolder(root / "library", root / "config", "english"),
              root / "library/DmrRoot/english");
}

// The overrides supply the full-text hooks, and book.ezs in the folder makes full-text search
// available. Without results, the results page and both hit commands stay disabled whatever the
// hit flags say. With results, each hit command follows its own flag. An unusable index disables
// the search command rather than hiding it.
TEST(BuiltInActions, FullTextCommandsAreOfferedWhenTheyCanAct) {
    struct SearchSources : FakeSources {
        bool usable = true, next = false, previous = false;
        bool FullTextIndexUsable() const override { return usable; }
        bool FullTextNextResultExists() const override { return next; }
        bool FullTextPreviousResultExists() const override { return previous; }
    };
    test::TempDir config;
    config.Write("book.ezs", "");
    tsBuiltInActionStates states(config.path(), "");
    SearchSources s;
    auto state = [&](const char* code) { return states.GetBuiltInActionState(code, s); };
    // No results yet: neither the results page nor the hits.
    EXPECT_EQ(state("SHOW_SearchFullTextStandard"), "ENABLED");
    EXPECT_EQ(state("GO_LastResultsPage"), "DISABLED");
    EXPECT_EQ(state("GO_FullText_NextResult"), "DISABLED");
    s.next = s.previous = true;  // stale answers without results change nothing
    EXPECT_EQ(state("GO_FullText_PrevResult"), "DISABLED");
    // Results, shown from the first: only a next hit.
    s.fullText = true;
    s.previous = false;
    EXPECT_EQ(state("GO_LastResultsPage"), "ENABLED");
    EXPECT_EQ(state("GO_FullText_NextResult"), "ENABLED");
    EXPECT_EQ(state("GO_FullText_PrevResult"), "DISABLED");
    // At the last hit.
    s.next = false;
    s.previous = true;
    EXPECT_EQ(state("GO_FullText_NextResult"), "DISABLED");
    EXPECT_EQ(state("GO_FullText_PrevResult"), "ENABLED");
    // An index that cannot be used.
    s.usable = false;
    EXPECT_EQ(state("SHOW_SearchFullTextStandard"), "DISABLED");
}

}  // namespace
}  // namespace folia
