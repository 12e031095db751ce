#pragma once
// Where the work area and the layout tab strip lie inside the window once the toolbar is docked:
// pure arithmetic on lengths of one unit (twips or pixels), in the coordinates of the window's
// inside below its menu bar.

#include <string>

namespace folia {

struct tsRect {
    long Left = 0;
    long Top = 0;
    long Width = 0;
    long Height = 0;
    bool operator==(const tsRect&) const = default;
};

struct tsWorkAreaInput {
    long InnerWidth = 0;   // the window's inside
    long InnerHeight = 0;  // the window's inside, below the menu bar
    // Height of the band along the top edge; for "BOTTOM", of the band along the bottom edge.
    long BandHeight = 0;
    long SideWidth = 0;  // width of the side host for "LEFT" and "RIGHT"; 0 when it is not shown
    long TabHeight = 0;  // height of the layout tab strip; 0 when it is hidden
};

struct tsWorkAreaPlacement {
    tsRect WorkArea;  // the four numbers as absolute values
    tsRect TabStrip;  // along the lower edge of the work area
};

// "TOP": below the band, the full width. "LEFT": right of the side host, below the band.
// "BOTTOM": above the bottom band. "RIGHT": left of the side host, below the band. Any other
// position is placed as "TOP". The tab strip takes the height below the work area; neither
// overlaps the toolbar.
tsWorkAreaPlacement tsPlaceWorkArea(const std::string& position, const tsWorkAreaInput& in);

}  // namespace folia
