/*
 * Converts a Jet database into a SQLite file with mdbtools. ImportMdbToSqlite opens the Jet file,
 * reads its catalog and hands each user table to CopyTable. CopyTable creates the table, converts
 * every row column by column from the bound text or the raw page bytes, and adds the requested
 * indexes. The work goes into a temporary file inside a single transaction, together with a
 * folia_import row holding the source path and its stamp, and is then renamed into place.
 * CachedMdbCopy names the copy in the cache and imports again only when the stored stamp differs
 * from the source's current one.
 */
#include "dbpages/ez_mdb_import.h"

#include <mdbtools.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "dbpages/ez_sql_query.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {

namespace {

// Longer memo values than this are cut by libmdb; the importer reports them.
constexpr size_t kBindSize = 256 * 1024;

// Opens the copy read-write, creating it if needed. Both the constructor and Exec throw Error with
// SQLite's message, so callers never check result codes; on a failed open the half-made handle is
// closed before throwing.
class SqliteFile {
  public:
    explicit SqliteFile(const std::string& path) : path_(path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw Error("The database copy " + path + " cannot be written: " + why);
        }
    }
    ~SqliteFile() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            std::string why = msg ? msg : "";
            sqlite3_free(msg);
            throw Error("The database copy " + path_ + " cannot be written: " + why);
        }
    }
    sqlite3* get() const { return db_; }

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

// Finalises on scope exit, including when a bind or step throws.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Maps Jet column types to declared SQLite type names; types not listed, text among them, become
// "TEXT".
const char* DeclaredType(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
            return "BOOLEAN";
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return "INTEGER";
        case MDB_MONEY:
            return "CURRENCY";
        case MDB_FLOAT:
        case MDB_DOUBLE:
            return "REAL";
        case MDB_DATETIME:
            return "DATETIME";
        case MDB_NUMERIC:
            return "NUMERIC";
        case MDB_OLE:
        case MDB_BINARY:
            return "BLOB";
        case MDB_MEMO:
            return "MEMO";
        default:
            return "TEXT";
    }
}

// Days since 1899-12-30 (negative values keep a positive time of day) as "yyyy-mm-dd hh:mm:ss".
std::string JetDateToIso(double value) {
    // For -1.25: whole is -1, fraction 0.25, seconds 21600, days -1, giving the day before the
    // epoch at 06:00:00.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    long long seconds = std::llround(fraction * 86400.0);
    long long days = static_cast<long long>(whole);
    // A fraction that rounds to a full day, such as 0.9999999, rolls over to the next day (or the
    // previous one for negative values) with seconds set to 0.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value < 0 ? -1 : 1;
    }
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    long long z = days - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    // Large enough for six long long fields and the separators.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d,
                  seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return buf;
}

// Reads eight bytes little-endian, with p[0] the lowest: bytes 10 27 00 00 00 00 00 00 give 0x2710
// = 10000.
int64_t RawInt64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Frees the table definition on every exit from CopyTable, thrown errors included.
struct TableCopy {
    MdbTableDef* table = nullptr;
    ~TableCopy() {
        if (table) mdb_free_tabledef(table);
    }
};

void CopyTable(MdbHandle* mdb, MdbCatalogEntry* entry, SqliteFile& out,
               const std::vector<ezIndexedField>& indexes, ezMdbImportReport& report,
               const std::string& mdbPath) {
    TableCopy copy;
    copy.table = mdb_read_table(entry);
    std::string tableName = entry->object_name;
    // An unreadable table is reported and skipped; the import goes on with the rest.
    if (!copy.table) {
        report.warnings.push_back("table \"" + tableName + "\" could not be read");
        return;
    }
    MdbTableDef* table = copy.table;
    mdb_read_columns(table);
    // Columns are read and the table rewound before binding, so the first fetch gives the first
    // row.
    mdb_rewind_table(table);

    const unsigned int n = table->num_cols;
    std::vector<MdbColumn*> cols(n);
    // Each column gets a kBindSize buffer and a length slot, bound by its 1-based number; every
    // mdb_fetch_row refills them.
    std::vector<std::unique_ptr<char[]>> buffers(n);
    std::vector<int> lengths(n, 0);
    // Names go through SqlQuoteName, so Jet names with blanks or keywords stay valid.
    std::string create = "CREATE TABLE " + SqlQuoteName(tableName) + " (";
    std::string insert = "INSERT INTO " + SqlQuoteName(tableName) + " VALUES (";
    for (unsigned int i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        buffers[i] = std::make_unique<char[]>(kBindSize);
        mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].get(), &lengths[i]);
        create +=
            (i ? ", " : "") + SqlQuoteName(cols[i]->name) + " " + DeclaredType(cols[i]->col_type);
        insert += i ? ", ?" : "?";
    }
    // The table must exist before the INSERT can be prepared.
    out.Exec(create + ")");
    Statement ins;
    if (sqlite3_prepare_v2(out.get(), (insert + ")").c_str(), -1, &ins.stmt, nullptr) != SQLITE_OK)
        throw Error("The table \"" + tableName + "\" of " + mdbPath +
                    " cannot be copied: " + sqlite3_errmsg(out.get()));

    long rows = 0;
    // Limits the truncation warning to once per column, not once per row.
    std::vector<bool> truncatedReported(n, false);
    while (mdb_fetch_row(table)) {
        ++rows;
        for (unsigned int i = 0; i < n; ++i) {
            MdbColumn* col = cols[i];
            int p = static_cast<int>(i + 1);
            int len = lengths[i];
            const char* text = buffers[i].get();
            switch (col->col_type) {
                case MDB_BOOL:
                    // Yes/no is never null; the bound text is "0" or "1".
                    sqlite3_bind_int(ins.stmt, p, (len > 0 && text[0] != '0') ? 1 : 0);
                    break;
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT:
                    if (len == 0)
                        sqlite3_bind_null(ins.stmt, p);
                    else
                        sqlite3_bind_int64(ins.stmt, p, std::strtoll(text, nullptr, 10));
                    break;
                // Money is read from the raw page bytes at the value's start and scaled down by
                // 10000, so raw 123450000 becomes 12345.0. The bound length serves only as the
                // null test.
                case MDB_MONEY:
                    if (len == 0)
                        sqlite3_bind_null(ins.stmt, p);
                    else
                        sqlite3_bind_double(
                            ins.stmt, p,
                            static_cast<double>(RawInt64(mdb->pg_buf + col->cur_value_start)) /
                                10000.0);
                    break;
                case MDB_DOUBLE:
                    if (len == 0)
                        sqlite3_bind_null(ins.stmt, p);
                    else
                        sqlite3_bind_double(ins.stmt, p,
                                            mdb_get_double(mdb->pg_buf, col->cur_value_start));
                    break;
                case MDB_FLOAT:
                    if (len == 0)
                        sqlite3_bind_null(ins.stmt, p);
                    else {
                        float f;
                        // Copies byte-wise, because the value's page offset has no alignment
                        // guarantee.
                        std::memcpy(&f, mdb->pg_buf + col->cur_value_start, sizeof f);
                        sqlite3_bind_double(ins.stmt, p, static_cast<double>(f));
                    }
                    break;
                case MDB_DATETIME:
                    if (len == 0)
                        sqlite3_bind_null(ins.stmt, p);
                    else {
                        std::string iso =
                            JetDateToIso(mdb_get_double(mdb->pg_buf, col->cur_value_start));
                        // SQLITE_TRANSIENT makes SQLite copy iso, which is destroyed at the end of
                        // this block.
                        sqlite3_bind_text(ins.stmt, p, iso.c_str(), -1, SQLITE_TRANSIENT);
                    }
                    break;
                case MDB_OLE: {
                    if (len == 0) {
                        sqlite3_bind_null(ins.stmt, p);
                        break;
                    }
                    size_t size = 0;
                    // OLE data is read in full by mdbtools rather than from the bound buffer; a
                    // failed read stores NULL without a warning.
                    void* data = mdb_ole_read_full(mdb, col, &size);
                    if (data) {
                        sqlite3_bind_blob64(ins.stmt, p, data, size, SQLITE_TRANSIENT);
                        free(data);
                    } else {
                        sqlite3_bind_null(ins.stmt, p);
                    }
                    break;
                }
                default:
                    if (len == 0) {
                        sqlite3_bind_null(ins.stmt, p);
                    } else {
                        // A length that fills the buffer is taken as a cut value. The text is
                        // bound with its explicit length.
                        if (static_cast<size_t>(len) >= kBindSize - 1 && !truncatedReported[i]) {
                            truncatedReported[i] = true;
                            report.warnings.push_back("values of \"" + tableName + "\".\"" +
                                                      col->name + "\" longer than " +
                                                      std::to_string(kBindSize - 1) +
                                                      " bytes are cut");
                        }
                        sqlite3_bind_text(ins.stmt, p, text, len, SQLITE_TRANSIENT);
                    }
                    break;
            }
        }
        // A failing row aborts the whole import. Reset and clear_bindings make sure no value of
        // this row carries into the next.
        if (sqlite3_step(ins.stmt) != SQLITE_DONE)
            throw Error("The table \"" + tableName + "\" of " + mdbPath +
                        " cannot be copied: " + sqlite3_errmsg(out.get()));
        sqlite3_reset(ins.stmt);
        sqlite3_clear_bindings(ins.stmt);
    }
    // Indexes on the fields the sources file lists for this table.
    int counter = 0;
    for (const auto& ix : indexes) {
        if (!EqualsIgnoreCaseAscii(ix.table, tableName)) continue;
        for (unsigned int i = 0; i < n; ++i) {
            if (!EqualsIgnoreCaseAscii(cols[i]->name, ix.field)) continue;
            // NOCASE is chosen from the column's Jet type (text or memo).
            bool text = cols[i]->col_type == MDB_TEXT || cols[i]->col_type == MDB_MEMO;
            out.Exec("CREATE INDEX " +
                     SqlQuoteName("ezix_" + tableName + "_" + std::to_string(++counter)) + " ON " +
                     SqlQuoteName(tableName) + " (" + SqlQuoteName(cols[i]->name) +
                     (text ? " COLLATE NOCASE" : "") + ")");
        }
    }
    // Only tables copied in full are listed.
    report.tables.push_back(tableName);
}

// Builds "size:seconds.nanoseconds" of the modification time, then one "|table.field" per index
// (":t" for text), e.g. "4096:12.5|Orders.Name:t". A change in the file or in the index list
// therefore changes the stamp; a missing file gives "".
std::string SourceStamp(const std::string& path, const std::vector<ezIndexedField>& indexes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    std::string stamp = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    for (const auto& ix : indexes) stamp += "|" + ix.table + "." + ix.field + (ix.text ? ":t" : "");
    return stamp;
}

// Gives "" when the copy cannot be opened or has no folia_import row. The handle is closed even
// after a failed open, since the open may still allocate one.
std::string StoredStamp(const std::string& copy) {
    sqlite3* db = nullptr;
    std::string stamp;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT stamp FROM folia_import", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            stamp = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return stamp;
}

}  // namespace

ezMdbImportReport ImportMdbToSqlite(const std::string& mdbPath, const std::string& target,
                                    const std::vector<ezIndexedField>& indexes) {
    ezMdbImportReport report;
    MdbHandle* mdb = mdb_open(mdbPath.c_str(), MDB_NOFLAGS);
    if (!mdb) throw Error("The Jet database " + mdbPath + " cannot be read.");
    // Closes the Jet handle on every return and throw below.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> guard(mdb, &mdb_close);
    // Must equal the per-column buffer size allocated in CopyTable, or fetched values could
    // overrun the buffers.
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw Error("The Jet database " + mdbPath + " has no readable table list.");

    // Writing to a temporary path and renaming means the target never holds a half-written copy;
    // any leftover from an earlier run is removed first.
    std::string temp = WriterTemporaryPath(target);
    DeleteFile(temp, true);
    try {
        SqliteFile out(temp);
        // The whole import is one transaction, committed at the end; a failure leaves only the
        // temporary file, which the catch below deletes.
        out.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            // Skips non-table catalog entries and system tables.
            if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
            CopyTable(mdb, entry, out, indexes, report, mdbPath);
        }
        // This row is what StoredStamp reads when deciding whether the copy is current.
        out.Exec("CREATE TABLE folia_import (source TEXT, stamp TEXT)");
        Statement st;
        sqlite3_prepare_v2(out.get(), "INSERT INTO folia_import VALUES (?, ?)", -1, &st.stmt,
                           nullptr);
        // Uses the same stamp function as CachedMdbCopy, so the two stamps compare equal while the
        // source is unchanged.
        std::string stamp = SourceStamp(mdbPath, indexes);
        sqlite3_bind_text(st.stmt, 1, mdbPath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st.stmt, 2, stamp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st.stmt);
        out.Exec("COMMIT");
    } catch (...) {
        // By the time this runs, `out` has gone out of scope, so the file is closed before it is
        // deleted.
        DeleteFile(temp, true);
        throw;
    }
    // The rename replaces an existing older copy at the target.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        DeleteFile(temp, true);
        throw Error("The database copy " + target + " cannot be written.");
    }
    return report;
}

std::string CachedMdbCopy(const std::string& mdbPath, const std::string& cacheFolder,
                          const std::vector<ezIndexedField>& indexes) {
    std::string folder = JoinPath(cacheFolder, "databases");
    std::error_code ec;
    // Errors are ignored here; the FolderExists check decides.
    std::filesystem::create_directories(folder, ec);
    if (!FolderExists(folder))
        throw Error("The database cache folder " + folder + " cannot be created.");
    char hash[32];
    // The path's hash as 16 zero-padded hex digits keeps apart sources that share a base name in
    // different folders.
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(mdbPath));
    std::string copy = JoinPath(
        folder, std::string(hash) + "-" + CleanName(GetBaseName(mdbPath), false, "-_") + ".sqlite");
    std::string stamp = SourceStamp(mdbPath, indexes);
    // Imports again when the copy is missing or its stamp differs; the import report is discarded
    // here.
    if (FileExists(copy) && StoredStamp(copy) == stamp) return copy;
    ImportMdbToSqlite(mdbPath, copy, indexes);
    return copy;
}

}  // namespace folia
