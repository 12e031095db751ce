/*
 * Builds the PostgreSQL SQL fragments that the query builder asks its dialect for, and converts
 * "?" markers into libpq's numbered $n parameters. Case-insensitive text comparisons put both
 * sides through FoldedColumn, the same expression the export indexes.
 */
#include "pgsql/pg_dialect.h"

namespace folia::pgsql {

namespace {

const char* const kFoldCollation = "\"und-x-icu\"";

class PgSqlDialect : public ezSqlDialect {
  public:
    std::string EqualsIgnoringCase(const std::string& column, const std::string&) const override {
        // The cast gives the otherwise untyped parameter the type text, so lower() and COLLATE
        // apply to it. The second argument is not used.
        return FoldedColumn(column) + " = " + FoldedColumn("CAST(? AS text)");
    }
    std::string LikeIgnoringCase(const std::string& column, const std::string&,
                                 bool) const override {
        // The pattern escapes with "\" only where the value needs it, and "\" is the escape
        // of LIKE here too.
        return FoldedColumn(column) + " LIKE " + FoldedColumn("CAST(? AS text)") + " ESCAPE '\\'";
    }
    std::string DateEquals(const std::string& column) const override {
        return "CAST(" + column + " AS timestamp) = CAST(? AS timestamp)";
    }
    std::string BooleanEquals(const std::string& column) const override {
        // The value arrives as a number, and any nonzero one means true.
        return "CAST(" + column + " AS boolean) = (? <> 0)";
    }
};

}  // namespace

const ezSqlDialect& PgDialect() {
    // Built once on first call and shared by every caller.
    static const PgSqlDialect dialect;
    return dialect;
}

std::string FoldedColumn(const std::string& quotedColumn) {
    return "lower(" + quotedColumn + " COLLATE " + kFoldCollation + ")";
}

std::string NumberParameters(const std::string& sql, int first) {
    std::string out;
    out.reserve(sql.size() + 16);
    char quote = 0;
    int n = first;
    // Example: "a = ? AND b = '?'" with first 1 gives "a = $1 AND b = '?'".
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += "$" + std::to_string(n++);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace folia::pgsql
