/*
 * Tests three stores kept in text files across sessions: the recent publications list, reading
 * positions per publication and recent searches per publication. It also tests the zoom step. Each
 * store is filled with Load, changed with Add, Put or Remove, and written with Save. The checks
 * then load a fresh instance from the same file. Publications are matched by file identity, so a
 * path through a parent step or a symbolic link finds the same entry.
 */
#include "startup/recent_publications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/test_support.h"
#include "support/files.h"

namespace folia {
namespace {

TEST(RecentPublications, MostRecentFirstOnceEachAtMostTen) {
    test::TempDir dir;
    const std::string file = JoinPath(dir.path(), "recent.txt");
    RecentPublications recent;
    recent.Load(file);
    EXPECT_TRUE(recent.Items().empty());
    // Twelve publications in order p0 to p11, two more than the ten the list keeps, so the two
    // oldest must drop off.
    for (int i = 0; i < 12; ++i) recent.Add(JoinPath(dir.path(), "p" + std::to_string(i) + ".ezp"));
    // Opening one again by another name of the same file moves it to the front.
    recent.Add(dir.path() + "/sub/../p5.ezp");
    recent.Save();

    RecentPublications again;
    again.Load(file);
    ASSERT_EQ(again.Items().size(), RecentPublications::kMaxRecent);
    // Items hold ProjectIdentity values, not the text passed to Add, which is why the expectations
    // go through ProjectIdentity.
    EXPECT_EQ(again.Items()[0], ProjectIdentity(JoinPath(dir.path(), "p5.ezp")));
    EXPECT_EQ(again.Items()[1], ProjectIdentity(JoinPath(dir.path(), "p11.ezp")));
    EXPECT_EQ(std::count(again.Items().begin(), again.Items().end(), again.Items()[0]), 1);
    // The two oldest fell off the end.
    for (const std::string& item : again.Items()) {
        EXPECT_EQ(item.find("/p0.ezp"), std::string::npos);
        EXPECT_EQ(item.find("/p1.ezp"), std::string::npos);
    }
    // Remove accepts a plain path and finds the entry by identity.
    again.Remove(JoinPath(dir.path(), "p5.ezp"));
    EXPECT_EQ(again.Items().size(), RecentPublications::kMaxRecent - 1);
}

TEST(ReadingPositions, KeptPerPublicationByFileIdentity) {
    test::TempDir dir;
    const std::string a = JoinPath(dir.path(), "a.ezp");
    const std::string link = JoinPath(dir.path(), "link.ezp");
    WriteFileAsString(a, "<x/>");
    ASSERT_EQ(symlink(a.c_str(), link.c_str()), 0);
    const std::string store = JoinPath(dir.path(), "positions.txt");

    ReadingPositions positions;
    positions.Load(store);
    EXPECT_FALSE(positions.Find(a));
    // Fields holding the separator, line ends and the escape character read back as written.
    positions.Put(link, {"main\t1.ezs", 42, "", "ly2", 1.25});
    positions.Put(JoinPath(dir.path(), "b.ezp"), {"", 0, "help/100%\nindex.htm", "ly1", 0.5});
    positions.Save();

    ReadingPositions again;
    again.Load(store);
    auto pa = again.Find(a);
    ASSERT_TRUE(pa);
    EXPECT_EQ(pa->spineFile, "main\t1.ezs");
    EXPECT_EQ(pa->leafID, 42);
    EXPECT_EQ(pa->layoutID, "ly2");
    EXPECT_DOUBLE_EQ(pa->zoom, 1.25);
    auto pb = again.Find(JoinPath(dir.path(), "b.ezp"));
    ASSERT_TRUE(pb);
    EXPECT_EQ(pb->libraryPage, "help/100%\nindex.htm");
    EXPECT_DOUBLE_EQ(pb->zoom, 0.5);
}

TEST(RecentSearchStore, EachPublicationKeepsItsOwnSearchesInOrder) {
    test::TempDir dir;
    const std::string a = JoinPath(dir.path(), "a.ezp"), b = JoinPath(dir.path(), "b.ezp");
    const std::string file = JoinPath(dir.path(), "searches.txt");
    RecentSearchStore store;
    store.Load(file);
    EXPECT_TRUE(store.Find(a).empty());
    const std::vector<StoredSearch> searches = {{"salt marsh", ""},
                                                {"\"tide\tpool\"\nNEAR 100%", "Salt Marsh Birds"}};
    store.Put(a, searches);
    store.Put(b, {{"heron", ""}});
    store.Save();
    // Lines that cannot be parsed are appended, and the next Load must skip them without losing
    // the good entries.
    WriteFileAsString(file, ffgetFileAsString(file) + "damaged line\n\t\t\n");

    RecentSearchStore again;
    again.Load(file);
    // A lookup through a parent step still finds a's searches, in the order they were stored.
    EXPECT_EQ(again.Find(dir.path() + "/sub/../a.ezp"), searches);
    ASSERT_EQ(again.Find(b).size(), 1u);
    EXPECT_EQ(again.Find(b)[0].criteria, "heron");
    // A publication with no searches left is forgotten.
    again.Put(b, {});
    again.Save();
    // Loading into the first store replaces what it held in memory with the saved state.
    store.Load(file);
    EXPECT_TRUE(store.Find(b).empty());
    EXPECT_EQ(store.Find(a), searches);
}

TEST(ReadingPositions, DamagedLinesAreSkippedAndTheStoreIsBounded) {
    test::TempDir dir;
    const std::string store = JoinPath(dir.path(), "positions.txt");
    // The first line is dropped because the leaf is not a number, and the second because it has
    // too few fields. The third is kept with its zoom clamped from 9999 down to 3.0.
    WriteFileAsString(store,
                      "/p/a.ezp\tmain.ezs\tseven\t\tly1\t100\n"  // leaf not a number
                      "short\tline\n"
                      "/p/b.ezp\tmain.ezs\t7\t\tly1\t9999\n");  // zoom out of range
    ReadingPositions positions;
    positions.Load(store);
    EXPECT_EQ(positions.Count(), 1u);
    EXPECT_DOUBLE_EQ(positions.Find("/p/b.ezp")->zoom, 3.0);
    // Putting kMaxEntries + 5 new entries caps the count at kMaxEntries and pushes out the older b
    // entry.
    for (size_t i = 0; i < ReadingPositions::kMaxEntries + 5; ++i) {
        positions.Put("/p/x" + std::to_string(i) + ".ezp", {});
    }
    EXPECT_EQ(positions.Count(), ReadingPositions::kMaxEntries);
    EXPECT_FALSE(positions.Find("/p/b.ezp"));
}

TEST(ZoomStep, StepsWithinTheRange) {
    // From 1.0 a step is 0.1 either way. From 1.17, which lies between stops, up reaches 1.25 and
    // down 1.1. The limits 3.0 and 0.25 do not move, and a direction of 0 resets to 1.0.
    EXPECT_DOUBLE_EQ(ZoomStep(1.0, 1), 1.1);
    EXPECT_DOUBLE_EQ(ZoomStep(1.0, -1), 0.9);
    EXPECT_DOUBLE_EQ(ZoomStep(1.17, 1), 1.25);
    EXPECT_DOUBLE_EQ(ZoomStep(1.17, -1), 1.1);
    EXPECT_DOUBLE_EQ(ZoomStep(3.0, 1), 3.0);
    EXPECT_DOUBLE_EQ(ZoomStep(0.25, -1), 0.25);
    EXPECT_DOUBLE_EQ(ZoomStep(2.5, 0), 1.0);
}

}  // namespace
}  // namespace folia
