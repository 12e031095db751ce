// Placement arithmetic: frame rectangles, browser panes with their scroll column, the tree, tabs,
// and the window settings.

#include <gtest/gtest.h>

#include "layout/layout_geometry.h"
#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"
#include "layout/window_settings.h"
#include "startup/project_settings.h"

namespace folia {
namespace {

TEST(LayoutGeometry, RoundHalfEven) {
    struct {
        long long n, d;
        long expected;
    } cases[] = {{5, 10, 0},    {15, 10, 2},   {25, 10, 2},   {26, 10, 3},
                 {-5, 10, 0},   {-15, 10, -2}, {-14, 10, -1}, {50, 100, 0},
                 {150, 100, 2}, {0, 7, 0},     {99, 100, 1},  {49, 100, 0}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.n, c.d), c.expected) << c.n << "/" << c.d;
}

lyLayoutElement Element(int32_t id, int32_t top, int32_t left, int32_t width, int32_t height,
                        bool percent) {
    lyLayoutElement e;
    e.ID = id;
    e.ElementTop = top;
    e.ElementLeft = left;
    e.ElementWidth = width;
    e.ElementHeight = height;
    e.SizeAsPercentage = percent;
    e.AssociatedFrameID = "f";
    return e;
}

TEST(LayoutGeometry, FrameRectangleRules) {
    const lyRect work{300, 1200, 10010, 6006};
    struct Case {
        const char* what;
        lyLayoutElement element;
        bool fullScreen;
        bool toolbars;
        long layouts;
        lyRect expected;
    } cases[] = {
        {"twips stand as stored",
         Element(1, -40, 15, 700, 900, false),
         false,
         true,
         3,
         {15, -40, 700, 900}},
        {"0 0 100 100 covers the work area",
         Element(1, 0, 0, 100, 100, true),
         false,
         true,
         3,
         {0, 0, 10010, 6006}},
        // 10010 * 25 / 100 = 2502.5 -> 2502, 6006 * 25 / 100 = 1501.5 -> 1502 (halves to even)
        {"percent rounds halves to even",
         Element(3, 25, 25, 25, 25, true),
         false,
         false,
         2,
         {2502, 1502, 2502, 1502}},
        {"single layout, element 1",
         Element(1, 40, 10, 50, 10, true),
         false,
         true,
         1,
         {1001, 0, 5005, 6006 - 300}},
        {"single layout, element 2",
         Element(2, 40, 10, 50, 10, true),
         false,
         true,
         1,
         {1001, 6006 - 800, 5005, 800}},
        {"single layout, other element",
         Element(5, 40, 10, 50, 10, true),
         false,
         true,
         1,
         {1001, 0, 5005, 800}},
        {"single layout, twips untouched",
         Element(2, 40, 10, 50, 10, false),
         false,
         true,
         1,
         {10, 40, 50, 10}},
        // Full screen fills the work area exactly, whether the toolbars sit above it or not.
        {"full screen with toolbars",
         Element(1, 5, 5, 5, 5, false),
         true,
         true,
         2,
         {0, 0, 10010, 6006}},
        {"full screen without toolbars",
         Element(1, 5, 5, 5, 5, true),
         true,
         false,
         1,
         {0, 0, 10010, 6006}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameRectangle(c.element, work, c.fullScreen, c.toolbars, c.layouts), c.expected)
            << c.what;
    }
}

TEST(LayoutGeometry, BrowserPaneStacksScrollButtonsAndClamps) {
    const lyScrollColumn column{true, 255, 300, 300, 300};
    lyBrowserPlacement p = PlaceBrowserPane(5000, 4000, column);
    EXPECT_EQ(p.browser, (lyRect{0, 0, 4745, 4000}));
    EXPECT_TRUE(p.scrollShown);
    EXPECT_EQ(p.downButton.Top, 3700);
    EXPECT_EQ(p.setButton.Top, 3400);
    EXPECT_EQ(p.upButton.Top, 3100);
    EXPECT_EQ(p.upButton.Left, 4745);
    EXPECT_EQ(p.scrollBar, (lyRect{4745, 0, 255, 3100}));

    // A pane lower than the three buttons shows them overlapping at the top.
    p = PlaceBrowserPane(5000, 500, column);
    EXPECT_EQ(p.downButton.Top, 200);
    EXPECT_EQ(p.setButton.Top, 0);
    EXPECT_EQ(p.upButton.Top, 0);
    EXPECT_EQ(p.scrollBar.Height, 0);

    // Without the custom scroll bar the browser takes the whole width.
    p = PlaceBrowserPane(5000, 4000, lyScrollColumn{false, 255, 300, 300, 300});
    EXPECT_FALSE(p.scrollShown);
    EXPECT_EQ(p.browser, (lyRect{0, 0, 5000, 4000}));
}

TEST(LayoutGeometry, TreeAndLevelButtons) {
    lyTreePlacement t = PlaceTOC(3000, 200, 2);
    EXPECT_EQ(t.tree, (lyRect{0, 255, 3000, 0}));
    ASSERT_EQ(t.levelButtons.size(), 3u);
    EXPECT_EQ(t.levelButtons[2], (lyPoint{510, 0}));
    EXPECT_EQ(PlaceTOC(3000, 5000, 0).tree.Height, 4745);
}

TEST(LayoutGeometry, PlanSkipsElementsNamingUnknownFrames) {
    lyFrameSet frames;
    frames.Frames().Add("main");
    lyLayoutSet set;
    lyLayout* layout = set.Layouts().Add("ly1", "");
    layout->LayoutElements().Add(1, 0, 0, 50, 100, "main", true);
    layout->LayoutElements().Add(2, 0, 50, 50, 100, "gone", true);
    set.Layouts().Add("ly2", "");
    std::vector<std::string> skipped;
    auto plan = PlanLayout(frames, *layout, set, lyRect{0, 0, 2000, 1000}, true, &skipped);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].frame, frames.Frames().item("main"));
    EXPECT_EQ(plan[0].rect, (lyRect{0, 0, 1000, 1000}));
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("'gone'"), std::string::npos);
}

TEST(LayoutGeometry, TabStripNeedsTwoLayouts) {
    lyLayoutSet set;
    set.Layouts().Add("ly1", "One");
    EXPECT_FALSE(LayoutTabs(set).Visible);
    EXPECT_TRUE(LayoutTabs(set).Tabs.empty());
    set.Layouts().Add("b", "Two");
    set.Layouts().Add("a", "Three");
    lyTabStrip strip = LayoutTabs(set);
    EXPECT_TRUE(strip.Visible);
    EXPECT_EQ(strip.Tabs, (std::vector<lyTab>{{"ly1", "One"}, {"b", "Two"}, {"a", "Three"}}));
}

TEST(LayoutGeometry, DefaultBrowserOffsetAddsBordersWorkAreaAndPane) {
    EXPECT_EQ(
        GetDefaultBrowserOffset({1000, 500, 12000, 9000}, 11880, 8400, {0, 600, 0, 0}, {2000, 30}),
        (lyPoint{1000 + 120 + 0 + 2000, 500 + 600 + 600 + 30}));
    EXPECT_EQ(ProvisionalPanePosition(3), (lyPoint{600, 300}));
}

TEST(WindowSettings, SizeModesAndCentring) {
    struct Case {
        const char* mode;
        int32_t height, width, position;
        bool maximize, sizeChanged;
        long w, h;
        bool centre;
        long left, top;
    } cases[] = {
        {"percentage", 50, 50, 2, false, true, 9600, 5400, true, 4800, 2700},
        {"percentage", 33, 33, 0, false, true, 6336, 3564, false, 0, 0},
        {"specific", 4000, 6001, 2, false, true, 6001, 4000, true, 6600, 3400},
        // The restored size is centred when maximised.
        {"maximized", 0, 0, 2, true, false, 8000, 6000, true, 5600, 2400},
        {"Maximized", 0, 0, 1, false, false, 8000, 6000, false, 0, 0},
        {"", 50, 50, 0, false, false, 8000, 6000, false, 0, 0},
    };
    for (const auto& c : cases) {
        ProjectSettings p;
        p.WindowSizeMode = c.mode;
        p.WindowHeight = c.height;
        p.WindowWidth = c.width;
        p.WindowPosition = c.position;
        p.WindowStyle = 1;
        lyWindowGeometry g = WindowGeometry(p, 19200, 10800, 8000, 6000);
        EXPECT_EQ(g.Maximize, c.maximize) << c.mode;
        EXPECT_EQ(g.SizeChanged, c.sizeChanged) << c.mode;
        EXPECT_EQ(g.Width, c.w) << c.mode;
        EXPECT_EQ(g.Height, c.h) << c.mode;
        EXPECT_EQ(g.Centre, c.centre) << c.mode;
        if (c.centre) {
            EXPECT_EQ(g.Left, c.left) << c.mode;
            EXPECT_EQ(g.Top, c.top) << c.mode;
        }
        EXPECT_EQ(g.Style, 1);
    }
}

TEST(WindowSettings, Caption) {
    ProjectSettings p;
    p.Name = "Demo";
    EXPECT_EQ(WindowCaption(p), "Demo - powered by Folia Reader");
    p.WindowTitleBarText = "My Book";
    EXPECT_EQ(WindowCaption(p), "My Book");
}

}  // namespace
}  // namespace folia
