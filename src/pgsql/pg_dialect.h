#pragma once
// The generated SQL in PostgreSQL's dialect. Case-insensitive matching lowers both sides with
// ICU's root collation ("und-x-icu"), so it covers all of Unicode whatever the database's own
// locale is; `folia-tool db export` indexes the same expression.

#include <string>

#include "dbpages/ez_sql_query.h"

namespace folia::pgsql {

const ezSqlDialect& PgDialect();

// The case-folded form of a text column as the dialect compares it (the indexed expression).
std::string FoldedColumn(const std::string& quotedColumn);

// The statement with its "?" values numbered $first, $first+1 ... (quoted names and literals
// are left alone).
std::string NumberParameters(const std::string& sql, int first = 1);

}  // namespace folia::pgsql
