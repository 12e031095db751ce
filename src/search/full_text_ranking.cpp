// The relevance order of the pages a search found and the extracts shown with them.

#include <xapian.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "search/full_text_index.h"
#include "search/search_index_writer.h"
#include "search/word_characters.h"
#include "support/error.h"

namespace folia {
namespace {

// Lets through only the pages a search found.
class FoundPages : public Xapian::MatchDecider {
  public:
    // Keeps a reference, not a copy: found must outlive every get_mset call that uses this
    // decider.
    explicit FoundPages(const std::vector<uint8_t>& found) : found_(found) {}
    bool operator()(const Xapian::Document& doc) const override {
        const Xapian::docid d = doc.get_docid();
        // Document ids are page numbers. An id past the end of found counts as not found.
        return d < found_.size() && found_[d];
    }

  private:
    const std::vector<uint8_t>& found_;
};

Xapian::Query Scaled(Xapian::Query query, double factor) {
    // A factor of 1 leaves the query unwrapped.
    return factor == 1.0 ? query : Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, query, factor);
}

// The forms of one criteria word as one term for the text and one for the headings.
void AddWordQueries(const std::vector<std::string>& forms, double factor,
                    std::vector<Xapian::Query>& parts, const std::set<std::string>& folded) {
    // No forms, no queries: an empty synonym query is never added.
    if (forms.empty()) return;
    // OP_SYNONYM weighs the forms as one term, so a word found in several letter cases is not
    // counted as several words.
    parts.push_back(
        Scaled(Xapian::Query(Xapian::Query::OP_SYNONYM, forms.begin(), forms.end()), factor));
    std::vector<std::string> headings;
    // Heading terms are built from the upper-case forms, so headings match in any letter case. A
    // variant form weighs 0.5 × 1.5 = 0.75 in a heading.
    for (const std::string& f : folded) headings.push_back(WeightedTerm(kHeadingTermPrefix, f));
    parts.push_back(
        Scaled(Xapian::Query(Xapian::Query::OP_SYNONYM, headings.begin(), headings.end()),
               factor * kHeadingWeight));
}

// BM25 of one word of a field: its inverse document frequency, and its count in the field
// against the field's length, saturated.
constexpr double kK1 = 1.2, kB = 0.75;
double FieldIdf(double pages, double pagesWithWord) {
    // The 0.05 floor keeps a word found on most pages from weighing nothing or less. With 100
    // pages and 60 holding it, log(40.5/60.5) is negative, so 0.05 is used.
    return std::max(0.05, std::log((pages - pagesWithWord + 0.5) / (pagesWithWord + 0.5)));
}
double FieldWeight(double idf, double count, double length, double averageLength) {
    // For idf 2, count 1, a title of 2 words against an average of 4: 2·1·2.2 / (1 + 1.2·(0.25 +
    // 0.375)) = 4.4/1.75 ≈ 2.51.
    return idf * count * (kK1 + 1) /
           (count + kK1 * (1 - kB + kB * length / std::max(averageLength, 1.0)));
}

}  // namespace

std::vector<double> FullTextIndex::Relevance(const std::vector<SearchTerm>& terms, WordMatch match,
                                             bool ignoreCase,
                                             const std::vector<PageMatches>& pages) const {
    // Entries stay 0 for pages Xapian does not score.
    std::vector<double> weights(pages.size(), 0.0);
    if (pages.empty()) return weights;
    try {
        std::vector<Xapian::Query> parts;
        const std::vector<SoughtWord> sought = SoughtWords(terms, match, ignoreCase);
        for (const SoughtWord& word : sought) {
            // The word itself (in any letter case when case is ignored), then the longer words
            // that hold it.
            std::vector<std::string> exact, longer;
            std::set<std::string> exactFolded, longerFolded;
            // With case ignored, the key is already upper case; otherwise it is folded here to
            // compare against folded_.
            const std::string folded = ignoreCase ? word.key : UpperCaseText(word.key);
            for (const Expansion& e : word.expansions) {
                // At most kRankedWordsPerTerm index words per criteria word, taken in expansion
                // order across both lists.
                if (exact.size() + longer.size() == kRankedWordsPerTerm) break;
                // Forms are compared folded, so with case respected a different-case form still
                // counts as the word itself rather than as a variant.
                const bool same = folded_[e.term] == folded;
                (same ? exact : longer).push_back(words_[e.term]);
                (same ? exactFolded : longerFolded).insert(folded_[e.term]);
            }
            AddWordQueries(exact, 1.0, parts, exactFolded);
            AddWordQueries(longer, kVariantWeight, parts, longerFolded);
        }
        // Only NOT terms, or words with no expansions: every weight stays 0.
        if (parts.empty()) return weights;
        // Page numbers past pageCount_ are left unmarked, so they keep weight 0.
        std::vector<uint8_t> found(pageCount_ + 1, 0);
        for (const PageMatches& m : pages) {
            if (m.page <= pageCount_) found[m.page] = 1;
        }
        Xapian::Enquire enquire(*db_);
        enquire.set_weighting_scheme(Xapian::BM25Weight());
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        enquire.set_query(Xapian::Query(Xapian::Query::OP_OR, parts.begin(), parts.end()));
        const FoundPages decider(found);
        // The decider lets through only the found pages, so asking for pages.size() items keeps
        // all of them.
        const Xapian::MSet mset =
            enquire.get_mset(0, static_cast<Xapian::doccount>(pages.size()), 0, nullptr, &decider);
        std::vector<double> byPage(pageCount_ + 1, 0.0);
        for (auto it = mset.begin(); it != mset.end(); ++it) byPage[*it] = it.get_weight();
        // Title weights are added after BM25, onto the same page-indexed array.
        AddTitleWeights(sought, found, byPage);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].page <= pageCount_) weights[i] = byPage[pages[i].page];
        }
        return weights;
    } catch (const Xapian::Error& e) {
        // Xapian errors leave as folia::Error naming the index.
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

void FullTextIndex::LoadTitleLengths() const {
    // After the first call the vector holds at least one entry, even for zero pages, so this check
    // loads only once.
    if (!titleLengths_.empty()) return;
    std::vector<uint16_t> lengths(pageCount_ + 1, 0);
    double total = 0;
    for (auto it = db_->valuestream_begin(kTitleLengthSlot);
         it != db_->valuestream_end(kTitleLengthSlot); ++it) {
        // Values for ids past the page count are ignored.
        if (it.get_docid() > pageCount_) continue;
        const double length = Xapian::sortable_unserialise(*it);
        // The stored length is clamped to the uint16_t range, while the total uses the unclamped
        // value.
        lengths[it.get_docid()] = static_cast<uint16_t>(std::clamp(length, 0.0, 65535.0));
        total += length;
    }
    // The average is taken over all pages, those without a stored length counting as 0, and is at
    // least 1.
    averageTitleLength_ = pageCount_ ? std::max(1.0, total / static_cast<double>(pageCount_)) : 1;
    titleLengths_ = std::move(lengths);
}

void FullTextIndex::AddTitleWeights(const std::vector<SoughtWord>& words,
                                    const std::vector<uint8_t>& found,
                                    std::vector<double>& weights) const {
    LoadTitleLengths();
    const double pages = static_cast<double>(pageCount_);
    for (const SoughtWord& word : words) {
        const std::string folded = UpperCaseText(word.key);
        // Each form of the word once: the word itself, then longer words holding it.
        std::set<std::string> forms;
        for (const Expansion& e : word.expansions) {
            if (forms.size() == kRankedWordsPerTerm) break;
            forms.insert(folded_[e.term]);
        }
        for (const std::string& form : forms) {
            const std::string term = WeightedTerm(kTitleTermPrefix, form);
            // idf uses the number of pages whose title holds the form.
            const double idf = FieldIdf(pages, db_->get_termfreq(term));
            const double factor = form == folded ? 1.0 : kVariantWeight;
            for (auto it = db_->postlist_begin(term); it != db_->postlist_end(term); ++it) {
                const Xapian::docid d = *it;
                if (d >= found.size() || !found[d]) continue;
                // The wdf is the form's count in that title. A variant form adds 10 × 0.5 = 5
                // times its BM25.
                weights[d] += kTitleWeight * factor *
                              FieldWeight(idf, it.get_wdf(), titleLengths_[d], averageTitleLength_);
            }
        }
    }
}

SearchExtract FullTextIndex::Extract(uint32_t page, const std::vector<SearchTerm>& terms,
                                     WordMatch match, bool ignoreCase) const {
    SearchExtract extract;
    // Without word sequences, or for a page out of range, the extract is empty.
    if (!sequences_.Loaded() || page < 1 || page > pageCount_) return extract;
    // Each index word the criteria match, with the criteria word it stands for (from 1).
    std::vector<uint32_t> sought(words_.size(), 0);
    const std::vector<SoughtWord> words = SoughtWords(terms, match, ignoreCase);
    for (uint32_t w = 0; w < words.size(); ++w) {
        for (const Expansion& e : words[w].expansions) {
            if (!sought[e.term]) sought[e.term] = w + 1;
        }
    }
    const std::span<const uint32_t> text = sequences_.Page(page);
    auto soughtAt = [&](size_t i) {
        return text[i] == PageWordSequences::kNoWord ? 0u : sought[text[i]];
    };
    // The window with the most different criteria words, then the most hits; the first such.
    const size_t span = std::min(kExtractWords, text.size());
    std::vector<uint32_t> inWindow(words.size() + 1, 0);
    size_t distinct = 0, hits = 0, bestStart = 0, bestDistinct = 0, bestHits = 0;
    // Sliding window: word i enters, word i − span leaves, and hits and distinct counts are kept
    // up to date.
    for (size_t i = 0; i < text.size(); ++i) {
        if (const uint32_t w = soughtAt(i)) {
            ++hits;
            if (inWindow[w]++ == 0) ++distinct;
        }
        if (i >= span) {
            if (const uint32_t w = soughtAt(i - span)) {
                --hits;
                if (--inWindow[w] == 0) --distinct;
            }
        }
        if (i + 1 >= span &&
            (distinct > bestDistinct || (distinct == bestDistinct && hits > bestHits))) {
            bestStart = i + 1 - span;
            bestDistinct = distinct;
            bestHits = hits;
        }
    }
    // A few words before the first hit of the window, for context.
    size_t start = bestStart;
    // The start moves to four words before the window's first hit. Without a hit, the start stays
    // at bestStart.
    for (size_t i = bestStart; i < bestStart + span; ++i) {
        if (soughtAt(i)) {
            start = i > 4 ? i - 4 : 0;
            break;
        }
    }
    // Moves the start back so the extract still holds span words. text.size() ≥ span, so this
    // cannot underflow.
    start = std::min(start, text.size() - span);
    if (start > 0) extract.text = "… ";
    for (size_t i = start; i < start + span; ++i) {
        if (i > start) extract.text += ' ';
        // Marks are byte offsets into extract.text and include the leading "… " when there is one.
        const size_t begin = extract.text.size();
        extract.text += text[i] == PageWordSequences::kNoWord ? "…" : words_[text[i]];
        if (soughtAt(i)) extract.marks.push_back({begin, extract.text.size()});
    }
    if (start + span < text.size()) extract.text += " …";
    return extract;
}

}  // namespace folia
