// "Did you mean ...": the word of the index closest in spelling to a word it does not hold.

#include <xapian.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "search/full_text_index.h"
#include "search/word_characters.h"
#include "support/error.h"

namespace folia {
namespace {

// The edit distance between a and b when it is at most limit; limit + 1 otherwise. Counted on
// bytes: a letter written in several bytes costs as many edits.
size_t BoundedDistance(std::string_view a, std::string_view b, size_t limit,
                       std::vector<size_t>& row) {
    if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
    row.resize(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        if (best > limit) return limit + 1;
    }
    return std::min(row[b.size()], limit + 1);
}

}  // namespace

std::string FullTextIndex::ClosestWord(const std::string& word) const {
    const std::string key = UpperCaseText(word);
    if (key.empty()) return {};
    const auto it =
        std::lower_bound(byFolded_.begin(), byFolded_.end(), key,
                         [this](uint32_t k, const std::string& v) { return folded_[k] < v; });
    if (it != byFolded_.end() && folded_[*it] == key) return {};
    const size_t limit = key.size() <= 4 ? 1 : 2;
    std::vector<size_t> row;
    size_t bestDistance = limit + 1;
    std::vector<uint32_t> best;
    for (uint32_t k = 0; k < folded_.size(); ++k) {
        const size_t d = BoundedDistance(key, folded_[k], std::min(limit, bestDistance), row);
        if (d < bestDistance) {
            bestDistance = d;
            best.clear();
        }
        if (d == bestDistance && d <= limit) best.push_back(k);
    }
    if (best.empty()) return {};
    try {
        // The folded word on the most pages, spelt with the fewest capitals.
        std::map<std::string_view, Xapian::doccount> pages;
        for (uint32_t k : best) pages[folded_[k]] += db_->get_termfreq(words_[k]);
        const auto most = std::max_element(pages.begin(), pages.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        auto capitals = [](const std::string& w) {
            return std::count_if(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        };
        uint32_t chosen = best.front();
        bool found = false;
        for (uint32_t k : best) {
            if (folded_[k] != most->first) continue;
            if (!found || capitals(words_[k]) < capitals(words_[chosen])) chosen = k;
            found = true;
        }
        return words_[chosen];
    } catch (const Xapian::Error& e) {
        throw Error("The search index " + path_ + " cannot be read: " + e.get_description());
    }
}

}  // namespace folia
