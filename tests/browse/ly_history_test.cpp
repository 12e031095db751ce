#include "browse/ly_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/debug_log.h"

namespace folia::test {
namespace {

// Revisits that note what they were asked to show; leaf 99 does not exist.
struct Recorder {
    std::vector<std::string> shown;
    lyHistory* history = nullptr;
    long scrollTop = -1;  // how far the page shown is scrolled; -1 when the pane cannot tell
    lyHistoryRevisits Revisits() {
        lyHistoryRevisits r;
        r.showLeaf = [this](long id, const std::string&, const std::string& anchor) {
            if (id == 99) return false;
            shown.push_back("LEAF " + std::to_string(id) + anchor);
            // Showing a leaf records it, as the browser object does.
            history->Record(std::to_string(id), "LEAF");
            return true;
        };
        r.loadAddress = [this](const std::string& a) { shown.push_back("ADDRESS " + a); };
        r.scrollTop = [this] { return scrollTop; };
        r.restoreScroll = [this](long pixels) {
            shown.push_back("SCROLL " + std::to_string(pixels));
        };
        r.loadPage = [this](const std::string& p) {
            shown.push_back("LIBPAGE " + p);
            history->Record(p, "LIBPAGE");
        };
        r.goToEZCpage = [this](const std::string& d, bool temp) {
            shown.push_back(std::string(temp ? "TEMP " : "EZC ") + d);
        };
        r.fullTextResultsPage = [] { return std::string("fts.ezc"); };
        return r;
    }
};

// Steps: "L<n>" visits leaf n, "P<path>" loads a library page, "F" sets the full-text flag,
// "<" and ">" step back and forward.
struct HistoryCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<bool> moved;           // result of each "<" / ">" in order
    std::vector<std::string> entries;  // "type value" after entry 0
    long backOffset;
    std::vector<std::string> shown;
};

std::string Describe(const lyHistoryEntry& e) {
    return e.PageType + " " + e.Value;
}

TEST(lyHistory, StepsThroughTheTable) {
    const HistoryCase cases[] = {
        {"visiting after going back drops the later entries",
         {"L1", "L2", "L3", "<", "<", "L4"},
         {true, true},
         {"LEAF 1", "LEAF 4"},
         0,
         {"LEAF 2", "LEAF 1"}},
        {"back past the first entry empties the history",
         {"L1", "L2", "<", "<"},
         {true, false},
         {},
         0,
         {"LEAF 1"}},
        {"forward revisits and stops at the newest",
         {"L1", "Pa.ezc", "<", ">", ">"},
         {true, true, false},
         {"LEAF 1", "LIBPAGE a.ezc"},
         0,
         {"LEAF 1", "LIBPAGE a.ezc"}},
        {"a missing leaf shortens the history to the entry before it",
         {"L1", "L99", "L3", "<"},
         {false},
         {"LEAF 1", "LEAF 99"},
         0,
         {}},
        {"forward to an entry that cannot be shown cuts after it",
         {"L1", "L99", "L3", "<", "<", ">"},
         {false, true, false},
         {"LEAF 1", "LEAF 99"},
         0,
         {"LEAF 1"}},
        {"the results page gets its own entry ahead of the page opened from it",
         {"L1", "F", "L2", "<"},
         {true},
         {"LEAF 1", "FTS ", "LEAF 2"},
         1,
         {"TEMP fts.ezc"}},
        {"a result opened from a revisited results page adds no second results entry",
         {"L1", "F", "L2", "<", "F", "L3"},
         {true},
         {"LEAF 1", "FTS ", "LEAF 3"},
         0,
         {"TEMP fts.ezc"}},
        {"an empty history does not move", {"<", ">"}, {false, false}, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lyHistory history;
        Recorder rec;
        rec.history = &history;
        std::vector<bool> moved;
        for (const auto& step : c.steps) {
            if (step == "<") {
                moved.push_back(history.Back(rec.Revisits()));
            } else if (step == ">") {
                moved.push_back(history.Forward(rec.Revisits()));
            } else if (step == "F") {
                history.SetFullText(true);
            } else if (step[0] == 'L') {
                history.Record(step.substr(1), "LEAF");
            } else {
                history.Record(step.substr(1), "LIBPAGE");
            }
        }
        EXPECT_EQ(moved, c.moved);
        ASSERT_FALSE(history.Entries().empty());
        EXPECT_EQ(Describe(history.Entries()[0]), " ");
        std::vector<std::string> entries;
        for (size_t i = 1; i < history.Entries().size(); ++i) {
            entries.push_back(Describe(history.Entries()[i]));
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(history.BackOffset(), c.backOffset);
        EXPECT_EQ(history.HasHistory(), !c.entries.empty());
        EXPECT_EQ(history.HasForwardHistory(), c.backOffset != 0);
        EXPECT_EQ(rec.shown, c.shown);
        EXPECT_FALSE(history.Suppress());
    }
}

TEST(lyHistory, RevisitOutcomesByPageType) {
    struct Case {
        const char* type;
        bool moved;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{"EZC", true, {"EZC x.ezc"}},
                          {"OBX", true, {}},
                          {"HTM", true, {"ADDRESS x.ezc"}},
                          {"XYZ", false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        lyHistory history;
        Recorder rec;
        rec.history = &history;
        history.Record("x.ezc", c.type);
        history.Record("2", "LEAF");
        EXPECT_EQ(history.Back(rec.Revisits()), c.moved);
        EXPECT_EQ(rec.shown, c.shown);
        // Neither outcome swallows the next recording.
        EXPECT_FALSE(history.Suppress());
        history.Record("5", "LEAF");
        EXPECT_EQ(Describe(history.Entries().back()), "LEAF 5");
    }
}

TEST(lyHistory, StepsReturnToWhereTheReaderWasOnEachPage) {
    lyHistory history;
    Recorder rec;
    rec.history = &history;
    history.Record({"1", "LEAF", "", "", -1});
    // A link to a section of another leaf's page, left scrolled 400 pixels down leaf 1.
    history.Record({"4", "LEAF", "", "#x", -1}, 400);
    // A page of no leaf that a form of the page led to.
    history.Record({"/lib/form.htm?q=1", "HTM", "", "", -1}, 50);
    auto step = [&](bool back, long scrolledTo) {
        rec.scrollTop = scrolledTo;
        return back ? history.Back(rec.Revisits()) : history.Forward(rec.Revisits());
    };
    EXPECT_TRUE(step(true, 75));
    EXPECT_TRUE(step(true, 30));
    EXPECT_TRUE(step(false, 20));
    EXPECT_TRUE(step(false, 0));
    EXPECT_EQ(rec.shown,
              (std::vector<std::string>{"LEAF 4#x", "SCROLL 50", "LEAF 1", "SCROLL 400", "LEAF 4#x",
                                        "SCROLL 30", "ADDRESS /lib/form.htm?q=1", "SCROLL 75"}));
    // A new page after a step back notes the place on the page it leaves; the new one has none.
    EXPECT_TRUE(step(true, 5));
    history.Record({"7", "LEAF", "", "", -1}, 60);
    ASSERT_EQ(history.Entries().size(), 4u);
    EXPECT_EQ(history.Entries()[2].ScrollTop, 60);
    EXPECT_EQ(history.Entries()[3].ScrollTop, -1);
    // A pane that cannot tell its place leaves the noted place as it was.
    rec.shown.clear();
    EXPECT_TRUE(step(true, -1));
    EXPECT_TRUE(step(false, -1));
    EXPECT_EQ(rec.shown, (std::vector<std::string>{"LEAF 4#x", "SCROLL 60", "LEAF 7"}));
    // A page known by no address cannot be shown again.
    history.Record({"", "HTM", "", "", -1});
    history.Record({"8", "LEAF", "", "", -1});
    EXPECT_FALSE(step(true, 0));
}

TEST(lyHistory, SuppressSkipsOneRecordingAndInspectWritesEveryEntry) {
    lyHistory history;
    history.SetSuppress(true);
    history.Record("1", "LEAF");
    history.Record("a.ezc", "LIBPAGE");
    EXPECT_EQ(history.Entries().size(), 2u);
    InitDebugLogCapture();
    history.InspectHistory();
    std::string log = CapturedDebugLog();
    EXPECT_NE(log.find("0:  | "), std::string::npos);
    EXPECT_NE(log.find("1: LIBPAGE | a.ezc"), std::string::npos);
}

}  // namespace
}  // namespace folia::test
