#pragma once
// The PostgreSQL engine of database pages: a source whose stored connection prefix is a
// postgresql:// address or a libpq keyword string is queried on that server.

#include "dbpages/ez_db_engine.h"

namespace folia::pgsql {

class PgEngine : public ezDbEngine {
  public:
    std::string Name() const override { return "PostgreSQL"; }
    bool Accepts(const std::string& rawPrefix) const override;
    const ezSqlDialect& Dialect() const override;
    std::string Describe(const std::string& rawPrefix) const override;
    std::shared_ptr<ezRecordset> Open(const std::string& rawPrefix,
                                      const ezSqlQuery& query) override;
    ezDbSourceReport Inspect(const std::string& rawPrefix, const std::string& table) override;
};

// Registers the engine with the database pages (once; later calls do nothing).
void RegisterPgsqlEngine();

}  // namespace folia::pgsql
