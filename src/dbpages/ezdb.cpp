/*
 * Composes each database's connection string and file path, turns the fields' current Data into
 * one statement in its engine's dialect (SQLite's when no engine matches), and opens the result
 * through the engine or as a local file. EZDBs owns the databases in insertion order. It keeps an
 * ID-text index and a key list that runs parallel to the items, and removing a database also
 * deletes its folder under the library. Callers set field Data, run RunQuery or SetupRegSearch,
 * and reset the fields with ClearFieldData between submissions.
 */
#include "dbpages/ezdb.h"

#include <algorithm>

#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_db_engine.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/reader_settings.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// Describes each field for the file connection; only fields whose type code is the text code 202
// are flagged as text, so a FieldType that fails to parse counts as not text.
std::vector<ezIndexedField> IndexedFields(const ezdb& db) {
    std::vector<ezIndexedField> list;
    for (const auto& f : db.Fields)
        list.push_back({db.TableName, f->Name, f->TypeCode() == kFieldTypeText});
    return list;
}

// The state folder is created first when it is absent, so the trace file always has a folder to go
// into.
void WriteLastQuery(const std::string& text) {
    UserFolders folders = UserFolders::FromEnvironment();
    if (!FolderExists(folders.state)) folders.Ensure();
    WriteTraceFile(JoinPath(folders.state, "qstring.txt"), text);
}

}  // namespace

std::string DatabasePassword() {
    return ReaderSettings::Instance().Get("Database", "Password", "rbkmo");
}

// Example: ID 3, FileName "a.mdb" and LibraryFolder "C:\lib" give the raw prefix, then
// "C:\lib\db\ezdb3\a.mdb", then the password clause and the password.
std::string ezdb::ConnectionString() const {
    return rawConnectionString_ + LibraryFolder + "\\db\\ezdb" + std::to_string(ID) + "\\" +
           FileName + kPasswordClause + DatabasePassword();
}

std::string ezdb::DatabaseFilePath() const {
    // The path the composed connection string names (between the raw prefix and the password
    // clause), resolved as any other publication path: it may not leave the library folder.
    try {
        return ResolvePublicationPath(LibraryFolder,
                                      "db\\ezdb" + std::to_string(ID) + "\\" + FileName);
    } catch (const Error& e) {
        // Wraps the resolver's message with the database's ID and name, so the error says which
        // record of the sources file is at fault.
        throw Error("The database \"" + std::to_string(ID) + "\" (" + Name + ") names its file \"" +
                    FileName + "\", which is refused: " + e.what());
    }
}

void ezdb::ClearFieldData() {
    for (auto& f : Fields) {
        f->Data.clear();
        f->SearchIns.clear();
        f->SearchData.clear();
    }
}

ezDbEngine* ezdb::Engine() const {
    return FindDatabaseEngine(rawConnectionString_);
}

// One criterion per field, in field order; the dialect comes from the engine matched by the raw
// connection string, or SQLite's when none matches.
ezSqlQuery ezdb::BuildQuery() const {
    const ezDbEngine* engine = Engine();
    const ezSqlDialect& dialect = engine ? engine->Dialect() : SqliteDialect();
    std::vector<ezSqlCriterion> criteria;
    criteria.reserve(static_cast<size_t>(Fields.Count()));
    for (const auto& f : Fields) criteria.push_back(BuildFieldCriterion(*f, TableName, dialect));
    return BuildSelectQuery(TableName, criteria);
}

std::string ezdb::GetQueryString() const {
    std::string text = BuildQuery().text;
    DebugLog("Query String:  " + text);
    return text;
}

// A matching engine takes the whole raw string. A raw string that names a server but has no engine
// is refused rather than read as a file. Anything else opens the database file at the resolved
// path.
std::shared_ptr<ezRecordset> ezdb::Open(const ezSqlQuery& query) const {
    if (ezDbEngine* engine = Engine()) return engine->Open(rawConnectionString_, query);
    if (NamesDatabaseServer(rawConnectionString_))
        throw Error("The database \"" + std::to_string(ID) + "\" (" + Name +
                    ") is on a database server that this program has no engine for.");
    auto connection = ezDbConnection::OpenFile(DatabaseFilePath(), IndexedFields(*this));
    return std::make_shared<ezSqliteRecordset>(std::move(connection), query);
}

std::shared_ptr<ezRecordset> ezdb::RunQuery() const {
    ezSqlQuery query = BuildQuery();
    DebugLog("Query String:  " + query.text);
    // The text is written before the error check, so the last-query file holds even a statement
    // that is then refused.
    WriteLastQuery(query.text);
    if (!query.error.empty()) throw Error(query.error);
    return Open(query);
}

std::shared_ptr<ezRecordset> ezdb::SetupRegSearch(const std::string& sCountyName) const {
    const ezDbEngine* engine = Engine();
    // Uses the same dialect choice as BuildQuery.
    return Open(BuildRegisteredSearchQuery(TableName, sCountyName,
                                           engine ? engine->Dialect() : SqliteDialect()));
}

ezdb* EZDBs::item(const std::string& key) {
    // The empty key is refused before the lookup.
    if (key.empty()) return nullptr;
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

const ezdb* EZDBs::item(const std::string& key) const {
    if (key.empty()) return nullptr;
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

ezdb& EZDBs::Add(const std::string& idText, const std::string& sName, const std::string& sConnect,
                 const std::string& sTable, const std::optional<std::string>& sDescription,
                 const std::string& fileName) {
    auto parsed = ParseLong(TrimBlanks(idText));
    // The trimmed text must parse as a long and fit in 32 bits; for example "4294967296" parses
    // but is refused.
    if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX)
        throw Error("The database ID \"" + idText + "\" is not a whole number.");
    // The duplicate check and the index both use idText as given, not the trimmed text.
    if (index_.count(idText)) throw Error("The database ID \"" + idText + "\" is listed twice.");
    auto db = std::make_unique<ezdb>();
    db->ID = static_cast<int32_t>(*parsed);
    db->SetConnectionString(sConnect);
    db->Name = sName;
    db->TableName = sTable;
    db->FileName = fileName;
    db->Description = sDescription ? *sDescription : sName;
    db->LibraryFolder = libraryFolder_;
    // The reference stays valid after the push, because the vector moves the owning pointer and
    // not the object itself.
    ezdb& ref = *db;
    items_.push_back(std::move(db));
    index_.emplace(idText, &ref);
    keys_.push_back(idText);
    return ref;
}

void EZDBs::Remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw Error("There is no database with the ID \"" + key + "\".");
    ezdb* db = it->second;
    DeleteFolder(JoinPath(JoinPath(libraryFolder_, "db"), "ezdb" + std::to_string(db->ID)));
    // items_ and keys_ are filled together in Add, so the position of the database in items_ is
    // also the position of its key.
    size_t pos = static_cast<size_t>(
        std::find_if(items_.begin(), items_.end(), [&](auto& p) { return p.get() == db; }) -
        items_.begin());
    items_.erase(items_.begin() + static_cast<long>(pos));
    keys_.erase(keys_.begin() + static_cast<long>(pos));
    index_.erase(it);
}

}  // namespace folia
