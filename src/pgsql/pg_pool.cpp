/*
 * Keeps the pool's bookkeeping: idle connections sit in a map keyed by PgConnInfo::Key under one
 * mutex. A Lease takes a connection when it is built and hands it back when it is destroyed, if
 * the connection is still usable.
 */
#include "pgsql/pg_pool.h"

namespace folia::pgsql {

PgPool& PgPool::Instance() {
    static PgPool pool;
    return pool;
}

// Take may open a new connection and throw, in which case no lease exists.
PgPool::Lease::Lease(PgPool& p, const PgConnInfo& i) : pool(p), info(i), connection(p.Take(i)) {}

PgPool::Lease::~Lease() {
    // A connection that is broken, or already reset by Run, is closed instead of kept.
    if (connection && connection->Ok()) pool.Give(info, std::move(connection));
}

std::unique_ptr<PgConnection> PgPool::Take(const PgConnInfo& info) {
    {
        std::lock_guard lock(mutex_);
        auto it = idle_.find(info.Key());
        if (it != idle_.end() && !it->second.empty()) {
            auto c = std::move(it->second.back());
            it->second.pop_back();
            return c;
        }
    }
    // Connecting happens outside the lock, so a slow server does not hold up other threads.
    return PgConnection::Connect(info);
}

void PgPool::Give(const PgConnInfo& info, std::unique_ptr<PgConnection> connection) {
    std::lock_guard lock(mutex_);
    auto& list = idle_[info.Key()];
    // Past kIdlePerServer, the connection is closed when the parameter goes out of scope.
    if (list.size() < kIdlePerServer) list.push_back(std::move(connection));
}

void PgPool::DropIdle(const PgConnInfo& info) {
    // Declared before the lock, so the dropped connections are closed after the mutex is released.
    std::vector<std::unique_ptr<PgConnection>> dropped;
    std::lock_guard lock(mutex_);
    auto it = idle_.find(info.Key());
    if (it != idle_.end()) dropped.swap(it->second);
}

void PgPool::Clear() {
    std::map<std::string, std::vector<std::unique_ptr<PgConnection>>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(idle_);
}

}  // namespace folia::pgsql
