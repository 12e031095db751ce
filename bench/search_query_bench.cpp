// Timed measurements of the query side of the full-text search over generated pages:
//   1. search plus results page on an index of 10,000 pages (median and 90th percentile over a
//      query mix), against the goals of 10 ms and 20 ms;
//   2. the memory a long pasted criteria text takes (peak resident size before and after);
//   3. the term highlighter in process on a 10 MB page, against 500 MB/s;
//   4. folia-tool highlight on a 10 MB page file, against sed making one substitution in it.
// Usage: search_query_bench [pages]   (default 10000)
//        search_query_bench highlight  (3 and 4 only)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "generated_pages.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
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

// Steady clock, so changes to the system clock during a run do not bend the figure.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Binary mode writes the bytes unchanged, and trunc replaces any earlier file of that name, so a
// rerun never leaves a tail of an older, longer page.
void WritePlain(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes the vector by value, so sorting never reorders the caller's samples. For an even count it
// picks the upper of the two middle values: with 4 samples it returns index 2, the third smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time (user and system) of the ended child processes.
double ChildrenCpuSeconds() {
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits,
    // so a command's time is counted once the call returns.
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    // Seconds and microseconds are added separately, so a microsecond sum above a million still
    // comes out right. For example, 1 s 400000 µs of user time and 0 s 700000 µs of system time
    // give 1 + 1.1 = 2.1 s.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Both fields start far above any real time, so the first run's minimum replaces them. {-1, -1} is
// what TimeCommand returns when a step fails.
struct CommandTime {
    double elapsed = 1e9;
    double processor = 1e9;
};

// The best of runs of a shell command, elapsed and processor time, in seconds.
CommandTime TimeCommand(const std::string& command, int runs, const std::string& before = "") {
    CommandTime best;
    for (int r = 0; r < runs; ++r) {
        // The preparation command, such as copying a fresh page file, runs before each run but
        // outside the timer. Its failure ends the measurement with -1.
        if (!before.empty() && std::system(before.c_str()) != 0) return {-1, -1};
        auto t0 = Clock::now();
        // Read after the preparation command has ended, so its processor time is already inside c0
        // and the difference holds only the timed command.
        const double c0 = ChildrenCpuSeconds();
        int status = std::system(command.c_str());
        const double s = Seconds(t0), c = ChildrenCpuSeconds() - c0;
        if (status != 0) {
            std::printf("  failed: %s\n", command.c_str());
            return {-1, -1};
        }
        // Elapsed and processor minima are kept independently, so they may come from different
        // runs.
        best.elapsed = std::min(best.elapsed, s);
        best.processor = std::min(best.processor, c);
    }
    return best;
}

// Processor time of the whole process, every thread included, so the highlighter's work counts
// whether or not it runs on other threads.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The highlighter alone (and, when withTool, folia-tool against sed) on a page of that size.
void BenchHighlighter(Words& words, const fs::path& root, size_t megabytes = 10,
                      bool withTool = true) {
    HighlightColourTable colours{};
    // Generated pages are appended until the page holds at least megabytes × 1,000,000 bytes (10
    // gives 10,000,000). The last page appended can overshoot that size.
    std::string page = "<html><head><title>big</title></head><body>\n";
    size_t n = 0;
    while (page.size() < megabytes * 1000000) page += MakePage(words, ++n, 200, true);
    const std::string criteria = words.At(0) + " " + words.At(3);
    std::vector<double> runs, cpuRuns;
    size_t marks = 0;
    // Seven runs, an odd count, so Median returns the true middle one (index 3).
    for (int r = 0; r < 7; ++r) {
        auto t0 = Clock::now();
        const double c0 = CpuSeconds();
        std::string out = HighlightTermsInText(page, criteria, true, kMatchWholeWord, colours);
        cpuRuns.push_back(CpuSeconds() - c0);
        runs.push_back(Seconds(t0));
        // Overwritten on each run, so the printed count is that of the last run.
        marks = (out.size() - page.size()) / 47;
    }
    // The machine may be shared: processor time is reported beside the elapsed time.
    const double s = Median(runs), cpu = Median(cpuRuns);
    // Decimal megabytes per second: a 10 MB page done in 20 ms gives 500 MB/s, which is a ratio of
    // 1.00 on the goal line.
    const double rate = page.size() / 1e6 / s, cpuRate = page.size() / 1e6 / cpu;
    std::printf(
        "Highlighter in process, %.1f MB page: %.1f ms (processor %.1f ms), %.0f MB/s (by "
        "processor time %.0f MB/s), %zu marks\n",
        page.size() / 1e6, s * 1000, cpu * 1000, rate, cpuRate, marks);
    std::printf("  throughput / goal of 500 MB/s: %.2f (by processor time %.2f)\n", rate / 500,
                cpuRate / 500);
    // Without the tool comparison, no page file is written.
    if (!withTool) return;

    // The tool against sed, each on a fresh copy of the page file.
    const std::string toolPath = FOLIA_TOOL;
    // The original is written once. The work file is restored from it before every timed run of
    // either command.
    const fs::path original = root / "big.htm", work = root / "work.htm";
    WritePlain(original.string(), page);
    // Single quotes keep spaces in the temporary path from splitting the shell command.
    const std::string fresh = "cp '" + original.string() + "' '" + work.string() + "'";
    const CommandTime tool = TimeCommand(
        "'" + toolPath + "' highlight '" + work.string() + "' '" + criteria + "' --ignore-case", 5,
        fresh);
    // Without the g flag, sed replaces at most the first match on each line and puts X before it
    // (& is the matched text). -i rewrites the work file, which is why each run starts from a
    // fresh copy.
    const CommandTime sed =
        TimeCommand("sed -i 's/" + words.At(0) + "/X&/' '" + work.string() + "'", 5, fresh);
    std::printf(
        "folia-tool highlight of the page: %.3f s (processor %.3f s); sed, one substitution: "
        "%.3f s (processor %.3f s)\n",
        tool.elapsed, tool.processor, sed.elapsed, sed.processor);
    // A ratio below 1 means the tool beat sed. If either command failed, its fields are -1 and
    // these ratios carry no meaning.
    std::printf("  tool time / sed time: %.2f, by processor time %.2f (goal: at most 1)\n",
                tool.elapsed / sed.elapsed, tool.processor / sed.processor);
}

}  // namespace

int main(int argc, char** argv) {
    // The process id in the folder name keeps concurrent runs, including the memory child started
    // below, apart.
    const fs::path root =
        fs::temp_directory_path() / ("folia-search-query-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "pages");
    LoadStopList(std::string());
    Words words(30000);
    // This mode is reached only through the rerun below: argv[2] is the parent's root folder,
    // which holds ours.fts. Running separately keeps the parent's indexing out of this process's
    // peak resident size.
    if (argc > 2 && std::string(argv[1]) == "memory") {
        FullTextSearch search;
        // The index name and folder match the parent's BuildSearchIndex output. The cache goes
        // under this child's own root.
        search.LoadIndex("ours", argv[2], (root / "cache").string(), {});
        search.WaitForIndex();
        std::string pasted;
        // 3,000 picked words. Every ninth one (i = 8, 17, 26, …) is followed by ". ", which gives
        // 333 sentence breaks.
        for (int i = 0; i < 3000; ++i) pasted += words.Pick() + (i % 9 == 8 ? ". " : " ");
        // PeakRssKb is a high-water mark. A search that stays under the earlier peak shows a
        // growth of 0.
        const long rssBefore = bench::PeakRssKb();
        auto t0 = Clock::now();
        search.Search(pasted, "");
        std::printf(
            "Pasted criteria of 3,000 words: %.1f ms, peak resident size grew by %.1f MB (%zu "
            "pages found)\n",
            Seconds(t0) * 1000, (bench::PeakRssKb() - rssBefore) / 1024.0,
            search.FullTextResults.size());
        if (!search.SearchMessage.empty()) std::printf("  %s\n", search.SearchMessage.c_str());
        // The longest criteria a search takes: 64 different words, each on many pages.
        std::string longest;
        // Odd positions are followed by " OR " and even ones by a space, giving "w0 w1 OR w2 w3 OR
        // …" up to kMaxSearchWords words.
        for (size_t i = 0; i < FullTextSearch::kMaxSearchWords; ++i)
            longest += words.At(i) + (i % 2 ? " OR " : " ");
        // A new baseline after the pasted search, so this figure counts only growth beyond that
        // peak.
        const long rssLongest = bench::PeakRssKb();
        t0 = Clock::now();
        search.Search(longest, "");
        std::printf("Criteria of 64 frequent words: %.1f ms, peak resident size grew by %.1f MB\n",
                    Seconds(t0) * 1000, (bench::PeakRssKb() - rssLongest) / 1024.0);
        // Removes only this child's root (a different pid). The parent's index folder is left in
        // place.
        fs::remove_all(root);
        return 0;
    }
    // A second argument sets the page size in megabytes and skips the tool comparison. Without it,
    // the run uses 10 MB and includes folia-tool against sed.
    if (argc > 1 && std::string(argv[1]) == "highlight") {
        if (argc > 2)
            BenchHighlighter(words, root, std::stoul(argv[2]), false);
        else
            BenchHighlighter(words, root);
        fs::remove_all(root);
        return 0;
    }
    // std::stoul throws on a non-numeric argument, which ends the program.
    const size_t pageCount = argc > 1 ? std::stoul(argv[1]) : 10000;

    std::printf("Generating and indexing %zu pages of 250 words...\n", pageCount);
    std::vector<IndexPage> pages;
    for (size_t n = 1; n <= pageCount; ++n) {
        IndexPage p;
        // Path, address, title and leaf key all come from the same n, so result n can be traced to
        // page file n.
        p.pagePath = (root / "pages" / ("p" + std::to_string(n) + ".htm")).string();
        p.address = "pages/p" + std::to_string(n) + ".ezc";
        p.title = "Leaf " + std::to_string(n);
        p.spineFile = "bench.ezs";
        p.leafReference = "KEY" + std::to_string(n);
        WritePlain(p.pagePath, MakePage(words, n, 250, true));
        pages.push_back(p);
    }
    // Written to root as ours.fts, the name and folder that LoadIndex below (and the memory child)
    // use.
    BuildSearchIndex((root / "ours.fts").string(), pages, ReadPlainPage, "bench");
    FullTextSearch search;
    search.LoadIndex("ours", root.string(), (root / "cache").string(), {});
    // Blocks until loading has ended; only then does IndexLoadState say whether it succeeded.
    search.WaitForIndex();
    if (search.IndexLoadState != kIndexReady) {
        std::printf("index load failed: %s\n", search.IndexError().c_str());
        return 1;
    }

    // 2. A pasted text of 3,000 words, in a process of its own (the peak resident size of
    // this one holds the indexing).
    std::fflush(stdout);
    // argv[0] reruns this same program in memory mode. stdout was flushed just before, so the
    // parent's buffered lines print ahead of the child's.
    if (std::system(("'" + std::string(argv[0]) + "' memory '" + root.string() + "'").c_str()) != 0)
        std::printf("  the memory measurement failed\n");

    // 1. Search plus results page.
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
    // Holds the results pages. It is emptied after each round so files do not pile up across
    // rounds.
    const std::string temp = (root / "temp").string();
    fs::create_directories(temp);
    std::vector<double> times, cpuTimes;
    // 15 rounds of the 11 queries give 165 samples.
    for (int round = 0; round < 15; ++round) {
        for (const auto& [criteria, match] : queries) {
            // The match mode stays on the search object, so it is set before every query.
            search.Options.match = match;
            FullTextNavigationFlags flags;
            auto q0 = Clock::now();
            const double c0 = CpuSeconds();
            search.Search(criteria, "");
            // Taken before the results page is built, so the first-round line can show search time
            // apart from the total.
            const double searchMs = Seconds(q0) * 1000;
            BuildFullTextResultsPage(search, temp, flags);
            times.push_back(Seconds(q0) * 1000);
            cpuTimes.push_back((CpuSeconds() - c0) * 1000);
            // Only the first round is printed, and its times include any first-use costs.
            if (round == 0)
                std::printf("  %-28s mode %d: %5zu pages, %6.1f ms (search %.1f ms)\n",
                            criteria.c_str(), static_cast<int>(match),
                            search.FullTextResults.size(), times.back(), searchMs);
        }
        fs::remove_all(temp);
        fs::create_directories(temp);
    }
    // Sorted here so that times.back() is the maximum and the 90th-percentile index is valid.
    // Median sorts its own copy.
    std::sort(times.begin(), times.end());
    // With 165 samples the index is 165 × 9 / 10 = 148, the 149th smallest.
    const double median = Median(times), p90 = times[times.size() * 9 / 10];
    std::printf(
        "Search + results page over %zu queries: median %.1f ms, 90th %.1f ms, max %.1f ms\n",
        times.size(), median, p90, times.back());
    // Ratios at or below 1 meet the 10 ms and 20 ms goals.
    std::printf("  median / goal of 10 ms: %.2f; 90th / goal of 20 ms: %.2f\n", median / 10,
                p90 / 20);
    // The machine may be shared: the same by processor time.
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double cpuMedian = Median(cpuTimes), cpuP90 = cpuTimes[cpuTimes.size() * 9 / 10];
    std::printf(
        "  by processor time: median %.1f ms, 90th %.1f ms; ratios to the goals %.2f and %.2f\n",
        cpuMedian, cpuP90, cpuMedian / 10, cpuP90 / 20);

    // Runs last, at the default 10 MB and with the tool comparison.
    BenchHighlighter(words, root);
    fs::remove_all(root);
    return 0;
}
