// Timed measurements of the full-text search over generated data:
//   1. indexing 10,000 pages, against a bare Xapian indexer (TermGenerator, positions) fed the
//      text our extractor produced for the same pages;
//   2. a search plus building the results page on that index (median over a query mix);
//   3. the term highlighter on pages of 1 to 20 MB;
//   4. loading the word list of the index in the background while the caller keeps polling.
// Usage: search_bench [pages]   (default 10000)

#include <unistd.h>
#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "generated_pages.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
#include "search/page_text.h"
#include "search/search_index_writer.h"
#include "search/stop_list.h"
#include "search/term_highlighter.h"
#include "support/files.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace folia;
using folia::bench::MakePage;
using folia::bench::Words;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of the process: the machine may be shared, so both figures are reported.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

void BenchHighlighter(Words& words) {
    HighlightColourTable colours{};
    for (size_t megabytes : {1, 5, 10, 20}) {
        std::string page = "<html><head><title>big</title></head><body>\n";
        size_t n = 0;
        while (page.size() < megabytes * 1000000) page += MakePage(words, ++n, 200);
        std::vector<double> runs;
        size_t marks = 0;
        for (int r = 0; r < 5; ++r) {
            auto t0 = Clock::now();
            std::string out = HighlightTermsInText(page, words.At(0) + " " + words.At(3), true,
                                                   kMatchWholeWord, colours);
            runs.push_back(Seconds(t0));
            marks = (out.size() - page.size()) / 47;
        }
        double s = Median(runs);
        std::printf("Highlighter on %zu MB: %.1f ms, %.0f MB/s (%zu marks)\n", megabytes, s * 1000,
                    page.size() / 1e6 / s, marks);
    }
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "highlight") {
        LoadStopList(std::string());
        Words words(30000);
        BenchHighlighter(words);
        return 0;
    }
    const size_t pageCount = argc > 1 ? std::stoul(argv[1]) : 10000;
    const size_t wordsPerPage = 250;
    const fs::path root =
        fs::temp_directory_path() / ("folia-search-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "pages");
    LoadStopList(std::string());
    Words words(30000);

    std::printf("Generating %zu pages of %zu words...\n", pageCount, wordsPerPage);
    std::vector<IndexPage> pages;
    size_t totalBytes = 0;
    for (size_t n = 1; n <= pageCount; ++n) {
        IndexPage p;
        p.pagePath = (root / "pages" / ("p" + std::to_string(n) + ".htm")).string();
        p.address = "pages/p" + std::to_string(n) + ".ezc";
        p.title = "Leaf " + std::to_string(n);
        p.spineFile = "bench.ezs";
        p.leafReference = "KEY" + std::to_string(n);
        std::string html = MakePage(words, n, wordsPerPage);
        totalBytes += html.size();
        WriteFileAtomically(p.pagePath, html);
        pages.push_back(p);
    }

    // 1. Indexing: the extracted text for the bare indexer first, then both indexers twice in
    // turn; the faster run of each counts (the machine may be shared).
    const std::string ours = (root / "ours.fts").string();
    std::vector<std::string> texts;
    auto start = Clock::now();
    for (const auto& p : pages) {
        PageText t = ExtractPageText(ffgetFileAsString(p.pagePath));
        std::string text;
        for (const auto& w : t.words) text += w + " ";
        texts.push_back(std::move(text));
    }
    const double extractSeconds = Seconds(start);
    double oursSeconds = 1e9, oursCpu = 1e9, bareSeconds = 1e9, bareCpu = 1e9;
    for (int round = 0; round < 2; ++round) {
        start = Clock::now();
        double cpu = CpuSeconds();
        BuildSearchIndex(ours, pages, ReadPlainPage, "bench");
        oursSeconds = std::min(oursSeconds, Seconds(start));
        oursCpu = std::min(oursCpu, CpuSeconds() - cpu);

        start = Clock::now();
        cpu = CpuSeconds();
        {
            Xapian::WritableDatabase db((root / "bare").string(), Xapian::DB_CREATE_OR_OVERWRITE);
            Xapian::TermGenerator generator;
            for (const auto& text : texts) {
                Xapian::Document doc;
                generator.set_document(doc);
                generator.index_text(text);
                doc.set_data("x");
                db.add_document(doc);
            }
            db.commit();
        }
        bareSeconds = std::min(bareSeconds, Seconds(start));
        bareCpu = std::min(bareCpu, CpuSeconds() - cpu);
    }
    std::printf("Indexing %zu pages (%.1f MB of HTML):\n", pageCount, totalBytes / 1e6);
    std::printf("  ours (read, parse, index): %.2f s (processor %.2f s), %.0f pages/s\n",
                oursSeconds, oursCpu, pageCount / oursSeconds);
    std::printf("  text extraction alone:     %.2f s\n", extractSeconds);
    std::printf("  bare Xapian on the text:   %.2f s (processor %.2f s), %.0f pages/s\n",
                bareSeconds, bareCpu, pageCount / bareSeconds);
    std::printf("  ours / bare throughput:    %.0f %% (by processor time %.0f %%)\n",
                100.0 * bareSeconds / oursSeconds, 100.0 * bareCpu / oursCpu);

    // 4. Loading the word list in the background; the caller polls every millisecond.
    FullTextSearch search;
    start = Clock::now();
    search.LoadIndex("ours", root.string(), (root / "cache").string(), {});
    double longestGap = 0;
    auto last = Clock::now();
    size_t polls = 0;
    while (!search.IndexLoaded.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        longestGap = std::max(longestGap, Seconds(last));
        last = Clock::now();
        ++polls;
    }
    const double loadSeconds = Seconds(start);
    search.WaitForIndex();
    std::printf(
        "Loading the word list (%zu words): %.3f s; caller polled %zu times, longest "
        "gap %.1f ms\n",
        search.IndexWords.size(), loadSeconds, polls, longestGap * 1000);
    if (search.IndexLoadState != kIndexReady) {
        std::printf("index load failed: %s\n", search.IndexError().c_str());
        return 1;
    }
    // The first load checks the index's tables (an index beside the publication is not this
    // program's own); later loads of the same files skip the check.
    {
        FullTextSearch again;
        start = Clock::now();
        again.LoadIndex("ours", root.string(), (root / "cache").string(), {});
        again.WaitForIndex();
        std::printf("Loading it again (tables already checked): %.3f s\n", Seconds(start));
    }

    // 2. Search plus results page.
    const std::vector<std::pair<std::string, WordMatch>> queries = {
        {words.At(0), WordMatch::WholeWord},
        {words.At(5), WordMatch::WholeWord},
        {words.At(500), WordMatch::WholeWord},
        {words.At(20000), WordMatch::WholeWord},
        {words.At(1) + " " + words.At(2), WordMatch::WholeWord},
        {words.At(3) + " OR " + words.At(400), WordMatch::WholeWord},
        {words.At(0) + " NOT " + words.At(1), WordMatch::WholeWord},
        {"\"" + words.At(0) + " " + words.At(1) + "\"", WordMatch::WholeWord},
        {words.At(2) + " NEAR " + words.At(7), WordMatch::WholeWord},
        {words.At(8).substr(0, 3), WordMatch::StartOfWord},
        {"ter", WordMatch::AnywhereInWord},
    };
    const std::string temp = (root / "temp").string();
    fs::create_directories(temp);
    // Every query 15 times: search plus results page, in ms; the first round is printed.
    auto timeQueries = [&](const char* label, bool print) {
        std::vector<double> times;
        for (int round = 0; round < 15; ++round) {
            for (const auto& [criteria, match] : queries) {
                search.Options.match = match;
                FullTextNavigationFlags flags;
                auto t0 = Clock::now();
                search.Search(criteria, "");
                const double searchMs = Seconds(t0) * 1000;
                BuildFullTextResultsPage(search, temp, flags);
                times.push_back(Seconds(t0) * 1000);
                if (round == 0 && print)
                    std::printf("  %-28s mode %d: %5zu pages, %6.1f ms (search %.1f ms)\n",
                                criteria.c_str(), static_cast<int>(match),
                                search.FullTextResults.size(), times.back(), searchMs);
            }
            fs::remove_all(temp);
            fs::create_directories(temp);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s over %zu queries: median %.1f ms, 90th %.1f ms, max %.1f ms\n", label,
                    times.size(), Median(times), times[times.size() * 9 / 10], times.back());
    };
    timeQueries("Search + results page", true);
    // The same, best first, on the page that shows the first results with their extracts.
    search.Options.order = ResultOrder::Relevance;
    search.Options.extractsPage = true;
    timeQueries("Best first + page of extracts", false);
    search.Options = {};

    // 3. Highlighter.
    BenchHighlighter(words);

    fs::remove_all(root);
    return 0;
}
