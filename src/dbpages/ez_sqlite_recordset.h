#pragma once
// The record set of a SQLite database. The counting
// pass keeps the row ids of the matching records (in row-id order), so any window is read by id
// and costs what the first one does, and the records stay where they are while the user pages.
// Up to a limit the ids are kept in memory (8 bytes each); a larger result keeps them in a
// temporary table of the connection. A view (which has no row ids) is read with an offset.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ez_sql_query.h"

namespace folia {

// Registers the function of the counting pass on a connection (done when it is opened).
void RegisterRowIdCollector(sqlite3* db);

class ezSqliteRecordset : public ezRecordset {
  public:
    // Runs the counting pass. Throws folia::Error when the database rejects the query.
    ezSqliteRecordset(std::shared_ptr<ezDbConnection> connection, const ezSqlQuery& query);
    ~ezSqliteRecordset() override;

    void MoveNext() override;
    void MoveTo(long position) override { SeekTo(position); }
    void SetFilter(const std::string& filter) override;
    void ClearFilter() override;
    std::string ColumnValue(int index) const override;

    // True when the row ids of the matching records are kept in a temporary table.
    bool IdsInTemporaryTable() const { return !window_.idTable.empty(); }

    // How many row ids a record set keeps in memory before it moves them to a temporary table
    // (default 4,194,304, that is 32 MB).
    static void SetMemoryIdLimit(size_t ids);

  private:
    struct Window {
        std::string where;
        std::vector<SqlValue> params;
        long count = 0;
        std::vector<int64_t> ids;  // row ids of the matching records, in row-id order
        std::string idTable;       // or, for a large result, a temporary table (pos, id)
        int64_t firstId = 0;       // or, for a whole table whose row ids have no gaps, the first
        bool dense = false;
    };

    sqlite3_stmt* Prepare(const std::string& sql) const;
    void BindAll(sqlite3_stmt* stmt, const Window& w, int first) const;
    std::string Where(const Window& w) const;
    void Count(Window& w);
    void CollectIds(Window& w);
    bool CountDenseTable(Window& w);
    int64_t SingleInteger(const std::string& sql);
    void DropIdTable(Window& w);
    int64_t IdAt(long position);
    void SeekTo(long position);
    void FetchById(long position);
    void StartAt(long position);  // views: a cursor from an offset
    void Finish();
    void ReadColumns();

    std::shared_ptr<ezDbConnection> connection_;
    Window window_;
    Window saved_;
    bool hasRowId_ = true;
    sqlite3_stmt* cursor_ = nullptr;  // the current record
    sqlite3_stmt* byId_ = nullptr;    // a table's record by row id
    sqlite3_stmt* idAt_ = nullptr;    // the row id at a position of the temporary table
    std::vector<bool> booleanColumn_;
    std::vector<bool> dateColumn_;
};

}  // namespace folia
