/*
 * Puts notes, highlights and bookmarks back on a publication's pages after those pages may have
 * changed. Each record carries a quote: its words, some context before and after, and a start.
 * Reanchoring first checks whether the record's own page version is unchanged, and then whether
 * the words are still at the stored place. If not, it searches the record's own page, then pages
 * with the same leaf key, then pages with the same title, and last every page holding all of the
 * quote's words. usgPublicationPages reads page texts lazily through its reader and builds a
 * word-hash index on the first publication-wide search, caching both for its lifetime.
 */
#include "annotations/usg_reanchor.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "annotations/usg_text.h"
#include "support/error.h"

namespace folia {
namespace {

constexpr long kContext = 32;        // characters of prefix and suffix kept with a quote
constexpr long kElementQuote = 160;  // characters of an element's text quoted for a note
// Words shorter than this move to an unrelated page only when this much context agrees.
constexpr long kLoneQuote = 16;
constexpr long kLoneContext = 8;

// The page's text with blanks, letter case, quotation marks and dashes made uniform, and for
// each character the index of the one it came from.
struct Folded {
    std::u32string text;
    // at[k] is the index in the unfolded text of folded character k; dropped characters and
    // collapsed blanks have no entry.
    std::vector<long> at;
};

// 0: left out.
char32_t FoldChar(char32_t c) {
    // A character mapped to 0 is dropped by Fold, not turned into a blank, so the letters on
    // either side of it join.
    if (c == 0xAD || (c >= 0x200B && c <= 0x200D) || c == 0xFEFF) return 0;
    if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == 0xA0 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000)
        return U' ';
    if (c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B || c == 0x2032) return U'\'';
    if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0x2033) return U'"';
    if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return U'-';
    // Two ranges of capitals are lowered by adding 32, and every other letter keeps its case, so
    // folding covers only part of letter case.
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

Folded Fold(std::u32string_view text) {
    Folded f;
    f.text.reserve(text.size());
    f.at.reserve(text.size());
    // blank starts true, so leading blanks are dropped, later runs of blanks become one, and the
    // trailing blank is removed below. For example, "  A  b " folds to "a b" with at {2, 3, 5}.
    bool blank = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = FoldChar(text[i]);
        if (c == 0) continue;
        if (c == U' ') {
            if (blank) continue;
            blank = true;
        } else {
            blank = false;
        }
        f.text += c;
        f.at.push_back(static_cast<long>(i));
    }
    if (!f.text.empty() && f.text.back() == U' ') {
        f.text.pop_back();
        f.at.pop_back();
    }
    return f;
}

bool IsWordChar(char32_t c) {
    // Every character above 0x7F counts as a word character, punctuation included.
    return c > 0x7F || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= U'0' && c <= U'9');
}

// Calls f with the hash of each word of the text (letter case aside); a word touching the start
// or end of the text is left out when cut is true.
template <class F>
void ForEachWordHash(std::u32string_view text, bool cut, F f) {
    for (size_t i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        uint64_t hash = 1469598103934665603ull;
        for (; i < text.size() && IsWordChar(text[i]); ++i)
            hash = (hash ^ static_cast<uint64_t>(FoldChar(text[i]))) * 1099511628211ull;
        // With cut, a word at either end of the quote may be only part of a page word, so it is
        // not reported. For the quote "lo wor" nothing is reported.
        if (cut && (start == 0 || i == text.size())) continue;
        f(hash);
    }
}

// The quote's words and context as characters.
struct Wanted {
    std::u32string exact, prefix, suffix;
    long start = -1;
    explicit Wanted(const usgTextQuote& q)
        : exact(usgToUtf32(q.Exact)),
          prefix(usgToUtf32(q.Prefix)),
          suffix(usgToUtf32(q.Suffix)),
          start(q.Start) {}
};

// Characters of the prefix that end where the words start, and of the suffix that follow them.
long Agreement(const std::u32string& text, long start, long end, const Wanted& w) {
    // Counts characters that agree outward from each end of the match and stops at the first
    // mismatch on each side. For page "a the cat is", a match "cat" at 6, prefix "the " and suffix
    // " is" give 4 + 3 = 7.
    long n = 0;
    for (long i = 1; i <= static_cast<long>(w.prefix.size()) && i <= start; ++i, ++n)
        if (text[start - i] != w.prefix[w.prefix.size() - i]) break;
    for (long i = 0;
         i < static_cast<long>(w.suffix.size()) && end + i < static_cast<long>(text.size());
         ++i, ++n)
        if (text[end + i] != w.suffix[i]) break;
    return n;
}

bool Better(const usgQuoteMatch& a, const usgQuoteMatch& b, long hint) {
    // An exact match beats a folded one, and then more agreeing context wins. If a hint is given,
    // the match nearer to it wins next. On a full tie Better is false, so the earlier candidate
    // stays.
    if (a.exact != b.exact) return a.exact;
    if (a.context != b.context) return a.context > b.context;
    if (hint < 0) return false;
    return std::labs(a.start - hint) < std::labs(b.start - hint);
}

std::optional<usgQuoteMatch> Find(const usgPageText& page, const Wanted& w) {
    if (w.exact.empty()) return std::nullopt;
    std::optional<usgQuoteMatch> best;
    auto consider = [&](const usgQuoteMatch& m) {
        if (!best || Better(m, *best, w.start)) best = m;
    };
    const long n = static_cast<long>(w.exact.size());
    // Every occurrence is scored, overlapping ones included, since the search resumes one
    // character past each hit.
    for (size_t at = page.text.find(w.exact); at != std::u32string::npos;
         at = page.text.find(w.exact, at + 1)) {
        const long s = static_cast<long>(at);
        consider({s, n, true, Agreement(page.text, s, s + n, w)});
    }
    // An exact hit anywhere ends the search, so folded matching is only a fallback.
    if (best) return best;
    const Folded words = Fold(w.exact);
    if (words.text.empty()) return std::nullopt;
    const Folded folded = Fold(page.text);
    for (size_t at = folded.text.find(words.text); at != std::u32string::npos;
         at = folded.text.find(words.text, at + 1)) {
        // Folded positions map back through at, from the original of the first matched character
        // through the original of the last. Blanks or dropped characters inside the match
        // therefore count in the length: "a b" in page "A  b" gives s 0, e 4.
        const long s = folded.at[at];
        const long e = folded.at[at + words.text.size() - 1] + 1;
        consider({s, e - s, false, Agreement(page.text, s, e, w)});
    }
    return best;
}

// Where a note's or bookmark's words start in its element's text: the element's first
// character that is not a blank.
std::optional<std::pair<long, long>> ElementText(const usgPageText& page, int32_t element) {
    if (element < 0 || static_cast<size_t>(element) >= page.spans.size()) return std::nullopt;
    // The span is trimmed of blanks at both ends, so an element holding only blanks has no words.
    auto [first, end] = page.spans[element];
    while (first < end && page.text[first] == U' ') ++first;
    while (end > first && page.text[end - 1] == U' ') --end;
    if (first >= end) return std::nullopt;
    // The length is capped at kElementQuote, so a 500-character paragraph yields its first 160
    // characters.
    return std::make_pair(first, std::min(end - first, kElementQuote));
}

bool Holds(const usgPageText& page, long start, const std::u32string& words) {
    // A start out of range gives false rather than an error, and the match must be character for
    // character.
    return start >= 0 &&
           start + static_cast<long>(words.size()) <= static_cast<long>(page.text.size()) &&
           page.text.compare(static_cast<size_t>(start), words.size(), words) == 0;
}

// The characters a record names by its stored place (start, length); nullopt when the page has
// none there.
std::optional<std::pair<long, long>> StoredRange(const usgPageText& page, const usgAnchor& a,
                                                 const usgHighlight* h, const Wanted& w) {
    if (h) {
        auto start = FindTextSelection(
            page.runs, usgTextSelectionPosition{h->SourceIndex, h->OffsetCharStart, h->CharLength});
        // A highlight is found through its stored selection; a result running past the end of the
        // text counts as no place.
        if (!start || *start + h->CharLength > static_cast<long>(page.text.size()))
            return std::nullopt;
        return std::make_pair(*start, static_cast<long>(h->CharLength));
    }
    auto text = ElementText(page, a.SourceIndex);
    if (!text) return std::nullopt;
    // Words quoted from within the element's text are looked for where they were.
    const auto [first, end] = page.spans[a.SourceIndex];
    // The quote's start is used only when it lies inside the element's current span, with the
    // quote's length; Settled then checks that the words really are there.
    if (!w.exact.empty() && w.start >= first && w.start < end)
        return std::make_pair(w.start, static_cast<long>(w.exact.size()));
    return text;
}

// Puts the record on characters [start, start + length) of the page.
bool PlaceRecord(const usgPageText& page, long start, long length, usgAnchor& a, usgHighlight* h) {
    return h ? PlaceHighlight(page, start, length, *h) : PlaceAtElement(page, start, length, a);
}

// The record's element or highlight position must already be set, because only its page identity,
// version and place are copied here, and Orphaned is cleared.
void Settle(usgAnchor& a, const usgPage& page) {
    a.PageRef = page.PageRef;
    a.PageRelRoot = page.PageRelRoot;
    a.PageVersion = page.Version;
    a.Place = page.Place;
    a.Orphaned = false;
}

class Reanchoring {
  public:
    Reanchoring(usgPublicationPages& pages, bool ownPageOnly)
        : pages_(pages), ownPageOnly_(ownPageOnly) {}

    usgReanchorReport Run(const char* kind, usgAnchor& a, usgHighlight* h) {
        usgReanchorReport r;
        r.kind = kind;
        r.id = a.ID;
        r.before = a;
        // own is -1 when the record's page is no longer in the publication.
        const long own = pages_.Find(a.PageRef, a.PageRelRoot);
        const Wanted w(a.Quote);
        // A copy that lets the ownPageOnly failure leave the record as it was.
        const usgAnchor kept = a;
        // This path needs a quote, a page still present, a record not orphaned, and a non-null
        // stored version equal to the page's; the text itself isn't examined.
        if (!w.exact.empty() && own >= 0 && !a.Orphaned && !a.PageVersion.IsNull() &&
            pages_.Pages()[own].Version == a.PageVersion) {
            // The page is as it was when the record was placed.
            Settle(a, pages_.Pages()[own]);
            r.outcome = usgAnchorOutcome::Kept;
            r.how = "its page is as it was";
        } else if (w.exact.empty()) {
            NoQuote(r, a, h, own);
        } else if (!Settled(r, a, h, own, w)) {
            // With ownPageOnly the record is reported orphaned but not marked, so it keeps its old
            // page and state.
            if (ownPageOnly_) {
                a = kept;
                r.outcome = usgAnchorOutcome::Orphaned;
                r.how = "its words are no longer in its page";
                r.after = a;
                return r;
            }
            a.Orphaned = true;
            r.outcome = usgAnchorOutcome::Orphaned;
            r.how = own < 0 ? "its page is gone and no page holds its words"
                            : "its words are no longer in its page nor in another";
        }
        r.after = a;
        return r;
    }

  private:
    // A record made before quotes were kept: its words are taken while its page is as it was.
    void NoQuote(usgReanchorReport& r, usgAnchor& a, usgHighlight* h, long own) {
        // Only an unchanged page can supply the missing quote; otherwise the record is orphaned,
        // since it has no words to search for.
        const usgPageText* text = own >= 0 ? pages_.Text(static_cast<size_t>(own)) : nullptr;
        if (text && pages_.Pages()[own].Version == a.PageVersion) {
            // An empty quote makes StoredRange use the highlight's stored selection or the
            // element's trimmed text, never a quote start.
            const Wanted none(usgTextQuote{});
            if (auto range = StoredRange(*text, a, h, none)) {
                // From now on the record carries a quote, so later runs take the quote paths.
                a.Quote = QuoteOf(*text, range->first, range->second);
                r.how = "its page is as it was; its words are kept from now on";
            } else {
                r.how = "its page is as it was; its place holds no words to keep";
            }
            Settle(a, pages_.Pages()[own]);
            r.outcome = usgAnchorOutcome::Kept;
            return;
        }
        a.Orphaned = true;
        r.outcome = usgAnchorOutcome::Orphaned;
        r.how = own < 0 ? "its page is gone and it has no quoted words to be found by"
                        : "its page has changed and it has no quoted words to be checked by";
    }

    bool Settled(usgReanchorReport& r, usgAnchor& a, usgHighlight* h, long own, const Wanted& w) {
        // If the own page can't be read, it is skipped as if it were gone, and the wider search
        // still runs unless ownPageOnly.
        const usgPageText* text = own >= 0 ? pages_.Text(static_cast<size_t>(own)) : nullptr;
        if (text) {
            auto range = StoredRange(*text, a, h, w);
            // The stored place counts only when it holds the quote exactly; folded equality isn't
            // enough here.
            if (range && Holds(*text, range->first, w.exact)) {
                // Refreshing the start gives Find a nearer hint on the next run.
                a.Quote.Start = range->first;
                Settle(a, pages_.Pages()[own]);
                r.outcome = usgAnchorOutcome::Kept;
                r.how = "its words are at its place";
                return true;
            }
            // The hint is the stored start, so among equally scored matches the one nearest the
            // old place wins.
            if (MoveWithin(a, h, static_cast<size_t>(own), w, false))
                return Moved(r, "its words elsewhere in its page");
        }
        if (ownPageOnly_) return false;
        // tried keeps a page from being searched again in the leaf, title and publication-wide
        // passes.
        std::vector<bool> tried(pages_.Pages().size(), false);
        if (own >= 0) tried[own] = true;
        const auto& pages = pages_.Pages();
        // An empty leaf key or title skips its pass, so a record without one isn't matched to
        // every page that lacks one too.
        for (size_t i = 0; !a.Place.LeafKey.empty() && i < pages.size(); ++i) {
            if (tried[i] || pages[i].Place.LeafKey != a.Place.LeafKey) continue;
            tried[i] = true;
            if (MoveWithin(a, h, i, w, false)) return Moved(r, "its words in the page of its leaf");
        }
        for (size_t i = 0; !a.Place.Title.empty() && i < pages.size(); ++i) {
            if (tried[i] || pages[i].Place.Title != a.Place.Title) continue;
            tried[i] = true;
            if (MoveWithin(a, h, i, w, false))
                return Moved(r, "its words in a page of the same title");
        }
        // Across the publication: the best place of the pages holding all its words.
        std::optional<usgQuoteMatch> best;
        size_t bestPage = 0;
        // Candidates are pages holding every whole word of the quote. They are scored without a
        // hint, since a start in another page says nothing here.
        for (size_t i : pages_.PagesWithWords(w.exact)) {
            if (tried[i]) continue;
            const usgPageText* other = pages_.Text(i);
            if (!other) continue;
            auto m = Find(*other, w);
            if (m && (!best || Better(*m, *best, -1))) {
                best = m;
                bestPage = i;
            }
        }
        if (!best) return false;
        // A quote under 16 characters moves to an unrelated page only with at least 8 characters
        // of agreeing context: "the end" with 3 agreeing characters stays orphaned.
        if (static_cast<long>(w.exact.size()) < kLoneQuote && best->context < kLoneContext)
            return false;
        if (!PlaceRecord(*pages_.Text(bestPage), best->start, best->length, a, h)) return false;
        Settle(a, pages[bestPage]);
        return Moved(r, "its words in another page");
    }

    bool MoveWithin(usgAnchor& a, usgHighlight* h, size_t page, const Wanted& w, bool) {
        const usgPageText* text = pages_.Text(page);
        if (!text) return false;
        auto m = Find(*text, w);
        if (!m || !PlaceRecord(*text, m->start, m->length, a, h)) return false;
        Settle(a, pages_.Pages()[page]);
        // exact_ tells Moved whether to add the folding remark, and Moved resets it for the next
        // move.
        exact_ = m->exact;
        return true;
    }

    bool Moved(usgReanchorReport& r, const std::string& how) {
        r.outcome = usgAnchorOutcome::Moved;
        r.how = exact_ ? how : how + " (with other blanks, letter case, quotes or dashes)";
        exact_ = true;
        return true;
    }

    usgPublicationPages& pages_;
    bool ownPageOnly_ = false;
    bool exact_ = true;
};

}  // namespace

usgPublicationPages::usgPublicationPages(std::vector<usgPage> pages, Reader reader)
    : pages_(std::move(pages)), reader_(std::move(reader)) {
    texts_.resize(pages_.size());
    tried_.resize(pages_.size(), false);
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i].PageRef = usgStoreText(pages_[i].PageRef);
        pages_[i].PageRelRoot = usgStoreText(pages_[i].PageRelRoot);
        byRef_.emplace(pages_[i].PageRef + '\n' + pages_[i].PageRelRoot, i);
    }
}

long usgPublicationPages::Find(const std::string& pageRef, const std::string& pageRelRoot) const {
    auto it = byRef_.find(usgStoreText(pageRef) + '\n' + usgStoreText(pageRelRoot));
    return it == byRef_.end() ? -1 : static_cast<long>(it->second);
}

const usgPageText* usgPublicationPages::Text(size_t i) {
    if (i >= pages_.size()) return nullptr;
    // tried_ is set before reading, so each page is read at most once. A page whose reading threw
    // an Error stays without text, and its message is recorded once.
    if (!tried_[i]) {
        tried_[i] = true;
        try {
            texts_[i] = ReadPageText(reader_(pages_[i]));
        } catch (const Error& e) {
            problems_.push_back(e.what());
        }
    }
    return texts_[i] ? &*texts_[i] : nullptr;
}

std::vector<size_t> usgPublicationPages::PagesWithWords(std::u32string_view text) {
    // The first call reads every page to build the index. Each word hash maps to page numbers in
    // ascending order without repeats, which set_intersection below needs.
    if (!indexed_) {
        indexed_ = true;
        for (size_t i = 0; i < pages_.size(); ++i) {
            const usgPageText* page = Text(i);
            if (!page) continue;
            const auto id = static_cast<uint32_t>(i);
            ForEachWordHash(page->text, false, [&](uint64_t hash) {
                auto& list = wordPages_[hash];
                if (list.empty() || list.back() != id) list.push_back(id);
            });
        }
    }
    std::vector<const std::vector<uint32_t>*> lists;
    bool missing = false;
    // Hash collisions can only add candidates, and Find then checks the text itself.
    ForEachWordHash(text, true, [&](uint64_t hash) {
        auto it = wordPages_.find(hash);
        if (it == wordPages_.end())
            missing = true;
        else
            lists.push_back(&it->second);
    });
    std::vector<size_t> out;
    // A quote word found on no page means no page holds the whole quote.
    if (missing) return out;
    // A quote with no inner whole word sets no condition, so every page is a candidate.
    if (lists.empty()) {
        for (size_t i = 0; i < pages_.size(); ++i) out.push_back(i);
        return out;
    }
    // Intersecting from the shortest list keeps the working set small, and the loop stops as soon
    // as it is empty.
    std::sort(lists.begin(), lists.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
    std::vector<uint32_t> common = *lists.front();
    for (size_t k = 1; k < lists.size() && !common.empty(); ++k) {
        std::vector<uint32_t> both;
        std::set_intersection(common.begin(), common.end(), lists[k]->begin(), lists[k]->end(),
                              std::back_inserter(both));
        common.swap(both);
    }
    out.assign(common.begin(), common.end());
    return out;
}

const char* OutcomeName(usgAnchorOutcome outcome) {
    switch (outcome) {
        case usgAnchorOutcome::Kept:
            return "kept";
        case usgAnchorOutcome::Moved:
            return "moved";
        case usgAnchorOutcome::Orphaned:
            break;
    }
    // Orphaned, and any value outside the listed ones, give "orphaned".
    return "orphaned";
}

usgReanchorReport ReanchorRecord(const char* kind, usgAnchor& a, usgHighlight* h,
                                 usgPublicationPages& pages, bool ownPageOnly) {
    return Reanchoring(pages, ownPageOnly).Run(kind, a, h);
}

std::vector<usgReanchorReport> ReanchorAll(usgRecords& records, usgPublicationPages& pages) {
    std::vector<usgReanchorReport> reports;
    Reanchoring reanchoring(pages, false);
    // Reports follow notes, then highlights, then bookmarks. A highlight is passed both as the
    // anchor and as the highlight, so it is placed by selection.
    for (auto& n : records.Notes()) reports.push_back(reanchoring.Run("note", n, nullptr));
    for (auto& h : records.Highlights()) reports.push_back(reanchoring.Run("highlight", h, &h));
    for (auto& b : records.Bookmarks()) reports.push_back(reanchoring.Run("bookmark", b, nullptr));
    return reports;
}

usgTextQuote QuoteOf(const usgPageText& page, long start, long length) {
    const long size = static_cast<long>(page.text.size());
    // Start and length are clamped into the text, so arguments out of range give a shorter quote
    // rather than an error.
    start = std::clamp(start, 0L, size);
    length = std::clamp(length, 0L, size - start);
    // Context is up to 32 characters on each side. For start 10 and length 5 in a 20-character
    // text, the prefix is characters 0–9 and the suffix 15–19.
    const long before = std::max(0L, start - kContext);
    const long after = std::min(size, start + length + kContext);
    usgTextQuote q;
    q.Exact = usgToUtf8(std::u32string_view(page.text).substr(start, length));
    q.Prefix = usgToUtf8(std::u32string_view(page.text).substr(before, start - before));
    q.Suffix =
        usgToUtf8(std::u32string_view(page.text).substr(start + length, after - start - length));
    q.Start = static_cast<int32_t>(start);
    return q;
}

std::optional<usgQuoteMatch> FindQuote(const usgPageText& page, const usgTextQuote& quote) {
    return Find(page, Wanted(quote));
}

bool PlaceHighlight(const usgPageText& page, long start, long length, usgHighlight& h) {
    const int32_t element = page.ElementHolding(start, length);
    // An empty range is refused, since it can't be stored as a highlight.
    if (element < 0 || length <= 0) return false;
    auto position = TextSelectionPosition(page.runs, start, length, element);
    if (!position || position->anchorSourceIndex < 0) return false;
    // The stored form must lead back to these very characters.
    auto back = FindTextSelection(page.runs, *position);
    if (!back || *back != start) return false;
    // The same source index is written as both the anchor element and the offset element.
    h.SourceIndex = position->anchorSourceIndex;
    h.OffsetSourceIndex = position->anchorSourceIndex;
    h.OffsetCharStart = position->charOffset;
    h.CharLength = position->charCount;
    h.Quote = QuoteOf(page, start, length);
    return true;
}

bool PlaceAtElement(const usgPageText& page, long start, long length, usgAnchor& a) {
    // An empty range still needs a holding element, so its length counts as 1 for the lookup while
    // the quote keeps the real length.
    const int32_t element = page.ElementHolding(start, std::max(length, 1L));
    if (element < 0) return false;
    a.SourceIndex = element;
    a.Quote = QuoteOf(page, start, length);
    return true;
}

}  // namespace folia
