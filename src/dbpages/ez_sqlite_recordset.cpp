/*
 * Reads a SQLite table or view page by page for the result pages. The constructor decides whether
 * the source is an ordinary table read by row id or something read by offset, records which
 * columns hold booleans or dates, and runs the counting pass. The pass leaves the matching row ids
 * in a Window in one of three forms: a gapless range, a sorted vector in memory, or a temporary
 * table numbered by position. Moves then fetch record k by its id or, for views, step or restart
 * an OFFSET cursor. A filter counts a new Window while the unfiltered one waits in saved_, so
 * clearing the filter needs no recount.
 */
#include "dbpages/ez_sqlite_recordset.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "dbpages/ez_value_format.h"
#include "support/error.h"
#include "support/text.h"

namespace folia {

namespace {

// A view is read on from the current record, rather than from a new offset, up to this far.
constexpr long kReadOnLimit = 256;

// Shared by every record set; each counting pass reads it once when it starts, so a change takes
// effect at the next count.
std::atomic<size_t> gMemoryIdLimit{size_t{4} << 20};
// Gives each temporary id table a distinct name within the process, even across connections.
std::atomic<long> gIdTableCounter{0};

// The counting pass: an aggregate that counts the matching rows and keeps their row ids. Its
// sink is set for this thread only while the counting statement runs, so no other statement
// can reach it (and a row costs no lookup of it).
constexpr const char* kRowIdCollector = "folia_row_ids";

// ids points at the vector of the Window being counted. count counts every matching row, including
// those past limit, and overflow records that at least one id was not kept.
struct RowIdSink {
    std::vector<int64_t>* ids;
    size_t limit;
    long count = 0;
    bool overflow = false;
};

// Thread-local, so counting passes on different threads each reach their own sink; it is set only
// around the step of the counting statement.
thread_local RowIdSink* tCollecting = nullptr;

// Called once per matching row. With no sink set, it fails the statement instead of writing
// anywhere.
void CollectStep(sqlite3_context* context, int, sqlite3_value** argv) {
    RowIdSink* sink = tCollecting;
    if (!sink) {
        sqlite3_result_error(context, "the row id collector has no sink", -1);
        return;
    }
    ++sink->count;
    if (sink->ids->size() < sink->limit)
        sink->ids->push_back(sqlite3_value_int64(argv[0]));
    else
        sink->overflow = true;
}

// The aggregate's single result row carries nothing; the ids and the count are read from the sink.
void CollectFinal(sqlite3_context* context) {
    sqlite3_result_null(context);
}

// Sorts row ids that mostly come in a few ascending runs (an index scan gives one run per key
// value) by merging the runs.
void SortRowIds(std::vector<int64_t>& ids) {
    // runs holds the start index of each ascending run, and a new run begins wherever an id is
    // smaller than the one before it. Example: 5 7 2 9 1 gives starts 0, 2, 4.
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < ids.size(); ++i)
        if (ids[i] < ids[i - 1]) runs.push_back(i);
    // One run means the ids are already sorted, which includes empty and single-element input.
    if (runs.size() == 1) return;
    // With many runs, rounds of merging would cost more than one plain sort.
    if (runs.size() > 64) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    // The end index closes the last run, so runs[r] and runs[r+1] bound run r.
    runs.push_back(ids.size());
    // Each round merges neighbouring pairs and about halves the run count. Example: starts 0,2,4,5
    // over 5 7 2 9 1: the first round merges [0,4) into 2 5 7 9 and carries the lone run [4,5),
    // giving 0,4,5; the second merges everything, leaving 0,5.
    while (runs.size() > 2) {
        std::vector<size_t> next{0};
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            std::inplace_merge(ids.begin() + static_cast<long>(runs[r]),
                               ids.begin() + static_cast<long>(runs[r + 1]),
                               ids.begin() + static_cast<long>(runs[r + 2]));
            next.push_back(runs[r + 2]);
        }
        // An odd last run has no partner this round; its end is kept so that it merges in the next
        // round.
        if (r + 1 < runs.size()) next.push_back(runs[r + 1]);
        runs = std::move(next);
    }
}

// Finalizes the statement when the scope ends, including when an Error is thrown after Prepare.
struct StatementGuard {
    sqlite3_stmt* stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

// Only an exact declared type name matches, ignoring ASCII case. A column with no declared type,
// such as an expression, is not boolean.
bool IsBooleanType(const char* declared) {
    if (!declared) return false;
    std::string t = ToUpperAscii(declared);
    return t == "BOOLEAN" || t == "BOOL" || t == "YESNO" || t == "BIT";
}

// A substring test, so types such as DATETIME and TIMESTAMP also count as dates.
bool IsDateType(const char* declared) {
    if (!declared) return false;
    std::string t = ToUpperAscii(declared);
    return t.find("DATE") != std::string::npos || t.find("TIME") != std::string::npos;
}

}  // namespace

// An aggregate of one argument. SQLITE_DIRECTONLY keeps it out of triggers and views, so only SQL
// prepared directly on the connection can call it.
void RegisterRowIdCollector(sqlite3* db) {
    if (sqlite3_create_function_v2(db, kRowIdCollector, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                   nullptr, CollectStep, CollectFinal, nullptr) != SQLITE_OK)
        throw Error(std::string("The database connection refuses the row id collector: ") +
                    sqlite3_errmsg(db));
}

// Applies only to counting passes that start afterwards; windows already counted keep their form.
void ezSqliteRecordset::SetMemoryIdLimit(size_t ids) {
    gMemoryIdLimit = ids;
}

// The order matters. The transaction begins before any statement runs, hasRowId_ must be known
// before Count chooses between the id pass and COUNT(*), and count_ is set before MoveFirst
// positions on the first record.
ezSqliteRecordset::ezSqliteRecordset(std::shared_ptr<ezDbConnection> connection,
                                     const ezSqlQuery& query)
    : ezRecordset(query), connection_(std::move(connection)) {
    window_.where = query.where;
    window_.params = query.params;
    connection_->BeginWork();
    sqlite3* db = connection_->Handle();
    {
        sqlite3_stmt* probe = nullptr;
        std::string sql = "SELECT rowid FROM " + SqlQuoteName(query_.table) + " LIMIT 0";
        // The prepare fails when the name has no rowid column, as in a WITHOUT ROWID table, which
        // sends the source to the offset path.
        hasRowId_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        // A view answers "rowid" with nulls: only tables are read by row id.
        probe = nullptr;
        // The name is compared ignoring case, as SQLite resolves table names. Anything whose
        // catalog type is not "table", such as a view, falls back to offsets.
        const char* kind = "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE";
        bool table = false;
        if (sqlite3_prepare_v2(db, kind, -1, &probe, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(probe, 1, query_.table.c_str(), -1, SQLITE_TRANSIENT);
            table = sqlite3_step(probe) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(probe, 0))) ==
                        "table";
        }
        sqlite3_finalize(probe);
        hasRowId_ = hasRowId_ && table;
    }
    ReadColumns();
    Count(window_);
    count_ = window_.count;
    MoveFirst();
}

ezSqliteRecordset::~ezSqliteRecordset() {
    // The cursor is finished first. DropIdTable also finalizes idAt_, because that statement reads
    // the temporary table being dropped.
    Finish();
    DropIdTable(window_);
    DropIdTable(saved_);
    sqlite3_finalize(byId_);
    sqlite3_finalize(idAt_);
}

sqlite3_stmt* ezSqliteRecordset::Prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection_->Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        // The failure text is read before finalizing, while the connection still holds the error
        // of this prepare.
        std::string why = connection_->FailureText(query_.table);
        sqlite3_finalize(stmt);
        throw Error(why);
    }
    return stmt;
}

// Parameters are numbered from first in the order of w.params, so a caller binding more after them
// uses first plus params.size(). SQLite copies the text (SQLITE_TRANSIENT), so the Window may
// change afterwards.
void ezSqliteRecordset::BindAll(sqlite3_stmt* stmt, const Window& w, int first) const {
    int i = first;
    for (const auto& v : w.params) {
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

std::string ezSqliteRecordset::Where(const Window& w) const {
    return w.where.empty() ? std::string() : " WHERE " + w.where;
}

void ezSqliteRecordset::ReadColumns() {
    StatementGuard g{
        Prepare("SELECT * FROM " + SqlQuoteName(query_.table) + Where(window_) + " LIMIT 0")};
    int n = sqlite3_column_count(g.stmt);
    std::vector<std::string> names;
    booleanColumn_.clear();
    dateColumn_.clear();
    for (int i = 0; i < n; ++i) {
        names.push_back(sqlite3_column_name(g.stmt, i));
        // The flags are indexed like the columns, which ColumnValue relies on.
        booleanColumn_.push_back(IsBooleanType(sqlite3_column_decltype(g.stmt, i)));
        dateColumn_.push_back(IsDateType(sqlite3_column_decltype(g.stmt, i)));
    }
    SetColumns(std::move(names));
}

void ezSqliteRecordset::Count(Window& w) {
    if (hasRowId_) {
        // For a table, the id pass also yields the count, so no separate COUNT(*) runs.
        CollectIds(w);
        return;
    }
    StatementGuard g{Prepare("SELECT COUNT(*) FROM " + SqlQuoteName(query_.table) + Where(w))};
    BindAll(g.stmt, w, 1);
    if (sqlite3_step(g.stmt) != SQLITE_ROW) throw Error(connection_->FailureText(query_.table));
    w.count = static_cast<long>(sqlite3_column_int64(g.stmt, 0));
}

int64_t ezSqliteRecordset::SingleInteger(const std::string& sql) {
    StatementGuard g{Prepare(sql)};
    if (sqlite3_step(g.stmt) != SQLITE_ROW) throw Error(connection_->FailureText(query_.table));
    return sqlite3_column_int64(g.stmt, 0);
}

bool ezSqliteRecordset::CountDenseTable(Window& w) {
    // A whole table whose row ids run without gaps needs no list: record k has the k-th id.
    // Each of the three statements is answered from the ends of the table or its page count.
    const std::string table = SqlQuoteName(query_.table);
    const int64_t count = SingleInteger("SELECT COUNT(*) FROM " + table);
    if (count == 0) {
        w.count = 0;
        w.dense = true;
        return true;
    }
    const int64_t first = SingleInteger("SELECT MIN(rowid) FROM " + table);
    const int64_t last = SingleInteger("SELECT MAX(rowid) FROM " + table);
    // Example: 5 rows with ids 10 to 14 give 14 - 10 + 1 = 5, so the window is dense with firstId
    // 10. Ids 1, 2, 3, 4, 7 give 7, return false and leave w as it was.
    if (last - first + 1 != count) return false;
    w.count = static_cast<long>(count);
    w.firstId = first;
    w.dense = true;
    return true;
}

void ezSqliteRecordset::CollectIds(Window& w) {
    const std::string table = SqlQuoteName(query_.table);
    w.ids.clear();
    // Only an unfiltered query can be dense; every other case goes on to the collector.
    if (w.where.empty() && CountDenseTable(w)) return;
    // The limit is read once, so the whole pass uses one value.
    RowIdSink sink{&w.ids, gMemoryIdLimit.load()};
    {
        StatementGuard g{
            Prepare(std::string("SELECT ") + kRowIdCollector + "(rowid) FROM " + table + Where(w))};
        BindAll(g.stmt, w, 1);
        // Progress reports give the records counted while the statement runs.
        struct Counting {
            ezDbConnection& connection;
            // Resets both on every exit, including when the step throws, so no later statement
            // finds a stale sink or a counter pointing into this stack frame.
            ~Counting() {
                connection.SetRecordCounter(nullptr);
                tCollecting = nullptr;
            }
        } counting{*connection_};
        connection_->SetRecordCounter(&sink.count);
        tCollecting = &sink;
        // The aggregate returns exactly one row; any other outcome is an error.
        if (sqlite3_step(g.stmt) != SQLITE_ROW) throw Error(connection_->FailureText(query_.table));
    }
    w.count = sink.count;
    // Ids arrive in scan order, which an index can split into a few ascending runs. Sorting gives
    // row-id order, so position k maps to the k-th smallest id.
    if (!sink.overflow) {
        SortRowIds(w.ids);
        return;
    }
    // Too many to keep in memory: a temporary table numbers them in row-id order (SQLite sorts
    // with bounded memory).
    std::vector<int64_t>().swap(w.ids);
    // Example: the third overflow in the process creates the temporary table folia_ids_3.
    const std::string name = "folia_ids_" + std::to_string(++gIdTableCounter);
    {
        StatementGuard g{Prepare("CREATE TEMP TABLE " + name +
                                 " (pos INTEGER PRIMARY KEY, id INTEGER NOT NULL)")};
        if (sqlite3_step(g.stmt) != SQLITE_DONE)
            throw Error(connection_->FailureText(query_.table));
    }
    // Recorded as soon as the table exists, before it is filled.
    w.idTable = name;
    // pos is an INTEGER PRIMARY KEY, so each inserted row takes the next number. Inserting in
    // rowid order gives pos 1 to the smallest matching id.
    StatementGuard g{Prepare("INSERT INTO temp." + name + " (id) SELECT rowid FROM " + table +
                             Where(w) + " ORDER BY rowid")};
    BindAll(g.stmt, w, 1);
    if (sqlite3_step(g.stmt) != SQLITE_DONE) throw Error(connection_->FailureText(query_.table));
}

void ezSqliteRecordset::DropIdTable(Window& w) {
    if (w.idTable.empty()) return;
    // The position statement reads the table being dropped, so it is finalized first and prepared
    // again against the next table.
    if (idAt_) sqlite3_finalize(idAt_);
    idAt_ = nullptr;
    std::string sql = "DROP TABLE IF EXISTS temp." + w.idTable;
    // The result is not checked; this also runs from the destructor, which must not throw.
    sqlite3_exec(connection_->Handle(), sql.c_str(), nullptr, nullptr, nullptr);
    w.idTable.clear();
}

int64_t ezSqliteRecordset::IdAt(long position) {
    // Positions are 1-based. Example: firstId 100 puts position 3 at row id 102.
    if (window_.dense) return window_.firstId + position - 1;
    // Callers pass 1 to count_, which SeekTo and MoveNext ensure, so the vector index runs from 0
    // to count_ - 1.
    if (window_.idTable.empty()) return window_.ids[static_cast<size_t>(position - 1)];
    // Prepared once per id table and reused. The reset clears the previous step before the new
    // position is bound.
    if (!idAt_) idAt_ = Prepare("SELECT id FROM temp." + window_.idTable + " WHERE pos = ?");
    sqlite3_reset(idAt_);
    sqlite3_bind_int64(idAt_, 1, position);
    if (sqlite3_step(idAt_) != SQLITE_ROW) throw Error(connection_->FailureText(query_.table));
    return sqlite3_column_int64(idAt_, 0);
}

void ezSqliteRecordset::Finish() {
    // byId_ is kept for reuse and only reset. Any other cursor is an OFFSET statement owned by
    // this record set and is finalized.
    if (cursor_ && cursor_ != byId_) sqlite3_finalize(cursor_);
    if (byId_) sqlite3_reset(byId_);
    cursor_ = nullptr;
}

void ezSqliteRecordset::FetchById(long position) {
    Finish();
    if (!byId_) byId_ = Prepare("SELECT * FROM " + SqlQuoteName(query_.table) + " WHERE rowid = ?");
    // Finish above has reset byId_, so it can be bound again.
    sqlite3_bind_int64(byId_, 1, IdAt(position));
    int rc = sqlite3_step(byId_);
    if (rc == SQLITE_ROW) {
        cursor_ = byId_;
        pos_ = position;
        eof_ = false;
        return;
    }
    // A missing row (SQLITE_DONE) leaves the set past its end without an error. Any other result
    // code throws after the same cleanup.
    std::string why = connection_->FailureText(query_.table);
    sqlite3_reset(byId_);
    eof_ = true;
    pos_ = count_ + 1;
    if (rc != SQLITE_DONE) throw Error(why);
}

void ezSqliteRecordset::StartAt(long position) {
    Finish();
    cursor_ = Prepare("SELECT * FROM " + SqlQuoteName(query_.table) + Where(window_) +
                      " LIMIT -1 OFFSET ?");
    BindAll(cursor_, window_, 1);
    // The offset is the parameter after all the WHERE parameters; position 1 binds offset 0.
    sqlite3_bind_int64(cursor_, static_cast<int>(window_.params.size()) + 1, position - 1);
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

void ezSqliteRecordset::SeekTo(long position) {
    connection_->BeginWork();
    // Example: with count_ 50, position 0 lands before the first record (pos_ 0) and position 51
    // after the last (pos_ 51).
    if (position < 1 || position > count_) {
        Finish();
        eof_ = true;
        pos_ = position < 1 ? 0 : count_ + 1;
        return;
    }
    if (hasRowId_) {
        FetchById(position);
        return;
    }
    // Views only: a target at most kReadOnLimit records ahead is reached by stepping the open
    // cursor. Example: pos_ 10 and position 200 step 190 times, while position 300 prepares a new
    // OFFSET statement. Backward moves always restart.
    if (cursor_ && !eof_ && position >= pos_ && position - pos_ <= kReadOnLimit) {
        while (pos_ < position && !eof_) MoveNext();
        return;
    }
    StartAt(position);
}

void ezSqliteRecordset::MoveNext() {
    if (eof_) return;
    connection_->BeginWork();
    // Tables fetch every record by id. A view with no open cursor restarts at the next offset.
    if (hasRowId_ || !cursor_) {
        if (pos_ + 1 > count_) {
            Finish();
            eof_ = true;
            pos_ = count_ + 1;
            return;
        }
        if (hasRowId_)
            FetchById(pos_ + 1);
        else
            StartAt(pos_ + 1);
        return;
    }
    int rc = sqlite3_step(cursor_);
    if (rc == SQLITE_ROW) {
        ++pos_;
    } else {
        std::string why = connection_->FailureText(query_.table);
        Finish();
        eof_ = true;
        pos_ = count_ + 1;
        if (rc != SQLITE_DONE) throw Error(why);
    }
}

void ezSqliteRecordset::SetFilter(const std::string& filter) {
    // The filter narrows the records of the query, not those of an earlier filter.
    const Window& base = filter_.empty() ? window_ : saved_;
    Condition condition = NarrowByFilter(filter, base.where, base.params);
    Window narrowed;
    narrowed.where = std::move(condition.where);
    narrowed.params = std::move(condition.params);
    Finish();
    connection_->BeginWork();
    // Counted before anything is replaced, so if the count throws, window_, saved_ and filter_
    // stay as they were.
    Count(narrowed);
    if (filter_.empty()) {
        // The first filter keeps the unfiltered window, id table included, for ClearFilter. A
        // later filter discards the previous filter's window.
        saved_ = std::move(window_);
    } else {
        DropIdTable(window_);
    }
    // idAt_ may still point at the kept window's id table. DropIdTable does not cover that case
    // when the window is only moved to saved_.
    if (idAt_) sqlite3_finalize(idAt_);
    idAt_ = nullptr;
    window_ = std::move(narrowed);
    filter_ = filter;
    count_ = window_.count;
    MoveFirst();
}

void ezSqliteRecordset::ClearFilter() {
    if (filter_.empty()) return;
    Finish();
    DropIdTable(window_);
    if (idAt_) sqlite3_finalize(idAt_);
    idAt_ = nullptr;
    // The unfiltered window's count and ids come back as they were, without a new counting pass.
    window_ = std::move(saved_);
    saved_ = Window{};
    filter_.clear();
    count_ = window_.count;
    MoveFirst();
}

std::string ezSqliteRecordset::ColumnValue(int index) const {
    RequireRecord();
    // cursor_ is null after a fetch that found no row and past either end.
    if (!cursor_)
        throw Error("The results of the table \"" + query_.table + "\" have no current record.");
    switch (sqlite3_column_type(cursor_, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(cursor_, index);
            // Booleans stored as integers read as True or False, and any nonzero value is True.
            if (booleanColumn_[static_cast<size_t>(index)]) return v != 0 ? "True" : "False";
            return std::to_string(v);
        }
        case SQLITE_FLOAT:
            return FormatReal(sqlite3_column_double(cursor_, index));
        case SQLITE_BLOB:
            // Blobs have no text form here and read as empty, like null.
            return {};
        default: {
            const unsigned char* text = sqlite3_column_text(cursor_, index);
            std::string value =
                text ? std::string(reinterpret_cast<const char*>(text),
                                   static_cast<size_t>(sqlite3_column_bytes(cursor_, index)))
                     : std::string();
            // Only text in a date-typed column is reformatted; dates stored as numbers fall into
            // the cases above.
            return dateColumn_[static_cast<size_t>(index)] ? FormatDate(value) : value;
        }
    }
}

}  // namespace folia
