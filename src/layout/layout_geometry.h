#pragma once
// The placement arithmetic of the main window's panes, free of any window system: frame
// rectangles from a work area and a layout, the browser pane with its scroll column, the
// table-of-contents tree, the layout tab strip and the default browser's screen offset.
// All lengths are twips.

#include <cstdint>
#include <string>
#include <vector>

namespace folia {

struct lyLayoutElement;
class lyLayout;
class lyLayoutSet;
class lyFrame;
class lyFrameSet;

struct lyRect {
    long Left = 0;
    long Top = 0;
    long Width = 0;
    long Height = 0;
    bool operator==(const lyRect&) const = default;
};

struct lyPoint {
    long X = 0;
    long Y = 0;
    bool operator==(const lyPoint&) const = default;
};

// numerator / denominator rounded to the nearest integer, halves to even (denominator > 0).
long RoundHalfEven(long long numerator, long long denominator);

// The rectangle of one layout element's frame, relative to the work area's top-left corner.
// fullScreen: FullScreen of the layout set (the frame then covers the whole work area);
// toolbarsShown: GetShow of the menu settings, which moves the work area but not the frames
// inside it; layoutCount: number of layouts of the set (one layout selects the fixed
// single-layout rule).
lyRect FrameRectangle(const lyLayoutElement& element, const lyRect& workArea, bool fullScreen,
                      bool toolbarsShown, long layoutCount);

// The provisional position a new frame pane gets before the first layout is drawn.
lyPoint ProvisionalPanePosition(int32_t paneIndex);

// The sizes of the scroll column of one browser pane.
struct lyScrollColumn {
    bool custom = true;  // false when ScrollSetDoNotUseCustom is set
    long scrollBarWidth = 0;
    long upHeight = 0;
    long setHeight = 0;
    long downHeight = 0;
};

struct lyBrowserPlacement {
    lyRect browser;
    bool scrollShown = false;  // scroll bar and buttons
    lyRect scrollBar;
    lyRect upButton;
    lyRect setButton;
    lyRect downButton;
};

// Places a browser pane and its scroll column inside a frame pane of the given size: the buttons
// stack upwards from the bottom (clamped at 0), the scroll bar fills the height above them.
lyBrowserPlacement PlaceBrowserPane(long paneWidth, long paneHeight, const lyScrollColumn& column);

struct lyTreePlacement {
    lyRect tree;
    std::vector<lyPoint> levelButtons;  // cmdTOC1 elements 0 .. TOCbuttonLimit
};

// Places the table-of-contents tree and its level buttons inside the TOC frame's pane.
lyTreePlacement PlaceTOC(long innerWidth, long innerHeight, int tocButtonLimit);

struct lyFramePlacement {
    lyFrame* frame = nullptr;
    const lyLayoutElement* element = nullptr;
    lyRect rect;
};

// Every element of the layout, in order, with the frame it names and its rectangle. Elements that
// name no frame of the set are left out and described in `skipped` when given.
std::vector<lyFramePlacement> PlanLayout(const lyFrameSet& frames, const lyLayout& layout,
                                         const lyLayoutSet& set, const lyRect& workArea,
                                         bool toolbarsShown,
                                         std::vector<std::string>* skipped = nullptr);

struct lyTab {
    std::string Key;      // layout ID
    std::string Caption;  // layout description
    bool operator==(const lyTab&) const = default;
};

struct lyTabStrip {
    bool Visible = false;  // hidden with height 0 for fewer than two layouts
    std::vector<lyTab> Tabs;
};

lyTabStrip LayoutTabs(const lyLayoutSet& set);

// The screen position of the default browser's frame pane: window position, plus its border and
// caption (outer minus inner size), plus the work area's and the pane's own offsets.
lyPoint GetDefaultBrowserOffset(const lyRect& windowOuter, long innerWidth, long innerHeight,
                                const lyRect& workArea, const lyPoint& paneOffset);

}  // namespace folia
