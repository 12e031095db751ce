// folia-tool db export PROJECT.ezp --to CONNINFO [--database ID]
// Copies the publication's databases (SQLite files, Jet files through their SQLite copy) into
// tables of a PostgreSQL database, with an index on every queried field, and prints the
// connection prefix to store in the sources file for each.

#include <iostream>
#include <memory>

#include "cli/cli_registry.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ezdb_sources.h"
#include "pgsql/pg_conninfo.h"
#include "pgsql/pg_export.h"
#include "support/error.h"

namespace folia::cli {
namespace {

struct ExportOptions {
    std::string project;
    std::string to;
    std::string database;
};

void Export(const ExportOptions& o) {
    LoadProjectForTool(o.project);
    const std::string prefix = pgsql::PublishablePgConnInfo(o.to);
    // The prefix is all a reader gets: it must name the server or the database.
    if (!pgsql::IsPgConnInfo(prefix))
        throw Error("The target \"" + prefix +
                    "\" names no server or database (host=, dbname= or service=) that readers "
                    "could find without credentials.");
    int copied = 0;
    for (const auto& db : CurrentSources().Databases()) {
        const std::string id = std::to_string(db->ID);
        if (!o.database.empty() && id != o.database) continue;
        const std::string name = "database " + id + " (" + db->Name + ")";
        if (db->Engine()) {
            std::cout << name << ": on a database server already, skipped\n";
            continue;
        }
        std::vector<ezIndexedField> indexed;
        std::vector<pgsql::PgExportField> fields;
        for (const auto& f : db->Fields) {
            bool text = f->TypeCode() == kFieldTypeText;
            indexed.push_back({db->TableName, f->Name, text});
            fields.push_back({f->Name, text});
        }
        auto source = ezDbConnection::OpenFile(db->DatabaseFilePath(), indexed);
        auto result = pgsql::ExportTable(source->Handle(), db->TableName, fields, o.to);
        std::cout << name << ": " << result.rows << " records copied to the table \""
                  << db->TableName << "\" on " << result.server << "\n"
                  << "  ezdbConnectionString: " << prefix << "\n";
        ++copied;
    }
    if (!o.database.empty() && copied == 0)
        throw Error("The publication has no database file with the ID \"" + o.database + "\".");
    if (copied > 0)
        std::cout << "Put the prefix into the database's ezdbConnectionString in "
                  << CurrentSources().FilePath()
                  << "; readers give their user name and password themselves.\n";
}

const bool registered = RegisterCommand([](CLI::App& app, int&) {
    auto* db = app.add_subcommand("db", "Databases of a publication");
    db->require_subcommand(1);
    auto* exp = db->add_subcommand(
        "export", "Copy the publication's databases into tables of a PostgreSQL database");
    auto o = std::make_shared<ExportOptions>();
    exp->add_option("PROJECT", o->project, "The project file (.ezp)")->required();
    exp->add_option("--to", o->to,
                    "The target database: a postgresql:// address or a libpq keyword string")
        ->required();
    exp->add_option("--database", o->database, "Only the database with this ID");
    exp->callback([o] { Export(*o); });
});

}  // namespace
}  // namespace folia::cli
