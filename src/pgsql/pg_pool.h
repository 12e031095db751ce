#pragma once
// The process's connections to PostgreSQL servers: a few idle connections are kept per server
// and handed to each piece of work. When a connection turns out to be broken (the server was
// restarted), the idle connections of that server are dropped and the work runs once more on a
// new connection, so a reader outlives a server restart.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pgsql/pg_connection.h"

namespace folia::pgsql {

class PgPool {
  public:
    static PgPool& Instance();

    // Runs work(PgConnection&) on a connection of the server and returns what it returns.
    template <class Work>
    auto Run(const PgConnInfo& info, Work&& work) {
        for (int attempt = 0;; ++attempt) {
            Lease lease(*this, info);
            try {
                return work(*lease.connection);
            } catch (const PgConnectionLost& e) {
                lease.connection.reset();
                DropIdle(info);
                if (attempt > 0) throw Error(e.what());
            }
        }
    }

    // Idle connections kept per server.
    static constexpr size_t kIdlePerServer = 4;
    // Closes every idle connection.
    void Clear();

  private:
    struct Lease {
        Lease(PgPool& pool, const PgConnInfo& info);
        ~Lease();
        PgPool& pool;
        const PgConnInfo& info;
        std::unique_ptr<PgConnection> connection;
    };
    std::unique_ptr<PgConnection> Take(const PgConnInfo& info);
    void Give(const PgConnInfo& info, std::unique_ptr<PgConnection> connection);
    void DropIdle(const PgConnInfo& info);

    std::mutex mutex_;
    std::map<std::string, std::vector<std::unique_ptr<PgConnection>>> idle_;
};

}  // namespace folia::pgsql
