// Known-item search on a real documentation set: the page a reader wants, found first?
// Builds a publication of the Python 3.11 documentation (scripts/make-publication.py) and a
// ZIM of the same pages (zimwriterfs), runs every query of search_rank_queries.tsv on both
// (folia in process, best first; the peer with kiwix-search, ten titles a query) and prints
// success at rank 1 and 3 and the mean reciprocal rank (over the first ten) side by side; then
// the time of a search with the extracts of its first 20 results, and for the single words of
// the queries the pages found against a brute-force scan of every page's words.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "search/full_text_search.h"
#include "search/page_text.h"
#include "search/result_places.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "search/word_characters.h"
#include "spine/ez_spine.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace folia;
using folia::bench::Clock;
using folia::bench::Ms;

namespace {

const char* kDocs = "/usr/share/doc/python3.11/html";
constexpr size_t kShown = 20;   // results shown with extracts
constexpr size_t kRanked = 10;  // ranks counted (the peer lists ten)

struct Query {
    std::string words;
    std::string page;  // relative path of the HTML page wanted
};

std::vector<Query> ReadQueries() {
    std::vector<Query> queries;
    std::ifstream in(FOLIA_RANK_QUERIES);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        queries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return queries;
}

int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Scores {
    std::vector<size_t> ranks;  // 0: not among the first kRanked
    void Print(const char* name) const {
        double at1 = 0, at3 = 0, mrr = 0;
        for (size_t r : ranks) {
            at1 += r == 1;
            at3 += r >= 1 && r <= 3;
            mrr += r ? 1.0 / static_cast<double>(r) : 0.0;
        }
        const double n = static_cast<double>(ranks.size());
        std::printf("%-8s %10.3f %10.3f %8.3f\n", name, at1 / n, at3 / n, mrr / n);
    }
};

// The rank of the wanted title among titles, from 1; 0 when it is not among the first kRanked.
size_t RankOf(const std::vector<std::string>& titles, const std::string& wanted) {
    for (size_t i = 0; i < titles.size() && i < kRanked; ++i) {
        if (titles[i] == wanted) return i + 1;
    }
    return 0;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

std::vector<std::string> PeerTitles(const std::string& zim, const std::string& words) {
    std::vector<std::string> titles;
    FILE* out = ::popen(("kiwix-search " + Quoted(zim) + " " + Quoted(words)).c_str(), "r");
    if (!out) return titles;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
        std::string title = line;
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
        titles.push_back(title);
    }
    ::pclose(out);
    return titles;
}

}  // namespace

int main() {
    if (!fs::exists(kDocs)) {
        std::fprintf(stderr, "%s is missing: install python3.11-doc\n", kDocs);
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("folia-rank-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string pub = (root / "pub").string();
    if (Run("python3 " FOLIA_SOURCE_DIR "/scripts/make-publication.py " + Quoted(kDocs) + " " +
            Quoted(pub) + " --name 'Python 3.11' >/dev/null") != 0)
        return 1;
    const std::string library = pub + "/library";
    const std::string spinePath = library + "/pages.ezs";
    LoadStopList(pub + "/config");

    // The index, built in the cache as the reader builds it.
    FullTextSearch search;
    IndexSource source = IndexSourceForSpineFile(spinePath, library);
    source.checkPagesWhenCurrent = false;
    const auto building = Clock::now();
    search.LoadIndex("pages", library, (root / "cache").string(), source);
    search.WaitForIndex();
    if (search.IndexLoadState != kIndexReady) {
        std::fprintf(stderr, "index not ready: %s\n", search.IndexError().c_str());
        return 1;
    }
    const double buildMs = Ms(building, Clock::now());
    ezSpine spine;
    spine.SetLibraryFolder(library);
    spine.Load(spinePath);
    const ResultPlaces places(spine);
    const std::vector<IndexPage> pages = IndexPagesOfSpine(spine, library).pages;

    // The peer's ZIM of the same pages (zimwriterfs wants a 48x48 PNG among them).
    const std::string html = (root / "html").string();
    const std::string zim = (root / "py.zim").string();
    const auto zimming = Clock::now();
    if (Run("cp -rL " + Quoted(kDocs) + " " + Quoted(html)) != 0 ||
        Run("python3 -c \"import zlib,struct,sys\n"
            "c=lambda t,d: struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
            "raw=(b'\\\\0'+b'\\\\x80'*144)*48\n"
            "open(sys.argv[1],'wb').write(b'\\\\x89PNG\\\\r\\\\n\\\\x1a\\\\n'+c(b'IHDR',struct."
            "pack("
            "'>IIBBBBB',48,48,8,2,0,0,0))+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\" " +
            Quoted(html + "/folia-bench.png")) != 0 ||
        Run("zimwriterfs -w index.html -I folia-bench.png -l eng -t 'Python 3.11' -d 'Python "
            "documentation' -c Python -p folia -n python311 " +
            Quoted(html) + " " + Quoted(zim) + " >/dev/null") != 0) {
        std::fprintf(stderr, "the peer's ZIM cannot be built: install zim-tools kiwix-tools\n");
        return 1;
    }
    const double zimMs = Ms(zimming, Clock::now());

    const std::vector<Query> queries = ReadQueries();
    Scores ours, peer;
    std::vector<double> oursMs, peerMs;
    std::vector<std::string> misses;
    search.Options.order = ResultOrder::Relevance;
    for (int round = 0; round < 2; ++round) {  // the second round is timed
        oursMs.clear();
        ours.ranks.clear();
        misses.clear();
        for (const Query& q : queries) {
            const auto start = Clock::now();
            search.Search(q.words, "");
            size_t extractBytes = 0;
            for (size_t i = 0; i < kShown && i < search.FullTextResults.size(); ++i) {
                extractBytes += search.ResultExtract(i).text.size();
                extractBytes += places.Place(search.FullTextResults[i].LeafReference).size();
            }
            oursMs.push_back(Ms(start, Clock::now()));
            if (extractBytes == 0 && !search.FullTextResults.empty()) std::abort();
            const std::string wanted =
                ExtractPageText(ffgetFileAsString(std::string(kDocs) + "/" + q.page)).title;
            std::vector<std::string> titles;
            for (const auto& r : search.FullTextResults) titles.push_back(r.Title);
            ours.ranks.push_back(RankOf(titles, wanted));
            if (ours.ranks.back() != 1)
                misses.push_back(
                    q.words + " -> " + q.page + " at " + std::to_string(ours.ranks.back()) +
                    ", first: " + (titles.empty() ? std::string("nothing") : titles[0]));
        }
    }
    for (const Query& q : queries) {
        const auto start = Clock::now();
        const std::vector<std::string> titles = PeerTitles(zim, q.words);
        peerMs.push_back(Ms(start, Clock::now()));
        const std::string wanted =
            ExtractPageText(ffgetFileAsString(std::string(kDocs) + "/" + q.page)).title;
        peer.ranks.push_back(RankOf(titles, wanted));
    }

    std::printf("%zu known-item queries on %zu pages of the Python 3.11 documentation\n",
                queries.size(), pages.size());
    std::printf("index: folia %.0f ms (in process), peer ZIM %.0f ms (zimwriterfs)\n", buildMs,
                zimMs);
    std::printf("%-8s %10s %10s %8s\n", "", "success@1", "success@3", "MRR@10");
    ours.Print("folia");
    peer.Print("peer");
    std::printf("search + %zu extracts (folia, in process): median %.2f ms, p90 %.2f ms\n", kShown,
                Percentile(oursMs, 0.5), Percentile(oursMs, 0.9));
    std::printf("kiwix-search (peer, whole process, ten titles): median %.2f ms, p90 %.2f ms\n",
                Percentile(peerMs, 0.5), Percentile(peerMs, 0.9));
    for (const std::string& miss : misses) std::printf("  not first: %s\n", miss.c_str());

    // Exact words: the pages found against every page's words scanned.
    std::map<std::string, std::set<std::string>> brute;
    std::set<std::string> words;
    for (const Query& q : queries) {
        for (auto w : SplitWords(q.words)) {
            // Operators of the criteria are no words to search for alone.
            const std::string key = UpperCaseText(w);
            if (key != "AND" && key != "OR" && key != "NOT" && key != "NEAR") words.insert(key);
        }
    }
    for (const IndexPage& page : pages) {
        for (const std::string& w : ExtractPageText(ffgetFileAsString(page.pagePath)).words) {
            const std::string key = UpperCaseText(w);
            if (words.count(key)) brute[key].insert(page.address);
        }
    }
    size_t found = 0, right = 0, wanted = 0;
    search.Options.order = ResultOrder::Reading;
    for (const std::string& w : words) {
        search.Search(w, "");
        std::set<std::string> got;
        for (const auto& r : search.FullTextResults) got.insert(r.PageAddress);
        found += got.size();
        wanted += brute[w].size();
        for (const auto& a : got) right += brute[w].count(a);
    }
    std::printf(
        "exact words (%zu, case ignored): precision %.3f, recall %.3f against brute force\n",
        words.size(), found ? double(right) / double(found) : 1.0,
        wanted ? double(right) / double(wanted) : 1.0);
    fs::remove_all(root);
    return 0;
}
