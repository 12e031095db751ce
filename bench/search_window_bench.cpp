// How responsive the window stays while the search index of a large publication is built and
// loaded in the background, while its word list is readied for the quick search box's
// suggestions, and while a reader types into the box: the longest gap between two turns of the
// event loop (a 1 ms timer), against the same loop idle for as long. The target is 50 ms at most.
//
//   bench_search_window [PAGES]     (10,000 pages by default)

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "generated_pages.h"
#include "search/full_text_search.h"
#include "search/stop_list.h"
#include "support/files.h"
#include "ui/search/quick_search_bar.h"

namespace fs = std::filesystem;
using folia::bench::MakePage;
using folia::bench::Words;

namespace {

// Runs the event loop until done() holds (checked every turn) or the limit passes; returns the
// longest gap between two turns in milliseconds.
double LongestGap(const std::function<bool()>& done, int limitMs = 600000) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
        if (done() || clock.elapsed() > limitMs) loop.quit();
    });
    tick.start();
    loop.exec();
    return longest;
}

// The idle loop for as long, as the anchor.
double IdleGap(qint64 ms) {
    QElapsedTimer clock;
    clock.start();
    return LongestGap([&] { return clock.elapsed() >= ms; });
}

void Report(const char* what, double gapMs, qint64 durationMs) {
    const double idle = IdleGap(std::min<qint64>(durationMs, 5000));
    std::printf(
        "%-44s %7.1f ms longest gap over %6.2f s (idle loop %.1f ms; %.2fx the 50 ms "
        "target)\n",
        what, gapMs, durationMs / 1000.0, idle, gapMs / 50.0);
}

folia::ui::QuickSearchBar::Actions NoActions() {
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const size_t pageCount = argc > 1 ? std::stoul(argv[1]) : 10000;
    const fs::path root =
        fs::temp_directory_path() / ("folia-search-window-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "pages");
    folia::LoadStopList(std::string());

    Words words(30000);
    std::printf("Generating %zu pages of 250 words...\n", pageCount);
    std::vector<folia::IndexPage> pages;
    for (size_t n = 1; n <= pageCount; ++n) {
        folia::IndexPage p;
        p.pagePath = (root / "pages" / ("p" + std::to_string(n) + ".htm")).string();
        p.address = "pages/p" + std::to_string(n) + ".ezc";
        p.title = "Leaf " + std::to_string(n);
        p.spineFile = "bench.ezs";
        p.leafReference = "KEY" + std::to_string(n);
        folia::WriteFileAtomically(p.pagePath, MakePage(words, n, 250));
        pages.push_back(p);
    }
    auto source = [&pages] {
        folia::IndexSource s;
        s.fingerprint = "bench";
        s.pages = [&pages] { return pages; };
        s.reader = [](const folia::IndexPage& p) { return folia::ffgetFileAsString(p.pagePath); };
        return s;
    };
    const std::string library = (root / "library").string();
    const std::string cache = (root / "cache").string();
    fs::create_directories(library);

    // 1. No index: it is built in the background, then loaded; the box readies its suggestions.
    // 2. The index exists: it is loaded.
    for (const char* phase : {"Building and loading the index:", "Loading the index:"}) {
        folia::FullTextSearch search;
        folia::ui::QuickSearchBar bar(search, NoActions());
        bar.show();
        QElapsedTimer clock;
        clock.start();
        search.SearchInitialised = true;
        search.LoadIndex("bench", library, cache, source());
        const double gap = LongestGap([&] { return bar.SuggestionsReady(); });
        const qint64 ms = clock.elapsed();
        if (search.IndexLoadState != folia::kIndexReady) {
            std::printf("the index did not load: %s\n", search.IndexError().c_str());
            return 1;
        }
        Report(phase, gap, ms);
        if (phase[0] == 'L') {
            // 3. Typing: each key asks for suggestions from the whole word list.
            QLineEdit* box = bar.txtQuickSearch();
            box->clear();
            QElapsedTimer typing;
            typing.start();
            double longestKey = 0;
            for (size_t i = 0; i < 40; ++i) {
                const std::string& w = words.At(i * 397 % 30000);
                box->clear();
                for (char c : w) {
                    QElapsedTimer key;
                    key.start();
                    QTest::keyClick(box, c);
                    longestKey = std::max(longestKey, key.nsecsElapsed() / 1e6);
                }
            }
            std::printf("%-44s %7.1f ms longest key (40 words typed, %zu words in the list)\n",
                        "Typing with suggestions:", longestKey, search.IndexWords.size());
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
