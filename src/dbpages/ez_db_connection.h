#pragma once
// The database access layer behind a composed connection string. The data source named by the
// string is opened read-only: a SQLite file directly, a Jet file (.mdb) through a SQLite copy
// that is imported once into the per-user cache and refreshed when the source changes.

#include <sqlite3.h>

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
    // The file the connection reads (the cached copy for a Jet file).
    const std::string& Path() const { return path_; }
    // The file the connection string names.
    const std::string& SourcePath() const { return sourcePath_; }

  private:
    ezDbConnection() = default;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string sourcePath_;
};

// True when the file starts with the SQLite header / with a Jet header.
bool IsSqliteFile(const std::string& path);
bool IsJetFile(const std::string& path);

}  // namespace folia
