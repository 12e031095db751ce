#include "browse/ly_reading_order.h"

#include <gtest/gtest.h>

#include <string>

#include "browse_fakes.h"
#include "common/test_support.h"
#include "spine/ez_spine.h"

namespace folia::test {
namespace {

// Leaves 1 and 2 share a.ezc, 3 (hidden) has c.ezc, 4 and 5 share d.ezc.
std::string OrderSpine() {
    return SpineXml({{1, "K1", "a.ezc"},
                     {2, "K2", "a.ezc"},
                     {3, "K3", "c.ezc", true},
                     {4, "K4", "d.ezc"},
                     {5, "K5", "d.ezc"}});
}

TEST(lyReadingOrder, StepsThroughLeavesAndPages) {
    TempDir dir;
    ezSpine spine;
    ASSERT_TRUE(spine.Load(dir.Write("book.ezs", OrderSpine())));
    lyReadingOrder order;
    order.Build(spine);
    ASSERT_TRUE(order.Built());
    EXPECT_EQ(order.Count(), 5);
    EXPECT_EQ(spine.AllLeaves().ItemByID(3)->TempIndex(), 2);
    // Places count from 1, hidden leaves included; a leaf not in the order has none.
    EXPECT_EQ(order.Position(1), 1);
    EXPECT_EQ(order.Position(5), 5);
    EXPECT_EQ(order.Position(99), 0);

    struct Case {
        long from;
        const char* direction;
        long expected;  // 0: no step
    };
    const Case cases[] = {
        {1, "next", 2},     {1, "nextPage", 3}, {2, "next", 3},     {3, "next", 4},
        {5, "next", 0},     {5, "nextPage", 5}, {4, "nextPage", 4}, {1, "prev", 0},
        {1, "prevPage", 1}, {2, "prevPage", 2}, {5, "prevPage", 3}, {4, "prev", 3},
        {3, "prevPage", 2}, {4, "sideways", 0}, {99, "next", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.direction);
        ezLeafPtr from = spine.AllLeaves().ItemByID(c.from);
        std::string page = from ? from->PageName() : "x.ezc";
        ezLeafPtr target = order.Step(c.from, page, c.direction);
        EXPECT_EQ(target ? target->NumericID() : 0, c.expected);
    }
    // A page name that is not the leaf's own is skipped as the named page.
    EXPECT_EQ(order.Step(4, "c.ezc", "prevPage")->NumericID(), 2);
    EXPECT_EQ(order.Step(1, "a.ezc", "nextPage")->NumericID(), 3);
    EXPECT_EQ(order.Step(2, "z.ezc", "nextPage")->NumericID(), 3);

    // The order is kept once built.
    ezSpine other;
    order.Build(other);
    EXPECT_EQ(order.Count(), 5);
    order.Clear();
    EXPECT_FALSE(order.Built());
    EXPECT_EQ(order.Step(1, "a.ezc", "next"), nullptr);
}

}  // namespace
}  // namespace folia::test
