#pragma once
// The reader's own frames and layouts for a publication whose config folder has no frame set
// file (deffset.ezh) or no layout set file (deflyset.ezh): the contents tree beside one page
// pane, and the page pane alone.

#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"

namespace folia {

inline constexpr const char* kDefaultPageFrameID = "page";
inline constexpr const char* kDefaultTreeFrameID = "contents";

// Adds a "defaultBrowser" frame with a browser pane and, after it, a "TOC" frame.
void AddDefaultFrames(lyFrameSet& frames);

// Adds the layouts for the frame set's first "defaultBrowser" frame and first "TOC" frame:
// "ly1" with the tree on the left quarter and the page on the rest, and "ly2" with the page
// alone (two layouts, so both are placed by their percentages and chosen by the tab strip).
// Without a "TOC" frame only the page layout is added, as "ly1"; without a "defaultBrowser"
// frame nothing is added.
void AddDefaultLayouts(lyLayoutSet& layouts, const lyFrameSet& frames);

}  // namespace folia
