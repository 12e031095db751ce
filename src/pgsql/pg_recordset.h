#pragma once
// The record set of a table on a PostgreSQL server, read in key order (the table's primary key,
// or the row's physical address when it has none). The records are read a block at a time by
// keyset windows: a read starts from the nearest record whose key is known (the records read
// before) or from either end of the result, so the next page, the previous page and the last
// pages cost what the first one does. The first jump far from every known record notes every
// 1,024th key of the result in one pass, so no read steps over more than that. A view,
// which has no key, is read by offset in the server's order. The record
// set holds no connection between reads.

#include <map>
#include <string>
#include <vector>

#include "dbpages/ez_recordset.h"
#include "pgsql/pg_connection.h"
#include "pgsql/pg_conninfo.h"

namespace folia::pgsql {

class PgRecordset : public ezRecordset {
  public:
    // Counts the records and reads the first block. Throws folia::Error naming the server when
    // it cannot be reached, the table when the statement fails.
    PgRecordset(PgConnInfo info, const ezSqlQuery& query);

    void MoveNext() override;
    void MoveTo(long position) override;
    void SetFilter(const std::string& filter) override;
    void ClearFilter() override;
    std::string ColumnValue(int index) const override;

    // Records one read brings.
    static constexpr long kBlock = 50;
    // How many records the server stepped over to reach the last block read (its OFFSET).
    long LastSkipped() const { return lastSkipped_; }
    // The distance of the keys noted on a far jump (default 1,024; 0 restores it).
    static void SetCheckpointSpacing(long records);

  private:
    struct Window {
        std::string where;
        std::vector<SqlValue> params;
        long count = 0;
        std::map<long, std::string> keys;  // the keys of the records read, by position
        bool checkpointed = false;         // every n-th key has been noted
    };
    enum class Kind { Text, Boolean, Integer, Real, Date, Binary };

    PgResult Exec(PgConnection& c, const std::string& sql, std::vector<SqlValue> params) const;
    std::string Where(const Window& w, const std::string& more) const;
    void Describe(PgConnection& c);
    void Count(PgConnection& c, Window& w) const;
    void Read(long position);
    void Read(PgConnection& c, long position);
    void CollectCheckpoints(PgConnection& c, Window& w, long spacing) const;
    void ResetBlock();
    int Row() const;

    PgConnInfo info_;
    std::string what_;   // "The query on the table "T"", for messages
    std::string table_;  // quoted
    std::string key_;    // the ordering key: the quoted primary key column, ctid, or none
    bool keyIsTid_ = false;
    std::vector<Kind> kinds_;
    Window window_;
    Window saved_;
    PgResult block_;
    long blockFirst_ = 0;  // position of the block's first record
    long blockRows_ = 0;
    bool blockDescending_ = false;
    long lastSkipped_ = 0;
};

}  // namespace folia::pgsql
