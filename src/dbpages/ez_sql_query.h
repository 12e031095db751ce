#pragma once
// The SQL of a database query in two forms built side by side: the defined text in the Jet
// dialect ("[T].[F]", LIKE with "%", "#date#", True/False), which is what the debug log and the
// last-query file show, and the statement that actually runs on the database engine (SQLite, or
// the dialect of a server), where every user value is a bound parameter.

#include <cstdint>
#include <string>
#include <vector>

namespace folia {

class ezdbField;

struct SqlValue {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;

    static SqlValue Int(int64_t v) { return {Kind::Integer, v, 0, {}}; }
    static SqlValue Double(double v) { return {Kind::Real, 0, v, {}}; }
    static SqlValue Str(std::string v) { return {Kind::Text, 0, 0, std::move(v)}; }
};

// One field's criterion. An empty `text` means the field sets no criterion. When `error` is not
// empty the criterion cannot run (a value or instruction that does not suit the field); `text`
// still holds the defined text for the log.
struct ezSqlCriterion {
    std::string text;
    std::string sql;
    std::vector<SqlValue> params;
    std::string error;
};

// A whole statement over one table: `text` is the defined statement; `where` (without the word
// WHERE, empty for none) and `params` are what runs.
struct ezSqlQuery {
    std::string text;
    std::string table;
    std::string where;
    std::vector<SqlValue> params;
    std::string error;  // the first criterion error, if any
};

// "'" + text with every quote doubled + "'".
std::string SqlQuoteLiteral(const std::string& text);
// A name quoted for SQLite ("..." with inner quotes doubled).
std::string SqlQuoteName(const std::string& name);

// The parts of the statement that differ between database engines. Values are "?" in the
// statement (an engine with numbered parameters renumbers them in order).
class ezSqlDialect {
  public:
    virtual ~ezSqlDialect() = default;
    // The column equals the value, ignoring case over all of Unicode.
    virtual std::string EqualsIgnoringCase(const std::string& column,
                                           const std::string& value) const = 0;
    // The column matches the LIKE pattern ("%", "_"; "\" escapes when escaped), ignoring case.
    virtual std::string LikeIgnoringCase(const std::string& column, const std::string& pattern,
                                         bool escaped) const = 0;
    // The column's date and time equal the value "yyyy-mm-dd hh:mm:ss".
    virtual std::string DateEquals(const std::string& column) const = 0;
    // The column's yes/no value equals the value (the integer 1 or 0).
    virtual std::string BooleanEquals(const std::string& column) const = 0;
};
// The dialect of the SQLite files (case folding through the functions of ez_unicode_match.h).
const ezSqlDialect& SqliteDialect();

// The criterion of one field over table T (see ezdbField.Data, SearchIns, FieldType).
ezSqlCriterion BuildFieldCriterion(const ezdbField& field, const std::string& table,
                                   const ezSqlDialect& dialect = SqliteDialect());

// Joins the non-empty criteria of the fields, in order, into the statement over table.
ezSqlQuery BuildSelectQuery(const std::string& table, const std::vector<ezSqlCriterion>& criteria);

// The fixed one-field query of a registered search on PostalCounty.
ezSqlQuery BuildRegisteredSearchQuery(const std::string& table, const std::string& countyName,
                                      const ezSqlDialect& dialect = SqliteDialect());

// A date value as the format accepts it (m/d/yyyy, m/d/yy, yyyy-mm-dd, each with an optional
// time h:mm[:ss] [AM|PM]) in ISO form "yyyy-mm-dd hh:mm:ss"; false when it is not a valid date.
bool ParseDateValue(const std::string& text, std::string& iso);
// A number as the format accepts it for integer and currency fields; false when not a number.
bool ParseNumberValue(const std::string& text, SqlValue& value);

}  // namespace folia
