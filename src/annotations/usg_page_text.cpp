/*
 * Reads an HTML page's bytes through libxml2's SAX parser into the text a browser would show,
 * numbering every element in document order and recording which characters each element covers.
 * OnStart, OnEnd and OnCharacters share one Reader. Its stack of open elements hands each
 * element's block, pre and no-text state down to its children. Each chunk of text is appended with
 * blanks collapsed and grouped into runs keyed by the chain of open elements inside BODY.
 * ReadPageText closes the spans left open once parsing ends, and RunAt and ElementHolding then map
 * character positions back to elements.
 */
#include "annotations/usg_page_text.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstring>

#include "annotations/usg_text.h"
#include "support/html_sax.h"

namespace folia {
namespace {

// Names are matched without regard to letter case through strcasecmp.
bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (strcasecmp(name, n) == 0) return true;
    return false;
}

// Elements a page shows within a line; every other element starts a block.
bool IsInline(const char* name) {
    return IsOneOf(name,
                   {"a",      "abbr",   "acronym", "b",    "bdi",  "bdo",  "big",  "br",    "cite",
                    "code",   "data",   "del",     "dfn",  "em",   "font", "i",    "img",   "ins",
                    "kbd",    "label",  "mark",    "nobr", "q",    "s",    "samp", "small", "span",
                    "strike", "strong", "sub",     "sup",  "time", "tt",   "u",    "var",   "wbr"});
}

// Appends text as a page shows it: unless pre, a run of blanks is one blank, and none follows
// `last` when that is a blank.
void AppendShown(std::u32string& out, char32_t& last, std::string_view text, bool pre) {
    // With last a blank, "  a \n b" appends "a b": the leading blanks are dropped because last is
    // already a blank, and the space and line feed become one blank. In pre every character is
    // kept as it is and still updates last.
    for (char32_t c : usgToUtf32(text)) {
        const bool blank = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f';
        if (!pre && blank) {
            if (last == U' ') continue;
            c = U' ';
        }
        last = c;
        out += c;
    }
}

// One entry per element still open, pushed by OnStart and popped by OnEnd.
struct Open {
    int32_t index;
    int32_t block;  // the element's own index when it starts a block, else its block's
    bool pre;
    bool noText;
};

struct Reader {
    usgPageText page;
    std::vector<Open> open;
    // The number the next element gets, which is also its index into page.spans, since spans grows
    // by one per element.
    int32_t next = 0;
    bool headSeen = false;
    int bodyDepth = 0;  // elements open inside and including BODY
    int titleDepth = 0;
    bool titleDone = false;
    std::u32string title;
    char32_t titleLast = U' ';
    char32_t last = U' ';
    // The block of the last appended text; -2 matches no element index, so the first text always
    // resets last.
    int32_t lastBlock = -2;
};

void OnStart(void* ctx, const xmlChar* rawName, const xmlChar**) {
    auto& r = *static_cast<Reader*>(ctx);
    const char* name = reinterpret_cast<const char*>(rawName);
    if (strcasecmp(name, "head") == 0) r.headSeen = true;
    // A browser always makes a HEAD, and counts it before the BODY.
    if (strcasecmp(name, "body") == 0 && !r.headSeen) {
        r.headSeen = true;
        // An empty span at text position 0 stands for the implied HEAD and keeps spans indexed by
        // element number.
        r.page.spans.emplace_back(0, 0);
        ++r.next;
    }
    const int32_t index = r.next++;
    // The span opens empty at the current end of the text and OnEnd sets its end, so a child's
    // span lies inside its parent's.
    r.page.spans.emplace_back(static_cast<long>(r.page.text.size()),
                              static_cast<long>(r.page.text.size()));
    const Open* parent = r.open.empty() ? nullptr : &r.open.back();
    Open o{index, index, false, false};
    if (parent) {
        // An inline element shares its parent's block, so the text on both sides of a SPAN
        // collapses as one stream; a block element starts its own, which makes OnCharacters drop
        // that block's leading blanks.
        if (IsInline(name)) o.block = parent->block;
        o.pre = parent->pre;
        o.noText = parent->noText;
    }
    if (IsOneOf(name, {"pre", "listing", "xmp", "plaintext"})) o.pre = true;
    if (IsOneOf(name, {"script", "style", "noscript", "template", "title", "textarea", "select",
                       "option"}))
        o.noText = true;
    // Only the first TITLE is collected: titleDone stops later ones, and the depth handles a TITLE
    // opened inside another.
    if (strcasecmp(name, "title") == 0 && !r.titleDone) ++r.titleDepth;
    // Once BODY opens, every element under it deepens the count; elements outside BODY leave it at
    // 0, so their text is skipped.
    if (r.bodyDepth > 0 || strcasecmp(name, "body") == 0) ++r.bodyDepth;
    r.open.push_back(o);
}

void OnEnd(void* ctx, const xmlChar* rawName) {
    auto& r = *static_cast<Reader*>(ctx);
    const char* name = reinterpret_cast<const char*>(rawName);
    // The end tag's name isn't matched against the stack: the innermost open element is closed.
    if (r.open.empty()) return;
    const Open o = r.open.back();
    r.open.pop_back();
    r.page.spans[o.index].second = static_cast<long>(r.page.text.size());
    if (r.bodyDepth > 0) --r.bodyDepth;
    if (strcasecmp(name, "title") == 0 && r.titleDepth > 0 && --r.titleDepth == 0)
        r.titleDone = true;
}

void OnCharacters(void* ctx, const xmlChar* bytes, int length) {
    auto& r = *static_cast<Reader*>(ctx);
    const std::string_view chunk(reinterpret_cast<const char*>(bytes), length);
    // Title text is gathered before the no-text check, since TITLE is itself a no-text element.
    if (r.titleDepth > 0) AppendShown(r.title, r.titleLast, chunk, false);
    if (r.bodyDepth == 0 || r.open.empty() || r.open.back().noText) return;
    const Open& owner = r.open.back();
    // Entering another block resets last to a blank, so "<p>a</p><p> b</p>" gives "ab".
    if (owner.block != r.lastBlock) {
        r.last = U' ';
        r.lastBlock = owner.block;
    }
    const long before = static_cast<long>(r.page.text.size());
    AppendShown(r.page.text, r.last, chunk, owner.pre);
    const long added = static_cast<long>(r.page.text.size()) - before;
    // A chunk made only of collapsed blanks adds nothing and opens no run.
    if (added == 0) return;
    // The chain lists open elements innermost first and stops after bodyDepth entries, so HTML is
    // left out. For example, text in SPAN in P in BODY gives {span, p, body}.
    std::vector<int32_t> chain;
    for (auto it = r.open.rbegin();
         it != r.open.rend() && chain.size() < static_cast<size_t>(r.bodyDepth); ++it)
        chain.push_back(it->index);
    // Further text under the same chain extends the last run, so a new run starts only where the
    // holding elements change.
    if (!r.page.runs.empty() && r.page.runs.back().elements == chain) {
        r.page.runs.back().length += added;
        return;
    }
    r.page.runStarts.push_back(before);
    r.page.runs.push_back(usgTextRun{added, std::move(chain)});
}

}  // namespace

size_t usgPageText::RunAt(long at) const {
    // A position outside the text, including any position in an empty text, gives runs.size(),
    // which callers treat as no run.
    if (at < 0 || at >= static_cast<long>(text.size())) return runs.size();
    // upper_bound finds the first run starting after at, and the run before it holds at. With
    // starts {0, 5, 9}, at 7 gives 2 − 1 = run 1.
    auto it = std::upper_bound(runStarts.begin(), runStarts.end(), at);
    return static_cast<size_t>(it - runStarts.begin()) - 1;
}

int32_t usgPageText::ElementHolding(long start, long length) const {
    const size_t run = RunAt(start);
    if (run >= runs.size()) return -1;
    // Elements are tried innermost first, so the first span covering the whole range is the
    // innermost holder.
    for (int32_t element : runs[run].elements) {
        if (element < 0 || static_cast<size_t>(element) >= spans.size()) continue;
        const auto& [first, end] = spans[element];
        if (first <= start && start + length <= end) return element;
    }
    return -1;
}

namespace {
// Empty runs are dropped and neighbours with equal chains are joined, so two readings that split
// the same text differently still compare equal.
std::vector<usgTextRun> Merged(const std::vector<usgTextRun>& runs) {
    std::vector<usgTextRun> out;
    for (const auto& run : runs) {
        if (run.length <= 0) continue;
        if (!out.empty() && out.back().elements == run.elements)
            out.back().length += run.length;
        else
            out.push_back(run);
    }
    return out;
}
}  // namespace

bool SameTextRuns(const std::vector<usgTextRun>& a, const std::vector<usgTextRun>& b) {
    const auto x = Merged(a), y = Merged(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].length != y[i].length || x[i].elements != y[i].elements) return false;
    return true;
}

usgPageText ReadPageText(const std::string& pageBytes) {
    Reader r;
    htmlSAXHandler sax;
    // Zeroing leaves every callback not set below unset.
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnCharacters;
    // CDATA and ignorable white space go through the ordinary text path, blank collapsing
    // included.
    sax.cdataBlock = OnCharacters;
    sax.ignorableWhitespace = OnCharacters;
    // A failed parse yields a page with no text, spans or runs.
    if (!ParseHtmlPageWithSax(pageBytes, sax, &r)) return {};
    // Elements the parser left open end with the text.
    for (const Open& o : r.open)
        r.page.spans[o.index].second = static_cast<long>(r.page.text.size());
    // Collapsing can't leave a leading blank, because titleLast starts as a blank, but it may
    // leave one trailing blank, which is removed here.
    if (!r.title.empty() && r.title.back() == U' ') r.title.pop_back();
    r.page.title = usgToUtf8(r.title);
    return std::move(r.page);
}

}  // namespace folia
