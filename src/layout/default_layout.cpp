/*
 * Fills an empty frame set and layout set with the reader's built-in arrangement. AddDefaultFrames
 * creates a page frame and a contents frame. AddDefaultLayouts then looks the frames up by type,
 * not by ID, and builds the layouts from whichever of them it finds, so it must run after the
 * frames exist.
 */
#include "layout/default_layout.h"

namespace folia {

namespace {

const lyFrame* FirstFrameOfType(const lyFrameSet& frames, const std::string& type) {
    for (const lyFrame& frame : frames.Frames()) {
        if (frame.FrameType() == type) return &frame;
    }
    return nullptr;
}

constexpr int32_t kTreePercent = 25;

}  // namespace

void AddDefaultFrames(lyFrameSet& frames) {
    // The frame is set up only when Add returns one.
    if (lyFrame* page = frames.Frames().Add(kDefaultPageFrameID)) {
        page->SetFrameType("defaultBrowser");
        page->Browser().SetInUse(true);
    }
    if (lyFrame* tree = frames.Frames().Add(kDefaultTreeFrameID)) tree->SetFrameType("TOC");
}

void AddDefaultLayouts(lyLayoutSet& layouts, const lyFrameSet& frames) {
    const lyFrame* page = FirstFrameOfType(frames, "defaultBrowser");
    if (!page) return;
    const lyFrame* tree = FirstFrameOfType(frames, "TOC");
    if (tree) {
        if (lyLayout* both = layouts.Layouts().Add("ly1", "Contents and page")) {
            // Both elements are placed in percent: the tree takes width 25 from left 0, and the
            // page takes width 75 from left 25, each at the full height of 100.
            both->LayoutElements().Add(1, 0, 0, kTreePercent, 100, tree->ID(), true);
            both->LayoutElements().Add(2, 0, kTreePercent, 100 - kTreePercent, 100, page->ID(),
                                       true);
        }
    }
    // The page-alone layout is named "ly2" when the split layout exists, and "ly1" otherwise.
    if (lyLayout* alone = layouts.Layouts().Add(tree ? "ly2" : "ly1", "Page")) {
        alone->LayoutElements().Add(1, 0, 0, 100, 100, page->ID(), true);
    }
}

}  // namespace folia
