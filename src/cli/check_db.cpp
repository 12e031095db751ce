// The database checks of `folia-tool check`: every database of the sources file opens (a server
// source: the server answers) and has its table, fields and image-set columns; every page
// definition in the library names a known database, known fields and image sets, and a page that
// has the bound elements. Also the loader steps that read the database sources and the replacement
// words for the tool.

#include <filesystem>
#include <set>

#include "cli/cli_registry.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_db_engine.h"
#include "dbpages/ez_html_document.h"
#include "dbpages/ez_rep_words.h"
#include "dbpages/ez_result.h"
#include "dbpages/ez_sql_query.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"
#include "support/code_page.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia::cli {
namespace {

// Runs while static objects are initialised, so the tool's loader has its database-source and
// replacement-word steps without any setup call; the console interface is static so the lambda can
// use it without capturing it, and it lives for the whole program.
const bool stepsInstalled = [] {
    static ConsoleUserInterface ui;
    ToolLoadSteps().loadDatabaseSources = [](const ProjectSettings& p) {
        LoadDatabaseSources(p, &ui);
    };
    ToolLoadSteps().loadReplacementWords = [](const ProjectSettings& p) {
        LoadReplacementWords(p);
    };
    return true;
}();

// Column names (lower case) of each database's table, empty when it could not be read.
using Columns = std::set<std::string>;

// The columns of a database file's table.
Columns FileColumns(const ezdb& db, const std::string& where, CheckReport& report) {
    // An empty set is returned whenever the database cannot be opened or the table cannot be read,
    // and callers take empty to mean that their column checks are skipped.
    Columns columns;
    std::shared_ptr<ezDbConnection> connection;
    // A failure to open the file is reported as one problem instead of ending the check run.
    try {
        connection = ezDbConnection::OpenFile(db.DatabaseFilePath());
    } catch (const Error& e) {
        report.Problem(where + ": " + e.what());
        return columns;
    }
    sqlite3_stmt* st = nullptr;
    // LIMIT 0 returns no rows, but the prepared statement still carries the table's column names,
    // which is all the check needs.
    std::string sql = "SELECT * FROM " + SqlQuoteName(db.TableName) + " LIMIT 0";
    if (sqlite3_prepare_v2(connection->Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        report.Problem(where + ": the table \"" + db.TableName + "\" cannot be read from " +
                       db.DatabaseFilePath() + ": " + sqlite3_errmsg(connection->Handle()));
    } else {
        // Names are lowered so that later lookups ignore ASCII case, e.g. a field "Title" matches
        // a column "TITLE".
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            columns.insert(ToLowerAscii(sqlite3_column_name(st, i)));
    }
    // Finalizing the null statement left by a failed preparation is a harmless no-op in SQLite, so
    // this runs on both paths.
    sqlite3_finalize(st);
    return columns;
}

// The columns of a server source's table: whether the server answers and has the table.
Columns ServerColumns(const ezdb& db, ezDbEngine& engine, const std::string& where,
                      CheckReport& report) {
    Columns columns;
    ezDbSourceReport found = engine.Inspect(db.RawConnectionString(), db.TableName);
    const std::string on = where + ", " + engine.Name() + " server " + found.server;
    // Notes from the inspection are reported as problems even when the server is reachable.
    for (const auto& note : found.notes) report.Problem(on + ": " + note);
    if (!found.reachable) {
        report.Problem(on + ": " + found.error);
        return columns;
    }
    // A reachable server that returns no columns is taken to lack the table.
    if (found.columns.empty()) {
        report.Problem(on + ": the server has no table \"" + db.TableName + "\"");
        return columns;
    }
    report.Info(on + ": reachable, table \"" + db.TableName + "\" with " +
                std::to_string(found.columns.size()) + " columns");
    for (const auto& c : found.columns) columns.insert(ToLowerAscii(c));
    return columns;
}

Columns TableColumns(const ezdb& db, CheckReport& report) {
    const std::string where = CurrentSources().FilePath() + ": database \"" +
                              std::to_string(db.ID) + "\" (" + db.Name + ")";
    // A database with an engine is a server source; one without is a database file read through
    // SQLite.
    ezDbEngine* engine = db.Engine();
    Columns columns =
        engine ? ServerColumns(db, *engine, where, report) : FileColumns(db, where, report);
    // When the table could not be read, that is already reported, so the per-field and
    // per-image-set checks are skipped instead of reporting every field as absent.
    if (columns.empty()) return columns;
    for (const auto& f : db.Fields) {
        if (!columns.count(ToLowerAscii(f->Name)))
            report.Problem(where + ": the field \"" + f->Name + "\" is not a column of \"" +
                           db.TableName + "\"");
        // Only the five listed type codes can be searched; any other code is reported, whether or
        // not the column exists.
        int type = f->TypeCode();
        if (type != kFieldTypeInteger && type != kFieldTypeCurrency && type != kFieldTypeDate &&
            type != kFieldTypeBoolean && type != kFieldTypeText)
            report.Problem(where + ": the field \"" + f->Name + "\" has the type code \"" +
                           f->FieldType + "\", which cannot take part in a search");
    }
    // Each image set must draw on a column of the table, compared in lower case.
    for (const auto& s : db.ImageSets)
        if (!columns.count(ToLowerAscii(s->AssocFieldName)))
            report.Problem(where + ": the image set \"" + s->ID + "\" uses the field \"" +
                           s->AssocFieldName + "\", which is not a column of \"" + db.TableName +
                           "\"");
    return columns;
}

void CheckDefinition(const ProjectSettings& project, const std::string& path,
                     std::map<std::string, Columns>& columns, CheckReport& report) {
    ezcObject def;
    def.SetLibraryFolder(project.LibraryFolder);
    def.SetTempFolder(project.TempFolder);
    try {
        def.OpenFromFile(path);
    } catch (const Error& e) {
        report.Problem(e.what());
        return;
    }
    // A definition bound to no database has nothing to check here.
    if (def.EZDBid.empty()) return;
    const ezdb* db = CurrentSources().Databases().item(def.EZDBid);
    if (!db) {
        report.Problem(path + ": the database \"" + def.EZDBid + "\" is not in " +
                       CurrentSources().FilePath());
        return;
    }
    // The map is keyed by the database ID as text; operator[] yields an empty set for an ID the
    // map lacks, and an empty set switches off the column checks below.
    const Columns& cols = columns[def.EZDBid];
    std::vector<std::string> ids;  // element ids the page must have
    for (const auto& e : def.HTMLFormElements) {
        if (e->AssocDBFieldName.empty()) continue;
        ids.push_back(e->ID);
        if (!db->Fields.FieldExists(e->AssocDBFieldName))
            report.Problem(path + ": the form element \"" + e->ID + "\" feeds the field \"" +
                           e->AssocDBFieldName + "\", which the database \"" + def.EZDBid +
                           "\" does not list");
    }
    // Any result cell means the page also needs the repeating parent element "ezParentRepeat",
    // besides each cell's own id.
    if (def.ResultCells.Count() > 0) ids.push_back("ezParentRepeat");
    for (const auto& c : def.ResultCells) {
        ids.push_back(c->ID);
        // Column checks need a readable table, so they are skipped when cols is empty.
        if (!c->AssocEZDBF.empty() && !cols.empty() && !cols.count(ToLowerAscii(c->AssocEZDBF)))
            report.Problem(path + ": the result cell \"" + c->ID + "\" shows the column \"" +
                           c->AssocEZDBF + "\", which the table \"" + db->TableName + "\" lacks");
        if (c->IsImageCell && !db->ImageSets.item(c->ImageSetID))
            report.Problem(path + ": the result cell \"" + c->ID + "\" names the image set \"" +
                           c->ImageSetID + "\", which the database \"" + def.EZDBid + "\" lacks");
    }
    // Without bound elements the page itself is not looked at.
    if (ids.empty()) return;
    std::string page;
    try {
        page = ResolvePublicationPath(
            project.LibraryFolder,
            RelativePagePath(def.AssocHTMLRelativePath, def.AssocHTMLFileName));
    } catch (const Error& e) {
        report.Problem(path + ": " + e.what());
        return;
    }
    if (!FileExists(page)) {
        report.Problem(path + ": the page " + page + " does not exist");
        return;
    }
    if (def.assocEncrypted) return;  // an enciphered page is read only by the reader
    // The page text is converted to UTF-8 before it is parsed, so ids are looked for in the
    // decoded document.
    ezHtmlDocument doc(PageTextToUtf8(ffgetFileAsString(page)));
    for (const auto& id : ids)
        if (!doc.FindById(id))
            report.Problem(page + ": no element with the id \"" + id + "\", which " + path +
                           " binds");
}

const bool registered =
    RegisterCheck("database pages", [](const ProjectSettings& project, CheckReport& report) {
        // The columns of each database are read once, up front, so that every definition bound to
        // the same database reuses them.
        std::map<std::string, Columns> columns;
        long databases = 0, pages = 0;
        for (const auto& db : CurrentSources().Databases()) {
            ++databases;
            columns[std::to_string(db->ID)] = TableColumns(*db, report);
        }
        std::error_code ec;
        std::vector<std::string> files;
        // Iteration stops quietly at the first filesystem error; the extension is compared in
        // lower case, so ".EZC" files count too.
        for (auto it = std::filesystem::recursive_directory_iterator(project.LibraryFolder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && ToLowerAscii(it->path().extension().string()) == ".ezc")
                files.push_back(it->path().string());
        // Sorting makes the order of reported problems independent of the order in which the
        // directory is walked.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            ++pages;
            CheckDefinition(project, f, columns, report);
        }
        report.Info("Databases: " + std::to_string(databases) +
                    ", page definitions: " + std::to_string(pages));
    });

}  // namespace
}  // namespace folia::cli
