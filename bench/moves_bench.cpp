// moves_bench: the reading order cache on a generated spine of 100,000 leaves (four sections a
// page, one leaf in ten hidden): building it once, then stepping "next" and "nextPage" from the
// first leaf to the last, against a bare walk over the same leaves in a vector.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "browse/ly_reading_order.h"
#include "spine/ez_spine.h"

using namespace folia;

namespace {

double Seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    return d.count();
}

}  // namespace

int main() {
    const int count = 100000;
    ezSpine spine;
    spine.SetName("Generated");
    for (int i = 0; i < count; ++i) {
        long id = spine.GetLastID() + 1;
        spine.Leaves().Add("page" + std::to_string(id / 4) + ".ezc", "pages", "", "Section", "", "",
                           "", "key" + std::to_string(id), &spine, i % 10 == 9);
    }
    lyReadingOrder order;
    double build = Seconds([&] { order.Build(spine); });

    ezLeaves inOrder = spine.AllLeavesInOrder();
    auto walk = [&](const std::string& direction) {
        long steps = 0;
        ezLeafPtr leaf = inOrder.item(1);
        while (leaf) {
            ezLeafPtr next = order.Step(leaf->NumericID(), leaf->PageName(), direction);
            if (!next || next == leaf) break;
            leaf = next;
            ++steps;
        }
        return steps;
    };
    long nextSteps = 0, pageSteps = 0;
    double next = Seconds([&] { nextSteps = walk("next"); });
    double page = Seconds([&] { pageSteps = walk("nextPage"); });
    std::vector<ezLeafPtr> bare(inOrder.begin(), inOrder.end());
    long bareSteps = 0;
    double baseline = Seconds([&] {
        for (size_t i = 0; i + 1 < bare.size(); ++i) bareSteps += bare[i + 1]->NumericID() > 0;
    });
    std::printf("Reading order over %d leaves\n", count);
    std::printf("  build once                 %8.2f ms\n", build * 1e3);
    std::printf("  next, %6ld steps         %8.2f ms (%.0f ns a step)\n", nextSteps, next * 1e3,
                next * 1e9 / std::max(1L, nextSteps));
    std::printf("  nextPage, %6ld steps     %8.2f ms (%.0f ns a step)\n", pageSteps, page * 1e3,
                page * 1e9 / std::max(1L, pageSteps));
    std::printf("  bare vector walk, %6ld   %8.2f ms\n", bareSteps, baseline * 1e3);
    return 0;
}
