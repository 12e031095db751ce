/*
 * Builds each search field's criterion in two forms side by side: Jet-style text for the log, and
 * parameterised SQL whose "?" values are carried in params. BuildFieldCriterion chooses a branch
 * by the field's type code and search instruction, validates the value with ParseNumberValue or
 * ParseDateValue, and on a bad value still fills text but sets error and leaves sql empty.
 * BuildSelectQuery then joins criteria in order, so params line up with the placeholders.
 * Engine-specific fragments come from an ezSqlDialect; SqliteDialect hands out one shared
 * instance.
 */
#include "dbpages/ez_sql_query.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dbpages/ez_unicode_match.h"
#include "dbpages/ezdb_field.h"
#include "support/text.h"

namespace folia {

namespace {

// Compared exactly against field.SearchIns, so spelling and case must match the form's instruction
// values.
const char* const kStartOfField = "Start of Field";
const char* const kEndOfField = "End of Field";
const char* const kAnywhereInField = "Anywhere in Field";
const char* const kEqual = "Equal";
const char* const kLessThan = "Less Than";
const char* const kGreaterThan = "Greater Than";
const char* const kSearchInRange = "Search In Range";

// Quoted SQLite names for the SQL that runs: table T and field F give "T"."F", with inner double
// quotes doubled.
std::string Column(const std::string& table, const std::string& field) {
    return SqlQuoteName(table) + "." + SqlQuoteName(field);
}

// Case-insensitive equality: SQLite's NOCASE (which can use a NOCASE index) for an ASCII value,
// Unicode case folding for any other. Case-insensitive LIKE likewise.
class SqliteSqlDialect : public ezSqlDialect {
  public:
    std::string EqualsIgnoringCase(const std::string& column,
                                   const std::string& value) const override {
        // SQLite's NOCASE folds only ASCII letters, so any non-ASCII value switches to the Unicode
        // collation instead.
        return column + " = ? COLLATE " + (IsAsciiText(value) ? "NOCASE" : kUnicodeNoCase);
    }
    std::string LikeIgnoringCase(const std::string& column, const std::string& pattern,
                                 bool escaped) const override {
        // SQLite's built-in LIKE ignores case only for ASCII; a non-ASCII pattern calls the
        // Unicode LIKE function, with the pattern first, then the column, then the escape
        // character when escaped.
        if (IsAsciiText(pattern)) return column + " LIKE ?" + (escaped ? " ESCAPE '\\'" : "");
        return std::string(kUnicodeLike) + "(?, " + column + (escaped ? ", '\\')" : ")");
    }
    std::string DateEquals(const std::string& column) const override {
        // datetime() on both sides makes stored values in other accepted forms compare equal to
        // the bound "yyyy-mm-dd hh:mm:ss" value.
        return "datetime(" + column + ") = datetime(?)";
    }
    std::string BooleanEquals(const std::string& column) const override {
        // (col <> 0) yields 0 or 1, so any nonzero stored value, such as -1, matches the bound 1.
        return "(" + column + " <> 0) = ?";
    }
};

std::string JetColumn(const std::string& table, const std::string& field) {
    // Opens a parenthesis that each caller closes with ") "; the names are not escaped because
    // this text is only logged.
    return "([" + table + "].[" + field + "]";
}

// A LIKE pattern that matches the value literally: wildcards and the escape character in the
// value are escaped, and only when there are any, so the usual case keeps SQLite's index use.
struct LikePattern {
    std::string pattern;
    bool escaped = false;
};

// "50%_off" becomes "50\%\_off" with escaped true; "abc" stays "abc" with escaped false.
LikePattern EscapeLike(const std::string& value) {
    LikePattern p;
    for (char c : value) {
        if (c == '%' || c == '_' || c == '\\') {
            p.pattern += '\\';
            p.escaped = true;
        }
        p.pattern += c;
    }
    return p;
}

// Reads at most maxDigits digits starting at pos and leaves pos just past them. On "12/5" with
// maxDigits 2 it yields 12 with pos 2. It returns false when pos holds no digit.
bool ParseUnsigned(const std::string& text, size_t& pos, int& value, int maxDigits) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
           pos - start < static_cast<size_t>(maxDigits)) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years below 100 are rejected, so a two-digit year must first be widened by the caller.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int limit = days[m - 1];
    // Gregorian rule: 1900 is not a leap year, 2000 is, so February 29 is valid only in the
    // latter.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) limit = 29;
    return d <= limit;
}

std::string ErrorFor(const ezdbField& field, const std::string& what) {
    return "The value \"" + field.Data + "\" for the field \"" + field.Name + "\" " + what;
}

}  // namespace

// A function-local static, built once on first use and shared by every caller.
const ezSqlDialect& SqliteDialect() {
    static const SqliteSqlDialect dialect;
    return dialect;
}

std::string SqlQuoteLiteral(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

std::string SqlQuoteName(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// Integer parsing is tried first and must consume the whole trimmed text; otherwise a fixed-format
// double is tried. "-7" gives Int -7 and "12.50" gives Double 12.5. "1e3" fails, since exponents
// are not fixed format. An integer too large for int64 fails from_chars and falls through to a
// Double.
bool ParseNumberValue(const std::string& raw, SqlValue& value) {
    std::string text = TrimBlanks(raw);
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars rejects a leading '+', so it is skipped here.
    if (*first == '+') ++first;
    int64_t i = 0;
    auto [iptr, iec] = std::from_chars(first, last, i);
    if (iec == std::errc() && iptr == last) {
        value = SqlValue::Int(i);
        return true;
    }
    double d = 0;
    auto [dptr, dec] = std::from_chars(first, last, d, std::chars_format::fixed);
    if (dec != std::errc() || dptr != last || !std::isfinite(d)) return false;
    value = SqlValue::Double(d);
    return true;
}

bool ParseDateValue(const std::string& raw, std::string& iso) {
    std::string text = TrimBlanks(raw);
    size_t pos = 0;
    int a = 0, b = 0, c = 0;
    int y = 0, m = 0, d = 0;
    if (!ParseUnsigned(text, pos, a, 4)) return false;
    // pos == 4 requires the first number to be exactly four digits for the ISO form; "24-3-5"
    // fails.
    if (pos < text.size() && text[pos] == '-' && pos == 4) {
        // yyyy-mm-dd
        ++pos;
        if (!ParseUnsigned(text, pos, b, 2) || pos >= text.size() || text[pos] != '-') return false;
        ++pos;
        if (!ParseUnsigned(text, pos, c, 2)) return false;
        y = a, m = b, d = c;
    } else if (pos < text.size() && text[pos] == '/') {
        // m/d/yyyy or m/d/yy
        ++pos;
        if (!ParseUnsigned(text, pos, b, 2) || pos >= text.size() || text[pos] != '/') return false;
        ++pos;
        size_t yearStart = pos;
        if (!ParseUnsigned(text, pos, c, 4)) return false;
        size_t yearDigits = pos - yearStart;
        // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930. One- or three-digit
        // years are rejected.
        if (yearDigits == 2)
            c += c < 30 ? 2000 : 1900;
        else if (yearDigits != 4)
            return false;
        m = a, d = b, y = c;
    } else {
        return false;
    }
    if (!ValidDate(y, m, d)) return false;
    int hh = 0, mm = 0, ss = 0;
    // The time part is optional; without it the result carries 00:00:00. One or more spaces or 'T'
    // separate it from the date.
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return false;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) ++pos;
        if (!ParseUnsigned(text, pos, hh, 2) || pos >= text.size() || text[pos] != ':')
            return false;
        ++pos;
        if (!ParseUnsigned(text, pos, mm, 2)) return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ParseUnsigned(text, pos, ss, 2)) return false;
        }
        while (pos < text.size() && text[pos] == ' ') ++pos;
        std::string rest = ToUpperAscii(text.substr(pos));
        // 12-hour clock: 12 AM becomes 0, 1 PM becomes 13, and 12 PM stays 12. With AM or PM,
        // hours outside 1 to 12 are rejected.
        if (rest == "AM" || rest == "PM") {
            if (hh < 1 || hh > 12) return false;
            if (rest == "AM" && hh == 12) hh = 0;
            if (rest == "PM" && hh != 12) hh += 12;
        } else if (!rest.empty()) {
            return false;
        }
        if (hh > 23 || mm > 59 || ss > 59) return false;
    }
    char buf[32];
    // Every field is bounded (year at most 9999, others two digits), so 32 bytes always hold the
    // result.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mm, ss);
    iso = buf;
    return true;
}

ezSqlCriterion BuildFieldCriterion(const ezdbField& field, const std::string& table,
                                   const ezSqlDialect& dialect) {
    ezSqlCriterion c;
    const std::string& D = field.Data;
    const std::string& I = field.SearchIns;
    // An empty value sets no criterion: the caller's query skips a criterion whose text is empty.
    if (D.empty()) return c;
    const int type = field.TypeCode();
    const std::string col = Column(table, field.Name);
    const bool numeric = type == kFieldTypeInteger || type == kFieldTypeCurrency;

    if (numeric && I == kSearchInRange) {
        // Splits at the first dash, so a negative low bound such as "-5-10" gives low "" and fails
        // as not a range.
        size_t dash = D.find('-');
        if (dash == std::string::npos) return c;
        std::string low = D.substr(0, dash), high = D.substr(dash + 1);
        SqlValue lowValue, highValue;
        bool ok = ParseNumberValue(low, lowValue) && ParseNumberValue(high, highValue);
        // The log shows the bounds as typed when both parse, and quoted otherwise.
        std::string shownLow = ok ? low : SqlQuoteLiteral(low);
        std::string shownHigh = ok ? high : SqlQuoteLiteral(high);
        c.text = "([" + table + "].[" + field.Name + "] >= " + shownLow + ") AND ([" + table +
                 "].[" + field.Name + "] <= " + shownHigh + ")";
        if (!ok) {
            c.error = ErrorFor(field, "is not a range of two numbers (low-high).");
            return c;
        }
        c.sql = "(" + col + " >= ?) AND (" + col + " <= ?)";
        c.params = {lowValue, highValue};
        return c;
    }
    // Exactly "False" sets no criterion for any type outside the range case. For a Boolean field,
    // "false" or "0" still searches for false.
    if (D == "False") return c;

    std::string op, close;
    const std::string jet = JetColumn(table, field.Name);
    // Captures op by reference, so the logged text uses whatever op holds at the call; for text
    // fields that is empty.
    auto unsuitable = [&] {
        c.text = jet + op + D + close + ") ";
        c.error = "The search instruction \"" + I + "\" does not suit the field \"" + field.Name +
                  "\" (type " + field.FieldType + ").";
    };
    switch (type) {
        case kFieldTypeDate: {
            std::string iso;
            bool ok = ParseDateValue(D, iso);
            c.text = jet + "=#" + (ok ? D : SqlQuoteLiteral(D)) + "#) ";
            if (!ok) {
                c.error = ErrorFor(field, "is not a valid date.");
                return c;
            }
            c.sql = "(" + dialect.DateEquals(col) + ")";
            c.params = {SqlValue::Str(iso)};
            return c;
        }
        case kFieldTypeInteger:
        case kFieldTypeCurrency: {
            std::string sqlOp;
            // Less Than and Greater Than include the bound: Less Than 10 matches 10.
            if (I == kEqual)
                op = "=", sqlOp = "=";
            else if (I == kLessThan)
                op = "<=", sqlOp = "<=";
            else if (I == kGreaterThan)
                op = ">=", sqlOp = ">=";
            // Any other instruction, including an empty one, does not suit a numeric field.
            if (sqlOp.empty()) {
                unsuitable();
                return c;
            }
            SqlValue v;
            bool ok = ParseNumberValue(D, v);
            c.text = jet + op + (ok ? D : SqlQuoteLiteral(D)) + ") ";
            if (!ok) {
                c.error = ErrorFor(field, "is not a number.");
                return c;
            }
            c.sql = "(" + col + " " + sqlOp + " ?)";
            c.params = {v};
            return c;
        }
        case kFieldTypeText: {
            std::string literal = SqlQuoteLiteral(D);
            // The literal without its outer quotes, so any inner quotes stay doubled in the logged
            // LIKE text.
            std::string inner = literal.substr(1, literal.size() - 2);
            LikePattern like = EscapeLike(D);
            std::string pattern;
            // No instruction means whole-value equality ignoring case, not a LIKE match.
            if (I.empty()) {
                c.text = jet + "=" + literal + ") ";
                c.sql = "(" + dialect.EqualsIgnoringCase(col, D) + ")";
                c.params = {SqlValue::Str(D)};
                return c;
            } else if (I == kStartOfField) {
                c.text = jet + " LIKE '" + inner + "%') ";
                pattern = like.pattern + "%";
            } else if (I == kEndOfField) {
                c.text = jet + " LIKE '%" + inner + "') ";
                pattern = "%" + like.pattern;
            } else if (I == kAnywhereInField) {
                c.text = jet + " LIKE '%" + inner + "%') ";
                pattern = "%" + like.pattern + "%";
            } else {
                unsuitable();
                return c;
            }
            // The escaped flag reflects only the user's value; the '%' characters added here are
            // meant to act as wildcards.
            c.sql = "(" + dialect.LikeIgnoringCase(col, pattern, like.escaped) + ")";
            c.params = {SqlValue::Str(pattern)};
            return c;
        }
        case kFieldTypeBoolean: {
            std::string upper = ToUpperAscii(TrimBlanks(D));
            bool value;
            // Trimmed and upper-cased first, so " yes " binds 1 and "No" binds 0.
            if (upper == "TRUE" || upper == "-1" || upper == "1" || upper == "YES")
                value = true;
            else if (upper == "FALSE" || upper == "0" || upper == "NO")
                value = false;
            else {
                c.text = jet + "=" + SqlQuoteLiteral(D) + ") ";
                c.error = ErrorFor(field, "is not True or False.");
                return c;
            }
            c.text = jet + "=" + D + ") ";
            c.sql = "(" + dialect.BooleanEquals(col) + ")";
            c.params = {SqlValue::Int(value ? 1 : 0)};
            return c;
        }
        // Other type codes produce log text and an error but no SQL.
        default:
            c.text = jet + D + ") ";
            c.error = "The field \"" + field.Name + "\" has the type code \"" + field.FieldType +
                      "\", which cannot take part in a search.";
            return c;
    }
}

// Criteria with empty text are skipped. For criteria A (empty), B and C, the text becomes "WHERE B
// AND C" and where becomes B.sql AND C.sql, with params appended in that order. A criterion
// carrying an error is still joined.
ezSqlQuery BuildSelectQuery(const std::string& table, const std::vector<ezSqlCriterion>& criteria) {
    ezSqlQuery q;
    q.table = table;
    q.text = "SELECT * FROM [" + table + "] ";
    bool first = true;
    for (const auto& c : criteria) {
        if (c.text.empty()) continue;
        q.text += first ? "WHERE " : "AND ";
        q.text += c.text;
        if (!first) q.where += " AND ";
        q.where += c.sql;
        q.params.insert(q.params.end(), c.params.begin(), c.params.end());
        // Only the first criterion error is kept, in field order.
        if (q.error.empty() && !c.error.empty()) q.error = c.error;
        first = false;
    }
    return q;
}

ezSqlQuery BuildRegisteredSearchQuery(const std::string& table, const std::string& countyName,
                                      const ezSqlDialect& dialect) {
    ezSqlQuery q;
    q.table = table;
    // The column name is fixed; only the county name is a value, bound once as the single
    // parameter.
    q.text = "SELECT * FROM [" + table + "] WHERE PostalCounty = " + SqlQuoteLiteral(countyName);
    q.where = dialect.EqualsIgnoringCase("\"PostalCounty\"", countyName);
    q.params = {SqlValue::Str(countyName)};
    return q;
}

}  // namespace folia
