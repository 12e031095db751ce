/*
 * Gives SQLite case-insensitive comparison and LIKE matching over Unicode, using ICU simple case
 * folding. FoldedReader decodes UTF-8 one code point at a time. CompareFolded and the Collate
 * callback compare folded code points in order. LikeFolded compiles the pattern into literal,
 * one-character and any-run items and matches them against the folded text. LikeFunction adapts
 * LikeFolded to SQL arguments, and RegisterUnicodeMatching installs the collation and the two- and
 * three-argument function on a connection.
 */
#include "dbpages/ez_unicode_match.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "support/error.h"

namespace folia {

namespace {

// Walks UTF-8 text code point by code point, folded.
class FoldedReader {
  public:
    explicit FoldedReader(std::string_view text)
        : s_(reinterpret_cast<const uint8_t*>(text.data())),
          length_(static_cast<int32_t>(text.size())) {}
    bool AtEnd() const { return i_ >= length_; }
    char32_t Next() {
        UChar32 c;
        // Malformed UTF-8 yields U+FFFD and the index still advances, so the walk always ends.
        U8_NEXT_OR_FFFD(s_, i_, length_, c);
        // Simple folding maps one code point to one, so folded text has as many code points as the
        // original.
        return static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    // The next code point as written (for the escape character of a pattern).
    char32_t NextRaw() {
        UChar32 c;
        U8_NEXT_OR_FFFD(s_, i_, length_, c);
        return static_cast<char32_t>(c);
    }

  private:
    const uint8_t* s_;
    int32_t length_;
    int32_t i_ = 0;
};

struct PatternItem {
    enum Kind { Literal, AnyRun, AnyOne } kind;
    char32_t c;
};

std::vector<PatternItem> CompilePattern(std::string_view pattern, char32_t escape) {
    std::vector<PatternItem> items;
    FoldedReader r(pattern);
    while (!r.AtEnd()) {
        char32_t raw = r.NextRaw();
        // An escape at the very end of the pattern is not an escape and is read like any other
        // character. The escaped character is folded, so an escaped letter still matches either
        // case.
        if (escape != 0 && raw == escape && !r.AtEnd()) {
            items.push_back({PatternItem::Literal,
                             static_cast<char32_t>(u_foldCase(static_cast<UChar32>(r.NextRaw()),
                                                              U_FOLD_CASE_DEFAULT))});
        } else if (raw == U'%') {
            // Consecutive runs are one run.
            if (items.empty() || items.back().kind != PatternItem::AnyRun)
                items.push_back({PatternItem::AnyRun, 0});
        } else if (raw == U'_') {
            items.push_back({PatternItem::AnyOne, 0});
        } else {
            items.push_back(
                {PatternItem::Literal, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(raw),
                                                                        U_FOLD_CASE_DEFAULT))});
        }
    }
    return items;
}

std::u32string Folded(std::string_view text) {
    std::u32string out;
    // One slot per byte is enough, since each code point takes at least one byte.
    out.reserve(text.size());
    FoldedReader r(text);
    while (!r.AtEnd()) out.push_back(r.Next());
    return out;
}

// SQLite passes byte lengths, so the text need not be null-terminated.
int Collate(void*, int aLength, const void* a, int bLength, const void* b) {
    return CompareFolded(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(aLength)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(bLength)));
}

std::string_view TextOf(sqlite3_value* v) {
    const unsigned char* text = sqlite3_value_text(v);
    int bytes = sqlite3_value_bytes(v);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string_view();
}

void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        // As with SQL LIKE, any null argument makes the result null.
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        std::string_view e = TextOf(argv[2]);
        FoldedReader r(e);
        if (!r.AtEnd()) escape = r.NextRaw();
        // The escape must be exactly one code point. An empty escape leaves escape at 0 and is
        // rejected as well.
        if (escape == 0 || !r.AtEnd()) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The pattern comes first, then the text.
    sqlite3_result_int(context, LikeFolded(TextOf(argv[0]), TextOf(argv[1]), escape) ? 1 : 0);
}

}  // namespace

bool IsAsciiText(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int CompareFolded(std::string_view a, std::string_view b) {
    FoldedReader ra(a), rb(b);
    while (!ra.AtEnd() && !rb.AtEnd()) {
        char32_t x = ra.Next(), y = rb.Next();
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    if (ra.AtEnd() && rb.AtEnd()) return 0;
    return ra.AtEnd() ? -1 : 1;
}

bool LikeFolded(std::string_view pattern, std::string_view text, char32_t escape) {
    const std::vector<PatternItem> pat = CompilePattern(pattern, escape);
    const std::u32string t = Folded(text);
    size_t p = 0, i = 0;
    // Only the most recent "%" is kept as a backtrack point. On a mismatch, the pattern restarts
    // after it and the "%" absorbs one more character.
    size_t runAt = SIZE_MAX, runFrom = 0;  // the last "%" and where its match began
    while (i < t.size()) {
        if (p < pat.size() && (pat[p].kind == PatternItem::AnyOne ||
                               (pat[p].kind == PatternItem::Literal && pat[p].c == t[i]))) {
            ++p, ++i;
        } else if (p < pat.size() && pat[p].kind == PatternItem::AnyRun) {
            runAt = p++;
            runFrom = i;
        } else if (runAt != SIZE_MAX) {
            // Example: for pattern a%c against abcc, c fails on b, so the run absorbs b. The first
            // c then matches but leaves a c over, so the run absorbs bc and the last c matches.
            p = runAt + 1;
            i = ++runFrom;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p].kind == PatternItem::AnyRun) ++p;
    // The text is used up, so any trailing "%" items match nothing. For example, empty text
    // matches only an empty pattern or one made only of "%".
    return p == pat.size();
}

void RegisterUnicodeMatching(sqlite3* db) {
    int rc =
        sqlite3_create_collation_v2(db, kUnicodeNoCase, SQLITE_UTF8, nullptr, Collate, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The collation and then each arity are registered in turn, stopping at the first refusal so
    // that the error message is that call's.
    for (int args : {2, 3}) {
        if (rc != SQLITE_OK) break;
        rc = sqlite3_create_function_v2(db, kUnicodeLike, args, flags, nullptr, LikeFunction,
                                        nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        throw Error(std::string("The database connection refuses case-insensitive matching: ") +
                    sqlite3_errmsg(db));
}

}  // namespace folia
