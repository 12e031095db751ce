/*
 * Computes the work area rectangle from the dock position, then places the tab strip directly
 * under it.
 */
#include "commands/ts_toolbar_work_area.h"

#include <cstdlib>

namespace folia {

tsWorkAreaPlacement tsPlaceWorkArea(const std::string& position, const tsWorkAreaInput& in) {
    tsRect area;
    long bottomBand = 0;
    if (position == "LEFT") {
        // For example, InnerWidth 800, InnerHeight 600, BandHeight 40, SideWidth 100 and TabHeight
        // 20 give the area {100, 40, 700, 540} and a tab strip at {100, 580, 700, 20}.
        area = {in.SideWidth, in.BandHeight, in.InnerWidth - in.SideWidth,
                in.InnerHeight - in.TabHeight - in.BandHeight};
    } else if (position == "RIGHT") {
        area = {0, in.BandHeight, in.InnerWidth - in.SideWidth,
                in.InnerHeight - in.TabHeight - in.BandHeight};
    } else if (position == "BOTTOM") {
        area = {0, 0, in.InnerWidth, in.InnerHeight - in.BandHeight - in.TabHeight};
        // Only the bottom position raises the tab strip by the band; with the numbers above, its
        // top becomes 600 - 40 - 20 = 540.
        bottomBand = in.BandHeight;
    } else {
        area = {0, in.BandHeight, in.InnerWidth, in.InnerHeight - in.BandHeight - in.TabHeight};
    }
    tsWorkAreaPlacement placement;
    // The absolute values keep the numbers non-negative when the bands are larger than the
    // window's inside.
    placement.WorkArea = {std::labs(area.Left), std::labs(area.Top), std::labs(area.Width),
                          std::labs(area.Height)};
    placement.TabStrip = {placement.WorkArea.Left, in.InnerHeight - bottomBand - in.TabHeight,
                          placement.WorkArea.Width, in.TabHeight};
    return placement;
}

}  // namespace folia
