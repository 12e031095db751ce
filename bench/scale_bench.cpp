// scale_bench [--sizes N,N,...] [--keep FOLDER [--index existing]]: the same publication generated
// at 1,000, 10,000 and 100,000 pages (pages of documentation-like text in folders of 1,000 pages, a
// page definition per page, a spine of branches of 100 leaves), and for each size:
//   - folia-tool index, whole process: time and peak memory (/usr/bin/time);
//   - folia-tool search for a rare word, whole process, with the index current: median time
//     of five runs;
//   - the index opened in process, and searches on it: median and 90th percentile over words
//     from the most common one (on every page) to rare ones, with and without the results page;
//   - folia-tool spine info on the spine against xmllint --stream, time and peak memory.
// Each figure is printed with its growth factor against the size before it and the goals.
//
// --keep keeps the publications (and finds them there the next time); --index existing then
// keeps an index already built (its figures are left at 0).
// scale_bench generate N FOLDER: only writes the publication of N pages into FOLDER.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "generated_pages.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "spine/ez_spine.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace folia;
using namespace folia::bench;

namespace {

constexpr size_t kPagesPerFolder = 1000;
constexpr size_t kLeavesPerBranch = 100;
constexpr size_t kWordsPerPage = 300;

std::string FolderOf(size_t page) {
    return "pages/f" + std::to_string((page - 1) / kPagesPerFolder);
}

// Writes FOLDER/scale.ezp and FOLDER/library with the spine scale.ezs and N pages.
void Generate(size_t pageCount, const fs::path& folder) {
    const fs::path library = folder / "library";
    fs::create_directories(library / "pages");
    Words words(30000);
    ezSpine spine;
    spine.SetName("Scale");
    ezBranchPtr branch;
    for (size_t n = 1; n <= pageCount; ++n) {
        const std::string sub = FolderOf(n);
        if ((n - 1) % kPagesPerFolder == 0) fs::create_directories(library / sub);
        const std::string name = "p" + std::to_string(n);
        std::ofstream(library / sub / (name + ".htm")) << MakePage(words, n, kWordsPerPage);
        std::ofstream(library / sub / (name + ".ezc"))
            << "<?xml version=\"1.0\"?>\n<ezHTMLStaticPage><initNode/><AssociatedHTMLfileName>"
            << name << ".htm</AssociatedHTMLfileName><AssociatedHTMLrelativePath>" << sub
            << "</AssociatedHTMLrelativePath><assocEncrypted>False</assocEncrypted>"
               "</ezHTMLStaticPage>\n";
        if ((n - 1) % kLeavesPerBranch == 0)
            branch = spine.Branches().Add("", "", "Chapter " + std::to_string(n / 100 + 1), &spine);
        branch->Leaves().Add(name + ".ezc", sub, "", "Section " + std::to_string(n), "",
                             branch->KeyText(), "", "k" + std::to_string(n), &spine, false);
    }
    spine.AllLeaves().item(1)->SetDefaultLeaf(true);
    spine.Save((library / "scale.ezs").string());
    std::ofstream(folder / "scale.ezp")
        << "<?xml version=\"1.0\"?>\n<ezProject><ezpHasDBsources>False</ezpHasDBsources>"
           "<ezpDescription>Scale</ezpDescription><ezpName>Scale</ezpName>"
           "<ezpStartupFile>scale.ezs</ezpStartupFile><ezpSearchPage></ezpSearchPage>"
           "<tlbrShowToolTips>True</tlbrShowToolTips><tlbrVisible>True</tlbrVisible>"
           "<tlbrBorderStyle>0</tlbrBorderStyle><tlbrStyle>0</tlbrStyle>"
           "<tlbrTextAlign>0</tlbrTextAlign><tlbrMaskBlue>0</tlbrMaskBlue>"
           "<tlbrMaskGreen>0</tlbrMaskGreen><tlbrMaskRed>0</tlbrMaskRed>"
           "<higBase><higColour><BGcolor>#FFFF00</BGcolor><FontColor></FontColor></higColour>"
           "</higBase></ezProject>\n";
}

struct ProcessFigures {
    double seconds = 0;
    double peakMb = 0;
    int exitCode = 0;
};

// Runs command under /usr/bin/time; its output goes to log.
ProcessFigures TimeProcess(const std::string& command, const std::string& log) {
    const std::string figures = log + ".time";
    const std::string line =
        "/usr/bin/time -o '" + figures + "' -f '%e %M' " + command + " >'" + log + "' 2>&1";
    ProcessFigures f;
    const int status = std::system(line.c_str());
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(figures);
    long kb = 0;
    in >> f.seconds >> kb;
    f.peakMb = kb / 1024.0;
    return f;
}

ProcessFigures MedianOf(std::vector<ProcessFigures> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

struct SizeFigures {
    size_t pages = 0;
    ProcessFigures index, search, spine, xmllint;
    double spineFileMb = 0;
    double openMs = 0, openAgainMs = 0, searchMedianMs = 0, searchP90Ms = 0, pageP90Ms = 0;
    size_t widestHits = 0;
};

// A word at each rank of use, from the most common word down to rare ones.
std::vector<std::string> QueryWords() {
    Words words(30000);
    std::vector<std::string> list;
    for (size_t rank : {0,   1,   2,   3,   5,    8,    13,   21,   34,    55,    89,   144,
                        233, 377, 610, 987, 1597, 2584, 4181, 6765, 10946, 17711, 29998})
        list.push_back(words.At(rank));
    return list;
}

// The rare word folia-tool searches for: on 6 pages of 1,000, 51 of 10,000, 572 of 100,000.
std::string RareWord() {
    return Words(30000).At(29998);
}

// Opens the index and searches in process, as the reader does; the second round of the
// queries counts (the first reads the page records of a large result once). The first opening
// checks the tables of the index beside the publication, once per version of it.
void SearchInProcess(const fs::path& folder, SizeFigures& out) {
    const std::string library = (folder / "library").string();
    FullTextSearch search;
    IndexSource source = IndexSourceForSpineFile(library + "/scale.ezs", library);
    source.checkPagesWhenCurrent = false;  // the background comparison is not timed here
    const auto opening = Clock::now();
    search.LoadIndex("scale", library, (folder / "cache").string(), source);
    search.WaitUntilLoaded(std::chrono::hours(1));
    out.openMs = Ms(opening, Clock::now());
    search.WaitForIndex();
    if (search.IndexLoadState != kIndexReady) {
        std::fprintf(stderr, "index not ready: %s\n", search.IndexError().c_str());
        std::exit(1);
    }
    std::vector<double> searchMs, pageMs;
    for (int round = 0; round < 2; ++round) {
        searchMs.clear();
        pageMs.clear();
        for (const std::string& word : QueryWords()) {
            const auto start = Clock::now();
            search.Search(word, "");
            const auto searched = Clock::now();
            MakeFullTextResultsPage(search.FullTextResults);
            searchMs.push_back(Ms(start, searched));
            pageMs.push_back(Ms(start, Clock::now()));
            out.widestHits = std::max(out.widestHits, search.FullTextResults.size());
        }
    }
    // Opened again: the one-time check of the shipped index's tables is remembered.
    FullTextSearch again;
    const auto reopening = Clock::now();
    again.LoadIndex("scale", library, (folder / "cache").string(), source);
    again.WaitUntilLoaded(std::chrono::hours(1));
    out.openAgainMs = Ms(reopening, Clock::now());
    again.WaitForIndex();
    out.searchMedianMs = Percentile(searchMs, 0.5);
    out.searchP90Ms = Percentile(searchMs, 0.9);
    out.pageP90Ms = Percentile(pageMs, 0.9);
}

SizeFigures Measure(size_t pages, const fs::path& folder, bool index) {
    SizeFigures f;
    f.pages = pages;
    const std::string tool = FOLIA_TOOL;
    const std::string project = (folder / "scale.ezp").string();
    const std::string log = (folder / "run.log").string();
    const std::string home = "FOLIA_HOME='" + (folder / "home").string() + "' ";
    if (index || !fs::exists(folder / "library" / "scale.fts"))
        f.index = TimeProcess("env " + home + "'" + tool + "' index '" + project + "'", log);
    std::vector<ProcessFigures> runs;
    for (int i = 0; i < 6; ++i)
        runs.push_back(TimeProcess(
            "env " + home + "'" + tool + "' search '" + project + "' " + RareWord(), log));
    runs.erase(runs.begin());  // warm-up
    f.search = MedianOf(runs);
    SearchInProcess(folder, f);
    const std::string spine = (folder / "library" / "scale.ezs").string();
    f.spineFileMb = fs::file_size(spine) / 1e6;
    runs.clear();
    for (int i = 0; i < 3; ++i)
        runs.push_back(TimeProcess("'" + tool + "' spine info '" + spine + "'", log));
    f.spine = MedianOf(runs);
    runs.clear();
    for (int i = 0; i < 3; ++i)
        runs.push_back(TimeProcess("xmllint --stream --noout '" + spine + "'", log));
    f.xmllint = MedianOf(runs);
    return f;
}

struct Row {
    const char* name;
    double (*value)(const SizeFigures&);
    const char* goal;
};

void PrintTable(const std::vector<SizeFigures>& all) {
    const Row rows[] = {
        {"folia-tool search, rare word, whole (s)", [](auto& f) { return f.search.seconds; },
         "largest vs smallest <= 2x"},
        {"folia-tool search, peak memory (MB)", [](auto& f) { return f.search.peakMb; }, "-"},
        {"folia-tool index, whole process (s)", [](auto& f) { return f.index.seconds; },
         "growth 10k -> 100k <= 11x"},
        {"folia-tool index, peak memory (MB)", [](auto& f) { return f.index.peakMb; }, "<= 256 MB"},
        {"index opened in process, first time (ms)", [](auto& f) { return f.openMs; }, "-"},
        {"index opened in process, again (ms)", [](auto& f) { return f.openAgainMs; }, "-"},
        {"search in process, median (ms)", [](auto& f) { return f.searchMedianMs; }, "-"},
        {"search in process, 90th percentile (ms)", [](auto& f) { return f.searchP90Ms; },
         "<= 20 ms at 100k"},
        {"search + results page, 90th pct (ms)", [](auto& f) { return f.pageP90Ms; }, "-"},
        {"largest result (pages)", [](auto& f) { return static_cast<double>(f.widestHits); }, "-"},
        {"spine info / xmllint --stream, time",
         [](auto& f) { return f.spine.seconds / std::max(0.001, f.xmllint.seconds); }, "<= 1.0x"},
        {"spine info peak memory / spine file",
         [](auto& f) { return f.spine.peakMb * 1.048576 / std::max(0.001, f.spineFileMb); },
         "<= 1.2x"},
    };
    std::printf("\n%-44s", "figure");
    for (const auto& f : all) std::printf(" %10zu", f.pages);
    std::printf("   growth per step\n");
    for (const Row& row : rows) {
        std::printf("%-44s", row.name);
        for (const auto& f : all) std::printf(" %10.3f", row.value(f));
        std::printf("  ");
        for (size_t i = 1; i < all.size(); ++i) {
            const double before = row.value(all[i - 1]);
            std::printf(" x%.2f", before > 0 ? row.value(all[i]) / before : 0.0);
        }
        std::printf("   goal: %s\n", row.goal);
    }
    if (all.size() > 1) {
        const auto &small = all.front(), &large = all.back();
        std::printf("\nfolia-tool search %zu pages vs %zu pages: x%.2f (goal <= 2x)\n", large.pages,
                    small.pages, large.search.seconds / small.search.seconds);
    }
}

#ifdef FOLIA_BENCH_READER
// Milliseconds from starting the reader (offscreen) on the project to its first page shown; the
// median of runs, -1 when it never showed one.
double ReaderStartMs(const fs::path& project, const fs::path& home, int runs) {
    std::vector<double> times;
    const std::string command =
        "QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "
        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu FOLIA_HOME='" +
        home.string() + "' '" FOLIA_BENCH_READER "' '" + project.string() + "' 0 2>/dev/null";
    for (int i = 0; i <= runs; ++i) {  // the first run warms the file cache
        const auto start = std::chrono::steady_clock::now();
        FILE* out = popen(command.c_str(), "r");
        if (!out) return -1;
        char line[4096];
        double shown = -1;
        while (std::fgets(line, sizeof line, out)) {
            if (shown < 0 && std::string(line).rfind("shown", 0) == 0)
                shown = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  start)
                            .count();
        }
        pclose(out);
        if (shown < 0) return -1;
        if (i > 0) times.push_back(shown);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintReaderStart(const std::vector<std::pair<size_t, fs::path>>& projects,
                      const fs::path& work) {
    // The demo without its splash picture, which stays up for its configured time by design.
    const fs::path demo = work / "demo";
    std::fflush(stdout);
    fs::remove_all(demo);
    fs::create_directories(work);
    fs::copy(FOLIA_SAMPLES "/demo", demo, fs::copy_options::recursive);
    fs::remove(demo / "config" / "ezsplash.ezh");
    const double base = ReaderStartMs(demo / "demo.ezp", work / "home", 3);
    std::printf("\nreader start to first page (median of 3, offscreen):\n");
    std::printf("  demo                 %8.1f ms\n", base);
    for (const auto& [pages, project] : projects) {
        const double ms = ReaderStartMs(project, work / "home", 3);
        std::printf("  %6zu pages         %8.1f ms   x%.2f vs the demo (goal <= 1.3x)\n", pages, ms,
                    ms / base);
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "generate") {
        Generate(std::stoul(argv[2]), argv[3]);
        return 0;
    }
    std::vector<size_t> sizes = {1000, 10000, 100000};
    std::string keep;
    bool index = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::stoul(n));
        } else if (option == "--keep") {
            keep = argv[i + 1];
        } else if (option == "--index") {
            index = std::string(argv[i + 1]) != "existing";
        }
    }
    LoadStopList(std::string());
    const fs::path root =
        keep.empty() ? fs::temp_directory_path() / ("folia-scale-bench-" + std::to_string(getpid()))
                     : fs::path(keep);
    std::vector<SizeFigures> all;
    for (size_t pages : sizes) {
        const fs::path folder = root / std::to_string(pages);
        if (!fs::exists(folder / "scale.ezp")) {
            std::printf("Generating %zu pages...\n", pages);
            std::fflush(stdout);
            Generate(pages, folder);
        }
        std::printf("Measuring %zu pages...\n", pages);
        std::fflush(stdout);
        all.push_back(Measure(pages, folder, index));
    }
    PrintTable(all);
#ifdef FOLIA_BENCH_READER
    std::vector<std::pair<size_t, fs::path>> projects;
    for (size_t pages : sizes)
        projects.emplace_back(pages, root / std::to_string(pages) / "scale.ezp");
    PrintReaderStart(projects, root / "reader");
#else
    std::printf("reader start to first page: not measured (the window is not built)\n");
#endif
    if (keep.empty()) fs::remove_all(root);
    return 0;
}
