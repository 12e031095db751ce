#pragma once
// Generated pages for the search benchmarks: a vocabulary of pronounceable words drawn with a
// Zipf-like use, and HTML pages made of them.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace folia::bench {

// A vocabulary of pronounceable words with a Zipf-like use.
class Words {
  public:
    explicit Words(size_t count) : rng_(42) {
        const char* syllables[] = {"ka",  "lo",  "mi",  "ne",  "ra", "tu",  "so",
                                   "vi",  "de",  "pa",  "ri",  "mo", "sha", "ter",
                                   "ben", "gal", "dor", "wen", "fi", "lu"};
        for (size_t i = 0; i < count; ++i) {
            std::string w;
            size_t n = i, parts = 2 + i % 3;
            for (size_t k = 0; k < parts; ++k) {
                w += syllables[n % 20];
                n = n / 20 + k * 7;
            }
            words_.push_back(w + (i % 5 == 0 ? "s" : ""));
        }
    }
    const std::string& Pick() {
        // Zipf-like: the index of a word drawn as count^u - 1.
        double u = std::uniform_real_distribution<double>(0, 1)(rng_);
        size_t i = static_cast<size_t>(std::pow(static_cast<double>(words_.size()), u)) - 1;
        return words_[std::min(i, words_.size() - 1)];
    }
    const std::string& At(size_t i) const { return words_[i]; }
    std::mt19937& rng() { return rng_; }

  private:
    std::vector<std::string> words_;
    std::mt19937 rng_;
};

// A page of wordCount words in paragraphs, with bold words and links; quotedGreaterThan gives the
// links an attribute value holding ">".
inline std::string MakePage(Words& words, size_t n, size_t wordCount,
                            bool quotedGreaterThan = false) {
    std::string page = "<html><head><title>Page " + std::to_string(n) +
                       "</title><style>p{margin:0}</style></head><body>\n<h1>" + words.Pick() +
                       " " + words.Pick() + "</h1>\n";
    size_t inParagraph = 0;
    page += "<p>";
    for (size_t i = 0; i < wordCount; ++i) {
        const std::string& w = words.Pick();
        if (i % 17 == 3)
            page += "<b>" + w + "</b>";
        else if (i % 29 == 5)
            page += "<a href='" + w + ".htm'" + (quotedGreaterThan ? " title=\"a > b\"" : "") +
                    ">" + w + "</a>";
        else
            page += w;
        page += i % 11 == 10 ? ". " : " ";
        if (++inParagraph == 60) {
            page += "</p>\n<p>";
            inParagraph = 0;
        }
    }
    return page + "</p>\n</body></html>\n";
}

}  // namespace folia::bench
