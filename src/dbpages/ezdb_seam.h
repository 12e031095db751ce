#pragma once
// The database layer's side of the page definitions' seam: form values, queries, the registered
// search, column values and replacement words over the program's database sources.

#include "dbpages/ezc_database_seam.h"

namespace folia {

class ezdbSources;
class ezRepWords;

class ezdbSeam : public ezcDatabaseSeam {
  public:
    // Over the given sources and words, or the program's own (CurrentSources, CurrentRepWords)
    // when null.
    explicit ezdbSeam(ezdbSources* sources = nullptr, const ezRepWords* words = nullptr)
        : sources_(sources), words_(words) {}

    void CopyFieldData(const std::string& dbId, const std::string& fieldName,
                       const std::string& data, const std::string& searchInstructions,
                       const std::string& instructionData) override;
    void ClearFieldData(const std::string& dbId) override;
    std::shared_ptr<ezRecordset> RunQuery(const std::string& dbId) override;
    std::shared_ptr<ezRecordset> SetupRegSearch(const std::string& dbId,
                                                const std::string& countyName) override;
    std::string GetEZDBqueryString(const std::string& dbId) override;
    std::string ColumnText(const ezRecordset& records, const std::string& column) override;
    std::string ReplaceWords(const std::string& text) override;

  private:
    class ezdb& Database(const std::string& dbId);
    ezdbSources* sources_;
    const ezRepWords* words_;
};

// Installs the seam over the program's database sources (done by LoadDatabaseSources).
void InstallDatabaseSeam();

}  // namespace folia
