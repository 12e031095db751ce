/*
 * Connects the page definitions' database calls to the database objects. Each call looks up a
 * database by its ID text in either the injected sources or the program's current ones, and then
 * hands the work to that ezdb. Column values come from the recordset, and replacement words come
 * from the injected word list or the current one. A single static instance is registered as the
 * program's seam.
 */
#include "dbpages/ezdb_seam.h"

#include "dbpages/ez_recordset.h"
#include "dbpages/ez_rep_words.h"
#include "dbpages/ezdb_sources.h"
#include "support/error.h"

namespace folia {

ezdb& ezdbSeam::Database(const std::string& dbId) {
    // When no sources are injected, the current sources are fetched on every call, so a later
    // LoadDatabaseSources that replaces them is picked up.
    ezdbSources& sources = sources_ ? *sources_ : CurrentSources();
    ezdb* db = sources.Databases().item(dbId);
    if (!db)
        throw Error("The publication has no database with the ID \"" + dbId + "\" (" +
                    kDatabaseSourcesFile + ").");
    return *db;
}

void ezdbSeam::CopyFieldData(const std::string& dbId, const std::string& fieldName,
                             const std::string& data, const std::string& searchInstructions,
                             const std::string& instructionData) {
    ezdb& db = Database(dbId);
    ezdbField* field = db.Fields.Find(fieldName);
    if (!field)
        throw Error("The database \"" + dbId + "\" (" + db.Name + ") has no field \"" + fieldName +
                    "\".");
    // All three values are replaced together, so values left over from an earlier submission do
    // not survive.
    field->Data = data;
    field->SearchIns = searchInstructions;
    field->SearchData = instructionData;
}

void ezdbSeam::ClearFieldData(const std::string& dbId) {
    Database(dbId).ClearFieldData();
}

std::shared_ptr<ezRecordset> ezdbSeam::RunQuery(const std::string& dbId) {
    return Database(dbId).RunQuery();
}

std::shared_ptr<ezRecordset> ezdbSeam::SetupRegSearch(const std::string& dbId,
                                                      const std::string& countyName) {
    return Database(dbId).SetupRegSearch(countyName);
}

std::string ezdbSeam::GetEZDBqueryString(const std::string& dbId) {
    return Database(dbId).GetQueryString();
}

std::string ezdbSeam::ColumnText(const ezRecordset& records, const std::string& column) {
    return records.Value(column);
}

std::string ezdbSeam::ReplaceWords(const std::string& text) {
    // The same fallback rule as Database: the injected words, otherwise the program's current
    // words at the time of the call.
    return (words_ ? *words_ : CurrentRepWords()).Apply(text);
}

void InstallDatabaseSeam() {
    // A function-local static, so repeated calls register the same object again.
    static ezdbSeam seam;
    SetDatabaseSeam(&seam);
}

}  // namespace folia
