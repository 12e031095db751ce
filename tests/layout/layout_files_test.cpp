// Frame set and layout set files: reading, the rules for duplicates and bad numbers, round trips.

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"
#include "support/files.h"

namespace folia {
namespace {

const std::string kFixtures = std::string(FOLIA_FIXTURES) + "/settings";

bool ProblemMentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(FrameSetFile, LoadsFramesInFileOrderAndSkipsDuplicates) {
    test::RecordingUserInterface ui;
    lyFrameSet set;
    set.Load(kFixtures + "/deffset.ezh", &ui);

    ASSERT_EQ(set.Frames().Count(), 5);
    const char* ids[] = {"main", "toc", "side", "second", "banner"};
    for (long i = 0; i < 5; ++i) EXPECT_EQ(set.Frames().item(i + 1)->ID(), ids[i]);

    // The duplicate "toc" keeps the first entry.
    EXPECT_EQ(set.Frames().item("toc")->FrameType(), "TOC");
    EXPECT_EQ(set.Frames().item("side")->DefaultPage(), "search\\db.htm");

    struct {
        const char* id;
        bool inUse;
    } browsers[] = {
        {"main", true}, {"toc", false}, {"side", true}, {"second", true}, {"banner", false}};
    for (const auto& b : browsers)
        EXPECT_EQ(set.Frames().item(b.id)->Browser().InUse(), b.inUse) << b.id;

    // Two problems: the duplicate frame and the unreadable HasBrowser, shown in one message.
    ASSERT_EQ(set.LoadProblems().size(), 2u);
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "lyfID 'toc'"));
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "HasBrowser 'maybe'"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("deffset.ezh"), std::string::npos);
}

TEST(FrameSetFile, LookupsFollowCollectionOrder) {
    lyFrameSet set;
    set.Load(kFixtures + "/deffset.ezh", nullptr);

    // Two "defaultBrowser" frames: the first one wins.
    EXPECT_EQ(set.DefaultBrowserObject(), &set.Frames().item("main")->Browser());
    EXPECT_EQ(set.TOCframe(), set.Frames().item("toc"));

    set.Frames().item("main")->Browser().SetAssocBrowserControlIndex(0);
    set.Frames().item("side")->Browser().SetAssocBrowserControlIndex(1);
    set.Frames().item("second")->Browser().SetAssocBrowserControlIndex(1);
    set.Frames().item("banner")->Browser().SetAssocBrowserControlIndex(2);
    EXPECT_EQ(set.BrowserByAssocIndex(1), &set.Frames().item("side")->Browser());
    // "banner" has index 2 but no browser in use.
    EXPECT_EQ(set.BrowserByAssocIndex(2), nullptr);

    lyFrameSet none;
    none.Frames().Add("a")->SetFrameType("DefaultBrowser");
    EXPECT_EQ(none.DefaultBrowserObject(), nullptr);
    EXPECT_EQ(none.TOCframe(), nullptr);
}

TEST(FrameSetFile, BrowserObjectsComeFromTheFactory) {
    struct Counting : lyBrowserState {};
    int made = 0;
    lyFrameSet set([&](lyFrame&) {
        ++made;
        return std::make_unique<Counting>();
    });
    set.Load(kFixtures + "/deffset.ezh", nullptr);
    EXPECT_EQ(made, 5);  // no browser object is made for the refused duplicate
    EXPECT_NE(dynamic_cast<Counting*>(set.DefaultBrowserObject()), nullptr);
}

TEST(FrameSetFile, SaveLoadSaveKeepsEveryValue) {
    test::TempDir dir;
    lyFrameSet set;
    set.Load(kFixtures + "/deffset.ezh", nullptr);
    test::RecordingUserInterface ui;
    set.Save(dir / "out.ezh", &ui);
    EXPECT_EQ(ui.progressTexts, std::vector<std::string>{"Saving Frame Settings"});
    EXPECT_EQ(ui.progressHidden, 1);

    const std::string first = test::ReadFile(dir / "out.ezh");
    EXPECT_NE(first.find("<lyFrameSet_Standard>\n  <initNode/>"), std::string::npos) << first;
    // HasBrowser is written only for frames whose browser is in use.
    EXPECT_EQ(first.find("<HasBrowser>False"), std::string::npos);

    lyFrameSet again;
    again.Load(dir / "out.ezh", nullptr);
    ASSERT_EQ(again.Frames().Count(), set.Frames().Count());
    for (long i = 1; i <= set.Frames().Count(); ++i) {
        const lyFrame* a = set.Frames().item(i);
        const lyFrame* b = again.Frames().item(i);
        EXPECT_EQ(a->ID(), b->ID());
        EXPECT_EQ(a->FrameType(), b->FrameType());
        EXPECT_EQ(a->DefaultPage(), b->DefaultPage());
        EXPECT_EQ(a->Browser().InUse(), b->Browser().InUse());
    }
    // Silent save without a path writes back to the loaded file.
    ui.progressTexts.clear();
    again.Save("", &ui, true);
    EXPECT_TRUE(ui.progressTexts.empty());
    EXPECT_EQ(test::ReadFile(dir / "out.ezh"), first);
}

TEST(FrameSetFile, MissingAndMalformedFilesGiveAnEmptySet) {
    test::TempDir dir;
    test::RecordingUserInterface ui;
    lyFrameSet missing;
    missing.Load(dir / "none.ezh", &ui);
    EXPECT_EQ(missing.Frames().Count(), 0);
    EXPECT_TRUE(ui.messages.empty());

    lyFrameSet broken;
    broken.Load(dir.Write("bad.ezh", "<lyFrameSet_Standard><lyFrames>"), &ui);
    EXPECT_EQ(broken.Frames().Count(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("XML Parser Error:", 0), 0u);
}

TEST(LayoutSetFile, LoadsLayoutsAndSkipsBadElements) {
    test::RecordingUserInterface ui;
    lyLayoutSet set;
    set.Load(kFixtures + "/deflyset.ezh", &ui);

    EXPECT_FALSE(set.FullScreen());
    ASSERT_EQ(set.Layouts().Count(), 2);
    const lyLayout* ly1 = set.Layouts().item("ly1");
    ASSERT_NE(ly1, nullptr);
    EXPECT_EQ(ly1->Description(), "Reading");
    // The duplicate lyLEid 2 and the element with a non-numeric height and a missing left are
    // skipped; the "comment" child is not an element.
    ASSERT_EQ(ly1->LayoutElements().Count(), 2);
    EXPECT_EQ(ly1->LayoutElements().item(2)->ElementLeft, 25);

    // A child of lyLayouts named otherwise is still a layout.
    const lyLayout* ly2 = set.Layouts().item(2L);
    ASSERT_NE(ly2, nullptr);
    EXPECT_EQ(ly2->ID(), "ly2");
    const lyLayoutElement* e = ly2->LayoutElements().item(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ElementTop, -30);
    EXPECT_FALSE(e->SizeAsPercentage);

    ASSERT_EQ(set.LoadProblems().size(), 3u);
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "lyLEid 2"));
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "lyLEeleLeft (missing)"));
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "lyLEeleHeight 'ten'"));
    EXPECT_TRUE(ProblemMentions(set.LoadProblems(), "layout 3 (lyLid 'ly1')"));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(LayoutSetFile, SaveLoadRoundTripKeepsEveryValue) {
    test::TempDir dir;
    lyLayoutSet set;
    set.SetFullScreen(true);
    lyLayout* a = set.Layouts().Add("ly1", "Everything <& \"quoted\">");
    a->LayoutElements().Add(1, 0, 0, 100, 100, "main", true);
    a->LayoutElements().Add(-5, -2147483647 - 1, 2147483647, 7, 9, "", false);
    set.Layouts().Add("ly2", "");
    set.Save(dir / "ly.ezh", nullptr);

    lyLayoutSet again;
    again.Load(dir / "ly.ezh", nullptr);
    EXPECT_TRUE(again.LoadProblems().empty());
    EXPECT_TRUE(again.FullScreen());
    ASSERT_EQ(again.Layouts().Count(), 2);
    EXPECT_EQ(again.Layouts().item("ly1")->Description(), "Everything <& \"quoted\">");
    const lyLayoutElement* e = again.Layouts().item("ly1")->LayoutElements().item(-5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ElementTop, -2147483647 - 1);
    EXPECT_EQ(e->ElementLeft, 2147483647);
    EXPECT_EQ(e->ElementWidth, 7);
    EXPECT_EQ(e->ElementHeight, 9);
    EXPECT_FALSE(e->SizeAsPercentage);
    EXPECT_EQ(again.Layouts().item("ly1")->LayoutElements().itemAt(1)->AssociatedFrameID, "main");
    EXPECT_EQ(again.Layouts().item("ly2")->LayoutElements().Count(), 0);

    again.Save(dir / "ly2.ezh", nullptr);
    EXPECT_EQ(test::ReadFile(dir / "ly2.ezh"), test::ReadFile(dir / "ly.ezh"));
    EXPECT_NE(test::ReadFile(dir / "ly.ezh").find("<initNode/>\n  <FullScreen>True"),
              std::string::npos);
}

TEST(LayoutSetFile, StartLayoutFallsBackToTheFirst) {
    lyLayoutSet set;
    EXPECT_EQ(set.StartLayout("ly1"), nullptr);
    lyLayout* first = set.Layouts().Add("a", "");
    lyLayout* ly1 = set.Layouts().Add("ly1", "");
    EXPECT_EQ(set.StartLayout("ly1"), ly1);
    EXPECT_EQ(set.StartLayout("ly9"), first);
}

}  // namespace
}  // namespace folia
