// spine_bench [folder [--tool-only]]: timed runs over generated data, printed as figures and
// ratios.
//
// Spines of 100,000 leaves (flat, and 1,000 branches of 100 leaves): loading against a plain
// libxml2 parse of the same file (whole-document parse and a bare xmlTextReader walk), saving
// against loading, AllLeavesInOrder and LeafByKey over every leaf, and the heap the loaded spine
// holds against the file size; folia-tool spine info against xmllint --stream --noout on the same
// file, time and peak memory (/usr/bin/time). The page cipher: enciphering and deciphering a
// generated publication in place against a bare secretstream program that reads each file and
// writes its enciphered (or deciphered) form to another file.

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <malloc.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbpages/ezc_spine_page_definitions.h"
#include "spine/ez_spine.h"
#include "spine/page_cipher.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace folia;

namespace {

// Returns the fastest of the runs. Callers pass 1 where a repeat would time a different state,
// such as the first key lookup or a cipher phase that changes the files.
double Seconds(const std::function<void()>& f, int runs = 3) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        best = std::min(best, d.count());
    }
    return best;
}

// Builds a spine with rootLeaves top-level leaves, then branches × leavesPerBranch leaves under
// branches, and saves it to path.
void Generate(const std::string& path, int branches, int leavesPerBranch, int rootLeaves) {
    ezSpine spine;
    spine.SetName("Generated");
    auto addLeaves = [&](ezLeaves& leaves, const std::string& branchId, int count) {
        for (int i = 0; i < count; ++i) {
            // Read before each Add, giving the running id that the page name, title and key are
            // built from.
            long id = spine.GetLastID() + 1;
            // id / 4 makes ids come in groups of four per page file (ids 4 to 7 share page1.ezc).
            // The third value is "s1" to "s3", or empty when i is a multiple of 4. The last
            // argument is true for every tenth leaf of each group (i = 9, 19, …).
            auto leaf = leaves.Add("page" + std::to_string(id / 4) + ".ezc", "pages",
                                   i % 4 ? "s" + std::to_string(i % 4) : "",
                                   "Section " + std::to_string(id), "", branchId, "",
                                   "key" + std::to_string(id), &spine, i % 10 == 9);
            // id % 97 gives 97 distinct topic values across the spine.
            leaf->AddCRDdata("topic", "topic " + std::to_string(id % 97));
        }
    };
    addLeaves(spine.Leaves(), "", rootLeaves);
    for (int b = 0; b < branches; ++b) {
        auto branch = spine.Branches().Add("", "", "Chapter " + std::to_string(b + 1), &spine);
        // Each branch's leaves carry that branch's KeyText as their branch id. Root leaves get an
        // empty one.
        addLeaves(branch->Leaves(), branch->KeyText(), leavesPerBranch);
    }
    // Set before Save, so the saved file carries the default leaf.
    spine.AllLeaves().item(1)->SetDefaultLeaf(true);
    spine.Save(path);
}

// glibc's count of bytes in allocated chunks. Blocks that malloc takes directly with mmap are not
// included.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// VmHWM is the peak resident size in kB. substr(6) drops the label, and stol skips the spaces and
// stops at " kB". Returns 0 when the line is missing.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Current resident size in kB, read the same way from VmRSS.
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// On Linux, writing 5 to clear_refs resets VmHWM to the current resident size, so the peak read
// later measures only what follows.
void ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void SpineFigures(const std::string& label, const std::string& file, const std::string& copy) {
    const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
    // Each figure is the best of three runs. The parsed document is freed inside the timed lambda.
    double dom = Seconds([&] {
        xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
        xmlFreeDoc(doc);
    });
    double walk = Seconds([&] {
        xmlTextReaderPtr r = xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET);
        // xmlTextReaderRead returns 1 while nodes remain, 0 at the end and -1 on an error. Either
        // of the last two stops the empty loop.
        while (xmlTextReaderRead(r) == 1) {
        }
        xmlFreeTextReader(r);
    });
    // The spine lives inside the lambda, so each run includes its destruction as well.
    double load = Seconds([&] {
        ezSpine spine;
        spine.Load(file);
    });

    // Returns freed heap to the system first, so the baselines are not inflated by the runs above.
    malloc_trim(0);
    size_t heapBefore = HeapInUse();
    long rssBefore = RssKb();
    ResetPeakRss();
    // Kept alive after this point, so Save, ordering and lookups work on this one loaded spine.
    // held is the heap it added.
    auto spine = std::make_unique<ezSpine>();
    spine->Load(file);
    size_t held = HeapInUse() - heapBefore;
    long peak = PeakRssKb() - rssBefore;

    double save = Seconds([&] { spine->Save(copy); });
    ezLeaves ordered;
    double inOrder = Seconds([&] { ordered = spine->AllLeavesInOrder(); });
    std::vector<std::string> keys;
    for (const auto& leaf : ordered) keys.push_back(leaf->key());
    ordered.item(1)->SetKey(ordered.item(1)->key());  // the key index is rebuilt below
    double firstLookup = Seconds([&] { spine->LeafByKey(keys.front()); }, 1);
    long found = 0;
    // found is reset inside the lambda, so it ends as the count of a single pass rather than a sum
    // over three.
    double lookups = Seconds([&] {
        found = 0;
        for (const auto& k : keys) found += spine->LeafByKey(k) != nullptr;
    });

    std::printf("%s: %zu leaves, file %.1f MB\n", label.c_str(),
                static_cast<size_t>(ordered.Count()), mb);
    std::printf("  libxml2 whole-document parse  %8.1f ms\n", dom * 1e3);
    std::printf("  libxml2 xmlTextReader walk    %8.1f ms\n", walk * 1e3);
    std::printf(
        "  ezSpine.Load                  %8.1f ms   ratio %.2f to the parse, %.2f to the walk\n",
        load * 1e3, load / dom, load / walk);
    std::printf("  ezSpine.Save                  %8.1f ms   ratio %.2f to Load\n", save * 1e3,
                save / load);
    std::printf("  AllLeavesInOrder              %8.1f ms\n", inOrder * 1e3);
    std::printf("  LeafByKey, first (index)      %8.1f ms\n", firstLookup * 1e3);
    std::printf("  LeafByKey x %ld               %8.1f ms\n", found, lookups * 1e3);
    // Heap megabytes per file megabyte: 30 MB held for a 10 MB file prints 3.00.
    std::printf("  heap held by the spine        %8.1f MB   ratio %.2f to the file\n",
                static_cast<double>(held) / 1e6, static_cast<double>(held) / 1e6 / mb);
    // The peak is in kB, so dividing by 1e3 gives approximate megabytes.
    std::printf("  peak RSS growth during Load   %8.1f MB   ratio %.2f to the file\n",
                static_cast<double>(peak) / 1e3, static_cast<double>(peak) / 1e3 / mb);
}

// Wall time and processor time (user + system, best of runs) and peak resident memory in KiB of
// a shell command, as /usr/bin/time reports them. Processor time is the steadier figure on a
// machine shared with other work.
struct CommandFigures {
    // Both times start far above any real value, so each run's minimum replaces them. peakKb
    // starts at 0 and keeps the largest.
    double seconds = 1e30;
    double cpuSeconds = 1e30;
    long peakKb = 0;
};
// /usr/bin/time writes elapsed, user and system seconds and peak resident kB to the report file
// with -o. This keeps the figures apart from the command's own output, which is discarded. Any
// failing run ends the whole program with exit code 1.
CommandFigures RunCommand(const std::string& command, const std::string& scratch, int runs = 5) {
    CommandFigures figures;
    const std::string report = scratch + "/time.txt";
    for (int i = 0; i < runs; ++i) {
        int rc = std::system(
            ("/usr/bin/time -f '%e %U %S %M' -o '" + report + "' " + command + " >/dev/null 2>&1")
                .c_str());
        if (rc != 0) {
            std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
            std::exit(1);
        }
        // Rewritten by each run of time, so every read sees that run's figures.
        std::ifstream in(report);
        double wall = 0, user = 0, system = 0;
        long kb = 0;
        in >> wall >> user >> system >> kb;
        figures.seconds = std::min(figures.seconds, wall);
        figures.cpuSeconds = std::min(figures.cpuSeconds, user + system);
        // Peak memory keeps the largest over the runs, while both times keep the smallest.
        figures.peakKb = std::max(figures.peakKb, kb);
    }
    return figures;
}

// The command-line tool's figures of a spine against xmllint streaming the same file.
void ToolFigures(const std::string& label, const std::string& file, const std::string& scratch) {
    const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
    // --stream parses with the reader interface and builds no tree. --noout prints nothing, so
    // this is a parse-only baseline.
    CommandFigures lint = RunCommand("xmllint --stream --noout '" + file + "'", scratch);
    CommandFigures info = RunCommand(
        "env FOLIA_HOME='" + scratch + "/home' '" FOLIA_TOOL "' spine info '" + file + "'",
        scratch);
    std::printf("%s: folia-tool spine info, file %.1f MB\n", label.c_str(), mb);
    std::printf("  xmllint --stream --noout      %8.1f ms  (processor %6.1f ms)  peak %6.1f MB\n",
                lint.seconds * 1e3, lint.cpuSeconds * 1e3, static_cast<double>(lint.peakKb) / 1e3);
    std::printf("  folia-tool spine info         %8.1f ms  (processor %6.1f ms)  peak %6.1f MB\n",
                info.seconds * 1e3, info.cpuSeconds * 1e3, static_cast<double>(info.peakKb) / 1e3);
    // The memory ratio divides peak megabytes by the file's size in megabytes.
    std::printf(
        "  ratio %.2f to xmllint (processor time %.2f); peak memory ratio %.2f to the file\n",
        info.seconds / lint.seconds, info.cpuSeconds / lint.cpuSeconds,
        static_cast<double>(info.peakKb) / 1e3 / mb);
}

// The bare program: each file read in 64 KiB chunks, pushed through secretstream and written
// to another file (or pulled back).
void BareStream(const std::vector<std::string>& files, bool decipher, const unsigned char* key,
                bool inPlace = false) {
    // Each pushed message seals one chunk and grows by ABYTES. The pull side reads exactly that
    // sealed size per message.
    constexpr size_t chunk = 64 * 1024;
    constexpr size_t sealed = chunk + crypto_secretstream_xchacha20poly1305_ABYTES;
    std::vector<unsigned char> in(sealed), out(sealed);
    for (const auto& file : files) {
        // Enciphering writes file.bare from file. Deciphering writes file.plain from file.bare.
        const std::string source = decipher ? file + ".bare" : file;
        const std::string target = decipher ? file + ".plain" : file + ".bare";
        FILE* f = std::fopen(source.c_str(), "rb");
        FILE* g = std::fopen(target.c_str(), "wb");
        crypto_secretstream_xchacha20poly1305_state st;
        unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
        if (!decipher) {
            // The header has to come first in the output, because the pull side reads it before
            // any message.
            crypto_secretstream_xchacha20poly1305_init_push(&st, header, key);
            std::fwrite(header, 1, sizeof header, g);
            size_t n;
            do {
                n = std::fread(in.data(), 1, chunk, f);
                unsigned long long len;
                // A short read marks the last chunk, and that includes a read of 0 bytes. A
                // 131072-byte file is read as 65536, 65536 and then 0, so it becomes three
                // messages, the last one empty and tagged FINAL.
                bool last = n < chunk;
                crypto_secretstream_xchacha20poly1305_push(
                    &st, out.data(), &len, in.data(), n, nullptr, 0,
                    last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
                std::fwrite(out.data(), 1, len, g);
                if (last) break;
            } while (true);
        } else {
            // A file too short to hold a header aborts the program.
            if (std::fread(header, 1, sizeof header, f) != sizeof header) std::abort();
            crypto_secretstream_xchacha20poly1305_init_pull(&st, header, key);
            unsigned char tag = 0;
            // Each full-size read takes one whole sealed message, since every pushed message but
            // the last is chunk + ABYTES long. The loop ends on the FINAL tag.
            while (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
                size_t n = std::fread(in.data(), 1, sealed, f);
                unsigned long long len;
                // A failed pull, such as a message that does not authenticate under this key,
                // aborts the program.
                if (crypto_secretstream_xchacha20poly1305_pull(&st, out.data(), &len, &tag,
                                                               in.data(), n, nullptr, 0) != 0)
                    std::abort();
                std::fwrite(out.data(), 1, len, g);
            }
        }
        std::fclose(f);
        std::fclose(g);
        // The same replacement as the reader's: the new content renamed over the old file.
        if (inPlace && std::rename(target.c_str(), source.c_str()) != 0) std::abort();
    }
}

void CipherFigures(const std::string& folder) {
    // A publication: 400 pages of 40-120 KB and 400 pictures of 100-400 KB.
    const std::string library = folder + "/library";
    fs::create_directories(library + "/pages/images");
    // A fixed seed, so page and picture sizes are the same on every run.
    std::mt19937 gen(5);
    ezSpine spine;
    spine.SetName("Cipher");
    std::vector<std::string> files;
    size_t bytes = 0;
    for (int i = 0; i < 400; ++i) {
        std::string name = "p" + std::to_string(i);
        std::string image = "images/i" + std::to_string(i) + ".jpg";
        std::string html = "<html><body><img src=\"" + image + "\"><p>";
        // Page sizes run from 40,000 to 119,999 bytes, and picture sizes from 100,000 to 399,999
        // random bytes.
        size_t pageSize = 40000 + gen() % 80000;
        while (html.size() < pageSize) html += "The tide comes in over the marsh. ";
        html += "</p></body></html>";
        std::string picture(100000 + gen() % 300000, '\0');
        for (auto& c : picture) c = static_cast<char>(gen());
        WriteFileAtomically(library + "/pages/" + name + ".htm", html);
        WriteFileAtomically(library + "/pages/" + image, picture);
        WriteFileAtomically(library + "/pages/" + name + ".ezc",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ezHTMLStaticPage>\n"
                            "  <initNode/>\n  <AssociatedHTMLfileName>" +
                                name +
                                ".htm</AssociatedHTMLfileName>\n  <AssociatedHTMLrelativePath>"
                                "pages</AssociatedHTMLrelativePath>\n  <assocEncrypted>False"
                                "</assocEncrypted>\n</ezHTMLStaticPage>\n");
        files.push_back(library + "/pages/" + name + ".htm");
        files.push_back(library + "/pages/" + image);
        bytes += html.size() + picture.size();
        spine.Leaves().Add(name + ".ezc", "pages", "", name, "", "", "", name, &spine, false);
    }
    spine.SetLibraryFolder(library);
    spine.SetPageDefinitions(std::make_shared<ezcSpinePageDefinitions>(library, folder));

    // sodium_init must succeed before keygen. A negative result aborts the program.
    if (sodium_init() < 0) std::abort();
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    // This random key is used only by the bare program.
    crypto_secretstream_xchacha20poly1305_keygen(key);
    PageCipherKey::FromSettings();
    Encipher(files[0]);  // derives the key once, as a running reader does
    // Restores the first file, so every timed phase starts from plain files.
    Decipher(files[0]);

    // Each phase starts with the data of the previous one written out, so no phase pays for
    // another's write-back.
    auto phase = [](const std::function<void()>& f) {
        ::sync();
        return Seconds(f, 1);
    };
    auto removeBare = [&] {
        for (const auto& f : files) {
            std::remove((f + ".bare").c_str());
            std::remove((f + ".plain").c_str());
        }
    };
    double bareEnc = phase([&] { BareStream(files, false, key); });
    double bareDec = phase([&] { BareStream(files, true, key); });
    // Deletes both .bare and .plain copies, so the in-place phase starts with neither present.
    removeBare();
    double bareInPlace = phase([&] { BareStream(files, false, key, true); });
    // Back to the plain files for the reader's own runs.
    for (const auto& f : files) std::rename(f.c_str(), (f + ".bare").c_str());
    BareStream(files, true, key);
    for (const auto& f : files) std::rename((f + ".plain").c_str(), f.c_str());
    removeBare();
    double enc = phase([&] {
        for (const auto& f : files) Encipher(f);
    });
    double dec = phase([&] {
        for (const auto& f : files) Decipher(f);
    });
    // Only the first problem reported by the pass is printed.
    double passEnc = phase([&] {
        auto problems = spine.EncryptSpine(false);
        if (!problems.empty()) std::cerr << problems.front() << "\n";
    });
    // A second spine over the same page names, whose EncryptSpine(true) pass is the one reported
    // as deciphering.
    ezSpine back;
    back.SetLibraryFolder(library);
    back.SetPageDefinitions(std::make_shared<ezcSpinePageDefinitions>(library, folder));
    for (const auto& leaf : spine.Leaves())
        back.Leaves().Add(leaf->PageName(), "pages", "", leaf->Name(), "", "", "", "", &back,
                          false);
    double passDec = phase([&] { back.EncryptSpine(true); });

    // Counts the .htm and picture bytes only. The .ezc definitions are not included.
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("Page cipher: %zu files, %.1f MB\n", files.size(), mb);
    std::printf("  bare secretstream, encipher   %8.1f ms  %6.0f MB/s\n", bareEnc * 1e3,
                mb / bareEnc);
    std::printf("  bare secretstream, decipher   %8.1f ms  %6.0f MB/s\n", bareDec * 1e3,
                mb / bareDec);
    std::printf("  bare, renamed over the file   %8.1f ms  %6.0f MB/s\n", bareInPlace * 1e3,
                mb / bareInPlace);
    // The percentage is bare time over this time: bare at 200 ms and Encipher at 250 ms gives 80%.
    std::printf("  Encipher in place             %8.1f ms  %6.0f MB/s  %3.0f%% of bare\n",
                enc * 1e3, mb / enc, 100 * bareEnc / enc);
    std::printf("  Decipher in place             %8.1f ms  %6.0f MB/s  %3.0f%% of bare\n",
                dec * 1e3, mb / dec, 100 * bareDec / dec);
    std::printf("  EncryptSpine (whole pass)     %8.1f ms  %6.0f MB/s  %3.0f%% of bare\n",
                passEnc * 1e3, mb / passEnc, 100 * bareEnc / passEnc);
    std::printf("  EncryptSpine, deciphering     %8.1f ms  %6.0f MB/s  %3.0f%% of bare\n",
                passDec * 1e3, mb / passDec, 100 * bareDec / passDec);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "folia-spine-bench").string();
    // Anything already in the folder, including a folder given on the command line, is deleted
    // first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string flat = folder + "/flat.ezs";
    const std::string nested = folder + "/nested.ezs";
    // Flat: 100,000 top-level leaves. Nested: 1,000 branches of 100 leaves and no top-level
    // leaves.
    Generate(flat, 0, 0, 100000);
    Generate(nested, 1000, 100, 0);
    ToolFigures("Flat spine", flat, folder);
    ToolFigures("1,000 branches of 100 leaves", nested, folder);
    // --tool-only is recognised only as the second argument, so a folder must be named with it.
    if (argc > 2 && std::string(argv[2]) == "--tool-only") {
        fs::remove_all(folder);
        return 0;
    }
    // Saves go to separate copies, so the generated files stay unchanged.
    SpineFigures("Flat spine", flat, folder + "/flat-saved.ezs");
    SpineFigures("1,000 branches of 100 leaves", nested, folder + "/nested-saved.ezs");
    CipherFigures(folder + "/cipher");
    fs::remove_all(folder);
    return 0;
}
