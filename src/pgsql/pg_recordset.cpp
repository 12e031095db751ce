/*
 * Pages through a PostgreSQL query result in blocks for the database pages. A Window holds the
 * current condition, its record count and a map from record position to key value. Read fetches
 * the block at a position by starting from the nearest known key, above or below, and skipping the
 * rest with OFFSET, and every block read adds its keys to the map. Filtering swaps in a narrowed
 * window and keeps the unfiltered one in saved_. All server work goes through PgPool::Run, so a
 * lost connection repeats the work once on a new one.
 */
#include "pgsql/pg_recordset.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "dbpages/ez_value_format.h"
#include "pgsql/pg_dialect.h"
#include "pgsql/pg_pool.h"

namespace folia::pgsql {

namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kNumeric = 1700;

// Shared by every recordset in the process; SetCheckpointSpacing changes it.
std::atomic<long> gCheckpointSpacing{1024};

// Integers and reals carry their server type. Text goes with type 0, so the server infers its type
// from its use.
PgParam ToParam(const SqlValue& v) {
    switch (v.kind) {
        case SqlValue::Kind::Null:
            // An empty PgParam has no text, which is sent as NULL.
            return {};
        case SqlValue::Kind::Integer:
            return {std::to_string(v.integer), kInt8};
        case SqlValue::Kind::Real: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v.real);
            return {std::string(text), kFloat8};
        }
        case SqlValue::Kind::Text:
            break;
    }
    return {v.text, 0};
}

}  // namespace

PgRecordset::PgRecordset(PgConnInfo info, const ezSqlQuery& query)
    : ezRecordset(query), info_(std::move(info)) {
    what_ = "The query on the table \"" + query_.table + "\"";
    table_ = SqlQuoteName(query_.table);
    window_.where = query_.where;
    window_.params = query_.params;
    // Describing, counting and reading the first block run as one piece of work on one connection,
    // and all of it repeats if that connection is lost.
    PgPool::Instance().Run(info_, [&](PgConnection& c) {
        Describe(c);
        Count(c, window_);
        if (window_.count > 0) Read(c, 1);
        return 0;
    });
    count_ = window_.count;
    MoveFirst();
}

PgResult PgRecordset::Exec(PgConnection& c, const std::string& sql,
                           std::vector<SqlValue> params) const {
    std::vector<PgParam> values;
    values.reserve(params.size());
    for (const auto& v : params) values.push_back(ToParam(v));
    // The SQL here is written with "?" markers, and the values must come in the same order.
    return c.Exec(NumberParameters(sql), values, what_);
}

std::string PgRecordset::Where(const Window& w, const std::string& more) const {
    if (w.where.empty()) return more.empty() ? "" : " WHERE " + more;
    // The query's condition is bracketed so an OR in it does not bind with the added condition:
    // "a=1 OR b=2" with "k > ?" gives " WHERE (a=1 OR b=2) AND k > ?".
    return " WHERE (" + w.where + ")" + (more.empty() ? "" : " AND " + more);
}

void PgRecordset::Describe(PgConnection& c) {
    // LIMIT 0 gives the column names and types without reading any rows.
    PgResult shape = Exec(c, "SELECT * FROM " + table_ + " LIMIT 0", {});
    std::vector<std::string> names;
    kinds_.clear();
    for (int i = 0; i < PQnfields(shape.get()); ++i) {
        names.push_back(PQfname(shape.get(), i));
        switch (PQftype(shape.get(), i)) {
            case kBool:
                kinds_.push_back(Kind::Boolean);
                break;
            case kInt2:
            case kInt4:
            case kInt8:
                kinds_.push_back(Kind::Integer);
                break;
            case kFloat4:
            case kFloat8:
            case kNumeric:
                kinds_.push_back(Kind::Real);
                break;
            case kDate:
            case kTimestamp:
                kinds_.push_back(Kind::Date);
                break;
            case kBytea:
                kinds_.push_back(Kind::Binary);
                break;
            default:
                kinds_.push_back(Kind::Text);
        }
    }
    SetColumns(std::move(names));
    // The key: the one-column primary key; or, for a table without one, the row's address;
    // a view has neither and is read by offset.
    PgResult key = Exec(c,
                        "SELECT (SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                        "a.attrelid = i.indrelid AND a.attnum = i.indkey[0] WHERE i.indrelid = "
                        "c.oid AND i.indisprimary AND i.indnkeyatts = 1), c.relkind FROM "
                        "pg_class c WHERE c.oid = to_regclass(?)",
                        {SqlValue::Str(table_)});
    keyIsTid_ = false;
    key_.clear();
    if (PQntuples(key.get()) == 1 && !PQgetisnull(key.get(), 0, 0)) {
        key_ = SqlQuoteName(PQgetvalue(key.get(), 0, 0));
    } else if (PQntuples(key.get()) == 1 && (std::string(PQgetvalue(key.get(), 0, 1)) == "r" ||
                                             std::string(PQgetvalue(key.get(), 0, 1)) == "m")) {
        key_ = "ctid";
        keyIsTid_ = true;
    }
}

void PgRecordset::Count(PgConnection& c, Window& w) const {
    PgResult n = Exec(c, "SELECT count(*) FROM " + table_ + Where(w, ""), w.params);
    w.count = std::strtol(PQgetvalue(n.get(), 0, 0), nullptr, 10);
    // The known keys belong to positions under this condition, so counting again drops them.
    w.keys.clear();
}

void PgRecordset::ResetBlock() {
    block_.reset();
    blockFirst_ = blockRows_ = 0;
}

void PgRecordset::Read(long position) {
    PgPool::Instance().Run(info_, [&](PgConnection& c) {
        Read(c, position);
        return 0;
    });
}

void PgRecordset::Read(PgConnection& c, long position) {
    Window& w = window_;
    // Example: position 991 of 1000 records ends the block at 1000 whenever kBlock is at least 10.
    const long last = std::min(position + kBlock - 1, w.count);
    // The nearest known keys below the first and above the last record of the block; the
    // ends of the result serve when none is known.
    long below = 0, above = w.count + 1;
    const std::string *belowKey = nullptr, *aboveKey = nullptr;
    auto nearest = [&] {
        below = 0, above = w.count + 1;
        belowKey = aboveKey = nullptr;
        if (key_.empty()) return;
        // lower_bound(position) lands on the first known position at or above it, so its
        // predecessor is the nearest one below. upper_bound(last) gives the nearest one strictly
        // above.
        auto it = w.keys.lower_bound(position);
        if (it != w.keys.begin()) {
            auto prev = std::prev(it);
            below = prev->first;
            belowKey = &prev->second;
        }
        auto next = w.keys.upper_bound(last);
        if (next != w.keys.end()) {
            above = next->first;
            aboveKey = &next->second;
        }
    };
    nearest();
    // A jump far from every known record: one pass over the keys notes every n-th of them,
    // so this jump and every later one step over fewer than n records.
    const long spacing = gCheckpointSpacing.load();
    // Example: with spacing 1024, 100000 records and no known keys, a jump to 50000 leaves both
    // gaps far above 4096. Checkpoints are collected, the nearest key below becomes position
    // 49152, and 847 records are left to skip.
    if (!key_.empty() && !w.checkpointed &&
        std::min(position - below - 1, above - last - 1) > 4 * spacing) {
        CollectCheckpoints(c, w, spacing);
        nearest();
    }
    const long fromBelow = position - below - 1, fromAbove = above - last - 1;
    // Reading from the nearer end keeps OFFSET small. At position 991 of 1000 with no known keys,
    // 990 records lie below and none above, so the block is read in descending key order from the
    // end.
    const bool descending = !key_.empty() && fromAbove < fromBelow;
    const std::string* from = descending ? aboveKey : belowKey;
    std::string keyCondition;
    std::vector<SqlValue> params = w.params;
    if (from) {
        // ctid values come back as text and must be cast back to tid to be compared.
        keyCondition = key_ + (descending ? " < " : " > ") +
                       (keyIsTid_ ? std::string("CAST(? AS tid)") : std::string("?"));
        params.push_back(SqlValue::Str(*from));
    }
    lastSkipped_ = descending ? fromAbove : fromBelow;
    const long rows = last - position + 1;
    // Without a key, no ORDER BY is added and the block is found by OFFSET alone.
    const std::string order = key_.empty() ? "" : " ORDER BY " + key_ + (descending ? " DESC" : "");
    PgResult block = Exec(c,
                          "SELECT *" + (key_.empty() ? "" : ", " + key_) + " FROM " + table_ +
                              Where(w, keyCondition) + order + " LIMIT " + std::to_string(rows) +
                              " OFFSET " + std::to_string(lastSkipped_),
                          std::move(params));
    const long got = PQntuples(block.get());
    const int keyColumn = PQnfields(block.get()) - 1;
    block_ = std::move(block);
    blockRows_ = got;
    blockDescending_ = descending;
    // A descending read that gets fewer rows than asked still ends at last, so the first position
    // it covers is last - got + 1.
    blockFirst_ = descending ? last - got + 1 : position;
    // Remember the keys of the records read: a later read starts from the nearest of them.
    for (long i = 0; i < got && !key_.empty(); ++i) {
        // Descending rows arrive from the highest position down, so row got-1-i holds position
        // blockFirst_ + i.
        int row = static_cast<int>(descending ? got - 1 - i : i);
        w.keys[blockFirst_ + i] = PQgetvalue(block_.get(), row, keyColumn);
    }
}

void PgRecordset::CollectCheckpoints(PgConnection& c, Window& w, long spacing) const {
    PgResult keys = Exec(c,
                         "SELECT k FROM (SELECT " + key_ + " AS k, row_number() OVER (ORDER BY " +
                             key_ + ") AS n FROM " + table_ + Where(w, "") + ") s WHERE n % " +
                             std::to_string(spacing) + " = 0 ORDER BY n",
                         w.params);
    for (int i = 0; i < PQntuples(keys.get()); ++i)
        w.keys[(i + 1) * spacing] = PQgetvalue(keys.get(), i, 0);
    // Set even when no row qualified, so checkpoints are collected at most once per window.
    w.checkpointed = true;
}

void PgRecordset::SetCheckpointSpacing(long records) {
    // Zero or a negative count restores the default of 1024.
    gCheckpointSpacing = records > 0 ? records : 1024;
}

int PgRecordset::Row() const {
    long offset = pos_ - blockFirst_;
    // Example: a descending block with blockFirst_ 991 and 10 rows holds position 991 in its last
    // row, row 9.
    return static_cast<int>(blockDescending_ ? blockRows_ - 1 - offset : offset);
}

void PgRecordset::MoveTo(long position) {
    if (position < 1 || position > count_) {
        eof_ = true;
        // Positions before the first record leave pos_ at 0, and those after the last leave it at
        // count_ + 1.
        pos_ = position < 1 ? 0 : count_ + 1;
        return;
    }
    if (!block_ || position < blockFirst_ || position >= blockFirst_ + blockRows_) Read(position);
    // A read can return fewer records than were counted, and then the position stays out of reach.
    if (position < blockFirst_ || position >= blockFirst_ + blockRows_) {
        // The table changed on the server since the records were counted.
        eof_ = true;
        pos_ = count_ + 1;
        return;
    }
    pos_ = position;
    eof_ = false;
}

void PgRecordset::MoveNext() {
    // At the end of the records, MoveNext stays where it is.
    if (eof_) return;
    MoveTo(pos_ + 1);
}

void PgRecordset::SetFilter(const std::string& filter) {
    // The filter narrows the records of the query, not those of an earlier filter.
    const Window& base = filter_.empty() ? window_ : saved_;
    // Counting happens before any state changes, so if it throws, the recordset keeps its old
    // filter and position.
    Condition condition = NarrowByFilter(filter, base.where, base.params);
    Window narrowed;
    narrowed.where = std::move(condition.where);
    narrowed.params = std::move(condition.params);
    PgPool::Instance().Run(info_, [&](PgConnection& c) {
        Count(c, narrowed);
        return 0;
    });
    // Only the first filter saves the window, so saved_ always holds the query's own window with
    // its count and known keys.
    if (filter_.empty()) saved_ = std::move(window_);
    window_ = std::move(narrowed);
    filter_ = filter;
    count_ = window_.count;
    ResetBlock();
    MoveFirst();
}

void PgRecordset::ClearFilter() {
    if (filter_.empty()) return;
    // Restores the query's window with its count and the keys learned before filtering.
    window_ = std::move(saved_);
    saved_ = Window{};
    filter_.clear();
    count_ = window_.count;
    // The block belonged to the filtered window, so it is dropped and the first record is read
    // again.
    ResetBlock();
    MoveFirst();
}

std::string PgRecordset::ColumnValue(int index) const {
    RequireRecord();
    const int row = Row();
    // NULL reads as an empty string, as does any binary value.
    if (PQgetisnull(block_.get(), row, index)) return {};
    std::string value = PQgetvalue(block_.get(), row, index);
    switch (kinds_[static_cast<size_t>(index)]) {
        case Kind::Boolean:
            // "t" becomes "True". Numeric values go through strtod to a double before formatting.
            return value == "t" ? "True" : "False";
        case Kind::Real:
            return FormatReal(std::strtod(value.c_str(), nullptr));
        case Kind::Date:
            return FormatDate(value);
        case Kind::Binary:
            return {};
        case Kind::Integer:
        case Kind::Text:
            break;
    }
    return value;
}

}  // namespace folia::pgsql
