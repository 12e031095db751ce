/*
 * Tests for the term highlighter. HighlightTermsInText splits criteria into terms and wraps each
 * hit in the text between tags in FONT markup. HighlightOpeningMarkup picks each opening from a
 * colour table by term index, and kEnd closes it. The cases cover match modes, the parts of a page
 * that are skipped, character references, letter case, scripts and code pages, colours and
 * overlapping hits, a random long-page comparison against a plain reference scan, and the file
 * wrapper HighlightFileTerms. The fixture loads the stop list in SetUp and unloads it in TearDown;
 * Mark passes the fixture's colour table, which stays value-initialised unless a test fills
 * entries.
 */
#include "search/term_highlighter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "common/test_support.h"
#include "search/search_criteria.h"
#include "search/stop_list.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// The opening expected for a term whose colour entry is unset; G wraps a word in it and kEnd, so
// most expectations read as plain text with marked words.
const std::string kGreen = "<FONT STYLE='background-color: #00FF00'>";
const std::string kEnd = "</FONT>";

class TermHighlighterTest : public ::testing::Test {
  protected:
    // Loading from the fixture's own temporary folder, and unloading after each test, keeps a stop
    // list from one test out of the next.
    void SetUp() override { LoadStopList(dir_ / "config"); }  // no stop list
    void TearDown() override { UnloadStopList(); }

    // Mark takes the mode before the case flag, the reverse of HighlightTermsInText's order, and
    // ignores case unless told otherwise.
    std::string Mark(const std::string& text, const std::string& search, int32_t mode,
                     bool ignoreCase = true) {
        return HighlightTermsInText(text, search, ignoreCase, mode, colours_);
    }
    std::string G(const std::string& word) { return kGreen + word + kEnd; }

    test::TempDir dir_;
    HighlightColourTable colours_{};
};

// On "taxes, tax. syntax", whole word marks only the lone "tax", word start also marks the front
// of "taxes", and anywhere also marks the tail of "syntax".
TEST_F(TermHighlighterTest, MatchModes) {
    const std::string page = "<p>taxes, tax. syntax</p>";
    EXPECT_EQ(Mark(page, "tax", kMatchWholeWord), "<p>taxes, " + G("tax") + ". syntax</p>");
    EXPECT_EQ(Mark(page, "tax", kMatchWordStart),
              "<p>" + G("tax") + "es, " + G("tax") + ". syntax</p>");
    EXPECT_EQ(Mark(page, "tax", kMatchAnywhere),
              "<p>" + G("tax") + "es, " + G("tax") + ". syn" + G("tax") + "</p>");
}

TEST_F(TermHighlighterTest, OnlyTextBetweenTagsIsMarked) {
    struct Case {
        const char* name;
        std::string page;
        std::string expected;
    };
    // The cases never mark tag insides, quoted attribute values, comments, or the contents of
    // script, style, title and textarea. Text before the first tag is marked, but text after the
    // last closing bracket and the rest of an unclosed tag are not.
    const Case cases[] = {
        {"attribute", "<a href='tax.htm'>tax</a>", "<a href='tax.htm'>" + G("tax") + "</a>"},
        {"after the last tag", "<p>tax</p> tax", "<p>" + G("tax") + "</p> tax"},
        {"before the first tag", "tax <p>x</p>", G("tax") + " <p>x</p>"},
        {"segment start and end", "<b>tax</b><i>tax</i>",
         "<b>" + G("tax") + "</b><i>" + G("tax") + "</i>"},
        {"script and style", "<script>var tax;</script><style>.tax{}</style><p>tax</p>",
         "<script>var tax;</script><style>.tax{}</style><p>" + G("tax") + "</p>"},
        {"title and textarea", "<TITLE>tax</TITLE><textarea>tax</textarea>tax<p>",
         "<TITLE>tax</TITLE><textarea>tax</textarea>" + G("tax") + "<p>"},
        {"comment", "<!-- a > tax -->tax<p>", "<!-- a > tax -->" + G("tax") + "<p>"},
        {"entity is not a word", "<p>&amp; amp</p>", "<p>&amp; " + G("amp") + "</p>"},
        {"no closing bracket", "<p>tax</p><p tax", "<p>" + G("tax") + "</p><p tax"},
        // A ">" inside a quoted attribute value does not end the tag.
        {"quoted values", "<a title=\"1 > tax\" alt = '2 > tax' href=x>tax</a>",
         "<a title=\"1 > tax\" alt = '2 > tax' href=x>" + G("tax") + "</a>"},
        {"quote inside an unquoted value", "<a title=it's>tax</a>",
         "<a title=it's>" + G("tax") + "</a>"},
        {"unclosed quoted value", "<p>tax</p><a title='tax>tax",
         "<p>" + G("tax") + "</p><a title='tax>tax"},
        {"quoted value in a raw text element", "<script type='a>b'>tax</script>tax<p>",
         "<script type='a>b'>tax</script>" + G("tax") + "<p>"},
        {"upper-case raw text element", "<SCRIPT>tax</Script><STYLE>tax</STYLE>tax<p>",
         "<SCRIPT>tax</Script><STYLE>tax</STYLE>" + G("tax") + "<p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the name "entity is not a word" starts with 'e', so that case alone searches "amp":
        // the name inside "&amp;" must not be taken as a word, while the bare "amp" must.
        EXPECT_EQ(Mark(c.page, c.name[0] == 'e' ? "amp" : "tax", kMatchWholeWord), c.expected);
    }
}

// A reference is decoded to its character for matching, so "caf&eacute;" matches "café" and the
// whole reference sits inside the marking; "CAF&#xC9;s" fails only because the trailing "s"
// extends the word.
TEST_F(TermHighlighterTest, CharacterReferencesMatchAsCharacters) {
    EXPECT_EQ(Mark("<p>caf&eacute; CAF&#xC9;s</p>", "café", kMatchWholeWord),
              "<p>" + G("caf&eacute;") + " CAF&#xC9;s</p>");
    // "&nbsp;" counts as a separator, so the "tax" before it is a whole word.
    EXPECT_EQ(Mark("<p>tax&nbsp;rise</p>", "tax", kMatchWholeWord),
              "<p>" + G("tax") + "&nbsp;rise</p>");
}

// The page comes out the same with the case flag false and true, and in the last check accented
// capitals match small accented letters.
TEST_F(TermHighlighterTest, CaseOfSearchAndTextDoesNotMatter) {
    const std::string page = "<p>Pay PAY pay</p>";
    const std::string expected = "<p>" + G("Pay") + " " + G("PAY") + " " + G("pay") + "</p>";
    EXPECT_EQ(Mark(page, "pay", kMatchWholeWord, false), expected);
    EXPECT_EQ(Mark(page, "PAY", kMatchWholeWord, true), expected);
    EXPECT_EQ(Mark("<p>Été ÉTÉ</p>", "été", kMatchWholeWord),
              "<p>" + G("Été") + " " + G("ÉTÉ") + "</p>");
}

TEST_F(TermHighlighterTest, WordsOfAnyScript) {
    // Letters of any script are word characters; underscore, apostrophe, dot separate. A
    // character of a script written without spaces is a word on its own.
    EXPECT_EQ(
        Mark("<p>東京tax tax_x o'tax tax.</p>", "tax", kMatchWholeWord),
        "<p>東京" + G("tax") + " " + G("tax") + "_x o'" + G("tax") + " " + G("tax") + ".</p>");
    // Each of these characters is a word by itself, so inside "東京都" the hit "京都" counts as whole
    // words and is marked without the first character.
    EXPECT_EQ(Mark("<p>東京都 京都</p>", "京都", kMatchWholeWord),
              "<p>東" + G("京都") + " " + G("京都") + "</p>");
    // "é" is a letter, so "Tax" after it does not start a word and nothing is marked.
    EXPECT_EQ(Mark("<p>éTax</p>", "tax", kMatchWordStart), "<p>éTax</p>");
}

TEST_F(TermHighlighterTest, CodePagePages) {
    // Not UTF-8: read in windows-1252, where "\xe9" is a letter.
    EXPECT_EQ(Mark("<p>caf\xe9 \xe9tax CAF\xc9</p>", "café", kMatchWholeWord),
              "<p>" + G("caf\xe9") + " \xe9tax " + G("CAF\xc9") + "</p>");
    // The byte before "tax" is read as a letter here, so "tax" is not a whole word.
    EXPECT_EQ(Mark("<p>\xe9tax</p>", "tax", kMatchWholeWord), "<p>\xe9tax</p>");
}

// Entry 0 sets only a background. Entry 1 sets only a text colour, so its opening puts the color
// attribute first and falls back to the default green background. Index 12 gives the same opening
// as an unset entry.
TEST_F(TermHighlighterTest, ColoursOrderAndOverlaps) {
    colours_[0] = {"#FFFF00", ""};
    colours_[1] = {"", "red"};
    const std::string yellow = "<FONT STYLE='background-color: #FFFF00'>";
    const std::string redOnGreen = "<FONT color='red' STYLE='background-color: #00FF00'>";
    EXPECT_EQ(HighlightOpeningMarkup(0, colours_), yellow);
    EXPECT_EQ(HighlightOpeningMarkup(1, colours_), redOnGreen);
    EXPECT_EQ(HighlightOpeningMarkup(10, colours_), yellow);  // index 10 reuses entry 0
    EXPECT_EQ(HighlightOpeningMarkup(12, colours_), kGreen);
    // Terms take colours by their order in the criteria: "tax" is term 0 and gets yellow, "pay" is
    // term 1 and gets red on green.
    EXPECT_EQ(Mark("<p>tax pay</p>", "tax pay", kMatchWholeWord),
              "<p>" + yellow + "tax" + kEnd + " " + redOnGreen + "pay" + kEnd + "</p>");
    // Overlapping hits of two terms, in the order of their positions.
    EXPECT_EQ(Mark("<p>abcd</p>", "abc bcd", kMatchAnywhere),
              "<p>" + yellow + "a" + redOnGreen + "bc" + kEnd + "d" + kEnd + "</p>");
    // Overlapping hits of one term.
    EXPECT_EQ(Mark("<p>aaa</p>", "aa", kMatchAnywhere),
              "<p>" + yellow + "a" + yellow + "a" + kEnd + "a" + kEnd + "</p>");
    // Adjacent hits: the closing markup comes before the opening at the same place.
    EXPECT_EQ(Mark("<p>taxpay</p>", "tax pay", kMatchAnywhere),
              "<p>" + yellow + "tax" + kEnd + redOnGreen + "pay" + kEnd + "</p>");
    // Quotes are removed, so a phrase's words are marked one by one; NOT terms are marked too.
    EXPECT_EQ(Mark("<p>pay tax</p>", "\"tax pay\"", kMatchWholeWord),
              "<p>" + redOnGreen + "pay" + kEnd + " " + yellow + "tax" + kEnd + "</p>");
    EXPECT_EQ(Mark("<p>tax</p>", "NOT tax", kMatchWholeWord),
              "<p>" + yellow + "tax" + kEnd + "</p>");
}

// When the page's only "<" is its last byte, every hit in the text before it is accepted whatever
// the mode, so the "tax" at the end of "syntax" is marked in whole-word mode. The reference scan
// below keeps the same rule through its all flag.
TEST_F(TermHighlighterTest, ClosingBracketAtTheEndAcceptsEveryHit) {
    EXPECT_EQ(Mark("<p>syntax<", "tax", kMatchWholeWord), "<p>syn" + G("tax") + "<");
}

// Long ASCII pages, where the scan compares many bytes at a time, against a plain reference:
// every occurrence of every term in every text segment, checked and marked as defined.
TEST_F(TermHighlighterTest, LongPagesAgreeWithAPlainScan) {
    // The reference cuts the page into segments, each running from the end of a tag to the next
    // "<", and upper-cases each one. It finds every occurrence of every term, overlapping ones
    // included, and records one opening and one closing insertion per accepted hit. It relies on
    // each "<" having a later ">", which the generated pages meet because every gap is a whole tag
    // and the page ends with "</html>".
    auto reference = [](const std::string& page, const std::vector<std::string>& terms,
                        int32_t mode, const std::vector<std::string>& openings) {
        auto upper = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return t;
        };
        // Word characters here are ASCII letters and digits only, so "_", "'", "." and spaces all
        // separate words on these pages.
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        struct Ins {
            size_t pos, seq;
            size_t term;
            bool open;
        };
        std::vector<Ins> ins;
        size_t q = 0;
        while (true) {
            size_t t = page.find('<', q);
            if (t == std::string::npos) break;
            const std::string seg = upper(page.substr(q, t - q));
            // all is set when this "<" is the page's last byte, the rule checked in
            // ClosingBracketAtTheEndAcceptsEveryHit.
            const bool all = t == page.size() - 1;
            for (size_t i = 0; i < terms.size(); ++i) {
                for (size_t p = seg.find(terms[i]); p != std::string::npos;
                     p = seg.find(terms[i], p + 1)) {
                    size_t end = p + terms[i].size();
                    // Anywhere accepts every hit. Word start needs the segment start or a non-word
                    // character before the hit; whole word also needs the segment end or a
                    // non-word character after it.
                    bool ok = all || mode == kMatchAnywhere ||
                              ((p == 0 || !word(seg[p - 1])) &&
                               (mode == kMatchWordStart || end == seg.size() || !word(seg[end])));
                    if (!ok) continue;
                    // seq is the insertion count at push time, so it is unique and records the
                    // order of discovery, term by term.
                    ins.push_back({q + p, ins.size(), i, true});
                    ins.push_back({q + end, ins.size(), i, false});
                }
            }
            q = page.find('>', t) + 1;
        }
        // Insertions sort by page position. At one position closings go before openings, so
        // adjacent hits close before the next one opens; ties among openings, or among closings,
        // keep discovery order. Example: terms ABC and BCD on "abcd" give openings at 0 and 1 and
        // closings at 3 and 4.
        std::stable_sort(ins.begin(), ins.end(), [](const Ins& a, const Ins& b) {
            if (a.pos != b.pos) return a.pos < b.pos;
            if (a.open != b.open) return !a.open;
            return a.seq < b.seq;
        });
        std::string out;
        size_t at = 0;
        for (const Ins& i : ins) {
            // Copies the page up to the insertion point, then adds the term's opening or the
            // common closing; at moves to pos, so another insertion at the same position adds no
            // page text before it.
            out += page.substr(at, i.pos - at) + (i.open ? openings[i.term] : kEnd);
            at = i.pos;
        }
        return out + page.substr(at);
    };
    // Tokens mix letter case, words that contain terms, digits glued to "tax", and short pieces
    // such as "a" and "x" that hit inside many words.
    const char* tokens[] = {"tax", "TAX", "Tax",  "taxes", "syntax", "pay", "payday",
                            "a",   "x",   "9tax", "tax9",  "pa",     "ay"};
    const char* gaps[] = {" ", ". ", ", ", "<b>", "</b>", "<p class=x>", "\n", "_", "'"};
    // A fixed seed makes every run build the same pages.
    std::mt19937 rng(7);
    // Five distinct backgrounds let each term's opening be told apart in the output.
    for (size_t i = 0; i < 5; ++i) colours_[i] = {"#00000" + std::to_string(i), ""};
    for (const std::string criteria : {"tax pay", "a", "taxes s", "ay pa x", "pay tax a x 9"}) {
        std::string page = "<html><body>";
        // Tokens and gaps alternate until the page reaches 4000 bytes, long enough for the
        // many-bytes-at-a-time scan.
        while (page.size() < 4000) {
            page += tokens[rng() % std::size(tokens)];
            page += gaps[rng() % std::size(gaps)];
        }
        page += "</body></html>";
        std::string split = criteria;
        std::vector<SearchTerm> terms;
        // The reference uses the same parsed terms, so both sides split the criteria alike. It
        // searches the upper-cased segment for each Text as given, and term i's opening comes from
        // the colour table the highlighter uses.
        ParseSearchCriteria(split, terms, true);
        std::vector<std::string> texts, openings;
        for (size_t i = 0; i < terms.size(); ++i) {
            texts.push_back(terms[i].Text);
            openings.push_back(HighlightOpeningMarkup(i, colours_));
        }
        for (int32_t mode : {kMatchWholeWord, kMatchWordStart, kMatchAnywhere}) {
            EXPECT_EQ(Mark(page, criteria, mode), reference(page, texts, mode, openings))
                << criteria << " mode " << mode;
        }
    }
}

// Empty input and the usual whitespace controls count as text. A NUL byte, or a run of control
// bytes after a header, is refused. One stray control byte among hundreds of ordinary bytes is
// accepted.
TEST_F(TermHighlighterTest, PagesThatAreNotTextAreRefused) {
    const std::string controls(100, '\x01');
    const struct {
        std::string bytes;
        bool text;
    } cases[] = {
        {"", true},
        {"<p>tax</p>\r\n\t\f", true},
        {std::string("<p>tax</p>\0", 11), false},
        {"FoliaEnc\x01" + controls, false},
        {"<p>" + std::string(200, 'x') + "\x1a</p>", true},  // one stray control character
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikePageText(c.bytes), c.text) << c.bytes;
    // A file with three control bytes near its start must be refused with an Error that names its
    // path, and its bytes must stay untouched.
    const std::string path = dir_.Write("page.htm", "tax\x01\x02\x03 <p>tax</p>");
    try {
        HighlightFileTerms(path, "tax", true, kMatchWholeWord, colours_);
        FAIL() << "not refused";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(ffgetFileAsString(path), "tax\x01\x02\x03 <p>tax</p>");
}

// The file holds exactly the marked text; passes that mark nothing leave it as it is.
TEST_F(TermHighlighterTest, FileIsRewrittenWithTheMarkedText) {
    const std::string path = dir_.Write("page.htm", "<p>tax</p>");
    HighlightFileTerms(path, "tax", true, kMatchWholeWord, colours_);
    EXPECT_EQ(ffgetFileAsString(path), "<p>" + G("tax") + "</p>");
    // Empty criteria, and criteria made only of AND and OR, mark nothing here.
    HighlightFileTerms(path, "", true, kMatchWholeWord, colours_);
    EXPECT_EQ(ffgetFileAsString(path), "<p>" + G("tax") + "</p>");
    HighlightFileTerms(path, "AND OR", true, kMatchWholeWord, colours_);
    EXPECT_EQ(ffgetFileAsString(path), "<p>" + G("tax") + "</p>");
    // A missing file raises no error and is left behind as an empty file.
    const std::string missing = dir_ / "missing.htm";
    HighlightFileTerms(missing, "tax", true, kMatchWholeWord, colours_);
    EXPECT_TRUE(FileExists(missing));
    EXPECT_EQ(ffgetFileAsString(missing), "");
}

}  // namespace
}  // namespace folia
