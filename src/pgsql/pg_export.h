#pragma once
// Copies a table of a publication's database (a SQLite file, or the SQLite copy of a Jet file)
// into a PostgreSQL database, for `folia-tool db export`.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace folia::pgsql {

// A field that queries search: text fields get an index of their case-folded value (for
// equality and prefix matching), the others a plain one.
struct PgExportField {
    std::string name;
    bool text = false;
};

struct PgExportResult {
    long rows = 0;
    std::string server;  // as messages name it
};

// Replaces the table of that name in the database that `conninfo` names (credentials may be
// given here: this is the publisher's tool) by a copy of the source table: the column types
// follow the declared SQLite types (integer, floating point for currency, timestamp, boolean,
// bytea, text), a one-column primary key stays the primary key, and every field gets its index.
// Runs in one transaction. Throws folia::Error naming the table or the server.
PgExportResult ExportTable(sqlite3* source, const std::string& table,
                           const std::vector<PgExportField>& fields, const std::string& conninfo);

}  // namespace folia::pgsql
