#include "dbpages/ez_db_connection.h"

#include <cstring>
#include <fstream>

#include "dbpages/ez_mdb_import.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {

namespace {

std::string FileHeader(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string header(bytes, '\0');
    in.read(header.data(), static_cast<std::streamsize>(bytes));
    header.resize(static_cast<size_t>(in.gcount()));
    return header;
}

}  // namespace

bool IsSqliteFile(const std::string& path) {
    return FileHeader(path, 16) == std::string("SQLite format 3\0", 16);
}

bool IsJetFile(const std::string& path) {
    std::string header = FileHeader(path, 20);
    return header.size() == 20 && (header.compare(4, 15, "Standard Jet DB") == 0 ||
                                   header.compare(4, 15, "Standard ACE DB") == 0);
}

std::string ConnectionStringDataSource(const std::string& connectionString) {
    std::string path;
    const std::string key = "data source=";
    std::string lower = ToLowerAscii(connectionString);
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
    if (db_) sqlite3_close_v2(db_);
}

std::shared_ptr<ezDbConnection> ezDbConnection::OpenSqlite(const std::string& path) {
    std::shared_ptr<ezDbConnection> c(new ezDbConnection());
    c->path_ = path;
    c->sourcePath_ = path;
    int rc =
        sqlite3_open_v2(path.c_str(), &c->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = c->db_ ? sqlite3_errmsg(c->db_) : sqlite3_errstr(rc);
        throw Error("The database " + path + " cannot be opened: " + why);
    }
    sqlite3_extended_result_codes(c->db_, 1);
    sqlite3_busy_timeout(c->db_, 2000);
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
        c->sourcePath_ = path;
        return c;
    }
    throw Error("The file " + path + " is neither a SQLite nor a Jet (.mdb) database.");
}

}  // namespace folia
