// Timed program: usersig_bench [FOLDER] [COUNT]
// Fills a user signature with COUNT notes (one entry each), COUNT highlights and COUNT / 10
// bookmarks, saves it to FOLDER (default the system temporary folder), loads it again, and
// compares the load with libxml2 parsing the same file alone; then times the check that nothing
// changed and a save of one change, which reads the file again and merges it.

#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "annotations/usg_usr_sig.h"

#include "bench_timing.h"

using namespace folia;
using folia::bench::Clock;
using folia::bench::Ms;
using folia::bench::PeakRssKb;

int main(int argc, char** argv) {
    const std::string folder =
        (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) +
        "/usersig_bench";
    const long count = argc > 2 ? std::atol(argv[2]) : 100000;
    std::filesystem::remove_all(folder);
    const usgDateTime when{2026, 12, 12, 22, 45, 0};

    auto t0 = Clock::now();
    usgUsrSig sig(folder);
    sig.SetProjectFile("/nonexistent/bench.ezp");
    for (long i = 0; i < count; ++i) {
        const std::string page = "chapter" + std::to_string(i % 500) + ".htm";
        usgNote* note = sig.Notes().Add(page, "\\library", when, static_cast<int32_t>(i % 3000),
                                        true, "all", 0);
        note->NoteEntries().Add("all", when, "A note about this paragraph\r\nsecond line", 0);
        sig.Highlights().Add(page, "\\library", when, static_cast<int32_t>(i % 3000), true, "all",
                             0, static_cast<int32_t>(i % 3000), 5, 12, 1);
        if (i % 10 == 0)
            sig.Bookmarks().Add(page, "\\library", when, 1, true, "all", 0, "Bookmark", 1, when,
                                static_cast<int32_t>(i / 10));
    }
    auto t1 = Clock::now();
    const std::string path = sig.Save(nullptr);
    auto t2 = Clock::now();

    usgUsrSig again(folder);
    if (!again.Load(nullptr) || again.Notes().Count() != count) {
        std::fprintf(stderr, "the signature did not load back\n");
        return 1;
    }
    auto t3 = Clock::now();
    xmlDocPtr bare = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    auto t4 = Clock::now();
    xmlFreeDoc(bare);

    auto t5 = Clock::now();
    const bool dirty = again.Dirty();
    auto t6 = Clock::now();
    again.Notes().item(1)->NoteEntries().item(1)->Text = "changed";
    again.Save(nullptr);
    auto t7 = Clock::now();
    if (dirty) {
        std::fprintf(stderr, "a signature just loaded reads as changed\n");
        return 1;
    }

    const double load = Ms(t2, t3);
    const double parse = Ms(t3, t4);
    std::printf("annotations: %ld notes, %ld highlights, %ld bookmarks; file %.1f MB\n", count,
                count, (count + 9) / 10,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::printf(
        "fill %.0f ms, save %.0f ms, load %.0f ms, libxml2 parse alone %.0f ms "
        "(load / parse %.1f)\n",
        Ms(t0, t1), Ms(t1, t2), load, parse, parse > 0 ? load / parse : 0.0);
    std::printf("unchanged check %.0f ms, save of one change with merge %.0f ms (/ parse %.1f)\n",
                Ms(t5, t6), Ms(t6, t7), parse > 0 ? Ms(t6, t7) / parse : 0.0);
    std::printf("peak memory %ld MB\n", PeakRssKb() / 1024);
    std::filesystem::remove_all(folder);
    return 0;
}
