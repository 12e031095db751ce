// The command bars without a window: the image table and its lookup, the marker files of the
// toolbar's hidden flag and position, the work area beside the toolbar, what the menus and
// toolbar show in both presentations, and the plain presentation's slots.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/ts_toolbar_image_table.h"
#include "commands/ts_toolbar_plain_menus.h"
#include "commands/ts_toolbar_plan.h"
#include "commands/ts_toolbar_state.h"
#include "commands/ts_toolbar_work_area.h"
#include "common/test_support.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Sets programFolder and config under the temporary folder and creates both, so marker reads and
// writes have real folders to work in.
UserFolders FoldersIn(const test::TempDir& dir) {
    UserFolders folders;
    folders.programFolder = dir / "program";
    folders.config = dir / "config";
    std::filesystem::create_directories(folders.programFolder);
    std::filesystem::create_directories(folders.config);
    return folders;
}

TEST(ToolbarImageTable, LoadsBitmapsInNameOrderAndLooksUpByState) {
    test::TempDir dir;
    // A mix of names: only lower-case ".bmp" files qualify, so Upper.BMP, notes.bmp.txt, x.gif and
    // the folder named folder.bmp are expected to be left out.
    for (const char* name : {"home.bmp", "back_e.bmp", "back.bmp", "home_e.bmp", "Upper.BMP",
                             "notes.bmp.txt", "x.gif", "back_d.bmp"}) {
        dir.Write(std::string("img/") + name, "");
    }
    std::filesystem::create_directories(dir / "img/folder.bmp");
    // ImageFiles returns plain files with an exact ".bmp" ending, sorted by name; a missing folder
    // gives an empty list.
    const std::vector<std::string> files = tsToolbarImageTable::ImageFiles(dir / "img");
    EXPECT_EQ(files, (std::vector<std::string>{"back.bmp", "back_d.bmp", "back_e.bmp", "home.bmp",
                                               "home_e.bmp"}));
    EXPECT_TRUE(tsToolbarImageTable::ImageFiles(dir / "missing").empty());

    tsToolbarImageTable table;
    for (const auto& name : files) table.Add(name);
    // Add appends even when the key is already present and returns the new record's 1-based
    // number.
    EXPECT_EQ(table.Add("back.bmp"), 6);  // a second record with a known key
    ASSERT_EQ(table.Count(), 6);
    // Records() is indexed from 0 while ImageIndex counts from 1: position 3 holds home.bmp with
    // number 4.
    EXPECT_EQ(table.Records()[3].ImageIndex, 4);
    EXPECT_EQ(table.Records()[3].Key, "home.bmp");

    struct {
        const char* imageData;
        const char* state;
        int index;
    } cases[] = {
        {"back.bmp", "HOT", 0},     {"back.bmp", "DISABLED", 1},
        {"back.bmp", "ENABLED", 2}, {"home.bmp", "HOT", 3},
        {"home.bmp", "ENABLED", 4}, {"home.bmp", "DISABLED", 0},  // no home_d.bmp: the first image
        {"Upper.BMP", "HOT", 0},    {"missing.bmp", "ENABLED", 0},
        {"home", "ENABLED", 0},  // the key keeps the missing extension missing
    };
    for (const auto& c : cases) {
        // Lookup builds a file name from the state: HOT uses the name as given, DISABLED inserts
        // _d before the extension and ENABLED inserts _e; the result is the zero-based position of
        // the match, so back.bmp HOT is 0 and home_e.bmp is 4, and a name that is not found also
        // gives 0.
        EXPECT_EQ(table.Lookup(c.imageData, c.state), c.index) << c.imageData << " " << c.state;
    }
    // Find is an exact, case-sensitive key search that returns the zero-based position or -1.
    EXPECT_EQ(table.Find("home.bmp"), 3);
    EXPECT_EQ(table.Find("HOME.bmp"), -1);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    // After Clear the table is empty, lookups fall back to 0 and numbering starts again at 1.
    EXPECT_EQ(table.Lookup("back.bmp", "HOT"), 0);
    EXPECT_EQ(table.Add("a.bmp"), 1);
}

TEST(ToolbarState, MarkersSetHiddenAndLeft) {
    struct {
        const char* hiddenAt;  // "", "config" or "program"
        const char* leftAt;
        const char* settingsPosition;
        bool hidden;
        const char* position;
    } cases[] = {
        {"", "", "TOP", false, "TOP"},
        {"", "", "BOTTOM", false, "BOTTOM"},
        {"config", "", "TOP", true, "TOP"},
        {"", "config", "RIGHT", false, "LEFT"},
        {"program", "program", "TOP", true, "LEFT"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        UserFolders folders = FoldersIn(dir);
        auto place = [&](const std::string& where, const char* name) {
            if (where.empty()) return;
            // Each marker gets kToolbarMarkerText as its content.
            dir.Write(where + "/" + name, kToolbarMarkerText);
        };
        place(c.hiddenAt, kToolbarHiddenMarker);
        place(c.leftAt, kToolbarLeftMarker);
        // A hidden marker in either the config or the program folder hides the toolbar; a left
        // marker in either folder forces LEFT whatever the settings say; otherwise the settings
        // position passes through unchanged, as BOTTOM does.
        tsToolbarState state = tsGetSettings(folders, c.settingsPosition);
        EXPECT_EQ(state.Hidden, c.hidden) << c.hiddenAt;
        EXPECT_EQ(state.Position, c.position) << c.settingsPosition;
    }
}

TEST(ToolbarState, TogglesChangeOnlyTheirOwnValue) {
    struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"TOP", "LEFT"}, {"LEFT", "TOP"}, {"BOTTOM", "TOP"}, {"RIGHT", "TOP"}, {"", "TOP"}};
    for (const auto& c : cases) {
        tsToolbarState state{true, c.from};
        // Only TOP goes to LEFT; every other value, the empty one included, goes to TOP, and
        // Hidden stays true.
        tsSwitchToolbarPosition(state);
        EXPECT_EQ(state.Position, c.to);
        EXPECT_TRUE(state.Hidden);
    }
    tsToolbarState state{false, "LEFT"};
    // Toggling hide flips Hidden alone and leaves LEFT in place.
    tsSwitchToolbarHide(state);
    EXPECT_TRUE(state.Hidden);
    EXPECT_EQ(state.Position, "LEFT");
    tsSwitchToolbarHide(state);
    EXPECT_FALSE(state.Hidden);
}

TEST(ToolbarState, MarkersAreWrittenAndDeletedInTheUserFolder) {
    test::TempDir dir;
    UserFolders folders = FoldersIn(dir);
    const std::string hidden = folders.config + "/tsh.ezh";
    const std::string left = folders.config + "/tsl.ezh";

    // Hidden with LEFT writes both markers into the config folder, each holding a blank and a
    // newline, and nothing beside the program; reading them back returns the same state.
    tsWriteToolbarMarkers(folders, {true, "LEFT"});
    EXPECT_EQ(ffgetFileAsString(hidden), " \n");
    EXPECT_EQ(ffgetFileAsString(left), " \n");
    EXPECT_FALSE(FileExists(folders.programFolder + "/tsh.ezh"));
    tsToolbarState read = tsGetSettings(folders, "TOP");
    EXPECT_TRUE(read.Hidden);
    EXPECT_EQ(read.Position, "LEFT");

    // Not hidden with TOP deletes both markers.
    tsWriteToolbarMarkers(folders, {false, "TOP"});
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(left));
    // Only LEFT keeps the left marker, so RIGHT also removes it.
    tsWriteToolbarMarkers(folders, {false, "RIGHT"});  // deleting what is not there is fine
    EXPECT_FALSE(FileExists(left));
    // Each marker follows its own value: hidden adds tsh.ezh without tsl.ezh.
    tsWriteToolbarMarkers(folders, {true, "TOP"});
    EXPECT_TRUE(FileExists(hidden));
    EXPECT_FALSE(FileExists(left));
}

TEST(ToolbarState, MarkerFailuresNameTheFile) {
    test::TempDir dir;
    UserFolders folders = FoldersIn(dir);
    // A marker beside the program would still hide the toolbar at the next start.
    dir.Write("program/tsh.ezh", " \n");
    try {
        // A hidden marker left beside the program must raise an Error whose text holds that
        // marker's full path.
        tsWriteToolbarMarkers(folders, {false, "TOP"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(folders.programFolder + "/tsh.ezh"), std::string::npos)
            << e.what();
    }
    // A config folder that is not a folder cannot take the marker.
    DeleteFile(folders.programFolder + "/tsh.ezh", true);
    // config now names a plain file, so tsl.ezh cannot be created in it and the Error names the
    // marker.
    folders.config = dir.Write("plainfile", "x");
    try {
        tsWriteToolbarMarkers(folders, {false, "LEFT"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("tsl.ezh"), std::string::npos) << e.what();
    }
}

TEST(ToolbarWorkArea, PlacesTheWorkAreaBesideTheToolbar) {
    struct {
        const char* position;
        tsWorkAreaInput in;
        tsRect area;
        tsRect tabs;
    } cases[] = {
        // Twips: a 12000 x 9000 inside, a band of 600, a side host of 1000, tabs of 300.
        {"TOP", {12000, 9000, 600, 0, 300}, {0, 600, 12000, 8100}, {0, 8700, 12000, 300}},
        {"TOP", {12000, 9000, 0, 0, 0}, {0, 0, 12000, 9000}, {0, 9000, 12000, 0}},
        {"LEFT", {12000, 9000, 0, 1000, 300}, {1000, 0, 11000, 8700}, {1000, 8700, 11000, 300}},
        {"LEFT", {12000, 9000, 450, 1000, 0}, {1000, 450, 11000, 8550}, {1000, 9000, 11000, 0}},
        {"BOTTOM", {12000, 9000, 600, 0, 300}, {0, 0, 12000, 8100}, {0, 8100, 12000, 300}},
        {"RIGHT", {12000, 9000, 0, 1000, 300}, {0, 0, 11000, 8700}, {0, 8700, 11000, 300}},
        {"", {12000, 9000, 600, 0, 300}, {0, 600, 12000, 8100}, {0, 8700, 12000, 300}},
        // A window smaller than its bars: the numbers are taken as absolute values.
        {"TOP", {500, 400, 600, 0, 300}, {0, 600, 500, 500}, {0, 100, 500, 300}},
        {"LEFT", {800, 9000, 0, 1000, 0}, {1000, 0, 200, 9000}, {1000, 9000, 200, 0}},
    };
    for (const auto& c : cases) {
        // Input fields are inner width, inner height, band height, side host width and tab height;
        // rectangles read left, top, width, height. For TOP the work area starts below the 600
        // band and is 9000 - 600 - 300 = 8100 high, with the tabs at 8700. LEFT keeps the band on
        // top, moves the area right by the 1000 side host and narrows it to 11000. An empty
        // position acts like TOP.
        tsWorkAreaPlacement p = tsPlaceWorkArea(c.position, c.in);
        EXPECT_EQ(p.WorkArea, c.area) << c.position << " " << c.in.InnerWidth;
        // In the small TOP case 400 - 600 - 300 = -500 becomes a height of 500, and the tabs sit
        // at 400 - 300 = 100.
        EXPECT_EQ(p.TabStrip, c.tabs) << c.position << " " << c.in.InnerWidth;
    }
    // Bottom and right: neither the work area nor the tabs reach into the toolbar.
    tsWorkAreaInput in{12000, 9000, 600, 1000, 300};
    tsWorkAreaPlacement bottom = tsPlaceWorkArea("BOTTOM", {12000, 9000, 600, 0, 300});
    // The tabs end at 8100 + 300 = 8400, exactly at the band's top edge.
    EXPECT_LE(bottom.TabStrip.Top + bottom.TabStrip.Height, in.InnerHeight - in.BandHeight);
    tsWorkAreaPlacement right = tsPlaceWorkArea("RIGHT", {12000, 9000, 0, 1000, 300});
    EXPECT_LE(right.WorkArea.Left + right.WorkArea.Width, in.InnerWidth - in.SideWidth);
    // Both the work area and the tabs end at 11000, the toolbar's left edge.
    EXPECT_LE(right.TabStrip.Left + right.TabStrip.Width, in.InnerWidth - in.SideWidth);
}

// Two menus: "Go" (shown) with entries inserted at orders 2, 1 and an entry off the toolbar;
// "Tools" (not shown) with one toolbar button.
tsMenuSettings TwoMenus(bool showButtonText) {
    tsMenuSettings settings;
    settings.ShowButtonText = showButtonText;
    // Menu ID 3 is shown; its entries are ID 4 at order 1, ID 7 at order 2, ID 9 at order 3 (menu
    // only) and ID 10 at order 4 (toolbar only), and ID 4's image is "NONE".
    tsMenu* go = settings.Menus().Add("&Go", 3);
    go->Show = true;
    go->MenuItems().Add("BUILTIN", "GO_SPINE_Next", "", "", "Next", "Next leaf", true, true, "Nxt",
                        "next.bmp", "", 7, 2);
    go->MenuItems().Add("BUILTIN", "GO_HOME", "", "", "Home", "Home page", true, true, "Hm", "NONE",
                        "", 4, 1);
    go->MenuItems().Add("BUILTIN", "DO_Stop", "", "", "Stop", "", true, false, "", "", "", 9, 3);
    go->MenuItems().Add("BUILTIN", "DO_Refresh", "", "", "Quiet", "", false, true, "Rf",
                        "refresh.bmp", "", 10, 4);
    // Tools has ID 5 and keeps Show false; its Quit entry is ID 1.
    tsMenu* tools = settings.Menus().Add("Tools", 5);
    tools->MenuItems().Add("BUILTIN", "DO_QUIT", "", "", "Quit", "Close", true, true, "Qt",
                           "quit.bmp", "", 1, 1);
    return settings;
}

std::vector<std::string> Keys(const std::vector<tsPlannedButton>& buttons) {
    std::vector<std::string> keys;
    for (const auto& b : buttons) keys.push_back(b.Key);
    return keys;
}

TEST(CommandBarPlan, RichModeMenusAndButtons) {
    tsMenuSettings settings = TwoMenus(false);
    // The flags after the settings are the toolbar's hidden flag and the plain-presentation flag.
    tsCommandBarPlan plan = tsPlanCommandBars(settings, false, false);
    ASSERT_TRUE(plan.Build);
    ASSERT_EQ(plan.Menus.size(), 1u);
    EXPECT_EQ(plan.Menus[0].Caption, "&Go");
    // A menu key is "m" plus the menu ID; an entry key is "i" plus the entry ID plus the menu key,
    // and a button key is "t" plus the same.
    EXPECT_EQ(plan.Menus[0].Key, "m3");
    ASSERT_EQ(plan.Menus[0].Entries.size(), 3u);  // in OrderIndex order, "Quiet" is off the menu
    EXPECT_EQ(plan.Menus[0].Entries[0].Key, "i4m3");
    EXPECT_EQ(plan.Menus[0].Entries[1].Key, "i7m3");
    EXPECT_EQ(plan.Menus[0].Entries[1].ImageData, "next.bmp");
    EXPECT_EQ(plan.Menus[0].Entries[2].Caption, "Stop");
    // The hidden menu still gives its button; without ShowButtonText captions are empty and
    // the tooltips stay.
    EXPECT_EQ(Keys(plan.Buttons), (std::vector<std::string>{"t4m3", "t7m3", "t10m3", "t1m5"}));
    // Buttons follow the menus in turn and OrderIndex within each menu, so t10m3 comes before the
    // hidden menu's t1m5.
    EXPECT_EQ(plan.Buttons[0].Caption, "");
    EXPECT_EQ(plan.Buttons[0].ToolTip, "Home page");
    EXPECT_EQ(plan.Buttons[3].ToolTip, "Close");
    // "NONE" counts as no image, while a file name counts as one.
    EXPECT_FALSE(tsHasImage(plan.Buttons[0].ImageData));
    EXPECT_TRUE(tsHasImage(plan.Buttons[1].ImageData));

    tsCommandBarPlan captions = tsPlanCommandBars(TwoMenus(true), false, false);
    EXPECT_EQ(captions.Buttons[1].Caption, "Nxt");

    // A hidden toolbar keeps the menus.
    tsCommandBarPlan hidden = tsPlanCommandBars(settings, true, false);
    // A hidden toolbar drops every button but keeps the menus.
    EXPECT_TRUE(hidden.Buttons.empty());
    EXPECT_EQ(hidden.Menus.size(), 1u);
}

TEST(CommandBarPlan, PlainModeAndNothingToShow) {
    tsCommandBarPlan plain = tsPlanCommandBars(TwoMenus(false), false, true);
    // The plain presentation builds no menus, only the same buttons in the same order, each
    // captioned with its toolbar text.
    EXPECT_TRUE(plain.Menus.empty());
    EXPECT_EQ(Keys(plain.Buttons), (std::vector<std::string>{"t4m3", "t7m3", "t10m3", "t1m5"}));
    EXPECT_EQ(plain.Buttons[0].Caption, "Hm");  // whatever ShowButtonText says

    // Nothing shown and no toolbar entry: nothing at all is built.
    tsMenuSettings quiet;
    tsMenu* menu = quiet.Menus().Add("Hidden", 1);
    menu->MenuItems().Add("BUILTIN", "DO_QUIT", "", "", "Quit", "", true, false, "", "", "");
    for (bool isPlain : {false, true}) {
        tsCommandBarPlan none = tsPlanCommandBars(quiet, false, isPlain);
        // With no menu shown and no entry on the toolbar, Build is false in both presentations.
        EXPECT_FALSE(none.Build);
        EXPECT_TRUE(none.Menus.empty());
        EXPECT_TRUE(none.Buttons.empty());
    }
}

TEST(PlainMenus, HeaderSlotsTakeTheShownMenus) {
    tsMenuSettings settings;
    // 23 menus with IDs 1 to 23, all shown except menu 2.
    for (int i = 1; i <= 23; ++i) {
        tsMenu* menu = settings.Menus().Add("Menu " + std::to_string(i), i);
        menu->Show = i != 2;
    }
    tsPlainMenus plain;
    // The 22 shown menus fill the twenty header slots in order (m1, m3, … m21); the two that do
    // not fit are returned by name.
    EXPECT_EQ(plain.FillHeaders(settings), (std::vector<std::string>{"Menu 22", "Menu 23"}));
    EXPECT_EQ(plain.Headers()[0].Key, "m1");
    EXPECT_EQ(plain.Headers()[1].Caption, "Menu 3");
    EXPECT_EQ(plain.Headers()[19].Key, "m21");
    for (const auto& slot : plain.Headers()) EXPECT_TRUE(slot.Visible);

    tsMenuSettings two = TwoMenus(false);
    // Refilling with one shown menu returns nothing left over, puts m3 in slot 0, and clears and
    // hides every other slot.
    EXPECT_TRUE(plain.FillHeaders(two).empty());
    EXPECT_EQ(plain.Headers()[0].Key, "m3");
    for (size_t h = 1; h < plain.Headers().size(); ++h) {
        EXPECT_FALSE(plain.Headers()[h].Visible);
        EXPECT_EQ(plain.Headers()[h].Caption, "");
        EXPECT_EQ(plain.Headers()[h].Key, "");
    }
}

TEST(PlainMenus, DropDownListsEntriesInInsertionOrder) {
    tsMenuSettings settings = TwoMenus(false);
    tsPlainMenus plain;
    // Insertion order (orders 2, 1, 3); the entry off the menu is left out.
    ASSERT_EQ(plain.FillDropDown(settings, "m3"), 3);
    EXPECT_EQ(plain.DropDown()[0].Caption, "Next");
    EXPECT_EQ(plain.DropDown()[0].Key, "t7m3");
    EXPECT_EQ(plain.DropDown()[1].Key, "t4m3");
    EXPECT_EQ(plain.DropDown()[2].Key, "t9m3");
    EXPECT_FALSE(plain.DropDown()[3].Visible);
    // RunKey takes a 1-based slot number; 0 and slots past the filled ones give nullopt.
    EXPECT_EQ(plain.RunKey(1), std::optional<std::string>("t7m3"));
    EXPECT_EQ(plain.RunKey(4), std::nullopt);
    EXPECT_EQ(plain.RunKey(0), std::nullopt);

    // 55 entries fill all 50 slots; only slots 1 to 40 run.
    tsMenu* big = settings.Menus().Add("Big", 8);
    for (int i = 1; i <= 55; ++i) {
        big->MenuItems().Add("BUILTIN", "DO_Stop", "", "", "E" + std::to_string(i), "", true, false,
                             "", "", "");
    }
    // Filling stops at 50 slots, so E51 to E55 are dropped; the entries took IDs 1 to 55 by
    // automatic numbering.
    EXPECT_EQ(plain.FillDropDown(settings, "m8"), 50);
    EXPECT_EQ(plain.DropDown()[49].Caption, "E50");
    EXPECT_EQ(plain.RunKey(40), std::optional<std::string>("t40m8"));
    // RunKey stops at slot 40 even though slots 41 to 50 are filled.
    EXPECT_EQ(plain.RunKey(41), std::nullopt);
    EXPECT_EQ(plain.RunKey(50), std::nullopt);

    // Refilling from a shorter menu hides the rest; a tag naming no menu fills nothing.
    EXPECT_EQ(plain.FillDropDown(settings, "m5"), 1);
    EXPECT_FALSE(plain.DropDown()[1].Visible);
    // "m99" names no menu and a bare "m" carries no number; both fill nothing and leave no slot
    // with a key to run.
    EXPECT_EQ(plain.FillDropDown(settings, "m99"), 0);
    EXPECT_EQ(plain.FillDropDown(settings, "m"), 0);
    EXPECT_EQ(plain.RunKey(1), std::nullopt);
}

}  // namespace
}  // namespace folia
