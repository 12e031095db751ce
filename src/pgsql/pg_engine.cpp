/*
 * Connects the database pages to PostgreSQL. A prefix is accepted when it parses as libpq
 * settings; opening a query reads the settings and hands them to a PgRecordset; Inspect checks a
 * table on the server through the shared pool. Keywords dropped from the publication's settings
 * are reported as a debug log line on open and as report notes on inspection.
 */
#include "pgsql/pg_engine.h"

#include <mutex>

#include "pgsql/pg_conninfo.h"
#include "pgsql/pg_dialect.h"
#include "pgsql/pg_pool.h"
#include "pgsql/pg_recordset.h"
#include "support/debug_log.h"

namespace folia::pgsql {

namespace {

std::string IgnoredNote(const std::string& keyword) {
    return "the connection settings give \"" + keyword +
           "\", which is ignored: the user name and password come from the reader's settings, "
           "the environment or libpq's service and password files, never from the publication";
}

}  // namespace

bool PgEngine::Accepts(const std::string& rawPrefix) const {
    return IsPgConnInfo(rawPrefix);
}

const ezSqlDialect& PgEngine::Dialect() const {
    return PgDialect();
}

// Gives a label even for unreadable settings, so describing a source never throws Error.
std::string PgEngine::Describe(const std::string& rawPrefix) const {
    try {
        return ReadPgConnInfo(rawPrefix).server;
    } catch (const Error&) {
        return "(unreadable PostgreSQL settings)";
    }
}

std::shared_ptr<ezRecordset> PgEngine::Open(const std::string& rawPrefix, const ezSqlQuery& query) {
    // Errors from ReadPgConnInfo reach the caller here, unlike in Describe and Inspect.
    PgConnInfo info = ReadPgConnInfo(rawPrefix);
    for (const auto& k : info.ignored)
        DebugLog("Database server " + info.server + ": " + IgnoredNote(k));
    return std::make_shared<PgRecordset>(std::move(info), query);
}

ezDbSourceReport PgEngine::Inspect(const std::string& rawPrefix, const std::string& table) {
    ezDbSourceReport report;
    PgConnInfo info;
    // A settings error is returned in the report with no server named and reachable left as it
    // started.
    try {
        info = ReadPgConnInfo(rawPrefix);
    } catch (const Error& e) {
        report.error = e.what();
        return report;
    }
    report.server = info.server;
    for (const auto& k : info.ignored) report.notes.push_back(IgnoredNote(k));
    try {
        PgPool::Instance().Run(info, [&](PgConnection& c) {
            const std::string what = "Reading the columns of \"" + table + "\"";
            // to_regclass takes the quoted name, so names with capitals or unusual characters
            // resolve. It gives NULL for a missing table, and the queries then return no rows.
            std::vector<PgParam> name{{SqlQuoteName(table), 0}};
            PgResult cols = c.Exec(
                "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 "
                "AND NOT attisdropped ORDER BY attnum",
                name, what);
            // The pool may run this work a second time after a lost connection, so any columns
            // gathered by a first attempt are dropped.
            report.columns.clear();
            for (int i = 0; i < PQntuples(cols.get()); ++i)
                report.columns.push_back(PQgetvalue(cols.get(), i, 0));
            PgResult icu =
                c.Exec("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'", {}, what);
            if (PQntuples(icu.get()) == 0)
                report.notes.push_back(
                    "the server has no ICU collation \"und-x-icu\", which case-insensitive "
                    "matching needs");
            PgResult key = c.Exec(
                "SELECT 1 FROM pg_index WHERE indrelid = to_regclass($1) AND indisprimary AND "
                "indnkeyatts = 1",
                name, what);
            // An empty column list means there is no such table, so the key note is skipped then.
            if (!report.columns.empty() && PQntuples(key.get()) == 0)
                report.notes.push_back("the table \"" + table +
                                       "\" has no one-column primary key: records are paged in "
                                       "the order of their place on disk");
            return 0;
        });
        // Set only after all three queries succeeded.
        report.reachable = true;
    } catch (const Error& e) {
        report.error = e.what();
    }
    return report;
}

void RegisterPgsqlEngine() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterDatabaseEngine(std::make_shared<PgEngine>()); });
}

}  // namespace folia::pgsql
