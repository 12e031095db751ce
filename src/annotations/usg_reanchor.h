#pragma once
// Finding notes, highlights and bookmarks again in a new edition of a publication. A record is
// kept when the text at its stored place is still its quote; otherwise its quote is looked for
// in its page (the exact words, then the same words with other blanks, letter case, quotation
// marks or dashes, the words before and after choosing between repeats), then in the page of
// its leaf key, in pages of its title and at last across the publication; found, the record
// moves there. A record whose words are nowhere is orphaned: it keeps its old place and is
// never drawn, so it is never shown over other text and never lost.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "annotations/usg_anchor.h"
#include "annotations/usg_page_text.h"
#include "annotations/usg_records.h"

namespace folia {

// One page of the publication: its reference and relative root as records keep them, its version
// stamp and its place in the spine.
struct usgPage {
    std::string PageRef;
    std::string PageRelRoot;
    usgDateTime Version;
    usgPagePlace Place;
};

// The pages of a publication; a page's text is read when first needed and kept.
class usgPublicationPages {
  public:
    // Returns a page's bytes; throws folia::Error naming the page when it cannot be read.
    using Reader = std::function<std::string(const usgPage&)>;
    usgPublicationPages(std::vector<usgPage> pages, Reader reader);

    const std::vector<usgPage>& Pages() const { return pages_; }
    // The page with that reference and relative root (compared as records store them); -1 when
    // the publication has none.
    long Find(const std::string& pageRef, const std::string& pageRelRoot) const;
    // The text of page i; nullptr when it cannot be read (the reason is kept in Problems()).
    const usgPageText* Text(size_t i);
    const std::vector<std::string>& Problems() const { return problems_; }
    // The pages that hold every whole word of the text (letter case and punctuation aside), in
    // order: a word index of all pages, built the first time it is asked. A word cut at either
    // end of the text is not asked for; a text without a whole word gives every page.
    std::vector<size_t> PagesWithWords(std::u32string_view text);

  private:
    std::vector<usgPage> pages_;
    Reader reader_;
    std::unordered_map<std::string, size_t> byRef_;
    std::vector<std::optional<usgPageText>> texts_;
    std::vector<bool> tried_;
    std::vector<std::string> problems_;
    bool indexed_ = false;
    std::unordered_map<uint64_t, std::vector<uint32_t>> wordPages_;
};

enum class usgAnchorOutcome { Kept, Moved, Orphaned };
// "kept", "moved", "orphaned".
const char* OutcomeName(usgAnchorOutcome outcome);

// Where a record was and where it ended.
struct usgReanchorReport {
    std::string kind;  // "note", "highlight" or "bookmark"
    int32_t id = 0;
    usgAnchorOutcome outcome = usgAnchorOutcome::Kept;
    std::string how;  // how it was found, or why it was orphaned
    usgAnchor before;
    usgAnchor after;
};

// Re-anchors one record ("note", "highlight" with h set, or "bookmark"). With ownPageOnly its
// words are looked for in its own page only, and a record they are not in is left as it was
// (reported orphaned, but not marked): for a reader that knows one page, not the publication.
usgReanchorReport ReanchorRecord(const char* kind, usgAnchor& a, usgHighlight* h,
                                 usgPublicationPages& pages, bool ownPageOnly = false);

// Re-anchors every note, highlight and bookmark of the records in place and reports each, notes
// first, then highlights, then bookmarks. A record without a quote whose page is as it was (same
// version stamp) gets its quote from the page and is kept; one whose page changed cannot be
// checked, so it is orphaned.
std::vector<usgReanchorReport> ReanchorAll(usgRecords& records, usgPublicationPages& pages);

// The quote of characters [start, start + length) of the page: those characters, with up to
// 32 characters before and after.
usgTextQuote QuoteOf(const usgPageText& page, long start, long length);

// A place of the quote's words in the page.
struct usgQuoteMatch {
    long start = 0;
    long length = 0;
    bool exact = true;  // false: the same words with other blanks, case, quotes or dashes
    long context = 0;   // characters of the prefix and suffix that agree
};
// The best place of the quote's words in the page: exact places before approximate ones, then
// the most characters of prefix and suffix agreeing, then the nearest to the quote's Start.
std::optional<usgQuoteMatch> FindQuote(const usgPageText& page, const usgTextQuote& quote);

// Sets a highlight's stored place (source index, offset, length) to characters
// [start, start + length) of the page, with its quote and the page's version and place; false
// when the stored form cannot name those characters.
bool PlaceHighlight(const usgPageText& page, long start, long length, usgHighlight& highlight);
// Anchors a note or bookmark at the innermost element holding those characters, with the quote
// of that element's text; false when no element holds them.
bool PlaceAtElement(const usgPageText& page, long start, long length, usgAnchor& anchor);

}  // namespace folia
