#include "dbpages/ez_recordset.h"

#include <algorithm>
#include <cstdio>

#include "support/error.h"
#include "support/text.h"

namespace folia {

namespace {

constexpr long kMaxCheckpoints = 1024;
constexpr long kMinSpacing = 256;
// Up to this many records a window is read with a plain offset.
constexpr long kSmallResult = 20000;

struct StatementGuard {
    sqlite3_stmt* stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

bool IsBooleanType(const char* declared) {
    if (!declared) return false;
    std::string t = ToUpperAscii(declared);
    return t == "BOOLEAN" || t == "BOOL" || t == "YESNO" || t == "BIT";
}

bool IsDateType(const char* declared) {
    if (!declared) return false;
    std::string t = ToUpperAscii(declared);
    return t.find("DATE") != std::string::npos || t.find("TIME") != std::string::npos;
}

// A stored "yyyy-mm-dd[ hh:mm:ss]" as the format shows dates: m/d/yyyy, with the time of day
// (h:mm:ss AM/PM) only when it is not midnight. Other text is returned as it is.
std::string FormatDate(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, se = 0;
    char tail = 0;
    int n =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail);
    if (n != 3 && n != 6) return text;
    if (n == 3 && text.size() != 10) return text;
    std::string out = std::to_string(mo) + "/" + std::to_string(d) + "/" + std::to_string(y);
    if (h || mi || se) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", h % 12 == 0 ? 12 : h % 12, mi, se,
                      h < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

std::string FormatReal(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

}  // namespace

ezRecordset::ezRecordset(std::shared_ptr<ezDbConnection> connection, const ezSqlQuery& query)
    : connection_(std::move(connection)), query_(query) {
    window_.where = query.where;
    window_.params = query.params;
    connection_->BeginWork();
    {
        sqlite3_stmt* probe = nullptr;
        std::string sql = "SELECT rowid FROM " + SqlQuoteName(query_.table) + " LIMIT 0";
        hasRowId_ = sqlite3_prepare_v2(connection_->Handle(), sql.c_str(), -1, &probe, nullptr) ==
                    SQLITE_OK;
        sqlite3_finalize(probe);
        // A view answers "rowid" with nulls: only tables are read in row-id order.
        probe = nullptr;
        const char* kind = "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE";
        bool table = false;
        if (sqlite3_prepare_v2(connection_->Handle(), kind, -1, &probe, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(probe, 1, query_.table.c_str(), -1, SQLITE_TRANSIENT);
            table = sqlite3_step(probe) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(probe, 0))) ==
                        "table";
        }
        sqlite3_finalize(probe);
        hasRowId_ = hasRowId_ && table;
    }
    ReadColumns();
    Count();
    MoveFirst();
}

ezRecordset::~ezRecordset() {
    Finish();
}

sqlite3_stmt* ezRecordset::Prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection_->Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::string why = connection_->FailureText(query_.table);
        sqlite3_finalize(stmt);
        throw Error(why);
    }
    return stmt;
}

void ezRecordset::BindAll(sqlite3_stmt* stmt, int first) const {
    int i = first;
    for (const auto& v : window_.params) {
        switch (v.kind) {
            case SqlValue::Kind::Null:
                sqlite3_bind_null(stmt, i);
                break;
            case SqlValue::Kind::Integer:
                sqlite3_bind_int64(stmt, i, v.integer);
                break;
            case SqlValue::Kind::Real:
                sqlite3_bind_double(stmt, i, v.real);
                break;
            case SqlValue::Kind::Text:
                sqlite3_bind_text(stmt, i, v.text.data(), static_cast<int>(v.text.size()),
                                  SQLITE_TRANSIENT);
                break;
        }
        ++i;
    }
}

void ezRecordset::ReadColumns() {
    std::string sql = "SELECT * FROM " + SqlQuoteName(query_.table) +
                      (window_.where.empty() ? "" : " WHERE " + window_.where) + " LIMIT 0";
    StatementGuard g{Prepare(sql)};
    int n = sqlite3_column_count(g.stmt);
    columns_.clear();
    booleanColumn_.clear();
    dateColumn_.clear();
    columnIndex_.clear();
    for (int i = 0; i < n; ++i) {
        columns_.push_back(sqlite3_column_name(g.stmt, i));
        booleanColumn_.push_back(IsBooleanType(sqlite3_column_decltype(g.stmt, i)));
        dateColumn_.push_back(IsDateType(sqlite3_column_decltype(g.stmt, i)));
        columnIndex_.emplace(ToLowerAscii(columns_.back()), i);
    }
}

void ezRecordset::Count() {
    std::string sql = "SELECT COUNT(*) FROM " + SqlQuoteName(query_.table) +
                      (window_.where.empty() ? "" : " WHERE " + window_.where);
    StatementGuard g{Prepare(sql)};
    BindAll(g.stmt, 1);
    int rc = sqlite3_step(g.stmt);
    if (rc != SQLITE_ROW) throw Error(connection_->FailureText(query_.table));
    window_.count = static_cast<long>(sqlite3_column_int64(g.stmt, 0));
    window_.spacing =
        std::max(kMinSpacing, (window_.count + kMaxCheckpoints - 1) / kMaxCheckpoints);
    window_.checkpoints.clear();
    window_.scanDone = false;
    count_ = window_.count;
}

void ezRecordset::Finish() {
    if (cursor_) sqlite3_finalize(cursor_);
    cursor_ = nullptr;
}

void ezRecordset::ExtendCheckpoints(size_t needed) {
    auto& cps = window_.checkpoints;
    if (cps.size() >= needed || window_.scanDone) return;
    std::string sql = "SELECT rowid FROM " + SqlQuoteName(query_.table) + " WHERE ";
    if (!window_.where.empty()) sql += "(" + window_.where + ") AND ";
    sql += "rowid >= ? ORDER BY rowid";
    StatementGuard g{Prepare(sql)};
    BindAll(g.stmt, 1);
    long record = 1;  // number of the record the scan starts on
    if (!cps.empty()) {
        record = static_cast<long>(cps.size() - 1) * window_.spacing + 1;
        sqlite3_bind_int64(g.stmt, static_cast<int>(window_.params.size()) + 1, cps.back());
    } else {
        sqlite3_bind_int64(g.stmt, static_cast<int>(window_.params.size()) + 1, INT64_MIN);
    }
    while (cps.size() < needed) {
        int rc = sqlite3_step(g.stmt);
        if (rc != SQLITE_ROW) {
            window_.scanDone = true;
            break;
        }
        if ((record - 1) % window_.spacing == 0 &&
            static_cast<size_t>((record - 1) / window_.spacing) == cps.size())
            cps.push_back(sqlite3_column_int64(g.stmt, 0));
        ++record;
    }
}

void ezRecordset::StartAt(long position) {
    Finish();
    const std::string base = "SELECT * FROM " + SqlQuoteName(query_.table);
    if (!hasRowId_ || window_.count <= kSmallResult) {
        // A small result (or a view): the database may use an index and sort what it finds.
        std::string sql = base + (window_.where.empty() ? "" : " WHERE " + window_.where) +
                          (hasRowId_ ? " ORDER BY rowid" : "") + " LIMIT -1 OFFSET ?";
        cursor_ = Prepare(sql);
        BindAll(cursor_, 1);
        sqlite3_bind_int64(cursor_, static_cast<int>(window_.params.size()) + 1, position - 1);
    } else {
        // A large result is read in row-id order from the nearest checkpoint, so no window
        // needs the whole result sorted or skipped.
        long c = (position - 1) / window_.spacing;
        if (c > 0) {
            ExtendCheckpoints(static_cast<size_t>(c) + 1);
            c = std::min<long>(c, static_cast<long>(window_.checkpoints.size()) - 1);
        }
        int64_t from = c > 0 ? window_.checkpoints[static_cast<size_t>(c)] : INT64_MIN;
        long offset = position - 1 - std::max<long>(c, 0) * window_.spacing;
        std::string sql = base + " WHERE " +
                          (window_.where.empty() ? "" : "(" + window_.where + ") AND ") +
                          "rowid >= ? ORDER BY rowid LIMIT -1 OFFSET ?";
        cursor_ = Prepare(sql);
        BindAll(cursor_, 1);
        int n = static_cast<int>(window_.params.size());
        sqlite3_bind_int64(cursor_, n + 1, from);
        sqlite3_bind_int64(cursor_, n + 2, offset);
    }
    int rc = sqlite3_step(cursor_);
    if (rc == SQLITE_ROW) {
        pos_ = position;
        eof_ = false;
    } else if (rc == SQLITE_DONE) {
        Finish();
        pos_ = count_ + 1;
        eof_ = true;
    } else {
        std::string why = connection_->FailureText(query_.table);
        Finish();
        throw Error(why);
    }
}

void ezRecordset::SeekTo(long position) {
    connection_->BeginWork();
    if (position < 1 || position > count_) {
        Finish();
        eof_ = true;
        pos_ = position < 1 ? 0 : count_ + 1;
        return;
    }
    if (cursor_ && !eof_ && position >= pos_ && position - pos_ <= window_.spacing) {
        while (pos_ < position && !eof_) MoveNext();
        return;
    }
    StartAt(position);
}

void ezRecordset::Move(long count) {
    SeekTo(pos_ + count);
}

void ezRecordset::MoveNext() {
    if (eof_) return;
    connection_->BeginWork();
    if (!cursor_) {
        SeekTo(pos_ + 1);
        return;
    }
    int rc = sqlite3_step(cursor_);
    if (rc == SQLITE_ROW) {
        ++pos_;
    } else {
        Finish();
        eof_ = true;
        pos_ = count_ + 1;
        if (rc != SQLITE_DONE) throw Error(connection_->FailureText(query_.table));
    }
}

void ezRecordset::SetFilter(const std::string& filter) {
    size_t eq = filter.find('=');
    std::string name = eq == std::string::npos ? "" : TrimBlanks(filter.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : TrimBlanks(filter.substr(eq + 1));
    if (name.empty() || value.empty())
        throw Error("The record filter \"" + filter + "\" is not of the form name = value.");
    if (!HasColumn(name))
        throw Error("The table \"" + query_.table + "\" has no column \"" + name +
                    "\" to filter on.");
    SqlValue bound;
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        bound = SqlValue::Str(ReplaceAll(value.substr(1, value.size() - 2), "''", "'"));
    else if (!ParseNumberValue(value, bound))
        bound = SqlValue::Str(value);
    if (filter_.empty())
        saved_ = window_;
    else
        window_ = saved_;
    Finish();
    filter_ = filter;
    std::string cond =
        SqlQuoteName(columns_[static_cast<size_t>(columnIndex_.at(ToLowerAscii(name)))]) + " = ?";
    window_.where = window_.where.empty() ? cond : "(" + window_.where + ") AND " + cond;
    window_.params.push_back(bound);
    connection_->BeginWork();
    Count();
    MoveFirst();
}

void ezRecordset::ClearFilter() {
    if (filter_.empty()) return;
    Finish();
    filter_.clear();
    window_ = saved_;
    count_ = window_.count;
    MoveFirst();
}

bool ezRecordset::HasColumn(const std::string& name) const {
    return columnIndex_.count(ToLowerAscii(name)) > 0;
}

std::string ezRecordset::ColumnValue(int index) const {
    if (eof_ || !cursor_)
        throw Error("The results of the table \"" + query_.table + "\" have no current record.");
    switch (sqlite3_column_type(cursor_, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(cursor_, index);
            if (booleanColumn_[static_cast<size_t>(index)]) return v != 0 ? "True" : "False";
            return std::to_string(v);
        }
        case SQLITE_FLOAT:
            return FormatReal(sqlite3_column_double(cursor_, index));
        case SQLITE_BLOB:
            return {};
        default: {
            const unsigned char* text = sqlite3_column_text(cursor_, index);
            std::string value =
                text ? std::string(reinterpret_cast<const char*>(text),
                                   static_cast<size_t>(sqlite3_column_bytes(cursor_, index)))
                     : std::string();
            return dateColumn_[static_cast<size_t>(index)] ? FormatDate(value) : value;
        }
    }
}

std::string ezRecordset::Value(const std::string& name) const {
    auto it = columnIndex_.find(ToLowerAscii(name));
    if (it == columnIndex_.end())
        throw Error("The table \"" + query_.table + "\" has no column \"" + name + "\".");
    return ColumnValue(it->second);
}

}  // namespace folia
