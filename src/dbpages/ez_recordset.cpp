/*
 * Holds the parts of a record set that do not depend on the engine: column lookup that ignores
 * ASCII case, the check for a current record, and turning a "name = value" filter into a bound
 * condition that an engine's SetFilter can add to its query.
 */
#include "dbpages/ez_recordset.h"

#include "support/error.h"
#include "support/text.h"

namespace folia {

void ezRecordset::SetColumns(std::vector<std::string> names) {
    columns_ = std::move(names);
    // The index is rebuilt from scratch. When two names differ only in case, emplace keeps the
    // first, so a lookup finds the earlier column.
    columnIndex_.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
        columnIndex_.emplace(ToLowerAscii(columns_[i]), static_cast<int>(i));
}

bool ezRecordset::HasColumn(const std::string& name) const {
    return columnIndex_.count(ToLowerAscii(name)) > 0;
}

std::string ezRecordset::Value(const std::string& name) const {
    auto it = columnIndex_.find(ToLowerAscii(name));
    if (it == columnIndex_.end())
        throw Error("The table \"" + query_.table + "\" has no column \"" + name + "\".");
    return ColumnValue(it->second);
}

void ezRecordset::RequireRecord() const {
    if (eof_)
        throw Error("The results of the table \"" + query_.table + "\" have no current record.");
}

ezRecordset::Condition ezRecordset::NarrowByFilter(const std::string& filter,
                                                   const std::string& where,
                                                   const std::vector<SqlValue>& params) const {
    size_t eq = filter.find('=');
    std::string name = eq == std::string::npos ? "" : TrimBlanks(filter.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : TrimBlanks(filter.substr(eq + 1));
    if (name.empty() || value.empty())
        throw Error("The record filter \"" + filter + "\" is not of the form name = value.");
    if (!HasColumn(name))
        throw Error("The table \"" + query_.table + "\" has no column \"" + name +
                    "\" to filter on.");
    SqlValue bound;
    // "'O''Brien'" binds the text O'Brien. An unquoted 42 binds a number when ParseNumberValue
    // accepts it, and anything else, such as abc, binds as text.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        bound = SqlValue::Str(ReplaceAll(value.substr(1, value.size() - 2), "''", "'"));
    else if (!ParseNumberValue(value, bound))
        bound = SqlValue::Str(value);
    const std::string& column = columns_[static_cast<size_t>(columnIndex_.at(ToLowerAscii(name)))];
    std::string cond = SqlQuoteName(column) + " = ?";
    // The earlier condition is put in parentheses so an OR inside it cannot take in the new AND:
    // "a = 1 OR b = 2" becomes "(a = 1 OR b = 2) AND" plus the new test. The new value goes last,
    // matching the last "?".
    Condition narrowed{where.empty() ? cond : "(" + where + ") AND " + cond, params};
    narrowed.params.push_back(bound);
    return narrowed;
}

}  // namespace folia
