#pragma once
// The database access layer behind a composed connection string. The data source named by the
// string is opened read-only: a SQLite file directly, a Jet file (.mdb) through a SQLite copy
// that is imported once into the per-user cache and refreshed when the source changes.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folia {

// The fields of a table that the copy of a Jet file indexes (text fields case-insensitively).
struct ezIndexedField {
    std::string table;
    std::string field;
    bool text = false;
};

// The data-source path of a connection string: the value of "Data Source=", or, when the
// string has no such key, the text up to the first ";". Backslashes become "/". Throws
// folia::Error when there is no path.
std::string ConnectionStringDataSource(const std::string& connectionString);

// Database work is bounded: a statement that runs longer than the time limit, or while the
// cancel flag is set, is stopped by SQLite's progress handler and fails with a clear error.
// The limit is the reader setting "Database"/"TimeLimitSeconds" (default 10) unless set here.
std::chrono::milliseconds DatabaseTimeLimit();
// A negative limit returns to the reader setting.
void SetDatabaseTimeLimit(std::chrono::milliseconds limit);
// Asks the database work in progress (on any connection) to stop; may be called from any
// thread. ResetDatabaseCancel clears the request before new work starts.
void CancelDatabaseWork();
void ResetDatabaseCancel();
// True while a cancel request stands (engines that wait on a server poll it).
bool DatabaseCancelRequested();

// What database work tells while a statement runs: how far SQLite has got, and while the records
// of a query are counted, how many have been found so far.
struct DatabaseProgress {
    // SQLite virtual machine steps since the piece of work began.
    long long steps = 0;
    // Records counted so far while a query's records are counted; -1 at other times.
    long records = -1;
    // While the records of a page are read: how many of how many (total 0 at other times).
    long fetched = 0;
    long total = 0;
};
using DatabaseProgressCallback = std::function<void(const DatabaseProgress&)>;
// Called by the progress handler that also enforces the time limit and the cancel flag (every
// few thousand steps), on the thread that runs the work. Set it before the work starts; an
// empty callback stops the reports.
void SetDatabaseProgressCallback(DatabaseProgressCallback callback);
// Reports that fetched of the total records of a page have been read.
void ReportFetchedRecords(long fetched, long total);

class ezDbConnection {
  public:
    ~ezDbConnection();
    ezDbConnection(const ezDbConnection&) = delete;
    ezDbConnection& operator=(const ezDbConnection&) = delete;

    // Opens the data source of the connection string. `indexes` are used when a Jet file is
    // imported. Throws folia::Error naming the file when it is missing or not a database.
    static std::shared_ptr<ezDbConnection> Open(const std::string& connectionString,
                                                const std::vector<ezIndexedField>& indexes = {});
    // Opens a database file: SQLite directly, a Jet file through its cached copy.
    static std::shared_ptr<ezDbConnection> OpenFile(
        const std::string& path, const std::vector<ezIndexedField>& indexes = {});
    // Opens a SQLite file read-only.
    static std::shared_ptr<ezDbConnection> OpenSqlite(const std::string& path);

    sqlite3* Handle() const { return db_; }
    // Starts the clock of one piece of work (a count, a move, a seek).
    void BeginWork();
    // Why the last statement was stopped ("stopped after 10 s", "was cancelled"); empty when
    // it was not.
    std::string StopReason() const;
    // The error text for a failed statement on the table: the stop reason or SQLite's message.
    std::string FailureText(const std::string& table) const;
    // While counter is set, progress reports give the records it has counted.
    void SetRecordCounter(const long* counter) { recordCounter_ = counter; }
    // The file the connection reads (the cached copy for a Jet file).
    const std::string& Path() const { return path_; }
    // The file the connection string names.
    const std::string& SourcePath() const { return sourcePath_; }

  private:
    ezDbConnection() = default;
    static int Progress(void* self);
    sqlite3* db_ = nullptr;
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::milliseconds limit_{0};
    long long steps_ = 0;
    const long* recordCounter_ = nullptr;
    enum class Stop { None, Time, Cancel } stop_ = Stop::None;
    std::string path_;
    std::string sourcePath_;
};

// True when the file starts with the SQLite header / with a Jet header.
bool IsSqliteFile(const std::string& path);
bool IsJetFile(const std::string& path);

}  // namespace folia
