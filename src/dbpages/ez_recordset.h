#pragma once
// A read-only record set over one query, with the operations the result pages use. Each
// database engine (the SQLite files of a publication, a database server) has its own; the
// position, the count and the columns are kept here.

#include <string>
#include <unordered_map>
#include <vector>

#include "dbpages/ez_sql_query.h"

namespace folia {

class ezRecordset {
  public:
    explicit ezRecordset(ezSqlQuery query) : query_(std::move(query)) {}
    virtual ~ezRecordset() = default;
    ezRecordset(const ezRecordset&) = delete;
    ezRecordset& operator=(const ezRecordset&) = delete;

    long RecordCount() const { return count_; }
    // 1-based number of the current record; 0 when there is none (before the first, at the end).
    long AbsolutePosition() const { return eof_ ? 0 : pos_; }
    bool EndOfFile() const { return eof_; }
    void MoveFirst() { MoveTo(1); }
    // Moves by a relative count from the current record (from before the first when there is
    // none).
    void Move(long count) { MoveTo(pos_ + count); }
    virtual void MoveNext() = 0;
    virtual void MoveTo(long position) = 0;

    // "ID = value" (any column name, value a number or a quoted text): limits the record set to
    // the matching records and moves to the first. Throws folia::Error on another form.
    virtual void SetFilter(const std::string& filter) = 0;
    virtual void ClearFilter() = 0;
    const std::string& Filter() const { return filter_; }

    // Columns of the current record.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnName(int index) const { return columns_[static_cast<size_t>(index)]; }
    // The value as text: null and binary as empty, yes/no as "True"/"False", numbers in decimal,
    // dates as m/d/yyyy (with h:mm:ss AM/PM when not midnight).
    virtual std::string ColumnValue(int index) const = 0;
    bool HasColumn(const std::string& name) const;
    // Throws folia::Error when the record set has no column of that name.
    std::string Value(const std::string& name) const;

    const ezSqlQuery& Query() const { return query_; }

  protected:
    // A condition and its values.
    struct Condition {
        std::string where;
        std::vector<SqlValue> params;
    };
    // The condition `where` narrowed by the filter "name = value" (the column as the table
    // spells it, the value bound). Throws folia::Error for another form or a column the table
    // lacks.
    Condition NarrowByFilter(const std::string& filter, const std::string& where,
                             const std::vector<SqlValue>& params) const;
    void SetColumns(std::vector<std::string> names);
    // Throws folia::Error naming the table when there is no current record.
    void RequireRecord() const;

    ezSqlQuery query_;
    std::string filter_;
    long count_ = 0;
    long pos_ = 0;
    bool eof_ = true;
    std::vector<std::string> columns_;

  private:
    std::unordered_map<std::string, int> columnIndex_;  // lower-case name
};

}  // namespace folia
