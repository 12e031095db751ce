#pragma once
// One connection to a PostgreSQL server, read-only, with every wait bounded: connecting gives up
// after the connect timeout, a statement after the time limit for database work (the server's
// statement_timeout is set to the same limit), and both stop at once on a cancel request.

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pgsql/pg_conninfo.h"
#include "support/error.h"

namespace folia::pgsql {

struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// A statement value as text (nullopt for NULL) with its type (0: the server infers it).
struct PgParam {
    std::optional<std::string> text;
    Oid type = 0;
};

// The connection broke (the server restarted or went away); the pool opens a new one.
class PgConnectionLost : public Error {
  public:
    using Error::Error;
};

class PgConnection {
  public:
    // Throws folia::Error naming the server when it cannot be reached or refuses the reader.
    static std::unique_ptr<PgConnection> Connect(const PgConnInfo& info);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement. `what` names the work for messages ("The query on the table "T"").
    // Throws PgConnectionLost when the connection broke, folia::Error for any other failure.
    PgResult Exec(const std::string& sql, const std::vector<PgParam>& params,
                  const std::string& what);
    // False once the connection broke or a statement on it could not be stopped.
    bool Ok() const { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }
    const std::string& Server() const { return server_; }

  private:
    PgConnection(PGconn* conn, std::string server) : conn_(conn), server_(std::move(server)) {}
    PgResult Run(const std::string& sql, const std::vector<PgParam>& params,
                 const std::string& what, long long limitMs);
    void Cancel();
    PGconn* conn_;
    std::string server_;
    long long timeoutMs_ = -1;  // the statement_timeout last set on the server
    bool broken_ = false;
};

}  // namespace folia::pgsql
