#pragma once
// Database engines other than the publication's own files. A database source whose stored
// connection prefix an engine accepts (a server address, say) is queried through that engine;
// every other source is a file of the publication. Engines live in libraries of their own and
// are registered by the programs that link them.

#include <memory>
#include <string>
#include <vector>

#include "dbpages/ez_sql_query.h"

namespace folia {

class ezRecordset;

// What an engine finds about a source, for `folia-tool check`.
struct ezDbSourceReport {
    std::string server;  // the server as messages name it (never with credentials)
    bool reachable = false;
    std::string error;                 // why it could not be reached or read
    std::vector<std::string> columns;  // the table's columns; empty when the table is missing
    std::vector<std::string> notes;    // things the publisher should know (ignored settings)
};

class ezDbEngine {
  public:
    virtual ~ezDbEngine() = default;
    // The engine's name for messages ("PostgreSQL").
    virtual std::string Name() const = 0;
    // True when the stored connection prefix names this engine.
    virtual bool Accepts(const std::string& rawPrefix) const = 0;
    virtual const ezSqlDialect& Dialect() const = 0;
    // The server the prefix names, for messages (no credentials).
    virtual std::string Describe(const std::string& rawPrefix) const = 0;
    // Counts the records of the query and returns them. Throws folia::Error naming the server
    // when it cannot be reached, or the table when the statement fails.
    virtual std::shared_ptr<ezRecordset> Open(const std::string& rawPrefix,
                                              const ezSqlQuery& query) = 0;
    // Whether the server answers and which columns the table has.
    virtual ezDbSourceReport Inspect(const std::string& rawPrefix, const std::string& table) = 0;
};

// Adds an engine; later registrations are asked first.
void RegisterDatabaseEngine(std::shared_ptr<ezDbEngine> engine);
// The engine that accepts the prefix; nullptr for a file source.
ezDbEngine* FindDatabaseEngine(const std::string& rawPrefix);
// True when the prefix is an address ("scheme://...") rather than a file provider's clause, so
// a source no engine accepts can be refused clearly instead of read as a file.
bool NamesDatabaseServer(const std::string& rawPrefix);

}  // namespace folia
