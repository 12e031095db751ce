// edition_bench [HTML-FOLDER] [PAGES] [ANNOTATIONS]: makes annotations on the pages of a
// documentation set, a new edition by scripted edits (paragraphs inserted and removed, words
// changed before annotated text, sections moved to other pages, pages renamed, annotated
// sentences deleted), re-anchors, and reports:
// - of the annotations whose words the new edition still has, the share kept or moved to exactly
//   those words (goal: at least 97%);
// - of those whose words are gone, the share orphaned, and that each is in the W3C export (goal:
//   100%);
// - annotations drawn over other text (goal: 0);
// - the time to re-anchor (goal: under 2 s for 1,000 annotations on 500 pages), and as a ratio
//   to libxml2 parsing the same pages.
// The folder defaults to /usr/share/doc/python3.11/html (Debian's python3.11-doc); without it,
// generated pages are used.

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "annotations/usg_reanchor.h"
#include "annotations/usg_text.h"
#include "annotations/usg_web_annotation.h"
#include "bench_timing.h"
#include "generated_pages.h"
#include "support/error.h"

namespace folia::bench {
namespace {

// Version stamps of the two editions: every old page carries kOld, and a page that the edits
// changed or renamed gets kNew.
const usgDateTime kOld{2025, 1, 1, 0, 0, 0};
const usgDateTime kNew{2026, 1, 1, 0, 0, 0};

// An edition as the benchmark builds it: page bytes keyed by page reference, plus the page records
// in index order.
struct Edition {
    std::map<std::string, std::string> html;  // page reference -> bytes
    std::vector<usgPage> pages;
    // Page text is fetched from html by each record's PageRef, so a record whose reference has no
    // bytes throws when read. The lambda keeps a pointer to this edition, which must outlive the
    // returned pages.
    usgPublicationPages Pages() const {
        return usgPublicationPages(pages, [this](const usgPage& p) {
            auto it = html.find(p.PageRef);
            if (it == html.end()) throw Error("no page " + p.PageRef);
            return it->second;
        });
    }
};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds page references from an index: 7 gives "p007.htm", and with the tail "-renamed" gives
// "p007-renamed.htm". Only three digits are kept, so index 1007 also gives "p007.htm".
std::string Name(size_t i, const char* tail = "") {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "p%03zu", i % 1000);
    return buffer + std::string(tail) + ".htm";
}

// Takes up to count .html files under folder, sorted by path so every run sees the same pages in
// the same order, and generates 1,500-word pages for the remaining indexes. A real page's branch
// is the name of its folder; generated pages use "generated".
Edition OldEdition(const std::string& folder, size_t count) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
            if (e.path().extension() == ".html") files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    Edition old;
    Words words(4000);
    for (size_t i = 0; i < count; ++i) {
        std::string bytes, branch = "generated";
        if (i < files.size()) {
            bytes = Read(files[i]);
            branch = files[i].parent_path().filename().string();
        } else {
            bytes = MakePage(words, i, 1500);
        }
        // The title comes from the page's parsed text and is stored in the page record alongside
        // its "K" key and branch.
        const std::string title = ReadPageText(bytes).title;
        old.html[Name(i)] = bytes;
        old.pages.push_back({Name(i), "", kOld, {title, "K" + std::to_string(i), {branch}}});
    }
    std::printf("pages: %zu (%s)\n", count,
                files.empty() ? "generated" : ("from " + folder).c_str());
    return old;
}

// Every non-ASCII code point counts as a word character, so words in other scripts are not split.
bool IsWordChar(char32_t c) {
    return c > 0x7F || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= U'0' && c <= U'9');
}

// Notes, highlights and bookmarks on runs of 3 to 10 words of random pages.
void Annotate(usgRecords& records, usgPublicationPages& pages, size_t count, std::mt19937& rng) {
    // Draws again until count records are placed; a draw that lands on a page with under 200
    // characters of text, on a non-word character, or on a span that cannot be placed adds
    // nothing.
    size_t made = 0;
    while (made < count) {
        const size_t i = rng() % pages.Pages().size();
        const usgPageText* text = pages.Text(i);
        if (!text || text->text.size() < 200) continue;
        // The start is drawn from all but the last 100 characters, leaving room for the words that
        // follow.
        long start = static_cast<long>(rng() % (text->text.size() - 100));
        while (start > 0 && IsWordChar(text->text[start - 1])) ++start;
        if (!IsWordChar(text->text[start])) continue;
        long end = start;
        // Takes 3 to 10 words. Separators are crossed between words but not after the last one, so
        // end - start covers the words and the gaps between them, with no trailing gap.
        for (int w = 0, n = 3 + static_cast<int>(rng() % 8); w < n; ++w) {
            while (end < static_cast<long>(text->text.size()) && IsWordChar(text->text[end])) ++end;
            if (w + 1 < n)
                while (end < static_cast<long>(text->text.size()) && !IsWordChar(text->text[end]))
                    ++end;
        }
        const usgPage& page = pages.Pages()[i];
        // The 20-way roll gives 0–11 highlights (60%), 12–16 notes (25%) and 17–19 bookmarks
        // (15%).
        const int kind = static_cast<int>(rng() % 20);
        usgAnchor* a = nullptr;
        if (kind < 12) {
            usgHighlight* h = records.Highlights().Add(page.PageRef, "", page.Version, 0, true,
                                                       "all", 0, 0, 0, 0, 1);
            // A highlight that cannot be placed on the span is removed again, and a new spot is
            // drawn.
            if (!PlaceHighlight(*text, start, end - start, *h)) {
                records.Highlights().Remove(h->ID);
                continue;
            }
            a = h;
        } else {
            usgAnchor* e = kind < 17 ? static_cast<usgAnchor*>(records.Notes().Add(
                                           page.PageRef, "", page.Version, 0, true, "all", 0))
                                     : records.Bookmarks().Add(page.PageRef, "", page.Version, 0,
                                                               true, "all", 0, "mark", 0, kOld, 1);
            // A note or bookmark is tied to the element holding the span; if that placement fails,
            // the draw does not count toward made.
            if (!PlaceAtElement(*text, start, end - start, *e)) continue;
            a = e;
        }
        a->Place = page.Place;
        ++made;
    }
}

// The end of the element starting at `at` (its closing tag counted with nested ones).
size_t ElementEnd(const std::string& html, size_t at, const std::string& tag) {
    // Depth counts nested openings. With tag "section", the "<section" at `at` makes the depth 1,
    // and its matching "</section>" returns the position just past it: close + 7 + 3, the length
    // of "</section>". Any text that begins with "<section" counts as an opening.
    int depth = 0;
    for (size_t p = at; p < html.size();) {
        size_t open = html.find("<" + tag, p), close = html.find("</" + tag + ">", p);
        // With no closing tag left ahead, the element has no end, so npos is returned.
        if (close == std::string::npos) return std::string::npos;
        if (open != std::string::npos && open < close) {
            ++depth;
            p = open + 1;
        } else {
            if (--depth == 0) return close + tag.size() + 3;
            p = close + 1;
        }
    }
    return std::string::npos;
}

// Start of the main content: just past role="main"> (12 characters) when present, otherwise past
// the body tag's '>', and otherwise 0.
size_t BodyStart(const std::string& html) {
    size_t at = html.find("role=\"main\">");
    if (at != std::string::npos) return at + 12;
    at = html.find("<body");
    return at == std::string::npos ? 0 : html.find('>', at) + 1;
}

struct Edits {
    long inserted = 0, removed = 0, wordsChanged = 0, sectionsMoved = 0, renamed = 0,
         sentencesDeleted = 0;
};

// Edits a copy of old in three passes that draw from rng in a fixed order, so the seed decides
// every edit. The passes are changes around annotated highlights, then at most one structural edit
// per page, then version stamps and renames. changed marks the pages whose bytes were altered.
Edition NewEdition(const Edition& old, const usgRecords& records, std::mt19937& rng, Edits& e) {
    Edition next = old;
    std::vector<bool> changed(old.pages.size(), false);
    // Pages are addressed by old index through the old reference; renames happen only in the last
    // pass, so every lookup here finds its page.
    auto html = [&](size_t i) -> std::string& { return next.html[old.pages[i].PageRef]; };
    // Words changed just before, and sentences deleted from, annotated text found as it is in
    // the page's source.
    auto literal = [&](const usgAnchor& a, auto edit) {
        // The page index is read back from characters 1–3 of the reference, as Name writes them:
        // "p042.htm" gives 42.
        const long i = std::stol(a.PageRef.substr(1, 3));
        std::string& h = html(i);
        // Finds the quote verbatim in the HTML source. Quotes split by markup or entities are not
        // found, and neither those nor quotes within the first 20 bytes are edited.
        const size_t at = h.find(a.Quote.Exact);
        if (at == std::string::npos || at < 20) return;
        if (edit(h, at)) changed[i] = true;
    };
    for (const auto& h : records.Highlights()) {
        const unsigned roll = rng() % 100;
        // About 10% of highlights get the word before them replaced with "altered", and 5% have
        // their quoted text cut out.
        if (roll < 10) {
            literal(h, [&](std::string& page, size_t at) {
                size_t w = at;
                while (w > 0 && page[w - 1] == ' ') --w;
                size_t s = w;
                while (s > 0 && std::isalpha(static_cast<unsigned char>(page[s - 1]))) --s;
                if (s == w || page[s - 1] == '>' || page[s - 1] == ';') return false;
                page.replace(s, w - s, "altered");
                ++e.wordsChanged;
                return true;
            });
        } else if (roll < 15) {
            literal(h, [&](std::string& page, size_t at) {
                // Cuts only the first occurrence of the quote's bytes, the one found above.
                page.erase(at, h.Quote.Exact.size());
                ++e.sentencesDeleted;
                return true;
            });
        }
    }
    for (size_t i = 0; i < old.pages.size(); ++i) {
        const unsigned roll = rng() % 100;
        std::string& h = html(i);
        // The per-page roll: under 25 inserts two paragraphs at the top of the main content, 25–44
        // removes one paragraph, 45–49 moves a section, and 50–99 leaves the page's structure
        // alone.
        if (roll < 25) {  // paragraphs inserted at the top
            const size_t at = BodyStart(h);
            h.insert(at,
                     "<p>New in this edition: a paragraph above everything.</p><p>And another "
                     "with <b>bold</b> words.</p>");
            ++e.inserted;
            changed[i] = true;
        } else if (roll < 45) {  // a paragraph removed
            size_t at = h.find("<p>", BodyStart(h));
            // The paragraph removed is 0 to 5 paragraphs past the first one after the content
            // start; if the page runs out of paragraphs, it is left as it is.
            for (int k = static_cast<int>(rng() % 6); k > 0 && at != std::string::npos; --k)
                at = h.find("<p>", at + 3);
            const size_t end = at == std::string::npos ? at : h.find("</p>", at);
            if (end != std::string::npos) {
                h.erase(at, end + 4 - at);
                ++e.removed;
                changed[i] = true;
            }
        } else if (roll < 50) {  // a section moved to the next page
            // The second section after the content start is moved, so the first stays in place. It
            // goes just before the next page's "</body>", and the last page sends its section to
            // the first page.
            size_t at = h.find("<section", BodyStart(h));
            if (at != std::string::npos) at = h.find("<section", at + 1);
            const size_t end = at == std::string::npos ? at : ElementEnd(h, at, "section");
            const size_t to = (i + 1) % old.pages.size();
            std::string& target = html(to);
            const size_t bodyEnd = target.rfind("</body>");
            // Nothing moves if the section has no end or the target has no "</body>".
            if (end != std::string::npos && bodyEnd != std::string::npos) {
                target.insert(bodyEnd, h.substr(at, end - at));
                h.erase(at, end - at);
                ++e.sectionsMoved;
                changed[i] = changed[to] = true;
            }
        }
    }
    for (size_t i = 0; i < old.pages.size(); ++i) {
        // Stamping happens after all edits, so a page that only received a section is stamped new
        // as well.
        if (changed[i]) next.pages[i].Version = kNew;
        // A renamed page keeps its index and bytes under the new reference and is always stamped
        // new.
        if (rng() % 100 < 5) {  // renamed, same leaf
            const std::string name = Name(i, "-renamed");
            next.html[name] = next.html[old.pages[i].PageRef];
            next.html.erase(old.pages[i].PageRef);
            next.pages[i].PageRef = name;
            next.pages[i].Version = kNew;
            ++e.renamed;
        }
    }
    return next;
}

// The characters a record is drawn on in the edition; nullopt when it names none.
std::optional<std::u32string> DrawnOn(usgPublicationPages& pages, const usgAnchor& a,
                                      const usgHighlight* h) {
    // Looks the page up by the record's reference after re-anchoring; an unknown page gives
    // nullopt.
    const long i = pages.Find(a.PageRef, a.PageRelRoot);
    const usgPageText* text = i < 0 ? nullptr : pages.Text(i);
    if (!text) return std::nullopt;
    // The length is counted in code points, the unit in which page text is indexed.
    const long length = static_cast<long>(usgToUtf32(a.Quote.Exact).size());
    long start = a.Quote.Start;
    if (h) {
        // A highlight's position comes from its selection (source index, offset, length) resolved
        // against the page's runs, not from Quote.Start.
        auto s = FindTextSelection(text->runs, {h->SourceIndex, h->OffsetCharStart, h->CharLength});
        if (!s) return std::nullopt;
        start = *s;
    } else {
        // A note's marker stands by its element: the words must lie in it.
        if (a.SourceIndex < 0 || static_cast<size_t>(a.SourceIndex) >= text->spans.size())
            return std::nullopt;
        // The element's span of text must contain the whole quote, from its start to start +
        // length.
        const auto [first, end] = text->spans[a.SourceIndex];
        if (start < first || start + length > end) return std::nullopt;
    }
    // Keeps the substring inside the page text.
    if (start < 0 || start + length > static_cast<long>(text->text.size())) return std::nullopt;
    return text->text.substr(start, length);
}

// Parses every page with libxml2's HTML parser, with errors and warnings silenced and the network
// off, as a baseline for the re-anchoring time. It returns the number of pages for which a
// document came back.
long ParseAll(const Edition& e) {
    long nodes = 0;
    for (const auto& [name, bytes] : e.html) {
        htmlDocPtr doc =
            htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        if (doc) ++nodes;
        xmlFreeDoc(doc);
    }
    return nodes;
}

}  // namespace
}  // namespace folia::bench

int main(int argc, char** argv) {
    using namespace folia;
    using namespace folia::bench;
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/doc/python3.11/html";
    const size_t pageCount = argc > 2 ? std::stoul(argv[2]) : 500;
    const size_t annotations = argc > 3 ? std::stoul(argv[3]) : 1000;
    // A fixed seed, so the drawn pages, annotations and edits are the same on every run.
    std::mt19937 rng(2026);

    Edition old = OldEdition(folder, pageCount);
    usgRecords records;
    {
        // The old edition's pages are used only for annotating and are released before the edition
        // is edited.
        usgPublicationPages pages = old.Pages();
        Annotate(records, pages, annotations, rng);
    }
    // What each record quoted in the old edition.
    std::vector<std::u32string> quotes;
    // Quotes are taken before the edits and re-anchoring, in ForEachAnchor order, so each one
    // holds the words as they stood in the old edition.
    records.ForEachAnchor([&](usgAnchor& a) { quotes.push_back(usgToUtf32(a.Quote.Exact)); });

    Edits edits;
    Edition next = NewEdition(old, records, rng, edits);
    std::printf("annotations: %zu (%ld notes, %ld highlights, %ld bookmarks)\n", quotes.size(),
                records.Notes().Count(), records.Highlights().Count(), records.Bookmarks().Count());
    std::printf(
        "edits: %ld pages with paragraphs inserted at the top, %ld with a paragraph "
        "removed, %ld sections moved to another page, %ld pages renamed, %ld words changed "
        "before annotated text, %ld annotated passages deleted\n",
        edits.inserted, edits.removed, edits.sectionsMoved, edits.renamed, edits.wordsChanged,
        edits.sentencesDeleted);

    usgPublicationPages pages = next.Pages();
    // Wall and processor time are taken around ReanchorAll alone; parsing is timed right after it
    // to give the ratio.
    const auto t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    std::vector<usgReanchorReport> reports = ReanchorAll(records, pages);
    const double reanchorCpuMs = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const auto t1 = Clock::now();
    const long parsed = ParseAll(next);
    const auto t2 = Clock::now();

    // Whether each quote is still somewhere in the new edition.
    usgPublicationPages truth = next.Pages();
    long exists = 0, found = 0, gone = 0, orphanedGone = 0, wrong = 0, orphanedExisting = 0;
    long kept = 0, moved = 0, orphaned = 0;
    size_t k = 0;
    // k pairs each record with quotes[k] and reports[k] by position, so records must be judged in
    // the order that ForEachAnchor and ReanchorAll visit them; the loops below go through notes,
    // then highlights, then bookmarks.
    auto judge = [&](usgAnchor& a, const usgHighlight* h) {
        const std::u32string& quote = quotes[k];
        const usgReanchorReport& r = reports[k++];
        bool stillThere = false;
        // A quote counts as still there if it appears in the text of any page, not only its own.
        for (size_t i = 0; i < truth.Pages().size() && !stillThere; ++i)
            if (const usgPageText* t = truth.Text(i))
                stillThere = t->text.find(quote) != std::u32string::npos;
        kept += r.outcome == usgAnchorOutcome::Kept;
        moved += r.outcome == usgAnchorOutcome::Moved;
        orphaned += r.outcome == usgAnchorOutcome::Orphaned;
        // Any record that is not orphaned and is not drawn on exactly its old words counts as
        // drawn over other text.
        if (r.outcome != usgAnchorOutcome::Orphaned) {
            auto drawn = DrawnOn(pages, a, h);
            if (!drawn || *drawn != quote) ++wrong;
        }
        if (stillThere) {
            ++exists;
            if (r.outcome != usgAnchorOutcome::Orphaned) {
                auto drawn = DrawnOn(pages, a, h);
                if (drawn && *drawn == quote) ++found;
            } else {
                ++orphanedExisting;
            }
        } else {
            ++gone;
            // An orphan counts here only when both the report and the record's own flag say so.
            if (r.outcome == usgAnchorOutcome::Orphaned && a.Orphaned) ++orphanedGone;
        }
    };
    for (auto& n : records.Notes()) judge(n, nullptr);
    for (auto& h : records.Highlights()) judge(h, &h);
    for (auto& b : records.Bookmarks()) judge(b, nullptr);

    // Orphans are carried in the open form like any other record.
    std::vector<std::string> problems;
    // A round trip through the W3C Web Annotation export and back; the orphans read back must
    // equal the orphaned outcomes.
    usgRecords carried =
        ReadWebAnnotations(ExportWebAnnotations(records, "bench"), "bench", problems);
    long carriedOrphans = 0;
    carried.ForEachAnchor([&](usgAnchor& a) { carriedOrphans += a.Orphaned; });

    const double reanchorMs = Ms(t0, t1), parseMs = Ms(t1, t2);
    std::printf("outcome: %ld kept, %ld moved, %ld orphaned\n", kept, moved, orphaned);
    std::printf(
        "words still in the edition: %ld, kept or moved to exactly them: %ld (%.1f%%; "
        "goal >= 97%%), orphaned: %ld\n",
        exists, found, exists ? 100.0 * found / exists : 100.0, orphanedExisting);
    std::printf("words gone: %ld, orphaned: %ld (%.1f%%; goal 100%%), in the W3C export: %ld\n",
                gone, orphanedGone, gone ? 100.0 * orphanedGone / gone : 100.0, carriedOrphans);
    std::printf("drawn over other text: %ld (goal 0)\n", wrong);
    std::printf(
        "re-anchoring: %.0f ms (%.0f ms of processor time; goal < 2000 ms); libxml2 parsing the "
        "%ld pages: %.0f ms; ratio %.2f; peak memory %ld MiB\n",
        reanchorMs, reanchorCpuMs, parsed, parseMs, reanchorMs / parseMs, PeakRssKb() / 1024);
    // Compared in integers: with 800 quotes still present, 776 found gives 77,600 ≥ 77,600, which
    // meets the 97% goal.
    const bool met = exists == 0 || found * 100 >= exists * 97;
    // Exits with 0 only when every goal except timing is met; the timings are reported but not
    // checked.
    return met && orphanedGone == gone && wrong == 0 && carriedOrphans == orphaned ? 0 : 1;
}
