/*
 * Tokenizes reader-typed criteria into SearchTerm records in one pass, tracking whether it is
 * inside double quotes. Operator tokens never become terms; they are held until the next word or
 * phrase takes them. Each term carries a WordCode, a numeric hash over the word's bytes in the
 * project's code page. For UTF-8 input the hash needs ToCodePageBytes, and it uses RoundHalfEven
 * so that its result does not depend on the floating-point rounding mode.
 */
#include "search/search_criteria.h"

#include <cfenv>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "search/stop_list.h"
#include "search/word_characters.h"
#include "support/code_page.h"
#include "support/text.h"

namespace folia {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string TrimAllBlanks(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Splits at every single blank; blanks in a row give empty words.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
    // Starts with one empty part, so empty text gives {""}; only a space splits, so "a  b" gives
    // {"a", "", "b"} and a tab stays inside a word.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ' ')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Rounds half to even whatever the caller's floating-point rounding mode is.
double RoundHalfEven(double value) {
    // The previous mode is restored afterwards, leaving the caller's floating-point state as it
    // was.
    int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value);
    std::fesetround(previous);
    return r;
}

// UTF-8 to the project's code page through a table of its 128 upper characters (iconv is
// opened once per code page, not once per word).
std::string ToCodePageBytes(const std::string& utf8) {
    // The table and the code page it was built for are shared by all calls and threads; the mutex
    // guards both, and the table is rebuilt whenever ProjectCodePage changes.
    static std::mutex mutex;
    static std::string tableCodePage;
    static std::unordered_map<uint32_t, char> table;
    std::lock_guard lock(mutex);
    if (tableCodePage != ProjectCodePage()) {
        table.clear();
        for (int b = 0x80; b < 0x100; ++b) {
            std::string u = CodePageToUtf8(std::string(1, static_cast<char>(b)));
            size_t i = 0;
            // A byte is mapped only when it decodes to exactly one code point that is not U+FFFD;
            // an empty conversion counts as unmappable. When two bytes decode to the same code
            // point, emplace keeps the lower byte.
            uint32_t cp = u.empty() ? 0xFFFD : DecodeUtf8At(u, i);
            if (cp != 0xFFFD && i == u.size()) table.emplace(cp, static_cast<char>(b));
        }
        tableCodePage = ProjectCodePage();
    }
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // DecodeUtf8At moves i past the character it reads, which is what advances this loop.
        uint32_t cp = DecodeUtf8At(utf8, i);
        // ASCII passes through unchanged; any other character becomes its code-page byte, or "?"
        // when the table lacks it.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            auto it = table.find(cp);
            out += it == table.end() ? '?' : it->second;
        }
    }
    return out;
}

}  // namespace

std::string UpperCaseCriteria(const std::string& text) {
    return UpperCaseText(text);
}

bool IsSearchOperator(const std::string& text) {
    std::string t = TrimAllBlanks(text);
    return t == "NOT" || t == "AND" || t == "NEAR" || t == "OR";
}

int32_t WordCode(const std::string& word) {
    std::string bytes = word;
    for (unsigned char c : word) {
        // Conversion happens only when some byte is 0x80 or above and the whole word is valid
        // UTF-8; otherwise the bytes are taken as code-page bytes already.
        if (c >= 0x80) {
            if (IsValidUtf8(word)) bytes = ToCodePageBytes(word);
            break;
        }
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    double h = 0;
    // Each byte is weighted by the cube of its 1-based position: "AB" gives 1·65 + 8·66 = 593.
    for (size_t i = 1; i <= n; ++i) {
        double di = static_cast<double>(i);
        h = RoundHalfEven(h + di * di * di * static_cast<double>(s[i - 1]));
    }
    double extra = 0;
    // A first byte greater than the second adds 99999, so "BA" gives 66 + 8·65 = 586 + 99999 =
    // 100585. A leading digit adds its cube, so "7" gives 55 + 343 = 398.
    if (n >= 2 && s[0] > s[1]) extra = 99999;
    if (n >= 1 && s[0] >= '0' && s[0] <= '9') {
        double d = s[0] - '0';
        extra += d * d * d;
    }
    h += extra;
    while (h >= 1000000) h = RoundHalfEven(h / 2);
    // An empty word gets code 0.
    return static_cast<int32_t>(h);
}

void ParseSearchCriteria(std::string& criteria, std::vector<SearchTerm>& terms, bool ignoreCase) {
    // Done on the caller's string before tokenizing, so these characters split words inside and
    // outside quotes alike.
    for (char& c : criteria) {
        if (c == '-' || c == '/' || c == '\\') c = ' ';
    }
    terms.clear();
    std::string pending;
    // The pending operator as the search sees it: a phrase takes it too.
    std::string joinPending;
    auto takeJoin = [&joinPending] {
        // With no operator typed since the previous term, the join is "AND".
        std::string op = joinPending.empty() ? "AND" : joinPending;
        joinPending.clear();
        return op;
    };

    auto addPhrase = [&](const std::string& raw) {
        std::string token = TrimAllBlanks(raw);
        // An empty or all-blank phrase makes no term and leaves the pending join for the next
        // term.
        if (token.empty()) return;
        SearchTerm term;
        term.IsPhrase = true;
        term.Words = SplitAtBlanks(token);
        for (const auto& w : term.Words)
            term.WordCodes.push_back(WordCode(ignoreCase ? UpperCaseCriteria(w) : w));
        term.JoinOperator = takeJoin();
        terms.push_back(std::move(term));
    };
    auto addWord = [&](const std::string& raw) {
        std::string token = TrimAllBlanks(raw);
        if (token.empty()) return;
        // Operators are recognized before any upper-casing, so only the upper-case forms count; a
        // later operator replaces an earlier one still pending.
        if (IsSearchOperator(token)) {
            pending = token;
            joinPending = token;
            return;
        }
        // A stop word returns before pending is cleared, so an operator typed before it carries
        // over to the next kept word.
        if (IsStopWord(token)) return;
        SearchTerm term;
        term.Text = ignoreCase ? UpperCaseCriteria(token) : token;
        // Only a word clears pending, so for NOT "a b" c the phrase joins with NOT, while c gets
        // Operator NOT and JoinOperator AND.
        term.Operator = pending.empty() ? "AND" : pending;
        term.Code = WordCode(term.Text);
        term.JoinOperator = takeJoin();
        pending.clear();
        terms.push_back(std::move(term));
    };

    std::string token;
    bool inPhrase = false;
    for (char c : criteria) {
        if (inPhrase) {
            if (c == '"') {
                addPhrase(token);
                token.clear();
                inPhrase = false;
            } else {
                token += c;
            }
        } else if (c == '"') {
            addWord(token);
            token.clear();
            inPhrase = true;
        } else if (IsBlank(c)) {
            addWord(token);
            token.clear();
        } else {
            token += c;
        }
    }
    // Flushes the last token; an unclosed quote makes the rest of the text one phrase.
    if (inPhrase)
        addPhrase(token);
    else
        addWord(token);
}

}  // namespace folia
