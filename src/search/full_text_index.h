#pragma once
// The read side of a spine's full-text index: its word list, its page records, and the
// evaluation of a term list against it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/page_word_sequences.h"
#include "search/search_criteria.h"

namespace Xapian {
class Database;
}

namespace folia {

// One entry of the word list: the word as the index holds it and its WordCode.
struct IndexWord {
    std::string Text;
    int32_t Code = 0;
};

struct PageRecord {
    std::string address;
    std::string title;
    std::string spineFile;
    std::string leafReference;
};

enum class WordMatch : int32_t { WholeWord = 0, StartOfWord = 1, AnywhereInWord = 2 };

// A matching page (its number in reading order, from 1) and its number of matches.
struct PageMatches {
    uint32_t page = 0;
    uint32_t matches = 0;
    bool operator==(const PageMatches&) const = default;
};

// An extract of a page: a run of its words around its best hits, joined by blanks, and the
// byte ranges of the words searched for in it.
struct SearchExtract {
    struct Mark {
        size_t begin = 0;
        size_t end = 0;
    };
    std::string text;
    std::vector<Mark> marks;
};

// Weights of the relevance order: Xapian's BM25 over the page's text, where a word of one of
// its headings counts kHeadingWeight times, plus kTitleWeight times BM25 over its title alone
// (a short title holding the words weighs more than a long one); a longer word that only
// starts with or holds the criteria word counts kVariantWeight of the word itself.
inline constexpr double kTitleWeight = 10.0;
inline constexpr double kHeadingWeight = 1.5;
inline constexpr double kVariantWeight = 0.5;
// The most index words of one criteria word that weigh in the relevance order.
inline constexpr size_t kRankedWordsPerTerm = 64;
// The words of an extract.
inline constexpr size_t kExtractWords = 32;

// NEAR: the words must start within this many word positions of each other.
inline constexpr uint32_t kNearWindow = 10;
// The most index words one criteria word is expanded to (start of word, anywhere in word).
inline constexpr size_t kMaxWordsPerTerm = 20000;

class FullTextIndex {
  public:
    // Opens the database; throws folia::Error naming it when it cannot.
    explicit FullTextIndex(const std::string& path);
    ~FullTextIndex();

    // Checks every table of the database at path before it is opened (for an index that this
    // program did not write); throws folia::Error naming it when it is damaged.
    static void Check(const std::string& path);

    // Reads the word list (every term, in index order) and the header of the word sequences;
    // nothing in proportion to the number of pages is read but their offsets. progress gets
    // fractions from 0 to 1. False when cancelled. Throws folia::Error naming the index (or its
    // word sequence file) when it cannot be read. Every method reports the library's errors as
    // folia::Error.
    bool Load(std::vector<IndexWord>* words, const std::function<void(double)>& progress = {},
              const std::atomic<bool>* cancel = nullptr);

    std::string Fingerprint() const;
    // The content fingerprint stored at build (IndexContentFingerprint); empty for an index
    // built without one.
    std::string ContentFingerprint() const;
    // The page folders and the quick fingerprint stored at build (IndexStamp); empty for an
    // index built without them.
    std::string Folders() const;
    std::string QuickFingerprint() const;
    const std::string& Path() const { return path_; }
    size_t PageCount() const { return pageCount_; }
    // The record of page n (from 1): read from the index when asked for, unless LoadRecords
    // has read them all.
    PageRecord Record(uint32_t page) const;
    // Reads every page record at once (for a result of many pages); later calls do nothing.
    void LoadRecords() const;

    // Evaluates a term list: terms join their predecessors from left to right with their
    // JoinOperator, AND, OR or NOT (and-not), phrases included; a run of terms joined by NEAR
    // must occur within kNearWindow words of each other; a phrase (and a term made of several
    // words, such as "o'neil") must occur with its words in order. A page's matches are the
    // occurrences of its terms other than NOT terms, a phrase counted once per occurrence and
    // a term repeated in the criteria counted once. Only pages with matches are returned, in
    // reading order; restrictTo, when given, limits the pages (sorted page numbers).
    // Memory stays in proportion to the pages whatever the number of terms. A criteria word
    // that matches more than kMaxWordsPerTerm words of the index is searched as its first
    // kMaxWordsPerTerm (in index order) and added to cutWords when given. When cancel is set
    // during the evaluation, it stops and returns no pages.
    std::vector<PageMatches> Evaluate(const std::vector<SearchTerm>& terms, WordMatch match,
                                      bool ignoreCase,
                                      const std::vector<uint32_t>* restrictTo = nullptr,
                                      const std::atomic<bool>* cancel = nullptr,
                                      std::vector<std::string>* cutWords = nullptr) const;

    // The relevance of each page of pages (as Evaluate found them for the same terms), in the
    // same order: Xapian's BM25 weight of the criteria words that are not NOT terms, a word of
    // the title or a heading weighing more than one of the text (kTitleWeight,
    // kHeadingWeight) and the very word searched more than longer words holding it.
    std::vector<double> Relevance(const std::vector<SearchTerm>& terms, WordMatch match,
                                  bool ignoreCase, const std::vector<PageMatches>& pages) const;
    // The extract of page n (from 1) for the terms: the kExtractWords words holding the most
    // different criteria words, then the most hits. Empty when the page's words are not at hand.
    SearchExtract Extract(uint32_t page, const std::vector<SearchTerm>& terms, WordMatch match,
                          bool ignoreCase) const;

    // The word of the index closest in spelling to word (letter case ignored): at most one
    // edit away for a word of up to four letters, two for a longer one; among equals, the one
    // on the most pages. Empty when none is that close or word itself is in the index.
    std::string ClosestWord(const std::string& word) const;

  private:
    std::string Metadata(const char* key) const;
    struct Expansion {
        uint32_t term;          // index into words_
        uint32_t multiplicity;  // matches of the criteria word inside this index word
    };
    struct Operand;
    // A word position on a page.
    struct PagePosition {
        uint32_t page;
        uint32_t position;
        auto operator<=>(const PagePosition&) const = default;
    };

    // The criteria words of the terms that are not NOT terms, each once, with what they match.
    struct SoughtWord {
        std::string key;  // as searched (upper case when case is ignored)
        std::vector<Expansion> expansions;
    };
    std::vector<SoughtWord> SoughtWords(const std::vector<SearchTerm>& terms, WordMatch match,
                                        bool ignoreCase) const;
    std::vector<PageMatches> EvaluateTerms(const std::vector<SearchTerm>& terms, WordMatch match,
                                           bool ignoreCase, const std::vector<uint32_t>* restrictTo,
                                           const std::atomic<bool>* cancel,
                                           std::vector<std::string>* cutWords) const;
    // Sets cut when more than kMaxWordsPerTerm words match.
    std::vector<Expansion> Expand(const std::string& word, WordMatch match, bool ignoreCase,
                                  bool& cut) const;
    // The operand's matches per page (index = page number) into count; false when cancelled.
    bool CountOperand(const Operand& operand, std::vector<uint32_t>& count,
                      const std::atomic<bool>* cancel) const;
    // The positions of the expanded words on the pages marked in wanted, by page and position,
    // from the pages' word sequences.
    std::vector<PagePosition> Positions(const std::vector<Expansion>& expansions,
                                        const std::vector<uint8_t>& wanted) const;
    // Where the operand's occurrences start on the pages marked in wanted.
    std::vector<PagePosition> OccurrenceStarts(const Operand& operand,
                                               const std::vector<uint8_t>& wanted) const;
    // Keeps marked only the pages of wanted on which the members occur within kNearWindow words.
    void Near(const std::vector<const Operand*>& members, std::vector<uint8_t>& wanted) const;

    std::string path_;
    std::unique_ptr<Xapian::Database> db_;
    std::vector<std::string> words_;   // every term, in index order
    std::vector<std::string> folded_;  // upper case of each word
    std::vector<uint32_t> byFolded_;   // word indexes ordered by upper case
    size_t pageCount_ = 0;
    mutable std::vector<PageRecord> records_;  // every record, once LoadRecords has run
    PageWordSequences sequences_;              // the words of each page in order
    // The number of words of each page's title (index = page number), read when first needed.
    mutable std::vector<uint16_t> titleLengths_;
    mutable double averageTitleLength_ = 1;
    void LoadTitleLengths() const;
    // BM25 over the titles of the pages marked in found, into weights (index = page number).
    void AddTitleWeights(const std::vector<SoughtWord>& words, const std::vector<uint8_t>& found,
                         std::vector<double>& weights) const;
};

}  // namespace folia
