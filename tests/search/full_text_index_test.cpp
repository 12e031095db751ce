/*
 * Tests the search index built from the five fixture pages: its records and word list, operator,
 * phrase and mode results, agreement with a brute-force evaluator on 600 random queries, and
 * refusal of a damaged word sequence file. It also checks that match counts equal the places the
 * highlighter marks, and how the build handles spilled and unreadable pages. The fixture builds
 * and loads the index in SetUp and gives BruteForce the words ExtractPageText finds on the same
 * pages, so both sides see identical words. BruteForce restates the index's rules with plain
 * loops, so any disagreement points to the index.
 */
#include "search/full_text_index.h"

#include <gtest/gtest.h>
#include <xapian.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "search/page_text.h"
#include "search/page_word_sequences.h"
#include "search/search_fixture.h"
#include "search/stop_list.h"
#include "search/term_highlighter.h"
#include "search/word_characters.h"
#include "support/error.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// The same semantics as the index, computed by scanning the extracted words of every page.
class BruteForce {
  public:
    // Holds each page's words in page order; a page's number in the results is its 1-based
    // position here.
    explicit BruteForce(std::vector<std::vector<std::string>> pages) : pages_(std::move(pages)) {}

    // Returns {page, matches} for each page, in ascending order, whose boolean result holds and
    // that has at least one counted match.
    std::vector<PageMatches> Evaluate(const std::vector<SearchTerm>& terms, WordMatch match,
                                      bool ignoreCase) const {
        // An operand is one term's words, a phrase flattened into its parts, together with the
        // operator that joins it to the term before it.
        struct Operand {
            std::vector<std::string> words;
            std::string op;
        };
        std::vector<Operand> operands;
        for (const auto& t : terms) {
            Operand o;
            // Phrase words and plain text are both split again with SplitWords, so a term like
            // "o'neil" becomes several words that must match in order.
            if (t.IsPhrase) {
                for (const auto& w : t.Words)
                    for (auto part : SplitWords(w)) o.words.emplace_back(part);
            } else {
                for (auto part : SplitWords(t.Text)) o.words.emplace_back(part);
            }
            o.op = t.JoinOperator;
            // Terms that split to no words, such as an empty phrase, are dropped; when none
            // remain, nothing is returned.
            if (!o.words.empty()) operands.push_back(o);
        }
        std::vector<PageMatches> out;
        if (operands.empty()) return out;
        for (size_t p = 0; p < pages_.size(); ++p) {
            const auto& words = pages_[p];
            // starts lists each position where all the operand's words match in a row; a two-word
            // operand on a ten-word page is tried at positions 0 to 8.
            auto starts = [&](const Operand& o) {
                std::vector<size_t> s;
                for (size_t i = 0; i + o.words.size() <= words.size(); ++i) {
                    bool all = true;
                    for (size_t j = 0; j < o.words.size() && all; ++j)
                        all = Matches(words[i + j], o.words[j], match, ignoreCase) > 0;
                    if (all) s.push_back(i);
                }
                return s;
            };
            // A phrase counts its start positions. A single word sums Matches over the page, so
            // with AnywhereInWord "an" in "banana" counts 2.
            auto count = [&](const Operand& o) {
                if (o.words.size() > 1) return static_cast<uint32_t>(starts(o).size());
                uint32_t n = 0;
                for (const auto& w : words) n += Matches(w, o.words[0], match, ignoreCase);
                return n;
            };
            bool result = false, first = true;
            uint32_t matches = 0;
            std::set<std::vector<std::string>> counted;  // a repeated term counts once
            // Operands are grouped: each run of following NEAR operands joins the operand before
            // it, so "car NEAR four NEAR twelve" forms one group of three.
            for (size_t g = 0; g < operands.size();) {
                size_t end = g + 1;
                while (end < operands.size() && operands[end].op == "NEAR") ++end;
                // The group takes its first operand's operator; a leading NEAR counts as AND.
                std::string op = operands[g].op == "NEAR" ? "AND" : operands[g].op;
                bool in = true;
                std::vector<std::vector<size_t>> s;
                for (size_t k = g; k < end; ++k) {
                    s.push_back(starts(operands[k]));
                    in = in && !s.back().empty();
                    std::vector<std::string> key;
                    for (const auto& w : operands[k].words)
                        key.push_back(ignoreCase ? UpperCaseText(w) : w);
                    // Matches are counted only outside NOT groups and once for each distinct word
                    // sequence (upper-cased when case is ignored), so "pay pay PAY" counts as
                    // "pay".
                    if (op != "NOT" && counted.insert(key).second) matches += count(operands[k]);
                }
                // A NEAR group holds if some start a of any operand has, for every operand
                // including its own, a start b with b - a between 0 and kNearWindow. Positions
                // before a never count.
                if (in && end - g > 1) {
                    bool near = false;
                    for (const auto& list : s)
                        for (size_t a : list) {
                            bool all = true;
                            for (const auto& other : s) {
                                bool any = false;
                                for (size_t b : other)
                                    any = any || (b >= a && b - a <= kNearWindow);
                                all = all && any;
                            }
                            near = near || all;
                        }
                    in = near;
                }
                // Groups fold left to right with no precedence. The first group sets the result
                // (negated under NOT), then OR, NOT (and-not) and any other operator as AND. "NOT
                // tax" alone holds on pages without tax but counts no matches, so nothing is
                // returned.
                if (first)
                    result = op == "NOT" ? !in : in;
                else if (op == "OR")
                    result = result || in;
                else if (op == "NOT")
                    result = result && !in;
                else
                    result = result && in;
                first = false;
                g = end;
            }
            if (result && matches > 0) out.push_back({static_cast<uint32_t>(p + 1), matches});
        }
        return out;
    }

  private:
    // Counts occurrences of key in word for the mode: 0 or 1 for whole word and start of word.
    // Anywhere in the word, overlapping hits count, since the search resumes at i + 1 ("aa" in
    // "aaa" counts 2).
    static uint32_t Matches(const std::string& word, const std::string& key, WordMatch match,
                            bool ignoreCase) {
        // Words longer than kLongestIndexedWord never match, just as they are absent from the
        // index.
        if (word.size() > kLongestIndexedWord) return 0;  // the index does not keep it
        std::string w = ignoreCase ? UpperCaseText(word) : word;
        std::string k = ignoreCase ? UpperCaseText(key) : key;
        if (match == WordMatch::WholeWord) return w == k;
        if (match == WordMatch::StartOfWord) return w.rfind(k, 0) == 0;
        uint32_t n = 0;
        for (size_t i = w.find(k); i != std::string::npos; i = w.find(k, i + 1)) ++n;
        return n;
    }

    std::vector<std::vector<std::string>> pages_;
};

class FullTextIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The config folder has no stop list, so no word is dropped on either side. TearDown
        // unloads the list so later tests start without it.
        LoadStopList(dir_ / "config");  // none
        auto pages = test::SearchFixturePages();
        path_ = SearchIndexPath(dir_.path(), "demo");
        // Builds with fingerprint "print", which RecordsWordsAndMetadata reads back.
        auto result = BuildSearchIndex(path_, pages, ReadPlainPage, "print");
        ASSERT_EQ(result.pagesIndexed, 5u);
        ASSERT_TRUE(result.problems.empty());
        index_ = std::make_unique<FullTextIndex>(path_);
        // Load also fills words_ with the index's word list, which CompareWithBruteForce uses as
        // its vocabulary.
        ASSERT_TRUE(index_->Load(&words_));
        std::vector<std::vector<std::string>> texts;
        for (const auto& p : pages) texts.push_back(ExtractPageText(ReadPlainPage(p)).words);
        brute_ = std::make_unique<BruteForce>(texts);
    }
    void TearDown() override { UnloadStopList(); }

    // Parses the criteria as typed and evaluates them with whole-word matching, ignoring case
    // unless told otherwise.
    std::vector<PageMatches> Search(std::string criteria, WordMatch match = WordMatch::WholeWord,
                                    bool ignoreCase = true) {
        std::vector<SearchTerm> terms;
        ParseSearchCriteria(criteria, terms, ignoreCase);
        return index_->Evaluate(terms, match, ignoreCase);
    }

    void CompareWithBruteForce();

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<FullTextIndex> index_;
    std::vector<IndexWord> words_;
    std::unique_ptr<BruteForce> brute_;
};

TEST_F(FullTextIndexTest, RecordsWordsAndMetadata) {
    EXPECT_EQ(index_->PageCount(), 5u);
    EXPECT_EQ(index_->Fingerprint(), "print");
    EXPECT_EQ(index_->Record(1).title, "Taxes and Pay");
    EXPECT_EQ(index_->Record(5).title, "Leaf 5");  // empty page title: the leaf's
    EXPECT_EQ(index_->Record(2).address, "pages/p2.ezc");
    EXPECT_EQ(index_->Record(3).title, "Français");  // code-page page read as windows-1252
    EXPECT_EQ(index_->Record(4).leafReference, "KEY4");
    EXPECT_EQ(index_->Record(4).spineFile, "demo.ezs");
    ASSERT_FALSE(words_.empty());
    // The word list is strictly ascending, so it has no duplicates, and each word's Code equals
    // WordCode of its text.
    for (size_t i = 1; i < words_.size(); ++i) EXPECT_LT(words_[i - 1].Text, words_[i].Text);
    for (const auto& w : words_) EXPECT_EQ(w.Code, WordCode(w.Text));
    auto has = [&](const std::string& t) {
        return std::any_of(words_.begin(), words_.end(), [&](auto& w) { return w.Text == t; });
    };
    EXPECT_TRUE(has("Café"));
    // Characters of scripts written without spaces are words of their own.
    EXPECT_TRUE(has("東") && has("京") && has("の"));
    // Runs mixing Han and Latin are split, and no word keeps two Han characters together.
    EXPECT_FALSE(has("東京tax") || has("東京") || has("東京都庁の展望室"));
    EXPECT_TRUE(has("neil"));
    EXPECT_FALSE(has("var"));      // script
    EXPECT_FALSE(has("comment"));  // comment
}

// The word list beside the tables is the index's terms; missing or damaged, the terms are
// read from the tables instead, with the same result.
TEST_F(FullTextIndexTest, WordListBesideTheTablesGivesTheIndexTerms) {
    std::vector<std::string> terms;
    {
        // Terms are read straight from the Xapian database; the scope closes it before the word
        // list is rewritten.
        Xapian::Database db(path_);
        // The title and heading terms weigh in the relevance order; they are no words.
        for (auto it = db.allterms_begin(); it != db.allterms_end(); ++it) {
            if (!IsWeightedTerm(*it)) terms.push_back(*it);
        }
    }
    const std::string list = path_ + "/" + PageWordSequences::kWordListName;
    ASSERT_EQ(PageWordSequences::ReadWordList(list), terms);
    const std::string good = ffgetFileAsString(list);
    std::string unsorted = good;
    // Words in the list are separated by NUL bytes. Swapping the file's first byte with the byte
    // after the first NUL exchanges the first letters of the first two words, leaving the list out
    // of order.
    std::swap(unsorted.front(), unsorted[good.find('\0') + 1]);  // first letters of two words
    // Three bad lists: empty, unsorted and missing its last byte. Each time Load must still
    // succeed with the database's terms, and a phrase must give the same result as the fixture's
    // index.
    for (const std::string& bytes : {std::string(), unsorted, good.substr(0, good.size() - 1)}) {
        WriteFileAtomically(list, bytes);
        FullTextIndex index(path_);
        std::vector<IndexWord> words;
        ASSERT_TRUE(index.Load(&words));
        ASSERT_EQ(words.size(), terms.size());
        for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i].Text, terms[i]);
        std::vector<SearchTerm> parsed;
        std::string phrase = "\"pay review\"";
        ParseSearchCriteria(phrase, parsed, true);
        EXPECT_EQ(index.Evaluate(parsed, WordMatch::WholeWord, true),
                  index_->Evaluate(parsed, WordMatch::WholeWord, true));
    }
}

TEST_F(FullTextIndexTest, OperatorsPhrasesAndModes) {
    using V = std::vector<PageMatches>;
    EXPECT_EQ(Search("pay"), (V{{1, 5}, {2, 1}, {3, 2}, {4, 2}}));  // pay_day pay.day: two
    // Matching case, "pay" drops to 3 on page 1, since the upper-case forms no longer count.
    EXPECT_EQ(Search("pay", WordMatch::WholeWord, false), (V{{1, 3}, {2, 1}, {3, 2}, {4, 2}}));
    // AND adds both words' matches on pages holding both; page 4 has pay but no review.
    EXPECT_EQ(Search("pay AND review"), (V{{1, 6}, {2, 3}, {3, 3}}));
    EXPECT_EQ(Search("pay NOT tax"), V{});  // <b>tax</b>es on page 2
    EXPECT_EQ(Search("pay NOT syntax"), (V{{2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(Search("review OR tax"), (V{{1, 5}, {2, 3}, {3, 2}, {4, 2}, {5, 1}}));
    EXPECT_EQ(Search("\"pay review\""), (V{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(Search("o'neil"), (V{{1, 1}}));  // several words in one term: in order
    EXPECT_EQ(Search("red NEAR car"), (V{{2, 6}, {4, 2}}));
    EXPECT_EQ(Search("four NEAR car"), (V{{4, 2}}));  // ten words apart
    EXPECT_EQ(Search("three NEAR car"), V{});         // eleven
    EXPECT_EQ(Search("car NEAR four NEAR twelve"), (V{{4, 3}}));
    EXPECT_EQ(Search("car NEAR three NEAR twelve"), V{});
    // An operator before a phrase joins the phrase.
    EXPECT_EQ(Search("pay NOT \"pay review\""), (V{{4, 2}}));
    EXPECT_EQ(Search("car OR \"pay review\""), (V{{1, 1}, {2, 4}, {3, 1}, {4, 1}}));
    EXPECT_EQ(Search("car NEAR \"one two\""), V{});  // thirteen words apart
    EXPECT_EQ(Search("car NEAR \"eleven twelve\""), (V{{4, 2}}));
    // A repeated term counts its matches once.
    EXPECT_EQ(Search("pay pay PAY"), Search("pay"));
    EXPECT_EQ(Search("pay \"pay\" review"), Search("pay review"));
    EXPECT_EQ(Search("café"), (V{{1, 3}, {3, 2}}));
    EXPECT_EQ(Search("tax", WordMatch::StartOfWord), (V{{1, 6}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(Search("an", WordMatch::AnywhereInWord), (V{{1, 3}, {2, 7}}));
    EXPECT_EQ(Search("καλημέρα"), (V{{4, 2}}));
    // A word of such a script is found inside any run of it.
    EXPECT_EQ(Search("東京"), (V{{4, 3}}));
    EXPECT_EQ(Search("都庁"), (V{{4, 1}}));
    EXPECT_EQ(Search("展望室 AND 東京tax"), (V{{4, 3}}));  // 東京 tax, 東京tax
    EXPECT_EQ(Search("庁 NEAR 室"), (V{{4, 2}}));
    EXPECT_TRUE(Search("庁舎").empty());
    // Nothing to search: no results and no error.
    for (const char* empty : {"", "   ", "AND OR NEAR", "\"\"", "&&", "NOT tax"})
        EXPECT_TRUE(Search(empty).empty()) << empty;
    // Previous results restrict the pages.
    std::string criteria = "pay";
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(criteria, terms, true);
    // Previous results limit the search to pages 2 and 4; pages 1 and 3 also hold "pay" but are
    // left out.
    std::vector<uint32_t> previous{2, 4};
    EXPECT_EQ(index_->Evaluate(terms, WordMatch::WholeWord, true, &previous), (V{{2, 1}, {4, 2}}));
}

void FullTextIndexTest::CompareWithBruteForce() {
    std::vector<std::string> vocabulary;
    for (const auto& w : words_) vocabulary.push_back(w.Text);
    // Extra entries cover mixed case, word fragments for the start and anywhere modes, and terms
    // that split into several words.
    for (const char* extra : {"PAY", "an", "ta", "ca", "καλ", "rev", "o'neil", "tax-free"})
        vocabulary.push_back(extra);
    const char* ops[] = {"", "AND ", "OR ", "NOT ", "NEAR "};
    // The fixed seed repeats the same 600 queries on every run; a failure prints the criteria,
    // mode and case.
    std::mt19937 rng(1234);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    for (int q = 0; q < 600; ++q) {
        std::string criteria;
        size_t termCount = 1 + pick(3);
        for (size_t t = 0; t < termCount; ++t) {
            // The first term gets an operator one time in four and later terms always draw one;
            // the empty entry leaves the join to the parser's default.
            if (t > 0 || pick(4) == 0) criteria += ops[pick(5)];
            // One term in five is a two-word quoted phrase.
            if (pick(5) == 0)
                criteria += "\"" + vocabulary[pick(vocabulary.size())] + " " +
                            vocabulary[pick(vocabulary.size())] + "\" ";
            else
                criteria += vocabulary[pick(vocabulary.size())] + " ";
        }
        // Picks one of the three matching modes by its value 0 to 2.
        auto match = static_cast<WordMatch>(pick(3));
        bool ignoreCase = pick(2) == 0;
        std::string text = criteria;
        std::vector<SearchTerm> terms;
        ParseSearchCriteria(text, terms, ignoreCase);
        ASSERT_EQ(index_->Evaluate(terms, match, ignoreCase),
                  brute_->Evaluate(terms, match, ignoreCase))
            << criteria << " mode " << static_cast<int>(match) << " case " << !ignoreCase;
    }
    // Single letters anywhere match many index words (counted by scanning the pages).
    for (std::string criteria : {"a", "e OR t", "\"a e\"", "a NEAR e", "pay NOT e"}) {
        std::string text = criteria;
        std::vector<SearchTerm> terms;
        ParseSearchCriteria(text, terms, true);
        ASSERT_EQ(index_->Evaluate(terms, WordMatch::AnywhereInWord, true),
                  brute_->Evaluate(terms, WordMatch::AnywhereInWord, true))
            << criteria;
    }
    // Phrases taken from the pages themselves, so that they are found.
    for (int n = 1; n <= 5; ++n) {
        auto words = ExtractPageText(ffgetFileAsString(test::SearchFixturePage(n))).words;
        // Each three-word run of each page, quoted, must be found unless one of its words exceeds
        // kLongestIndexedWord, and must agree with brute force.
        for (size_t i = 0; i + 2 < words.size(); ++i) {
            std::string criteria = "\"" + words[i] + " " + words[i + 1] + " " + words[i + 2] + "\"";
            std::vector<SearchTerm> terms;
            ParseSearchCriteria(criteria, terms, false);
            auto found = index_->Evaluate(terms, WordMatch::WholeWord, false);
            bool kept = words[i].size() <= kLongestIndexedWord &&
                        words[i + 1].size() <= kLongestIndexedWord &&
                        words[i + 2].size() <= kLongestIndexedWord;
            EXPECT_EQ(found.empty(), !kept) << criteria;
            EXPECT_EQ(found, brute_->Evaluate(terms, WordMatch::WholeWord, false)) << criteria;
        }
    }
}

TEST_F(FullTextIndexTest, AgreesWithBruteForceCount) {
    CompareWithBruteForce();
}

// The word sequence file is checked against its own length and the index before anything is
// sized from it: a damaged or missing file is refused at once with its name; a word number out
// of range, when its page is read.
TEST_F(FullTextIndexTest, DamagedWordSequenceFileIsRefused) {
    // Drops the fixture's index before the file it reads is rewritten underneath it.
    index_.reset();
    const std::string file = path_ + "/" + PageWordSequences::kFileName;
    const std::string good = ffgetFileAsString(file);
    // Copies the good file and overwrites `bytes` bytes at offset `at` with the low-order bytes of
    // value in host byte order.
    auto with = [&good](size_t at, uint64_t value, size_t bytes) {
        std::string s = good;
        std::memcpy(s.data() + at, &value, bytes);
        return s;
    };
    // Six offsets follow the 24-byte header, so 24 + 5 * 8 = 64 is the last one, the end of the
    // last page's sequence.
    const size_t lastOffset = 24 + 5 * 8;  // header, then offsets of pages 0 to 5
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // Each case pairs a damaged file with a fragment its error must contain. The page count
    // becomes 2^40, the word count 7, page 1's offset 2^40 (past the ones after it), the sequence
    // length too large, the file truncated, or the last word number set to 1000000.
    const Case cases[] = {
        {"empty", "", "header"},
        {"other magic", with(0, 0x3158585858585858ull, 8), "header"},
        {"page count", with(8, 1ull << 40, 8), "page(s)"},
        {"word count", with(16, 7, 8), "word(s)"},
        {"sequence length", with(lastOffset, 2400000000ull, 8), "length"},
        {"offsets out of order", with(24 + 8, 1ull << 40, 8), "order"},
        {"truncated", good.substr(0, good.size() - 4), "length"},
        {"word number", with(good.size() - 4, 1000000, 4), "out of range"},
    };
    for (const Case& c : cases) {
        WriteFileAtomically(file, c.bytes);
        FullTextIndex index(path_);
        try {
            // Either Load or the first read of the last page must throw; reaching ADD_FAILURE
            // means the damage went unnoticed.
            index.Load(nullptr);
            // A page's word numbers are checked when the page is first read: the last word
            // of the last page is in this phrase.
            std::vector<SearchTerm> terms;
            std::string phrase = "\"except review\"";
            ParseSearchCriteria(phrase, terms, true);
            index.Evaluate(terms, WordMatch::WholeWord, true);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const Error& e) {
            // The message must name both the file and the reason.
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << c.name << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.name << e.what();
        }
    }
    // A missing file also makes Load throw, and writing the good bytes back loads again.
    ASSERT_TRUE(fs::remove(file));
    FullTextIndex missing(path_);
    EXPECT_THROW(missing.Load(nullptr), Error);
    WriteFileAtomically(file, good);
    FullTextIndex restored(path_);
    EXPECT_TRUE(restored.Load(nullptr));
}

TEST_F(FullTextIndexTest, MatchesEqualThePlacesTheHighlighterMarks) {
    // A zero-initialised colour table is enough, since only the <FONT tags are counted.
    HighlightColourTable colours{};
    for (const char* word : {"tax", "pay", "café", "review", "an", "caf", "amp", "東京", "京都",
                             "καλημέρα", "es", "pension", "2024", "é"}) {
        // For each word, mode and page, the index's match count must equal the number of places
        // the highlighter marks; a page absent from the results counts 0.
        for (int32_t mode : {kMatchWholeWord, kMatchWordStart, kMatchAnywhere}) {
            auto found = Search(word, static_cast<WordMatch>(mode), true);
            for (uint32_t page = 1; page <= 5; ++page) {
                std::string marked = HighlightTermsInText(
                    ffgetFileAsString(test::SearchFixturePage(page)), word, true, mode, colours);
                uint32_t places = 0;
                for (size_t p = marked.find("<FONT"); p != std::string::npos;
                     p = marked.find("<FONT", p + 1))
                    ++places;
                uint32_t counted = 0;
                for (const auto& m : found) {
                    if (m.page == page) counted = m.matches;
                }
                EXPECT_EQ(counted, places) << word << " mode " << mode << " page " << page;
            }
        }
    }
}

// More words than the build holds in memory at once: they pass through its spill file in
// blocks of 2^20, and a phrase across the edge of two blocks is still found where it is.
TEST(SearchIndexWriterTest, ManyWordsPassThroughTheSpillFile) {
    test::TempDir dir;
    const char* vocabulary[] = {"alpha", "beta", "gamma", "delta"};
    std::vector<IndexPage> pages;
    // Three pages of 450000 words make 1350000 words, more than one block of 2^20 = 1048576.
    const size_t perPage = 450000;
    // Words are numbered across pages and page 3 starts at word 900000, so edge = 1048576 - 900000
    // - 1 = 148575. That is word 1048575, the last of the first block, and "crossing" opens the
    // second block.
    const size_t edge = (size_t{1} << 20) - 2 * perPage - 1;  // on page 3, word before the edge
    for (size_t n = 1; n <= 3; ++n) {
        std::string text = "<p>";
        for (size_t i = 0; i < perPage; ++i) {
            text += n == 3 && i == edge       ? "zebra"
                    : n == 3 && i == edge + 1 ? "crossing"
                                              : vocabulary[i % 4];
            text += ' ';
        }
        IndexPage page;
        page.address = "p" + std::to_string(n) + ".ezc";
        page.pagePath = dir.Write("p" + std::to_string(n) + ".htm", text + "</p>");
        pages.push_back(page);
    }
    const std::string path = SearchIndexPath(dir.path(), "big");
    ASSERT_EQ(BuildSearchIndex(path, pages, ReadPlainPage, "").pagesIndexed, 3u);
    for (const auto& entry : fs::directory_iterator(path))
        EXPECT_EQ(entry.path().filename().string().find("spill"), std::string::npos);
    FullTextIndex index(path);
    ASSERT_TRUE(index.Load(nullptr));
    std::vector<SearchTerm> terms;
    std::string criteria = "\"zebra crossing\" OR \"delta alpha\"";
    ParseSearchCriteria(criteria, terms, true);
    const auto found = index.Evaluate(terms, WordMatch::WholeWord, true);
    // All three pages hold "delta alpha", so all three match.
    ASSERT_EQ(found.size(), 3u);
    // "delta alpha" at 3, 7, ...; on page 3 the phrase takes the place of one of them.
    EXPECT_EQ(found[0].matches, perPage / 4 - 1);
    EXPECT_EQ(found[2].matches, perPage / 4 - 1);
    criteria = "\"zebra crossing\"";
    terms.clear();
    ParseSearchCriteria(criteria, terms, true);
    EXPECT_EQ(index.Evaluate(terms, WordMatch::WholeWord, true),
              (std::vector<PageMatches>{{3, 1}}));
}

TEST(SearchIndexWriterTest, UnreadablePagesAreReportedAndSkipped) {
    test::TempDir dir;
    auto pages = test::SearchFixturePages();
    // The second page's file does not exist, so that page cannot be read.
    pages[1].pagePath = dir / "missing.htm";
    std::vector<std::pair<size_t, size_t>> progress;
    const std::string path = SearchIndexPath(dir.path(), "demo");
    auto result = BuildSearchIndex(path, pages, ReadPlainPage, "", [&](size_t done, size_t total) {
        progress.emplace_back(done, total);
    });
    EXPECT_EQ(result.pagesIndexed, 4u);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("missing.htm"), std::string::npos);
    // Progress is reported once for each page, the skipped one included, ending at 5 of 5.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.back(), std::make_pair(size_t{5}, size_t{5}));
    FullTextIndex index(path);
    ASSERT_TRUE(index.Load(nullptr));
    EXPECT_EQ(index.PageCount(), 4u);
    // Records are numbered over the indexed pages only, so record 2 is the third fixture page,
    // KEY3.
    EXPECT_EQ(index.Record(2).leafReference, "KEY3");
    EXPECT_FALSE(FolderExists(path + ".new"));
    // Rebuilding replaces the old index.
    BuildSearchIndex(path, {pages[0]}, ReadPlainPage, "");
    FullTextIndex again(path);
    ASSERT_TRUE(again.Load(nullptr));
    EXPECT_EQ(again.PageCount(), 1u);
}

}  // namespace

// Lets gtest print PageMatches as page:matches in failure messages. It must sit in namespace
// folia, outside the anonymous namespace, for argument-dependent lookup to find it.
void PrintTo(const PageMatches& m, std::ostream* os) {
    *os << m.page << ":" << m.matches;
}

}  // namespace folia
