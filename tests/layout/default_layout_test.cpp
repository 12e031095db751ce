#include "layout/default_layout.h"

#include <gtest/gtest.h>

#include "layout/layout_geometry.h"

namespace folia {
namespace {

TEST(DefaultLayout, TreeBesideThePageAndThePageAlone) {
    lyFrameSet frames([](lyFrame&) { return std::make_unique<lyBrowserState>(); });
    AddDefaultFrames(frames);
    ASSERT_NE(frames.DefaultBrowserObject(), nullptr);
    EXPECT_TRUE(frames.DefaultBrowserObject()->InUse());
    ASSERT_NE(frames.TOCframe(), nullptr);
    // The page frame comes first, so that the tree finds the spine the page loaded.
    EXPECT_EQ(frames.Frames().item(1L)->FrameType(), "defaultBrowser");

    lyLayoutSet layouts;
    AddDefaultLayouts(layouts, frames);
    ASSERT_EQ(layouts.Layouts().Count(), 2);
    const lyRect work{0, 0, 12000, 8000};
    auto both = PlanLayout(frames, *layouts.StartLayout("ly1"), layouts, work, true);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].frame->FrameType(), "TOC");
    EXPECT_EQ(both[0].rect, (lyRect{0, 0, 3000, 8000}));
    EXPECT_EQ(both[1].rect, (lyRect{3000, 0, 9000, 8000}));
    auto alone = PlanLayout(frames, *layouts.Layouts().item("ly2"), layouts, work, true);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].rect, work);
}

TEST(DefaultLayout, LayoutsFollowTheFramesThereAre) {
    lyFrameSet pageOnly([](lyFrame&) { return std::make_unique<lyBrowserState>(); });
    pageOnly.Frames().Add("main")->SetFrameType("defaultBrowser");
    lyLayoutSet layouts;
    AddDefaultLayouts(layouts, pageOnly);
    ASSERT_EQ(layouts.Layouts().Count(), 1);
    EXPECT_EQ(layouts.StartLayout("ly1")->LayoutElements().itemAt(1)->AssociatedFrameID, "main");

    lyFrameSet none;
    lyLayoutSet empty;
    AddDefaultLayouts(empty, none);
    EXPECT_EQ(empty.Layouts().Count(), 0);
}

}  // namespace
}  // namespace folia
