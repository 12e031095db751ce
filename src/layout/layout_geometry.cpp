/*
 * Turns layout elements into pixel rectangles and places the pieces inside panes. PlanLayout walks
 * a layout's elements, skips those whose frame is missing, and sizes each of the others with
 * FrameRectangle. FrameRectangle depends on the set's full-screen flag and on its number of
 * layouts. The other functions position browser scroll buttons, the contents tree, the layout tab
 * strip and the default browser's screen offset.
 */
#include "layout/layout_geometry.h"

#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"
#include "support/files.h"

namespace folia {

// Floor division followed by rounding half to even, with a positive denominator. Examples over
// 100: 250 gives 2, 350 gives 4, and -250 gives -2 (floor -3, remainder 50, odd, so rounded up).
long RoundHalfEven(long long numerator, long long denominator) {
    long long q = numerator / denominator;
    long long r = numerator % denominator;
    if (r < 0) {  // floor division
        r += denominator;
        --q;
    }
    const long long twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0))) ++q;
    return static_cast<long>(q);
}

lyRect FrameRectangle(const lyLayoutElement& element, const lyRect& workArea, bool fullScreen,
                      bool /*toolbarsShown*/, long layoutCount) {
    lyRect r;
    // Full screen: the frame fills the work area exactly, wherever the toolbars put it.
    if (fullScreen) return {0, 0, workArea.Width, workArea.Height};
    if (!element.SizeAsPercentage) {
        return {element.ElementLeft, element.ElementTop, element.ElementWidth,
                element.ElementHeight};
    }
    // Example: a work area 1000 wide with ElementLeft 25 gives Left 250.
    auto percent = [](long whole, int32_t value) {
        return RoundHalfEven(static_cast<long long>(whole) * value, 100);
    };
    r.Left = percent(workArea.Width, element.ElementLeft);
    r.Width = percent(workArea.Width, element.ElementWidth);
    // A set with a single layout uses fixed heights. With a work area 1000 high, element 1 gets
    // top 0 and height 700, element 2 gets top 200 and height 800, and any other element gets top
    // 0 and height 800.
    if (layoutCount == 1) {
        r.Top = element.ID == 2 ? workArea.Height - 800 : 0;
        r.Height = element.ID == 1 ? workArea.Height - 300 : 800;
    } else {
        r.Top = percent(workArea.Height, element.ElementTop);
        r.Height = percent(workArea.Height, element.ElementHeight);
    }
    return r;
}

lyPoint ProvisionalPanePosition(int32_t paneIndex) {
    // Pane 3 is placed at (600, 300).
    return {static_cast<long>(paneIndex) * 200, static_cast<long>(paneIndex) * 100};
}

lyBrowserPlacement PlaceBrowserPane(long paneWidth, long paneHeight, const lyScrollColumn& column) {
    lyBrowserPlacement p;
    long width = paneWidth;
    // The buttons stack upward from the bottom. Example: a pane 500 high with each button 20 high
    // puts down at 480, set at 460 and up at 440, and the bar fills the space from 0 to 440.
    if (column.custom) {
        width = paneWidth - column.scrollBarWidth;
        p.scrollShown = true;
        const long downTop = ClampToZero(paneHeight - column.downHeight);
        const long setTop = ClampToZero(downTop - column.setHeight);
        const long upTop = ClampToZero(setTop - column.upHeight);
        p.downButton = {width, downTop, column.scrollBarWidth, column.downHeight};
        p.setButton = {width, setTop, column.scrollBarWidth, column.setHeight};
        p.upButton = {width, upTop, column.scrollBarWidth, column.upHeight};
        p.scrollBar = {width, 0, column.scrollBarWidth, upTop};
    }
    p.browser = {0, 0, ClampToZero(width), paneHeight};
    return p;
}

lyTreePlacement PlaceTOC(long innerWidth, long innerHeight, int tocButtonLimit) {
    lyTreePlacement p;
    // The tree starts 255 below the top and leaves that band for the level buttons.
    p.tree = {0, 255, innerWidth, ClampToZero(innerHeight - 255)};
    // There are tocButtonLimit+1 buttons, 255 apart: a limit of 2 gives x positions 0, 255 and
    // 510, and a negative limit gives none.
    for (int k = 0; k <= tocButtonLimit; ++k) p.levelButtons.push_back({k * 255L, 0});
    return p;
}

std::vector<lyFramePlacement> PlanLayout(const lyFrameSet& frames, const lyLayout& layout,
                                         const lyLayoutSet& set, const lyRect& workArea,
                                         bool toolbarsShown, std::vector<std::string>* skipped) {
    std::vector<lyFramePlacement> plan;
    plan.reserve(static_cast<size_t>(layout.LayoutElements().Count()));
    for (const auto& element : layout.LayoutElements()) {
        lyFrame* frame = frames.Frames().item(element.AssociatedFrameID);
        if (!frame) {
            if (skipped) {
                skipped->push_back("layout '" + layout.ID() + "', element " +
                                   std::to_string(element.ID) + ": no frame has the ID '" +
                                   element.AssociatedFrameID + "'");
            }
            continue;
        }
        // The count passed in is that of the whole set, not of this layout, which selects the
        // single-layout heights in FrameRectangle.
        plan.push_back({frame, &element,
                        FrameRectangle(element, workArea, set.FullScreen(), toolbarsShown,
                                       set.Layouts().Count())});
    }
    return plan;
}

lyTabStrip LayoutTabs(const lyLayoutSet& set) {
    lyTabStrip strip;
    // With fewer than two layouts the strip stays hidden and has no tabs.
    if (set.Layouts().Count() < 2) return strip;
    strip.Visible = true;
    for (const auto& layout : set.Layouts())
        strip.Tabs.push_back({layout.ID(), layout.Description()});
    return strip;
}

lyPoint GetDefaultBrowserOffset(const lyRect& windowOuter, long innerWidth, long innerHeight,
                                const lyRect& workArea, const lyPoint& paneOffset) {
    // Adds the window position, the window's outer size minus its inner size on each axis, the
    // work-area origin and the pane's own offset.
    return {windowOuter.Left + (windowOuter.Width - innerWidth) + workArea.Left + paneOffset.X,
            windowOuter.Top + (windowOuter.Height - innerHeight) + workArea.Top + paneOffset.Y};
}

}  // namespace folia
