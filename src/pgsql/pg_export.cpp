#include "pgsql/pg_export.h"

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

#include "dbpages/ez_sql_query.h"
#include "pgsql/pg_conninfo.h"
#include "pgsql/pg_dialect.h"
#include "support/error.h"
#include "support/text.h"

namespace folia::pgsql {

namespace {

enum class Type { Integer, Real, Timestamp, Boolean, Bytea, Text };

struct Column {
    std::string name;
    Type type;
    bool key = false;
};

// Tests run in order on the upper-cased name, and the first match wins. "BIGINT" is Integer,
// "DOUBLE" and "CURRENCY" are Real, and "VARCHAR(40)" and an empty declaration are Text.
Type FromDeclared(const std::string& declared) {
    std::string t = ToUpperAscii(declared);
    auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (t == "BOOLEAN" || t == "BOOL" || t == "YESNO" || t == "BIT") return Type::Boolean;
    if (has("DATE") || has("TIME")) return Type::Timestamp;
    if (has("INT") || t == "COUNTER" || t == "LONG") return Type::Integer;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("CURRENCY") || has("MONEY") ||
        has("NUMERIC") || has("DECIMAL") || t == "SINGLE")
        return Type::Real;
    if (has("BLOB") || has("BINARY") || has("OLE")) return Type::Bytea;
    return Type::Text;
}

// Text is also the fallback for any other value.
const char* PgType(Type t) {
    switch (t) {
        case Type::Integer:
            return "bigint";
        case Type::Real:
            return "double precision";
        case Type::Timestamp:
            return "timestamp";
        case Type::Boolean:
            return "boolean";
        case Type::Bytea:
            return "bytea";
        case Type::Text:
            break;
    }
    return "text";
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Finalizes the statement when the scope ends, on error paths too; sqlite3_finalize ignores a null
// statement.
struct StatementGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

// A value in COPY's text form.
void AppendCopyText(std::string& out, const char* text, size_t size) {
    // Without these escapes, COPY would read a backslash, tab, newline or carriage return as an
    // escape, a column separator or a row end.
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void AppendValue(std::string& out, sqlite3_stmt* st, int i, Type type) {
    int kind = sqlite3_column_type(st, i);
    // \N is COPY's text marker for NULL.
    if (kind == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    if (type == Type::Boolean) {
        bool value;
        if (kind == SQLITE_TEXT) {
            std::string t =
                ToUpperAscii(TrimBlanks(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            // Text counts as false when it is empty, "0", "FALSE" or "NO" after trimming and
            // upper-casing, so " no " gives f and "yes" gives t. A number is true when nonzero.
            value = !(t.empty() || t == "0" || t == "FALSE" || t == "NO");
        } else {
            value = sqlite3_column_double(st, i) != 0;
        }
        out += value ? "t" : "f";
        return;
    }
    // Any blob value, and any value of a bytea column, is written in bytea's hex form.
    if (kind == SQLITE_BLOB || type == Type::Bytea) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        int n = sqlite3_column_bytes(st, i);
        // The doubled backslash survives COPY's own unescaping as \x, the bytea hex prefix. Each
        // byte then gives two digits, e.g. 0xA5 gives "a5".
        out += "\\\\x";
        static const char* hex = "0123456789abcdef";
        for (int k = 0; k < n; ++k) {
            out += hex[bytes[k] >> 4];
            out += hex[bytes[k] & 15];
        }
        return;
    }
    if (kind == SQLITE_INTEGER) {
        out += std::to_string(sqlite3_column_int64(st, i));
        return;
    }
    if (kind == SQLITE_FLOAT) {
        char text[40];
        // 17 significant digits reproduce the double exactly.
        std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(st, i));
        out += text;
        return;
    }
    AppendCopyText(out, reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                   static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

}  // namespace

PgExportResult ExportTable(sqlite3* source, const std::string& table,
                           const std::vector<PgExportField>& fields, const std::string& conninfo) {
    PgExportResult result;
    // The label leaves out credentials. An empty conninfo, which libpq fills from its defaults and
    // the environment, is named as the default server.
    result.server = conninfo.empty() ? "(default server)" : PublishablePgConnInfo(conninfo);
    const std::string quoted = SqlQuoteName(table);

    // The source table's columns.
    std::vector<Column> columns;
    int keys = 0;
    {
        StatementGuard g;
        // pk is the column's place in the primary key, or 0 when it is not part of it. keys counts
        // these, so only a single-column key becomes PRIMARY KEY.
        std::string sql = "SELECT name, type, pk FROM pragma_table_info(?)";
        if (sqlite3_prepare_v2(source, sql.c_str(), -1, &g.stmt, nullptr) != SQLITE_OK)
            throw Error("The table \"" + table + "\" cannot be read: " + sqlite3_errmsg(source));
        sqlite3_bind_text(g.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(g.stmt) == SQLITE_ROW) {
            const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, 1));
            Column c{reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, 0)),
                     FromDeclared(declared ? declared : ""), sqlite3_column_int(g.stmt, 2) > 0};
            keys += c.key ? 1 : 0;
            columns.push_back(std::move(c));
        }
    }
    if (columns.empty()) throw Error("The database has no table \"" + table + "\".");

    std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdb(conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw Error("The database server " + result.server +
                    " cannot be reached: " + TrimBlanks(PQerrorMessage(conn.get())));
    // Notices ("table does not exist, skipping") are not for the publisher.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    auto run = [&](const std::string& sql) {
        Result r(PQexec(conn.get(), sql.c_str()));
        ExecStatusType s = PQresultStatus(r.get());
        // PGRES_COPY_IN is what COPY ... FROM STDIN returns when the server is ready for data.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_COPY_IN)
            throw Error("Copying the table \"" + table + "\" to the database server " +
                        result.server + " failed: " + TrimBlanks(PQerrorMessage(conn.get())));
    };

    std::string create = "CREATE TABLE " + quoted + " (";
    std::string names;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        // A table whose primary key spans two columns gets no primary key at all.
        create += (i ? ", " : "") + SqlQuoteName(c.name) + " " + PgType(c.type) +
                  (c.key && keys == 1 ? " PRIMARY KEY" : "");
        names += (i ? ", " : "") + SqlQuoteName(c.name);
    }
    create += ")";
    // Dropping, creating, copying and indexing all happen in this transaction, so a failure before
    // COMMIT leaves the server's existing table in place once the open transaction is rolled back.
    run("BEGIN");
    run("DROP TABLE IF EXISTS " + quoted);
    run(create);
    run("COPY " + quoted + " (" + names + ") FROM STDIN");

    StatementGuard g;
    // Columns are selected in the same order as the COPY column list, so AppendValue's index i
    // matches columns[i].
    std::string select = "SELECT " + names + " FROM " + quoted;
    if (sqlite3_prepare_v2(source, select.c_str(), -1, &g.stmt, nullptr) != SQLITE_OK)
        throw Error("The table \"" + table + "\" cannot be read: " + sqlite3_errmsg(source));
    std::string buffer;
    auto flush = [&] {
        if (PQputCopyData(conn.get(), buffer.data(), static_cast<int>(buffer.size())) != 1)
            throw Error("Copying the table \"" + table + "\" to the database server " +
                        result.server + " failed: " + TrimBlanks(PQerrorMessage(conn.get())));
        buffer.clear();
    };
    int rc;
    while ((rc = sqlite3_step(g.stmt)) == SQLITE_ROW) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) buffer += '\t';
            AppendValue(buffer, g.stmt, static_cast<int>(i), columns[i].type);
        }
        buffer += '\n';
        ++result.rows;
        // Sends the data in chunks of a little over 1 MiB (1 << 20 bytes), so memory stays bounded
        // on large tables.
        if (buffer.size() > (1u << 20)) flush();
    }
    // Any step result other than a row or SQLITE_DONE is a read error.
    if (rc != SQLITE_DONE)
        throw Error("The table \"" + table + "\" cannot be read: " + sqlite3_errmsg(source));
    if (!buffer.empty()) flush();
    // Ends the COPY data. The COPY's own outcome is then read with PQgetResult.
    if (PQputCopyEnd(conn.get(), nullptr) != 1)
        throw Error("Copying the table \"" + table +
                    "\" failed: " + TrimBlanks(PQerrorMessage(conn.get())));
    {
        // Remaining results are drained until null so the connection accepts the next command.
        Result r(PQgetResult(conn.get()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw Error("Copying the table \"" + table + "\" to the database server " +
                        result.server + " failed: " + TrimBlanks(PQresultErrorMessage(r.get())));
        while (PGresult* more = PQgetResult(conn.get())) PQclear(more);
    }
    for (const auto& f : fields) {
        std::string column = SqlQuoteName(f.name);
        // A text field gets an index on its folded expression with text_pattern_ops, which serves
        // equality and LIKE 'prefix%' whatever the database's collation. Other fields get a plain
        // column index.
        run("CREATE INDEX ON " + quoted + " (" +
            (f.text ? "(" + FoldedColumn(column) + ") text_pattern_ops" : column) + ")");
    }
    run("COMMIT");
    // Gathers planner statistics on the committed table. A failure here throws even though the
    // copy is already committed.
    run("ANALYZE " + quoted);
    return result;
}

}  // namespace folia::pgsql
