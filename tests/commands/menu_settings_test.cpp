// The menu and toolbar settings file and the operations on menus and entries.

#include <gtest/gtest.h>

#include "commands/ts_menu_settings.h"
#include "common/test_support.h"

namespace folia {
namespace {

// Settings file read by the first test; the expectations below pin its values, including the
// malformed ones that produce the five load problems.
const std::string kFixture = std::string(FOLIA_FIXTURES) + "/settings/defts.tbx";

// Collects entry IDs in the collection's own iteration order, which these tests treat as insertion
// order (file order after a load), not OrderIndex order.
std::vector<int32_t> IDs(const tsMenuItems& items) {
    std::vector<int32_t> ids;
    for (const auto& entry : items) ids.push_back(entry.ID);
    return ids;
}

// Same walk as IDs but over OrderIndex, so a test can compare both lists position by position.
std::vector<int32_t> Orders(const tsMenuItems& items) {
    std::vector<int32_t> orders;
    for (const auto& entry : items) orders.push_back(entry.OrderIndex);
    return orders;
}

TEST(MenuSettingsFile, LoadsValuesAndKeepsDefaultsForMalformedOnes) {
    test::RecordingUserInterface ui;
    tsMenuSettings settings;
    settings.Load(kFixture, &ui);

    EXPECT_EQ(settings.Position, "TOP");
    EXPECT_EQ(settings.BKGtype, "COLOR");
    EXPECT_EQ(settings.bkgColorRed, 200);
    EXPECT_EQ(settings.bkgColorGreen, 0);  // "oops" keeps the default
    EXPECT_EQ(settings.bkgColorBlue, 40);
    EXPECT_TRUE(settings.ShowButtonText);
    EXPECT_EQ(settings.MaskRed, 255);
    EXPECT_EQ(settings.MaskBlue, 255);

    // The menu with a clashing tsMid is skipped; item is by position, ItemByID by ID.
    ASSERT_EQ(settings.Menus().Count(), 3);
    // On tsMenus, item takes a 1-based position, so item(1) is the first menu kept while
    // ItemByID(1) is the menu whose ID is 1.
    EXPECT_EQ(settings.Menus().item(1)->Name, "File");
    EXPECT_EQ(settings.Menus().ItemByID(1)->Name, "Hidden");
    EXPECT_EQ(settings.Menus().item(3)->Name, "Third");
    EXPECT_EQ(settings.Menus().ItemByID(3)->Name, "Third");
    EXPECT_FALSE(settings.Menus().ItemByID(1)->Show);        // tsMshow missing
    EXPECT_EQ(settings.Menus().ItemByID(3)->OrderIndex, 3);  // empty order: next free

    // On tsMenuItems, by contrast, item takes an entry ID: item(12) and item(13) resolve although
    // the collection holds only three entries.
    const tsMenuItems& file = settings.Menus().ItemByID(4)->MenuItems();
    // Entries keep file order rather than being sorted by ID or by order.
    EXPECT_EQ(IDs(file), (std::vector<int32_t>{12, 3, 13}));
    EXPECT_EQ(Orders(file), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(file.item(12)->ActionData1, "DO_QUIT");
    EXPECT_TRUE(file.item(3)->ShowOnToolbar);  // "-1" is true
    const tsMenuItem* leaf = file.item(13);    // "x1" takes the next free ID
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->ActionData2, "17");
    EXPECT_EQ(leaf->ActionData3, "kept");
    EXPECT_EQ(leaf->KeyboardShortcut, "Ctrl+L");
    EXPECT_FALSE(leaf->ShowOnMenu);  // "yes" keeps false
    // Each loaded entry points back to the tsMenuItems that holds it, here the very object named
    // file.
    EXPECT_EQ(leaf->ParentMenuItems, &file);

    // Problems are kept one per bad value, while the interface receives a single message for the
    // whole load.
    EXPECT_EQ(settings.LoadProblems().size(), 5u);
    EXPECT_EQ(ui.messages.size(), 1u);
    // Orders 1, 2 and 4: the ordered view stops at the gap.
    EXPECT_EQ(IDs(file.itemsInOrder()), (std::vector<int32_t>{12, 3}));
    EXPECT_TRUE(settings.GetShow());
}

// Every field is set to a non-default value, including a negative mask, INT32_MAX, XML special
// characters and a vertical tab, then saved, reloaded and saved again to byte-identical text.
TEST(MenuSettingsFile, SaveLoadSaveKeepsEveryValue) {
    test::TempDir dir;
    tsMenuSettings settings;
    settings.Position = "LEFT";
    settings.BKGtype = "IMAGE";
    settings.bkgColorRed = 1;
    settings.bkgColorGreen = 2;
    settings.bkgColorBlue = 3;
    settings.MaskRed = -4;
    settings.MaskGreen = 5;
    settings.MaskBlue = 2147483647;
    // Arguments are name, ID and order, so this menu is pinned to ID 9 and order 2.
    tsMenu* menu = settings.Menus().Add("Go & <see>", 9, 2);
    menu->Show = true;
    // Entry arguments run: action type, three action data strings, name, tooltip, ShowOnMenu,
    // ShowOnToolbar, toolbar text, image, shortcut, then the optional ID and order; this entry is
    // ID 7 at order 3.
    menu->MenuItems().Add("LOADPAGE", "**ACTION**lrnresults", "a2", "a3", "Name\vwith tab", "Tip",
                          true, false, "Text", "home.bmp", "Alt+H", 7, 3);
    // With no ID or order given, the entry takes ID 8 and order 4, one past the greatest in its
    // menu, as item(8) confirms after the reload.
    menu->MenuItems().Add("GOTOSPINELEAF", "", "", "", "", "", false, true, "", "", "");
    // Takes ID 10, one past menu 9, which the reload checks at position 2.
    settings.Menus().Add("Empty");

    test::RecordingUserInterface ui;
    settings.Save(dir / "a.tbx", &ui);
    // Save reports exactly one progress text through the interface.
    EXPECT_EQ(ui.progressTexts, std::vector<std::string>{"Saving Menu Settings"});
    const std::string text = test::ReadFile(dir / "a.tbx");
    // The output begins with the root element, an empty initNode and two-space indentation, so the
    // final byte comparison also pins this layout.
    EXPECT_NE(text.find("<menuSettings_Global>\n  <initNode/>\n  <tsPos>LEFT"), std::string::npos);

    tsMenuSettings again;
    // A null interface is accepted on load as it is on save.
    again.Load(dir / "a.tbx", nullptr);
    EXPECT_TRUE(again.LoadProblems().empty());
    EXPECT_EQ(again.Position, "LEFT");
    EXPECT_EQ(again.BKGtype, "IMAGE");
    EXPECT_EQ(again.MaskRed, -4);
    EXPECT_EQ(again.MaskBlue, 2147483647);
    EXPECT_EQ(again.bkgColorBlue, 3);
    const tsMenu* m = again.Menus().ItemByID(9);
    ASSERT_NE(m, nullptr);
    // & and < survive the trip, so the name must be escaped on write for the file to load again.
    EXPECT_EQ(m->Name, "Go & <see>");
    EXPECT_EQ(m->OrderIndex, 2);
    EXPECT_TRUE(m->Show);
    const tsMenuItem* e = m->MenuItems().item(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ActionType, "LOADPAGE");
    EXPECT_EQ(e->ActionData1, "**ACTION**lrnresults");
    EXPECT_EQ(e->ActionData2, "a2");
    EXPECT_EQ(e->ActionData3, "a3");
    EXPECT_EQ(e->Name, "Name with tab");  // vertical tab written as a blank
    EXPECT_EQ(e->ToolTipText, "Tip");
    EXPECT_TRUE(e->ShowOnMenu);
    EXPECT_FALSE(e->ShowOnToolbar);
    EXPECT_EQ(e->ToolBarText, "Text");
    EXPECT_EQ(e->ImageData, "home.bmp");
    EXPECT_EQ(e->KeyboardShortcut, "Alt+H");
    EXPECT_EQ(e->OrderIndex, 3);
    EXPECT_EQ(m->MenuItems().item(8)->OrderIndex, 4);
    EXPECT_TRUE(m->MenuItems().item(8)->ShowOnToolbar);
    EXPECT_EQ(again.Menus().item(2)->ID, 10);

    // An empty path writes back to the file last loaded; equality with the first save shows that
    // nothing drifts across a load.
    again.Save("", nullptr);  // back to the loaded file
    EXPECT_EQ(test::ReadFile(dir / "a.tbx"), text);
}

TEST(MenuSettingsFile, MissingFileGivesNothingToShow) {
    tsMenuSettings settings;
    // A missing file is not an error: the menus simply stay empty.
    settings.Load("/nonexistent/defts.tbx", nullptr);
    EXPECT_EQ(settings.Menus().Count(), 0);
    EXPECT_FALSE(settings.GetShow());
    // A hidden menu still shows when one entry is a toolbar button.
    settings.Menus().Add("m")->MenuItems().Add("BUILTIN", "DO_QUIT", "", "", "", "", true, false,
                                               "", "", "");
    // The menu's Show is false and its only entry is on the menu but not the toolbar, so nothing
    // would display.
    EXPECT_FALSE(settings.GetShow());
    settings.Menus().item(1)->MenuItems().item(1)->ShowOnToolbar = true;
    // Setting the entry's toolbar flag alone turns GetShow true while the menu stays hidden.
    EXPECT_TRUE(settings.GetShow());
}

// Adds a menu "m" with one entry per given order; ID 0 lets each entry take the next free ID, so
// the entries get IDs 1, 2, 3 and so on in the order listed.
tsMenuItems& MenuWithOrders(tsMenus& menus, std::initializer_list<int32_t> orders) {
    tsMenu* menu = menus.Add("m");
    for (int32_t order : orders)
        menu->MenuItems().Add("BUILTIN", "", "", "", "", "", true, true, "", "", "", 0, order);
    return menu->MenuItems();
}

TEST(MenuItems, AddDefaultsAndRefusesHeldIDs) {
    tsMenus menus;
    tsMenuItems& items = MenuWithOrders(menus, {});
    items.Add("", "", "", "", "", "", false, false, "", "", "", 7, 0);
    tsMenuItem* next = items.Add("", "", "", "", "", "", false, false, "", "", "");
    // The next ID is one past the greatest held, 7, not the count plus one.
    EXPECT_EQ(next->ID, 8);
    // Order 2 follows the first entry, whose order 0 was left to be assigned.
    EXPECT_EQ(next->OrderIndex, 2);
    // A held ID is refused with nullptr and nothing is added, as Count shows.
    EXPECT_EQ(items.Add("", "", "", "", "", "", false, false, "", "", "", 7), nullptr);
    EXPECT_EQ(items.Count(), 2);
    // Menu "m" from MenuWithOrders holds ID 1, so the next menu gets 2; menus refuse a held ID in
    // the same way.
    EXPECT_EQ(menus.Add("n")->ID, 2);
    EXPECT_EQ(menus.Add("n", 2), nullptr);
}

// Beside an ID or order that is already the greatest whole number, a missing one takes the
// smallest free number instead of running past the greatest.
TEST(MenuSettingsFile, MissingNumbersBesideTheGreatestTakeTheSmallestFree) {
    test::TempDir dir;
    const std::string path = dir.Write("defts.tbx", R"(<?xml version="1.0"?>
<menuSettings_Global><tsMenus>
  <tsMenu><tsMname>A</tsMname><tsMid>2147483647</tsMid><tsMorderIndex>2147483647</tsMorderIndex>
    <tsMenuItems>
      <tsMenuItem><tsName>x</tsName><tsID>2147483647</tsID><tsOrder>2147483647</tsOrder></tsMenuItem>
      <tsMenuItem><tsName>y</tsName><tsID>1</tsID><tsOrder>1</tsOrder></tsMenuItem>
      <tsMenuItem><tsName>z</tsName></tsMenuItem>
    </tsMenuItems></tsMenu>
  <tsMenu><tsMname>B</tsMname></tsMenu>
</tsMenus></menuSettings_Global>)");
    tsMenuSettings settings;
    settings.Load(path, nullptr);
    ASSERT_EQ(settings.Menus().Count(), 2);
    const tsMenuItems& items = settings.Menus().ItemByID(2147483647)->MenuItems();
    // z takes 2 because 2147483647 and 1 are already held and 2 is the smallest free number;
    // orders follow the same rule.
    EXPECT_EQ(IDs(items), (std::vector<int32_t>{2147483647, 1, 2}));
    EXPECT_EQ(Orders(items), (std::vector<int32_t>{2147483647, 1, 2}));
    ASSERT_NE(settings.Menus().ItemByID(1), nullptr);
    EXPECT_EQ(settings.Menus().ItemByID(1)->Name, "B");
    // B takes 1 for both its ID and its order, because A holds only the greatest value.
    EXPECT_EQ(settings.Menus().ItemByID(1)->OrderIndex, 1);
    // Falling back to the smallest free number is not counted as a load problem.
    EXPECT_TRUE(settings.LoadProblems().empty());
}

TEST(MenuItems, RemoveClosesTheGap) {
    struct Case {
        std::initializer_list<int32_t> orders;
        int32_t removeID;
        std::vector<int32_t> expected;  // orders of the remaining entries, insertion order
    } cases[] = {
        {{1, 2, 3, 4}, 2, {1, 2, 3}},    {{1, 2, 3, 4}, 4, {1, 2, 3}},
        {{1, 2, 3, 4}, 9, {1, 2, 3, 4}},  // absent ID
        {{1, 2, 4, 5}, 1, {1, 4, 5}},     // the walk stops at the first free place
        {{3, 1, 2}, 2, {2, 1}},
    };
    for (const auto& c : cases) {
        tsMenus menus;
        tsMenuItems& items = MenuWithOrders(menus, c.orders);
        // Removing lowers by one the entry one order above the removed one, then the next, until
        // an order is missing: {1,2,4,5} minus order 1 moves only the 2, giving 1, 4, 5; {3,1,2}
        // minus ID 2 (order 1) turns 2 and 3 into 1 and 2.
        items.Remove(c.removeID);
        EXPECT_EQ(Orders(items), c.expected) << "remove " << c.removeID;
        // The removed ID no longer resolves, and an absent ID changes nothing.
        EXPECT_EQ(items.item(c.removeID), nullptr);
    }
}

TEST(MenuItems, ItemsInOrder) {
    struct Case {
        std::initializer_list<int32_t> orders;
        std::vector<int32_t> expectedIDs;
    } cases[] = {
        {{2, 1, 3}, {2, 1, 3}},
        {{1, 2, 4}, {1, 2}},
        {{3, 3, 4}, {1, 3}},  // a shared order
                              // shows its first
                              // entry
        {{49, 50, 51}, {1, 2, 3}},
        {{50, 51}, {}},
        {{5, 6, 8}, {1, 2}},
        {{-1, 1}, {2}},
    };
    for (const auto& c : cases) {
        tsMenus menus;
        tsMenuItems& items = MenuWithOrders(menus, c.orders);
        // As the cases expect, the view starts at the first order present among 1 to 49 and
        // follows consecutive orders until one is missing: {5,6,8} gives IDs 1 and 2, stopping at
        // the absent 7; {49,50,51} starts at 49, while {50,51} has nothing below 50 and gives
        // nothing; -1 is passed over; of entries sharing an order, only the first joins.
        tsMenuItems view = items.itemsInOrder();
        EXPECT_EQ(IDs(view), c.expectedIDs);
        // The view shares the entries: a change shows in the menu.
        if (view.Count() > 0) {
            // The view holds the same entries, not copies, so a rename through it shows up in the
            // owning collection.
            view.item(c.expectedIDs[0])->Name = "changed";
            EXPECT_EQ(items.item(c.expectedIDs[0])->Name, "changed");
        }
    }
}

TEST(MenuItems, MoveUpAndDown) {
    tsMenus menus;
    tsMenuItems& items = MenuWithOrders(menus, {1, 2, 3});
    // The entry at the lowest order cannot move up and the one at the highest cannot move down;
    // both calls return false and leave all orders untouched.
    EXPECT_FALSE(items.item(1)->MoveUp());
    EXPECT_FALSE(items.item(3)->MoveDown());
    EXPECT_EQ(Orders(items), (std::vector<int32_t>{1, 2, 3}));
    // A move swaps orders with the entry one order away: ID 3 at order 3 trades with ID 2 at order
    // 2.
    EXPECT_TRUE(items.item(3)->MoveUp());
    EXPECT_EQ(Orders(items), (std::vector<int32_t>{1, 3, 2}));
    // ID 1 at order 1 trades with ID 3, now at order 2, which leaves orders 2, 3, 1 by ID and the
    // ordered view 3, 1, 2.
    EXPECT_TRUE(items.item(1)->MoveDown());
    EXPECT_EQ(Orders(items), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(IDs(items.itemsInOrder()), (std::vector<int32_t>{3, 1, 2}));
    // No neighbour across a gap.
    tsMenuItems& gap = MenuWithOrders(menus, {1, 3});
    // ID 2 sits at order 3 and no entry has order 2, so MoveUp fails instead of jumping to order
    // 1.
    EXPECT_FALSE(gap.item(2)->MoveUp());
}

}  // namespace
}  // namespace folia
