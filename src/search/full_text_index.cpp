/*
 * Answers searches over a Xapian index of pages. Load reads the index words, either from a word
 * list file whose size matches the stored count or by walking the index terms. It then builds an
 * upper-cased copy of each word with a sorted order over it, and reads each page's word sequence.
 * Evaluate turns search terms into operands whose words Expand maps to index words, and counts
 * each operand per page from Xapian postings or by scanning those sequences. It narrows NEAR
 * groups by position and combines groups with AND, OR and NOT. Page records are decoded from
 * document data one at a time, or all at once by LoadRecords.
 */
#include "search/full_text_index.h"

#include <xapian.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "search/search_index_writer.h"
#include "search/word_characters.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {

// One term of the list as the index sees it: its words, each expanded to the index words it
// matches. A single word counts its occurrences; several words count their occurrences in order.
struct FullTextIndex::Operand {
    // One expansion list per word, in the term's order. A word that matches no index word has an
    // empty list, so no page can hold the operand.
    std::vector<std::vector<Expansion>> words;
    // The operator this term joins the terms before it with, from JoinOperatorOf.
    std::string op;
    std::vector<std::string> wordKeys;  // each word as searched
    // Each word key is followed by a NUL, so the words "ab","c" and "a","bc" give different keys.
    std::string key;  // the words as searched; equal keys find the same occurrences
};

namespace {

// Above this many index words for one criteria word, pages are scanned instead of position
// lists read.
constexpr size_t kScanAboveExpansions = 16;

// A relaxed load is enough because the flag only asks for a stop and no other data is read through
// it.
bool Stopped(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The operator a term joins the terms before it with.
const std::string& JoinOperatorOf(const SearchTerm& term) {
    static const std::string kAnd = "AND";
    // An explicit join operator wins; a phrase, or a term without an operator, joins with AND;
    // otherwise the term's own operator is used.
    if (!term.JoinOperator.empty()) return term.JoinOperator;
    if (term.IsPhrase || term.Operator.empty()) return kAnd;
    return term.Operator;
}

// The words of a term: a phrase's words, or the words of its text.
std::vector<std::string_view> TermWords(const SearchTerm& term) {
    // A phrase's words are each split again, so one phrase word holding punctuation can give
    // several words.
    if (!term.IsPhrase) return SplitWords(term.Text);
    std::vector<std::string_view> words;
    for (const auto& w : term.Words) {
        for (auto part : SplitWords(w)) words.push_back(part);
    }
    return words;
}

// The search restarts one character after each hit, so overlapping hits count: "AA" in "AAA" gives
// 2.
uint32_t CountOverlapping(std::string_view haystack, std::string_view needle) {
    uint32_t n = 0;
    for (size_t p = haystack.find(needle); p != std::string_view::npos;
         p = haystack.find(needle, p + 1))
        ++n;
    return n;
}

// Fields are newline-separated in the order address, title, spineFile, leafReference. "a\nb" gives
// address a and title b with the other two empty, and anything after a fourth newline is ignored.
PageRecord DecodeRecord(const std::string& data) {
    PageRecord r;
    std::string* fields[] = {&r.address, &r.title, &r.spineFile, &r.leafReference};
    size_t start = 0;
    for (size_t f = 0; f < 4; ++f) {
        size_t nl = data.find('\n', start);
        *fields[f] = data.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return r;
}

}  // namespace

FullTextIndex::~FullTextIndex() = default;

// Pages are addressed by document ids 1 to pageCount_, so the last id serves as the page count.
FullTextIndex::FullTextIndex(const std::string& path) : path_(path) {
    try {
        db_ = std::make_unique<Xapian::Database>(path);
        pageCount_ = db_->get_lastdocid();
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path + " cannot be opened: " + e.get_description());
    }
}

void FullTextIndex::Check(const std::string& path) {
    try {
        // Xapian's consistency check of the database at path, with no report stream; any Xapian
        // error becomes an Error that calls the index damaged.
        Xapian::Database::check(path, 0, nullptr);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path + " is damaged: " + e.get_description());
    }
}

std::string FullTextIndex::Fingerprint() const {
    return Metadata(kIndexFingerprintKey);
}

std::string FullTextIndex::ContentFingerprint() const {
    return Metadata(kIndexContentKey);
}

std::string FullTextIndex::Folders() const {
    return Metadata(kIndexFoldersKey);
}

std::string FullTextIndex::QuickFingerprint() const {
    return Metadata(kIndexQuickKey);
}

std::string FullTextIndex::Metadata(const char* key) const {
    try {
        // A key the index does not hold yields an empty string rather than an error.
        return db_->get_metadata(key);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

// Returns false only when cancelled during the term walk. A format mismatch, or any Xapian
// failure, throws instead.
bool FullTextIndex::Load(std::vector<IndexWord>* words, const std::function<void(double)>& progress,
                         const std::atomic<bool>* cancel) {
    try {
        const std::string format = db_->get_metadata(kIndexFormatKey);
        if (format != kIndexFormat)
            throw Error("The search index " + path_ + " has format " +
                        (format.empty() ? std::string("1") : format) + ", not " + kIndexFormat +
                        " (it was written by another version of this program): it has to be "
                        "built again");
        size_t expected = 0;
        try {
            // A missing or non-numeric count gives 0, which skips the word list file and turns off
            // word progress.
            expected = std::stoul(db_->get_metadata(kIndexTermCountKey));
        } catch (const std::exception&) {
            expected = 0;
        }
        const double pages = static_cast<double>(db_->get_lastdocid());
        // Words take most of the time; records the rest.
        const double wordShare = 0.95;
        words_.clear();
        // The word list beside the tables, when it is sound and holds as many words as the
        // index: walking the terms of the tables reads every block of their posting lists.
        const std::string listPath = JoinPath(path_, PageWordSequences::kWordListName);
        if (expected > 0 && FileExists(listPath)) {
            words_ = PageWordSequences::ReadWordList(listPath);
            // A list whose size differs from the count is dropped, and the terms are walked
            // instead.
            if (words_.size() != expected) words_.clear();
        }
        const bool listed = !words_.empty();
        size_t i = 0;
        if (!listed) words_.reserve(expected);
        // The !listed test skips the walk entirely when the list was read. i counts skipped
        // weighted terms too, so progress follows the terms visited.
        for (auto it = db_->allterms_begin(); !listed && it != db_->allterms_end(); ++it, ++i) {
            if (IsWeightedTerm(*it)) continue;
            words_.push_back(*it);
            // Every 1024 terms (i = 1023, 2047, ...) cancel is checked and progress is reported,
            // capped at the 0.95 word share.
            if ((i & 1023) == 1023) {
                if (cancel && cancel->load()) return false;
                if (progress && expected)
                    progress(wordShare * std::min(1.0, static_cast<double>(i) / expected));
            }
        }
        folded_.resize(words_.size());
        // folded_ runs parallel to words_, so an index into either names the same word.
        for (size_t k = 0; k < words_.size(); ++k) folded_[k] = UpperCaseText(words_[k]);
        byFolded_.resize(words_.size());
        for (uint32_t k = 0; k < byFolded_.size(); ++k) byFolded_[k] = k;
        // byFolded_ lists word indices in folded order for the case-free lookup in Expand.
        // stable_sort keeps words that fold alike, such as "Rose" and "rose", in their words_
        // order.
        std::stable_sort(byFolded_.begin(), byFolded_.end(),
                         [this](uint32_t a, uint32_t b) { return folded_[a] < folded_[b]; });
        if (words) {
            words->clear();
            words->reserve(words_.size());
            for (const auto& w : words_) words->push_back({w, WordCode(w)});
        }
        // With the cache empty, Record decodes each page from the database until LoadRecords fills
        // it.
        records_.clear();
        pageCount_ = static_cast<size_t>(pages);
        if (progress) progress(wordShare);
        // The sequences are read with the page and word counts that their ids must fit.
        sequences_.Read(JoinPath(path_, PageWordSequences::kFileName), pageCount_, words_.size());
        if (progress) progress(1.0);
        return true;
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

PageRecord FullTextIndex::Record(uint32_t page) const {
    // Pages are numbered from 1, so page 0 or one above pageCount_ throws.
    if (page < 1 || page > pageCount_)
        throw Error("The search index " + path_ + " has no page " + std::to_string(page));
    if (!records_.empty()) return records_[page - 1];
    try {
        return DecodeRecord(db_->get_document(page).get_data());
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

void FullTextIndex::LoadRecords() const {
    // records_ is a cache filled by a const method. It is built in a local vector, so a Xapian
    // failure partway leaves the cache empty.
    if (!records_.empty() || pageCount_ == 0) return;
    try {
        std::vector<PageRecord> records;
        records.reserve(pageCount_);
        for (Xapian::docid d = 1; d <= pageCount_; ++d)
            records.push_back(DecodeRecord(db_->get_document(d).get_data()));
        records_ = std::move(records);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

std::vector<FullTextIndex::Expansion> FullTextIndex::Expand(const std::string& word,
                                                            WordMatch match, bool ignoreCase,
                                                            bool& cut) const {
    std::vector<Expansion> out;
    cut = false;
    // full() is asked only when another match is found. out therefore holds at most
    // kMaxWordsPerTerm entries, and cut is set only when a match was dropped.
    auto full = [&out, &cut] {
        cut = out.size() == kMaxWordsPerTerm;
        return cut;
    };
    const std::string key = ignoreCase ? UpperCaseText(word) : word;
    if (key.empty()) return out;
    auto startsWith = [&key](const std::string& s) { return s.compare(0, key.size(), key) == 0; };
    // Anywhere matching scans every word, and the multiplicity is the hit count: key "AN" in
    // "BANANA" gives 2.
    if (match == WordMatch::AnywhereInWord) {
        const auto& list = ignoreCase ? folded_ : words_;
        for (uint32_t k = 0; k < list.size(); ++k) {
            if (list[k].size() < key.size()) continue;
            if (uint32_t n = CountOverlapping(list[k], key)) {
                if (full()) break;
                out.push_back({k, n});
            }
        }
        return out;
    }
    if (ignoreCase) {
        // The first folded word not below the key starts a contiguous run of prefix or equal
        // matches. The loop stops at the first word outside it.
        auto it =
            std::lower_bound(byFolded_.begin(), byFolded_.end(), key,
                             [this](uint32_t k, const std::string& v) { return folded_[k] < v; });
        for (; it != byFolded_.end(); ++it) {
            const std::string& f = folded_[*it];
            if (match == WordMatch::WholeWord ? f != key : !startsWith(f)) break;
            if (full()) break;
            out.push_back({*it, 1});
        }
    } else {
        // The case-sensitive lookup binary-searches words_ itself, so it relies on words_ being in
        // sorted order.
        auto it = std::lower_bound(words_.begin(), words_.end(), key);
        for (; it != words_.end(); ++it) {
            if (match == WordMatch::WholeWord ? *it != key : !startsWith(*it)) break;
            if (full()) break;
            out.push_back({static_cast<uint32_t>(it - words_.begin()), 1});
        }
    }
    return out;
}

std::vector<FullTextIndex::PagePosition> FullTextIndex::Positions(
    const std::vector<Expansion>& expansions, const std::vector<uint8_t>& wanted) const {
    std::vector<PagePosition> positions;
    std::vector<uint8_t> matching(words_.size(), 0);
    for (const Expansion& e : expansions) matching[e.term] = 1;
    // Index 0 of wanted is unused. Pages are visited in order and positions are 1-based, so the
    // list comes out sorted by page, then position.
    for (uint32_t page = 1; page < wanted.size(); ++page) {
        if (!wanted[page]) continue;
        std::span<const uint32_t> words = sequences_.Page(page);
        for (uint32_t i = 0; i < words.size(); ++i) {
            if (words[i] != PageWordSequences::kNoWord && matching[words[i]])
                positions.push_back({page, i + 1});
        }
    }
    return positions;
}

std::vector<FullTextIndex::PagePosition> FullTextIndex::OccurrenceStarts(
    const Operand& operand, const std::vector<uint8_t>& wanted) const {
    // Words searched alike (a phrase may repeat one) share what is computed for them.
    const size_t k = operand.words.size();
    // Words with equal keys share a slot, so a phrase "the cat the" has slots 0, 1, 0 and builds
    // two match tables, not three.
    std::vector<uint32_t> slot(k);
    std::vector<size_t> slotWord;  // the first word of each slot
    {
        std::unordered_map<std::string_view, uint32_t> slots;
        for (size_t w = 0; w < k; ++w) {
            auto [it, added] =
                slots.try_emplace(operand.wordKeys[w], static_cast<uint32_t>(slotWord.size()));
            if (added) slotWord.push_back(w);
            slot[w] = it->second;
        }
    }
    std::vector<PagePosition> starts;
    if (sequences_.Loaded()) {
        // One pass over each wanted page, with the index words each slot matches.
        std::vector<std::vector<uint8_t>> matching(slotWord.size());
        for (size_t s = 0; s < slotWord.size(); ++s) {
            matching[s].assign(words_.size(), 0);
            for (const Expansion& e : operand.words[slotWord[s]]) matching[s][e.term] = 1;
        }
        for (uint32_t page = 1; page < wanted.size(); ++page) {
            if (!wanted[page]) continue;
            std::span<const uint32_t> words = sequences_.Page(page);
            // A page shorter than the k words cannot hold them in order.
            if (words.size() < k) continue;
            const std::vector<uint8_t>& first = matching[slot[0]];
            for (size_t i = 0; i + k <= words.size(); ++i) {
                // A kNoWord position never matches, so a run of words cannot pass across it.
                if (words[i] == PageWordSequences::kNoWord || !first[words[i]]) continue;
                bool all = true;
                for (size_t w = 1; w < k && all; ++w) {
                    const uint32_t id = words[i + w];
                    all = id != PageWordSequences::kNoWord && matching[slot[w]][id];
                }
                if (all) starts.push_back({page, static_cast<uint32_t>(i + 1)});
            }
        }
        return starts;
    }
    std::vector<std::vector<PagePosition>> lists;
    // Otherwise one position list per slot. A start p counts when word w of the operand lies at p
    // + w in its slot's sorted list.
    for (size_t w : slotWord) lists.push_back(Positions(operand.words[w], wanted));
    // A single word's occurrences are its starts.
    if (k == 1) return std::move(lists[0]);
    for (const PagePosition& p : lists[slot[0]]) {
        bool all = true;
        for (size_t w = 1; w < k && all; ++w) {
            const auto& list = lists[slot[w]];
            all = std::binary_search(list.begin(), list.end(),
                                     PagePosition{p.page, p.position + uint32_t(w)});
        }
        if (all) starts.push_back(p);
    }
    return starts;
}

bool FullTextIndex::CountOperand(const Operand& operand, std::vector<uint32_t>& count,
                                 const std::atomic<bool>* cancel) const {
    const size_t n = pageCount_ + 1;
    count.assign(n, 0);
    size_t steps = 0;
    // Cancel is polled once every 4096 posting steps.
    auto stopped = [&steps, cancel] { return (++steps & 4095) == 0 && Stopped(cancel); };
    // A word that matches many index words is counted by reading the pages' word sequences
    // once, rather than one position list after another.
    size_t widest = 0;
    for (const auto& word : operand.words) widest = std::max(widest, word.size());
    // Scanning is chosen when the sequences are loaded and some word expands to more than
    // kScanAboveExpansions index words.
    const bool scan = sequences_.Loaded() && widest > kScanAboveExpansions;
    if (scan && operand.words.size() == 1) {
        std::vector<uint32_t> weight(words_.size(), 0);
        // Weights carry the multiplicity. With anywhere matching of "AN", each BANANA on a page
        // adds 2.
        for (const Expansion& e : operand.words[0]) weight[e.term] = e.multiplicity;
        for (uint32_t page = 1; page < n; ++page) {
            uint32_t c = 0;
            for (uint32_t id : sequences_.Page(page)) {
                if (id != PageWordSequences::kNoWord) c += weight[id];
            }
            count[page] = c;
            // Cancel is polled once every 256 pages.
            if ((page & 255) == 0 && Stopped(cancel)) return false;
        }
        return !Stopped(cancel);
    }
    if (scan) {
        // Every page is wanted except the unused index 0.
        std::vector<uint8_t> all(n, 1);
        all[0] = 0;
        for (const PagePosition& p : OccurrenceStarts(operand, all)) ++count[p.page];
        return !Stopped(cancel);
    }
    if (operand.words.size() == 1) {
        for (const Expansion& e : operand.words[0]) {
            const std::string& term = words_[e.term];
            for (auto it = db_->postlist_begin(term); it != db_->postlist_end(term); ++it) {
                // wdf is the number of times the term occurs on the page, multiplied by the
                // expansion's multiplicity.
                count[*it] += it.get_wdf() * e.multiplicity;
                if (stopped()) return false;
            }
        }
        return !Stopped(cancel);
    }
    // Pages holding every word, then the occurrences of the words in order on them. count
    // holds the number of words present on each page meanwhile.
    std::vector<uint8_t> has(n, 0);
    for (size_t w = 0; w < operand.words.size(); ++w) {
        std::fill(has.begin(), has.end(), 0);
        for (const Expansion& e : operand.words[w]) {
            const std::string& term = words_[e.term];
            for (auto it = db_->postlist_begin(term); it != db_->postlist_end(term); ++it) {
                has[*it] = 1;
                if (stopped()) return false;
            }
        }
        // count[d] ends as the number of words with at least one matching index word on page d.
        // For 3 words where page d holds only 2, it is 2 and the page is excluded.
        for (size_t d = 1; d < n; ++d) count[d] += has[d];
    }
    for (size_t d = 1; d < n; ++d) has[d] = count[d] == operand.words.size();
    std::fill(count.begin(), count.end(), 0);
    // Only pages holding every word are scanned for occurrences in order.
    for (const PagePosition& p : OccurrenceStarts(operand, has)) ++count[p.page];
    return !Stopped(cancel);
}

void FullTextIndex::Near(const std::vector<const Operand*>& members,
                         std::vector<uint8_t>& wanted) const {
    struct Hit {
        uint32_t page;
        uint32_t position;
        uint32_t member;
    };
    std::vector<Hit> hits;
    for (uint32_t m = 0; m < members.size(); ++m) {
        for (const PagePosition& p : OccurrenceStarts(*members[m], wanted))
            hits.push_back({p.page, p.position, m});
    }
    // Hits sorted by page, then position, let each page be handled as one contiguous run.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.page != b.page ? a.page < b.page : a.position < b.position;
    });
    std::vector<uint8_t> near(wanted.size(), 0);
    // Per page, the shortest run of hits holding every member.
    std::vector<uint32_t> inWindow(members.size(), 0);
    for (size_t begin = 0; begin < hits.size();) {
        size_t end = begin;
        while (end < hits.size() && hits[end].page == hits[begin].page) ++end;
        std::fill(inWindow.begin(), inWindow.end(), 0);
        size_t covered = 0, left = begin;
        bool found = false;
        for (size_t right = begin; right < end && !found; ++right) {
            // covered counts the members with at least one hit in the window left..right.
            if (inWindow[hits[right].member]++ == 0) ++covered;
            // Once every member is covered, the span between the first and last hit starts is
            // tested against kNearWindow. The window then shrinks from the left, so each shortest
            // window is tried. With A at 3, A at 18 and B at 20, the windows 3..20 and 18..20 are
            // both tested.
            while (covered == members.size() && !found) {
                found = hits[right].position - hits[left].position <= kNearWindow;
                if (--inWindow[hits[left].member] == 0) --covered;
                ++left;
            }
        }
        // Pages without any hit never appear here and stay 0, so wanted keeps only pages where the
        // members lie near one another.
        near[hits[begin].page] = found;
        begin = end;
    }
    wanted = std::move(near);
}

std::vector<PageMatches> FullTextIndex::Evaluate(const std::vector<SearchTerm>& terms,
                                                 WordMatch match, bool ignoreCase,
                                                 const std::vector<uint32_t>* restrictTo,
                                                 const std::atomic<bool>* cancel,
                                                 std::vector<std::string>* cutWords) const {
    try {
        // Xapian failures while evaluating are reported as an Error naming the index.
        return EvaluateTerms(terms, match, ignoreCase, restrictTo, cancel, cutWords);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

std::vector<FullTextIndex::SoughtWord> FullTextIndex::SoughtWords(
    const std::vector<SearchTerm>& terms, WordMatch match, bool ignoreCase) const {
    std::vector<SoughtWord> sought;
    for (const SearchTerm& term : terms) {
        // Words of a term joined by NOT are not sought. Duplicates are dropped by key, and the cut
        // flag is not reported.
        if (JoinOperatorOf(term) == "NOT") continue;
        for (std::string_view w : TermWords(term)) {
            std::string key = ignoreCase ? UpperCaseText(w) : std::string(w);
            if (std::any_of(sought.begin(), sought.end(),
                            [&key](const SoughtWord& s) { return s.key == key; }))
                continue;
            bool cut = false;
            sought.push_back({std::move(key), Expand(std::string(w), match, ignoreCase, cut)});
        }
    }
    return sought;
}

std::vector<PageMatches> FullTextIndex::EvaluateTerms(const std::vector<SearchTerm>& terms,
                                                      WordMatch match, bool ignoreCase,
                                                      const std::vector<uint32_t>* restrictTo,
                                                      const std::atomic<bool>* cancel,
                                                      std::vector<std::string>* cutWords) const {
    // Terms to operands; a term without any word (punctuation only) is left out.
    std::vector<Operand> operands;
    for (const SearchTerm& term : terms) {
        Operand operand;
        const std::vector<std::string_view> words = TermWords(term);
        // A term without words is skipped together with its operator.
        operand.op = JoinOperatorOf(term);
        if (words.empty()) continue;
        for (auto w : words) {
            bool cut = false;
            operand.words.push_back(Expand(std::string(w), match, ignoreCase, cut));
            // Each word whose expansion reached the limit is reported once per occurrence in the
            // terms.
            if (cut && cutWords) cutWords->emplace_back(w);
            operand.wordKeys.push_back(ignoreCase ? UpperCaseText(w) : std::string(w));
            operand.key += operand.wordKeys.back();
            operand.key += '\0';
        }
        operands.push_back(std::move(operand));
        if (Stopped(cancel)) return {};
    }
    if (operands.empty()) return {};

    // Runs joined by NEAR form one group, which joins the result with its first operator.
    struct Group {
        std::string op;
        std::vector<const Operand*> members;
    };
    std::vector<Group> groups;
    // A NEAR term joins the previous group, and a leading NEAR starts a group joined with AND. For
    // "a NEAR b OR c" the groups are {a, b} with AND and {c} with OR.
    for (const Operand& operand : operands) {
        if (operand.op == "NEAR" && !groups.empty())
            groups.back().members.push_back(&operand);
        else
            groups.push_back({operand.op == "NEAR" ? "AND" : operand.op, {&operand}});
    }

    // One operand is counted at a time, so memory does not grow with the number of terms.
    const size_t n = pageCount_ + 1;
    std::vector<uint8_t> result(n, 0), in(n, 0);
    std::vector<uint32_t> count, matches(n, 0);
    std::vector<std::string_view> counted;  // keys of the operands whose matches are summed
    bool first = true;
    for (const Group& group : groups) {
        // in starts as every page and is narrowed by each member to the pages where it occurs.
        std::fill(in.begin() + 1, in.end(), 1);
        for (const Operand* m : group.members) {
            if (!CountOperand(*m, count, cancel)) return {};
            for (size_t d = 1; d < n; ++d) in[d] = in[d] && count[d] > 0;
            // Members of a NOT group, and operands whose key was already summed, add nothing to
            // matches. "cat OR cat" therefore counts a page's cats once.
            if (group.op == "NOT" ||
                std::find(counted.begin(), counted.end(), m->key) != counted.end())
                continue;
            counted.push_back(m->key);
            for (size_t d = 1; d < n; ++d) matches[d] += count[d];
        }
        // A group of several members must also have them near one another.
        if (group.members.size() > 1) Near(group.members, in);
        if (Stopped(cancel)) return {};
        for (size_t d = 1; d < n; ++d) {
            if (first) {
                // A leading NOT group yields the pages without it.
                result[d] = group.op == "NOT" ? !in[d] : in[d];
            } else if (group.op == "OR") {
                result[d] = result[d] || in[d];
            } else if (group.op == "NOT") {
                result[d] = result[d] && !in[d];
            } else {
                result[d] = result[d] && in[d];
            }
        }
        first = false;
    }
    if (restrictTo) {
        std::vector<uint8_t> allowed(n, 0);
        for (uint32_t d : *restrictTo) {
            // Page ids beyond the index are ignored.
            if (d < n) allowed[d] = 1;
        }
        for (size_t d = 1; d < n; ++d) result[d] = result[d] && allowed[d];
    }

    std::vector<PageMatches> pages;
    for (uint32_t d = 1; d < n; ++d) {
        // A page also needs a positive match count. A search made only of NOT terms sums no
        // matches and so returns no pages.
        if (result[d] && matches[d] > 0) pages.push_back({d, matches[d]});
    }
    return pages;
}

}  // namespace folia
