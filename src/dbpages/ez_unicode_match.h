#pragma once
// Case-insensitive matching over all of Unicode for the generated SQL: a collation and a LIKE
// function, both comparing text after ICU's simple case folding (one code point to one, so "_"
// still stands for one character). They are registered on every database connection.
//
// Values made only of ASCII keep SQLite's own NOCASE and LIKE, which give the same answer for
// them and can use the case-insensitive indexes of the database; other values use these.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace folia {

// The collation name: `column = ? COLLATE UNICODE_NOCASE`.
inline constexpr const char* kUnicodeNoCase = "UNICODE_NOCASE";
// The LIKE function: `unicode_like(pattern, column[, escape])`, "%" and "_" as in LIKE.
inline constexpr const char* kUnicodeLike = "unicode_like";

// Registers both on the connection. Throws folia::Error when SQLite refuses them.
void RegisterUnicodeMatching(sqlite3* db);

bool IsAsciiText(std::string_view text);
// -1, 0 or 1 as a and b (UTF-8) compare after case folding; invalid bytes count as U+FFFD.
int CompareFolded(std::string_view a, std::string_view b);
// True when text matches the LIKE pattern after case folding. escape 0 means none.
bool LikeFolded(std::string_view pattern, std::string_view text, char32_t escape = 0);

}  // namespace folia
