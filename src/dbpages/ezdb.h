#pragma once
// One database of the publication (an `ezdb` record of the sources file) and the collection
// of them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbpages/ez_sql_query.h"
#include "dbpages/ezdb_field.h"
#include "dbpages/ezdb_image_set.h"

namespace folia {

class ezRecordset;

// The clause that ends every composed connection string; the password follows it.
inline constexpr const char* kPasswordClause =
    ";Persist Security Info=True;Jet OLEDB:Database Password=";
// The database password: a reader setting (section "Database", key "Password") whose default is
// the format's value. It is never written to a log.
std::string DatabasePassword();

class ezdb {
  public:
    int32_t ID = 0;
    std::string Name;
    std::string Description;
    std::string FileName;
    std::string TableName;
    // The library folder the composed connection string starts its path with.
    std::string LibraryFolder;
    ezdbFields Fields;
    ezdbImageSets ImageSets;

    const std::string& RawConnectionString() const { return rawConnectionString_; }
    void SetConnectionString(const std::string& raw) { rawConnectionString_ = raw; }
    // Raw prefix + library folder + "\db\ezdb" + ID + "\" + FileName + password clause.
    std::string ConnectionString() const;
    // The database file the composed connection string names (native path). Throws
    // folia::Error naming the database when its file name leads outside the library folder.
    std::string DatabaseFilePath() const;
    // Empties the per-query working values (Data, SearchIns, SearchData) of every field.
    void ClearFieldData();

    // The engine of a server source (nullptr for a file of the publication).
    class ezDbEngine* Engine() const;
    // The criteria of the fields' current Data, joined into one statement in the dialect of
    // the database's engine.
    ezSqlQuery BuildQuery() const;
    // The defined statement text; writes "Query String:  " and the text to the debug log.
    std::string GetQueryString() const;
    // Builds the statement, writes it to the last-query file (qstring.txt in the user's state
    // folder), opens the database read-only (the file, or the server source through its
    // engine) and returns the records. Throws folia::Error naming
    // the field for a value that does not suit its field, or naming the database when it cannot
    // be opened or rejects the statement.
    std::shared_ptr<ezRecordset> RunQuery() const;
    // The registered search on PostalCounty = sCountyName.
    std::shared_ptr<ezRecordset> SetupRegSearch(const std::string& sCountyName) const;

  private:
    std::shared_ptr<ezRecordset> Open(const ezSqlQuery& query) const;
    std::string rawConnectionString_;
};

class EZDBs {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    // nullptr for an empty key or a key that is not present.
    ezdb* item(const std::string& key);
    const ezdb* item(const std::string& key) const;
    // Throws folia::Error when idText is not a decimal integer or the key is present already.
    ezdb& Add(const std::string& idText, const std::string& sName, const std::string& sConnect,
              const std::string& sTable, const std::optional<std::string>& sDescription,
              const std::string& fileName);
    // Removes the database and deletes its folder library/db/ezdb<ID>.
    void Remove(const std::string& key);

    void SetLibraryFolder(const std::string& folder) { libraryFolder_ = folder; }
    const std::string& LibraryFolder() const { return libraryFolder_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

  private:
    std::vector<std::unique_ptr<ezdb>> items_;
    std::unordered_map<std::string, ezdb*> index_;
    std::vector<std::string> keys_;
    std::string libraryFolder_;
};

}  // namespace folia
