#include "search/full_text_index.h"

#include <xapian.h>

#include <algorithm>
#include <string_view>

#include "search/search_index_writer.h"
#include "search/word_characters.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {

// One term of the list as the index sees it: its words, each expanded to the index words it
// matches. A single word counts its occurrences; several words count their occurrences in order.
struct FullTextIndex::Operand {
    std::vector<std::vector<Expansion>> words;
    std::string op;
    std::vector<uint32_t> count;  // per page (index = page number); 0 = no match
};

namespace {

uint32_t CountOverlapping(std::string_view haystack, std::string_view needle) {
    uint32_t n = 0;
    for (size_t p = haystack.find(needle); p != std::string_view::npos;
         p = haystack.find(needle, p + 1))
        ++n;
    return n;
}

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

FullTextIndex::FullTextIndex(const std::string& path) : path_(path) {
    try {
        db_ = std::make_unique<Xapian::Database>(path);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path + " cannot be opened: " + e.get_description());
    }
}

void FullTextIndex::Check(const std::string& path) {
    try {
        Xapian::Database::check(path, 0, nullptr);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path + " is damaged: " + e.get_description());
    }
}

std::string FullTextIndex::Fingerprint() const {
    try {
        return db_->get_metadata(kIndexFingerprintKey);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

bool FullTextIndex::Load(std::vector<IndexWord>* words, const std::function<void(double)>& progress,
                         const std::atomic<bool>* cancel) {
    try {
        size_t expected = 0;
        try {
            expected = std::stoul(db_->get_metadata(kIndexTermCountKey));
        } catch (const std::exception&) {
            expected = 0;
        }
        const double pages = static_cast<double>(db_->get_lastdocid());
        // Words take most of the time; records the rest.
        const double wordShare = 0.9;
        words_.clear();
        words_.reserve(expected);
        size_t i = 0;
        for (auto it = db_->allterms_begin(); it != db_->allterms_end(); ++it, ++i) {
            words_.push_back(*it);
            if ((i & 1023) == 1023) {
                if (cancel && cancel->load()) return false;
                if (progress && expected)
                    progress(wordShare * std::min(1.0, static_cast<double>(i) / expected));
            }
        }
        folded_.resize(words_.size());
        for (size_t k = 0; k < words_.size(); ++k) folded_[k] = UpperCaseText(words_[k]);
        byFolded_.resize(words_.size());
        for (uint32_t k = 0; k < byFolded_.size(); ++k) byFolded_[k] = k;
        std::stable_sort(byFolded_.begin(), byFolded_.end(),
                         [this](uint32_t a, uint32_t b) { return folded_[a] < folded_[b]; });
        if (words) {
            words->clear();
            words->reserve(words_.size());
            for (const auto& w : words_) words->push_back({w, WordCode(w)});
        }
        records_.clear();
        records_.reserve(static_cast<size_t>(pages));
        for (Xapian::docid d = 1; d <= db_->get_lastdocid(); ++d) {
            records_.push_back(DecodeRecord(db_->get_document(d).get_data()));
            if ((d & 255) == 0) {
                if (cancel && cancel->load()) return false;
                if (progress) progress(wordShare + (1 - wordShare) * d / pages);
            }
        }
        sequences_.Read(JoinPath(path_, PageWordSequences::kFileName), records_.size(),
                        words_.size());
        if (progress) progress(1.0);
        return true;
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

std::vector<FullTextIndex::Expansion> FullTextIndex::Expand(const std::string& word,
                                                            WordMatch match,
                                                            bool ignoreCase) const {
    std::vector<Expansion> out;
    const std::string key = ignoreCase ? UpperCaseText(word) : word;
    if (key.empty()) return out;
    auto startsWith = [&key](const std::string& s) { return s.compare(0, key.size(), key) == 0; };
    if (match == WordMatch::AnywhereInWord) {
        const auto& list = ignoreCase ? folded_ : words_;
        for (uint32_t k = 0; k < list.size(); ++k) {
            if (list[k].size() < key.size()) continue;
            if (uint32_t n = CountOverlapping(list[k], key)) out.push_back({k, n});
        }
        return out;
    }
    if (ignoreCase) {
        auto it =
            std::lower_bound(byFolded_.begin(), byFolded_.end(), key,
                             [this](uint32_t k, const std::string& v) { return folded_[k] < v; });
        for (; it != byFolded_.end(); ++it) {
            const std::string& f = folded_[*it];
            if (match == WordMatch::WholeWord ? f != key : !startsWith(f)) break;
            out.push_back({*it, 1});
        }
    } else {
        auto it = std::lower_bound(words_.begin(), words_.end(), key);
        for (; it != words_.end(); ++it) {
            if (match == WordMatch::WholeWord ? *it != key : !startsWith(*it)) break;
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
    std::vector<PagePosition> first = Positions(operand.words[0], wanted);
    if (operand.words.size() == 1) return first;
    std::vector<std::vector<PagePosition>> rest;
    for (size_t w = 1; w < operand.words.size(); ++w)
        rest.push_back(Positions(operand.words[w], wanted));
    std::vector<PagePosition> starts;
    for (const PagePosition& p : first) {
        bool all = true;
        for (size_t w = 0; w < rest.size() && all; ++w) {
            all = std::binary_search(rest[w].begin(), rest[w].end(),
                                     PagePosition{p.page, p.position + 1 + uint32_t(w)});
        }
        if (all) starts.push_back(p);
    }
    return starts;
}

void FullTextIndex::CountOperand(Operand& operand) const {
    const size_t n = records_.size() + 1;
    operand.count.assign(n, 0);
    if (operand.words.size() == 1) {
        for (const Expansion& e : operand.words[0]) {
            const std::string& term = words_[e.term];
            for (auto it = db_->postlist_begin(term); it != db_->postlist_end(term); ++it)
                operand.count[*it] += it.get_wdf() * e.multiplicity;
        }
        return;
    }
    // Pages holding every word, then the occurrences of the words in order on them.
    std::vector<uint8_t> present(n, 0);
    for (const auto& word : operand.words) {
        std::vector<uint8_t> has(n, 0);
        for (const Expansion& e : word) {
            const std::string& term = words_[e.term];
            for (auto it = db_->postlist_begin(term); it != db_->postlist_end(term); ++it)
                has[*it] = 1;
        }
        for (size_t d = 1; d < n; ++d) present[d] += has[d];
    }
    for (size_t d = 1; d < n; ++d) present[d] = present[d] == operand.words.size();
    for (const PagePosition& p : OccurrenceStarts(operand, present)) ++operand.count[p.page];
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
            if (inWindow[hits[right].member]++ == 0) ++covered;
            while (covered == members.size() && !found) {
                found = hits[right].position - hits[left].position <= kNearWindow;
                if (--inWindow[hits[left].member] == 0) --covered;
                ++left;
            }
        }
        near[hits[begin].page] = found;
        begin = end;
    }
    wanted = std::move(near);
}

std::vector<PageMatches> FullTextIndex::Evaluate(const std::vector<SearchTerm>& terms,
                                                 WordMatch match, bool ignoreCase,
                                                 const std::vector<uint32_t>* restrictTo) const {
    try {
        return EvaluateTerms(terms, match, ignoreCase, restrictTo);
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

std::vector<PageMatches> FullTextIndex::EvaluateTerms(
    const std::vector<SearchTerm>& terms, WordMatch match, bool ignoreCase,
    const std::vector<uint32_t>* restrictTo) const {
    // Terms to operands; a term without any word (punctuation only) is left out.
    std::vector<Operand> operands;
    for (const SearchTerm& term : terms) {
        Operand operand;
        std::vector<std::string_view> words;
        if (term.IsPhrase) {
            for (const auto& w : term.Words) {
                for (auto part : SplitWords(w)) words.push_back(part);
            }
            operand.op = "AND";
        } else {
            words = SplitWords(term.Text);
            operand.op = term.Operator.empty() ? "AND" : term.Operator;
        }
        if (words.empty()) continue;
        for (auto w : words) operand.words.push_back(Expand(std::string(w), match, ignoreCase));
        operands.push_back(std::move(operand));
    }
    if (operands.empty()) return {};

    // Runs joined by NEAR form one group, which joins the result with its first operator.
    struct Group {
        std::string op;
        std::vector<Operand*> members;
    };
    std::vector<Group> groups;
    for (Operand& operand : operands) {
        if (operand.op == "NEAR" && !groups.empty())
            groups.back().members.push_back(&operand);
        else
            groups.push_back({operand.op == "NEAR" ? "AND" : operand.op, {&operand}});
    }

    const size_t n = records_.size() + 1;
    for (Operand& operand : operands) CountOperand(operand);
    std::vector<uint8_t> result(n, 0);
    bool first = true;
    for (const Group& group : groups) {
        std::vector<uint8_t> in(n, 0);
        std::vector<const Operand*> members(group.members.begin(), group.members.end());
        for (uint32_t d = 1; d < n; ++d) {
            bool all = true;
            for (const Operand* m : members) all = all && m->count[d] > 0;
            in[d] = all;
        }
        if (members.size() > 1) Near(members, in);
        for (uint32_t d = 1; d < n; ++d) {
            if (first) {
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
            if (d < n) allowed[d] = 1;
        }
        for (size_t d = 1; d < n; ++d) result[d] = result[d] && allowed[d];
    }

    std::vector<PageMatches> pages;
    for (uint32_t d = 1; d < n; ++d) {
        if (!result[d]) continue;
        uint32_t matches = 0;
        for (const Group& group : groups) {
            if (group.op == "NOT") continue;
            for (const Operand* m : group.members) matches += m->count[d];
        }
        if (matches > 0) pages.push_back({d, matches});
    }
    return pages;
}

}  // namespace folia
