#pragma once
// Where page definitions (ezcObject) meet the database layer. The page definition forwards its
// database work (copying form values into fields, running the query, the registered search, the
// query text, reading a column of a record, replacing words) through this interface; the
// database layer implements it over its database sources and installs it with SetDatabaseSeam.

#include <memory>
#include <string>

namespace folia {

class ezRecordset;  // the database layer's record set

class ezcDatabaseSeam {
  public:
    virtual ~ezcDatabaseSeam() = default;

    // Sets Data, SearchIns and SearchData of the field of database dbId. Throws folia::Error
    // naming the database or field when either is unknown.
    virtual void CopyFieldData(const std::string& dbId, const std::string& fieldName,
                               const std::string& data, const std::string& searchInstructions,
                               const std::string& instructionData) = 0;
    // Empties the working values of every field of database dbId, so that a submission starts
    // from no criteria. Throws folia::Error naming the database when it is unknown.
    virtual void ClearFieldData(const std::string& dbId) = 0;
    virtual std::shared_ptr<ezRecordset> RunQuery(const std::string& dbId) = 0;
    virtual std::shared_ptr<ezRecordset> SetupRegSearch(const std::string& dbId,
                                                        const std::string& countyName) = 0;
    virtual std::string GetEZDBqueryString(const std::string& dbId) = 0;
    // The value of a column of the current record as text; null reads as empty.
    virtual std::string ColumnText(const ezRecordset& records, const std::string& column) = 0;
    // The text after the publication's replacement words.
    virtual std::string ReplaceWords(const std::string& text) = 0;
};

// The seam in force: nullptr until the database layer installs one. Not owned.
ezcDatabaseSeam* DatabaseSeam();
void SetDatabaseSeam(ezcDatabaseSeam* seam);
// DatabaseSeam(), or folia::Error naming the operation when none is installed.
ezcDatabaseSeam& RequireDatabaseSeam(const std::string& operation);

}  // namespace folia
