#pragma once
// A read-only record set over one query, with the operations the result pages use. It never
// holds the whole result: the count comes from the database, and a position is reached from a
// sparse list of row ids (at most about a thousand, filled as far as a move has gone), so a
// window near the end costs about as much as one near the start.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_sql_query.h"

namespace folia {

class ezRecordset {
  public:
    // Runs the count of the query. Throws folia::Error when the database rejects it.
    ezRecordset(std::shared_ptr<ezDbConnection> connection, const ezSqlQuery& query);
    ~ezRecordset();
    ezRecordset(const ezRecordset&) = delete;
    ezRecordset& operator=(const ezRecordset&) = delete;

    long RecordCount() const { return count_; }
    // 1-based number of the current record; 0 when there is none (before the first, at the end).
    long AbsolutePosition() const { return eof_ ? 0 : pos_; }
    bool EndOfFile() const { return eof_; }
    void MoveFirst() { SeekTo(1); }
    // Moves by a relative count from the current record (from before the first when there is
    // none).
    void Move(long count);
    void MoveNext();
    void MoveTo(long position) { SeekTo(position); }

    // "ID = value" (any column name, value a number or a quoted text): limits the record set to
    // the matching records and moves to the first. Throws folia::Error on another form.
    void SetFilter(const std::string& filter);
    void ClearFilter();
    const std::string& Filter() const { return filter_; }

    // Columns of the current record.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnName(int index) const { return columns_[index]; }
    // The value as text: null and binary as empty, yes/no as "True"/"False", numbers in decimal,
    // dates as m/d/yyyy (with h:mm:ss AM/PM when not midnight).
    std::string ColumnValue(int index) const;
    bool HasColumn(const std::string& name) const;
    // Throws folia::Error when the record set has no column of that name.
    std::string Value(const std::string& name) const;

    const ezSqlQuery& Query() const { return query_; }

  private:
    struct Window {
        std::string where;
        std::vector<SqlValue> params;
        long count = 0;
        long spacing = 1;
        std::vector<int64_t> checkpoints;  // row id of record k * spacing + 1
        bool scanDone = false;
    };

    sqlite3_stmt* Prepare(const std::string& sql) const;
    void BindAll(sqlite3_stmt* stmt, int first) const;
    void Count();
    void SeekTo(long position);
    void ExtendCheckpoints(size_t needed);
    void StartAt(long position);
    void Finish();
    void ReadColumns();

    std::shared_ptr<ezDbConnection> connection_;
    ezSqlQuery query_;
    std::string filter_;
    Window window_;
    Window saved_;
    bool hasRowId_ = true;
    long count_ = 0;
    long pos_ = 0;
    bool eof_ = true;
    sqlite3_stmt* cursor_ = nullptr;
    std::vector<std::string> columns_;
    std::vector<bool> booleanColumn_;
    std::vector<bool> dateColumn_;
    std::unordered_map<std::string, int> columnIndex_;  // lower-case name
};

}  // namespace folia
