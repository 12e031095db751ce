// Times the reader window against a bare QWebEngineView program: from process start to the
// default leaf shown, and leaf-to-leaf steps against the engine loading the same pages. Both run
// offscreen on a copy of the demo publication without its splash picture (the splash stays up
// for its configured duration by design).
//
//   bench_ui [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Run {
    double shownMs = -1;             // process start to the first page shown
    std::string firstPage;           // the reader's default leaf page
    std::vector<double> steps;       // per step, milliseconds
    std::vector<std::string> pages;  // the reader's step pages
};

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

Run Spawn(const std::string& command) {
    Run run;
    auto start = Clock::now();
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char line[8192];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("shown", 0) == 0) {
            run.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (text.size() > 6) run.firstPage = text.substr(6);
        } else if (text.rfind("step ", 0) == 0) {
            std::istringstream in(text.substr(5));
            double ms = 0;
            std::string page;
            in >> ms;
            std::getline(in >> std::ws, page);
            run.steps.push_back(ms);
            run.pages.push_back(page);
        }
    }
    pclose(out);
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int steps = 8;
    fs::path work = fs::temp_directory_path() / ("folia_bench_ui_" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::copy(FOLIA_SAMPLES "/demo", work / "demo", fs::copy_options::recursive);
    fs::remove(work / "demo" / "config" / "ezsplash.ezh");
    std::string env =
        "QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "
        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu FOLIA_HOME=" +
        Quote((work / "home").string()) + " ";
    std::string reader = env + Quote(FOLIA_BENCH_READER) + " " +
                         Quote((work / "demo" / "demo.ezp").string()) + " " +
                         std::to_string(steps) + " 2>/dev/null";

    // A first run of each warms the file cache and tells the pages the bare program loads.
    Run probe = Spawn(reader);
    if (probe.shownMs < 0 || probe.firstPage.empty()) {
        std::fprintf(stderr, "the reader did not show its first page\n");
        return 1;
    }
    std::string bare = env + Quote(FOLIA_BENCH_BARE) + " " + Quote(probe.firstPage);
    for (const auto& page : probe.pages) bare += " " + Quote(page);
    bare += " 2>/dev/null";
    Spawn(bare);

    std::vector<double> readerShown, bareShown, readerSteps, bareSteps;
    for (int i = 0; i < runs; ++i) {
        Run b = Spawn(bare);
        Run r = Spawn(reader);
        bareShown.push_back(b.shownMs);
        readerShown.push_back(r.shownMs);
        readerSteps.insert(readerSteps.end(), r.steps.begin(), r.steps.end());
        bareSteps.insert(bareSteps.end(), b.steps.begin(), b.steps.end());
    }
    double rs = Median(readerShown), bs = Median(bareShown);
    double rstep = Median(readerSteps), bstep = Median(bareSteps);
    std::printf("first page shown after process start (median of %d runs):\n", runs);
    std::printf("  bare QWebEngineView  %8.1f ms\n", bs);
    std::printf("  folia reader         %8.1f ms\n", rs);
    std::printf("  ratio                %8.2f (goal <= 1.10)\n", rs / bs);
    std::printf("leaf-to-leaf step (median of %zu steps):\n", readerSteps.size());
    std::printf("  engine page load     %8.1f ms\n", bstep);
    std::printf("  folia leaf step      %8.1f ms\n", rstep);
    std::printf("  reader's own share   %8.1f ms\n", rstep - bstep);
    std::printf("  ratio                %8.2f (goal <= 1.20)\n", rstep / bstep);
    fs::remove_all(work);
    return 0;
}
