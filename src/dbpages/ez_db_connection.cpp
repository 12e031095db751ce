/*
 * Opens publication databases read-only through SQLite: SQLite files directly, and Jet or ACE
 * files through a cached SQLite copy. Each connection installs a progress handler that stops the
 * running statement when the process-wide cancel flag is set or the deadline has passed; otherwise
 * it reports the step count to the shared callback. The cancel flag, the time-limit override and
 * the callback are global and shared by all connections. BeginWork sets the deadline and clears
 * the stop reason, and FailureText later explains a failed query from that reason or from SQLite's
 * message.
 */
#include "dbpages/ez_db_connection.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "dbpages/ez_mdb_import.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ez_unicode_match.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/reader_settings.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {

namespace {

// SQLite calls the progress handler after this many virtual machine steps.
constexpr int kProgressSteps = 10000;

// CancelDatabaseWork sets this flag, and every connection sees it until ResetDatabaseCancel clears
// it.
std::atomic<bool> gCancel{false};
std::atomic<long long> gTimeLimitMs{-1};  // -1: the reader setting

DatabaseProgressCallback& ProgressCallback() {
    static DatabaseProgressCallback callback;
    return callback;
}

// Reads up to the requested number of bytes. A shorter or unreadable file gives a shorter,
// possibly empty, header, which then matches no signature.
std::string FileHeader(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string header(bytes, '\0');
    in.read(header.data(), static_cast<std::streamsize>(bytes));
    header.resize(static_cast<size_t>(in.gcount()));
    return header;
}

}  // namespace

std::chrono::milliseconds DatabaseTimeLimit() {
    long long ms = gTimeLimitMs.load();
    // A non-negative override from SetDatabaseTimeLimit wins over the reader setting.
    if (ms >= 0) return std::chrono::milliseconds(ms);
    std::string text = ReaderSettings::Instance().Get("Database", "TimeLimitSeconds", "10");
    double seconds = std::strtod(text.c_str(), nullptr);
    // Text that parses to zero, a negative number or nothing falls back to 10 s, while "2.5" gives
    // 2500 ms.
    if (!(seconds > 0)) seconds = 10;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

void SetDatabaseTimeLimit(std::chrono::milliseconds limit) {
    gTimeLimitMs = limit.count() < 0 ? -1 : limit.count();
}

void SetDatabaseProgressCallback(DatabaseProgressCallback callback) {
    ProgressCallback() = std::move(callback);
}

void ReportFetchedRecords(long fetched, long total) {
    if (const DatabaseProgressCallback& report = ProgressCallback()) {
        // Record-fetch progress is sent with a step count of 0 and -1 in place of the record
        // counter.
        report({0, -1, fetched, total});
    }
}

void CancelDatabaseWork() {
    gCancel = true;
}

void ResetDatabaseCancel() {
    gCancel = false;
}

bool DatabaseCancelRequested() {
    return gCancel.load();
}

bool IsSqliteFile(const std::string& path) {
    // The 16 bytes compared include the terminating zero byte of the signature.
    return FileHeader(path, 16) == std::string("SQLite format 3\0", 16);
}

bool IsJetFile(const std::string& path) {
    std::string header = FileHeader(path, 20);
    // The size check keeps compare from throwing when the file is shorter than 20 bytes.
    return header.size() == 20 && (header.compare(4, 15, "Standard Jet DB") == 0 ||
                                   header.compare(4, 15, "Standard ACE DB") == 0);
}

std::string ConnectionStringDataSource(const std::string& connectionString) {
    std::string path;
    const std::string key = "data source=";
    std::string lower = ToLowerAscii(connectionString);
    // The key is searched for in a lowercased copy, but the path is cut from the original so its
    // case is kept. For example, "Provider=X;Data Source=\"pubs.mdb\";" gives pubs.mdb once the
    // blanks and quotes are removed. Without the key, the text before the first semicolon is taken
    // as the path.
    size_t at = lower.find(key);
    if (at != std::string::npos) {
        size_t start = at + key.size();
        size_t end = connectionString.find(';', start);
        path = connectionString.substr(start,
                                       end == std::string::npos ? std::string::npos : end - start);
    } else {
        path = connectionString.substr(0, connectionString.find(';'));
    }
    path = TrimBlanks(path);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty()) throw Error("The database connection names no database file.");
    return NormalisePublicationPath(path);
}

ezDbConnection::~ezDbConnection() {
    // sqlite3_close_v2 lets SQLite finish the close once any statements still open are finalised.
    if (db_) sqlite3_close_v2(db_);
}

int ezDbConnection::Progress(void* self) {
    auto* c = static_cast<ezDbConnection*>(self);
    if (gCancel.load(std::memory_order_relaxed)) {
        c->stop_ = Stop::Cancel;
        // A nonzero return makes SQLite interrupt the running statement, and stop_ records why for
        // StopReason.
        return 1;
    }
    if (std::chrono::steady_clock::now() > c->deadline_) {
        c->stop_ = Stop::Time;
        return 1;
    }
    // steps_ advances by the handler interval, so it counts the steps taken in multiples of 10000.
    c->steps_ += kProgressSteps;
    if (const DatabaseProgressCallback& report = ProgressCallback()) {
        report({c->steps_, c->recordCounter_ ? *c->recordCounter_ : -1, 0, 0});
    }
    return 0;
}

void ezDbConnection::BeginWork() {
    limit_ = DatabaseTimeLimit();
    deadline_ = std::chrono::steady_clock::now() + limit_;
    stop_ = Stop::None;
    steps_ = 0;
}

std::string ezDbConnection::StopReason() const {
    switch (stop_) {
        case Stop::Time: {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g",
                          static_cast<double>(limit_.count()) / 1000);
            return std::string("stopped after ") + seconds +
                   " s (the time limit for database work)";
        }
        case Stop::Cancel:
            return "was cancelled";
        case Stop::None:
            break;
    }
    return {};
}

std::string ezDbConnection::FailureText(const std::string& table) const {
    std::string what = "The query on the table \"" + table + "\" of " + sourcePath_;
    std::string reason = StopReason();
    if (!reason.empty()) return what + " " + reason + ".";
    // A stop reason is used in place of SQLite's own message for the interrupted query.
    return what + " failed: " + sqlite3_errmsg(db_);
}

std::shared_ptr<ezDbConnection> ezDbConnection::OpenSqlite(const std::string& path) {
    std::shared_ptr<ezDbConnection> c(new ezDbConnection());
    c->path_ = path;
    c->sourcePath_ = path;
    int rc =
        sqlite3_open_v2(path.c_str(), &c->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message is then used, otherwise
        // the text for the result code. When the error is thrown, destroying the shared pointer
        // closes that handle.
        std::string why = c->db_ ? sqlite3_errmsg(c->db_) : sqlite3_errstr(rc);
        throw Error("The database " + path + " cannot be opened: " + why);
    }
    sqlite3_extended_result_codes(c->db_, 1);
    sqlite3_busy_timeout(c->db_, 2000);
    RegisterUnicodeMatching(c->db_);
    RegisterRowIdCollector(c->db_);
    // The deadline is set before the handler is installed, so the handler's first call already has
    // a limit to check.
    c->BeginWork();
    sqlite3_progress_handler(c->db_, kProgressSteps, &ezDbConnection::Progress, c.get());
    return c;
}

std::shared_ptr<ezDbConnection> ezDbConnection::Open(const std::string& connectionString,
                                                     const std::vector<ezIndexedField>& indexes) {
    return OpenFile(ConnectionStringDataSource(connectionString), indexes);
}

std::shared_ptr<ezDbConnection> ezDbConnection::OpenFile(
    const std::string& path, const std::vector<ezIndexedField>& indexes) {
    if (!FileExists(path)) throw Error("The database file " + path + " does not exist.");
    if (IsSqliteFile(path)) return OpenSqlite(path);
    if (IsJetFile(path)) {
        std::string copy = CachedMdbCopy(path, UserFolders::FromEnvironment().cache, indexes);
        auto c = OpenSqlite(copy);
        // path_ stays the cached copy while sourcePath_ names the original file, so messages
        // mention the file the publication refers to.
        c->sourcePath_ = path;
        return c;
    }
    throw Error("The file " + path + " is neither a SQLite nor a Jet (.mdb) database.");
}

}  // namespace folia
