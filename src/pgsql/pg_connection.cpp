/*
 * Opens a PostgreSQL connection through libpq without blocking, and runs parameterised statements
 * under a cancel request and a time limit. Connect drives the asynchronous connect with short
 * polls up to a deadline taken from connect_timeout, then makes the session read-only. Exec sends
 * SET statement_timeout whenever DatabaseTimeLimit differs from the value last sent, then calls
 * Run. Run polls until the result is in and sends a cancel on a cancel request or once the limit
 * plus kGrace has passed. If the server is still busy kGrace after the cancel, Run marks the
 * connection broken.
 */
#include "pgsql/pg_connection.h"

#include <poll.h>

#include <chrono>
#include <cstdio>

#include "dbpages/ez_db_connection.h"
#include "support/text.h"

namespace folia::pgsql {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the cancel request.
constexpr int kPollMs = 50;
// The server stops a statement at the time limit; the reader gives it this long to say so.
constexpr auto kGrace = std::chrono::seconds(2);

// Waits until the socket is ready for the events or kPollMs pass. False on a poll failure.
bool WaitSocket(int fd, short events) {
    // A timeout also returns true, so callers loop and recheck the cancel request and deadline
    // every kPollMs; only a real poll failure gives false.
    pollfd p{fd, events, 0};
    int rc = poll(&p, 1, kPollMs);
    return rc >= 0 || errno == EINTR;
}

// For example, 1500 ms gives "1.5" and 60000 ms gives "60".
std::string Seconds(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(ms) / 1000);
    return text;
}

std::string Message(PGconn* conn) {
    return TrimBlanks(PQerrorMessage(conn));
}

// rfind at position 0 is a prefix test: "08006" and "57P01" count, while "57014", a cancelled
// statement, does not.
bool ConnectionError(const char* sqlstate) {
    if (!sqlstate) return false;
    std::string s = sqlstate;
    // Class 08 (connection exception) and 57P (shutdown, crash, cannot connect now).
    return s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0;
}

}  // namespace

std::unique_ptr<PgConnection> PgConnection::Connect(const PgConnInfo& info) {
    std::vector<const char*> keywords, values;
    // Without a connect_timeout option the wait lasts 10 s; when the option repeats, the last
    // value wins.
    long timeoutSeconds = 10;
    for (const auto& [k, v] : info.options) {
        keywords.push_back(k.c_str());
        values.push_back(v.c_str());
        if (k == "connect_timeout") timeoutSeconds = std::strtol(v.c_str(), nullptr, 10);
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const std::string cannot = "The database server " + info.server + " cannot be reached";
    // expand_dbname 0 keeps a dbname value from being read as a connection string.
    PGconn* conn = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!conn) throw Error(cannot + ": out of memory.");
    // Owning conn before any check lets the destructor's PQfinish free it on every throw below,
    // the read-only setup included.
    std::unique_ptr<PgConnection> c(new PgConnection(conn, info.server));
    if (PQstatus(conn) == CONNECTION_BAD) throw Error(cannot + ": " + Message(conn));
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) throw Error(cannot + ": " + Message(conn));
        short events = state == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        pollfd p{PQsocket(conn), events, 0};
        int rc = poll(&p, 1, kPollMs);
        if (rc < 0 && errno != EINTR) throw Error(cannot + ": the wait for it failed.");
        if (DatabaseCancelRequested()) throw Error(cannot + ": the connection was cancelled.");
        if (Clock::now() > deadline)
            throw Error(cannot + ": no answer within " + std::to_string(timeoutSeconds) + " s.");
        // PQconnectPoll runs only when the socket is ready, while the cancel request and deadline
        // are checked on every pass, about every 50 ms.
        if (rc > 0) state = PQconnectPoll(conn);
    }
    // Database pages only read.
    c->Run("SET default_transaction_read_only = on", {}, "Setting up the connection",
           DatabaseTimeLimit().count());
    return c;
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

// The outcome of PQcancel is not checked; Run stops waiting kGrace after a cancel whether or not
// the server answers.
void PgConnection::Cancel() {
    if (PGcancel* cancel = PQgetCancel(conn_)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

PgResult PgConnection::Exec(const std::string& sql, const std::vector<PgParam>& params,
                            const std::string& what) {
    long long limit = DatabaseTimeLimit().count();
    // The server limit is sent only when it changes: 30000 is sent once, and later calls at 30000
    // send nothing. If the SET throws, timeoutMs_ keeps its old value and the next call tries
    // again.
    if (limit != timeoutMs_) {
        Run("SET statement_timeout = " + std::to_string(limit), {}, what, limit);
        timeoutMs_ = limit;
    }
    return Run(sql, params, what, limit);
}

PgResult PgConnection::Run(const std::string& sql, const std::vector<PgParam>& params,
                           const std::string& what, long long limitMs) {
    const std::string on = what + " on the database server " + server_;
    std::vector<const char*> values;
    std::vector<Oid> types;
    for (const auto& p : params) {
        // A parameter without text goes as a null pointer, which libpq sends as SQL NULL.
        values.push_back(p.text ? p.text->c_str() : nullptr);
        types.push_back(p.type);
    }
    if (!PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(params.size()), types.data(),
                           values.data(), nullptr, nullptr, 0)) {
        if (PQstatus(conn_) == CONNECTION_BAD)
            throw PgConnectionLost(on + " failed: the connection was lost (" + Message(conn_) +
                                   ").");
        throw Error(on + " failed: " + Message(conn_));
    }
    // The client deadline lies kGrace past the server's statement_timeout, so a 30000 ms limit is
    // cancelled from here after about 32 s; a limit of 0 leaves this deadline unused.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs) + kGrace;
    auto cancelledAt = Clock::time_point::max();
    bool timedOut = false;
    while (PQisBusy(conn_)) {
        if (!WaitSocket(PQsocket(conn_), POLLIN) || !PQconsumeInput(conn_))
            throw PgConnectionLost(on + " failed: the connection was lost (" + Message(conn_) +
                                   ").");
        // Once a cancel has gone out, no second one is sent; the loop only waits for the server to
        // end the statement.
        if (cancelledAt != Clock::time_point::max()) {
            // A server that does not answer the cancel request: the connection is given up.
            if (Clock::now() - cancelledAt > kGrace) {
                broken_ = true;
                throw Error(on + (timedOut ? " stopped after " + Seconds(limitMs) +
                                                 " s (the time limit for database work)."
                                           : " was cancelled."));
            }
            continue;
        }
        // The cancel request is checked first, so timedOut stays false when both apply.
        if (DatabaseCancelRequested()) {
            Cancel();
            cancelledAt = Clock::now();
        } else if (limitMs > 0 && Clock::now() > deadline) {
            Cancel();
            cancelledAt = Clock::now();
            timedOut = true;
        }
    }
    PgResult result, failure;
    // Results are read until libpq returns null, which the connection needs before it takes
    // another query. The first failing result is kept in failure, and every other result replaces
    // the previous one in result.
    while (PGresult* r = PQgetResult(conn_)) {
        ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failure)
            failure.reset(r);
        else
            result.reset(r);
    }
    if (!failure && result) return result;
    const char* sqlstate = failure ? PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE) : nullptr;
    std::string message =
        failure ? TrimBlanks(PQresultErrorMessage(failure.get())) : Message(conn_);
    // The lost-connection check comes first, so a statement cut off by a dropped connection is not
    // reported as a timeout.
    if (PQstatus(conn_) == CONNECTION_BAD || ConnectionError(sqlstate))
        throw PgConnectionLost(on + " failed: the connection was lost (" + message + ").");
    // SQLSTATE 57014 comes both from a cancel and from the server's statement_timeout. Without a
    // cancel request, or after a client-side timeout, it is reported as the time limit.
    if (sqlstate && std::string(sqlstate) == "57014") {
        if (DatabaseCancelRequested() && !timedOut) throw Error(on + " was cancelled.");
        throw Error(on + " stopped after " + Seconds(limitMs) +
                    " s (the time limit for database work).");
    }
    throw Error(on + " failed: " + message);
}

}  // namespace folia::pgsql
