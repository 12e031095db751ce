// tree_bench: the contents tree over generated spines of 100,000 leaves (one in ten hidden):
// the whole tree built and shown, 1,000 synchronisations to random leaves, and opening the
// tree to depth 1 and 2 as the level buttons do. Run offscreen (QT_QPA_PLATFORM=offscreen).

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "ui/spine_tree.h"

using namespace folia;
using folia::bench::Clock;
using folia::bench::Ms;

namespace {

void AddLeaves(ezLeaves& leaves, ezSpine& spine, int count, const std::string& branchID) {
    for (int i = 0; i < count; ++i) {
        // The page file name uses id / 4 with integer division, so four consecutive ids share one
        // page; for example, ids 8 to 11 all give page2.ezc.
        long id = spine.GetLastID() + 1;
        // The last argument is true for i = 9, 19, 29 and so on, which is 10 of every 100 leaves.
        leaves.Add("page" + std::to_string(id / 4) + ".ezc", "pages", "",
                   "Section " + std::to_string(id), "", branchID, "", "key" + std::to_string(id),
                   &spine, i % 10 == 9);
    }
}

void Measure(const char* title, ezSpine& spine, QTreeWidget& widget) {
    ui::SpineTree tree(&widget);
    auto t0 = Clock::now();
    // The path passed here does not exist on disk, so the timing measures tree work and not file
    // reads.
    tree.Build(spine, "/nonexistent");
    // Pending events are processed inside the timed span, so the layout and painting queued by
    // Build count toward the build time.
    QApplication::processEvents();
    auto t1 = Clock::now();

    ezLeaves all = spine.AllLeaves();
    std::vector<ezLeafPtr> leaves(all.begin(), all.end());
    // A fixed seed of 7 makes every run synchronise to the same sequence of leaves, so runs can be
    // compared.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, leaves.size() - 1);
    auto t2 = Clock::now();
    for (int i = 0; i < 1000; ++i) tree.Synchronise(leaves[pick(random)]);
    QApplication::processEvents();
    auto t3 = Clock::now();
    tree.ExpandToDepth(2);
    QApplication::processEvents();
    auto t4 = Clock::now();
    tree.ExpandToDepth(1);
    QApplication::processEvents();
    auto t5 = Clock::now();
    std::printf("%s\n", title);
    std::printf("  build and show              %8.1f ms\n", Ms(t0, t1));
    // The same value is printed twice on purpose. A total of T ms over 1,000 calls is T/1000 ms
    // each, which equals T us; for example, 250 ms total gives 250 us each.
    std::printf("  1,000 synchronisations      %8.1f ms (%.0f us each)\n", Ms(t2, t3), Ms(t2, t3));
    std::printf("  open to depth 2             %8.1f ms\n", Ms(t3, t4));
    std::printf("  open to depth 1             %8.1f ms\n", Ms(t4, t5));
}

}  // namespace

int main(int argc, char** argv) {
    // A platform already set by the caller is kept, and offscreen is used only when none is set.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTreeWidget widget;
    widget.setHeaderHidden(true);
    widget.resize(300, 800);
    widget.show();

    ezSpine flat;
    flat.SetName("Flat");
    AddLeaves(flat.Leaves(), flat, 100000, "");
    Measure("100,000 leaves under the root", flat, widget);

    ezSpine nested;
    nested.SetName("Nested");
    for (int b = 0; b < 1000; ++b) {
        ezBranchPtr branch = nested.Branches().Add("", "", "Chapter " + std::to_string(b), &nested);
        // Each leaf's branch ID is the text of its chapter's numeric ID.
        AddLeaves(branch->Leaves(), nested, 100, std::to_string(branch->ID()));
    }
    Measure("1,000 branches of 100 leaves", nested, widget);
    // PeakRssKb reports kilobytes, and dividing by 1024 gives whole megabytes.
    std::printf("peak memory %ld MB\n", folia::bench::PeakRssKb() / 1024);
    return 0;
}
