/*
 * Keeps a process-wide list of registered database engines behind a mutex, with the newest first,
 * and hands back the first engine that accepts a connection prefix. It also tells server addresses
 * apart from file clauses by the shape of their scheme.
 */
#include "dbpages/ez_db_engine.h"

#include <mutex>

namespace folia {

namespace {

struct Engines {
    std::mutex mutex;
    std::vector<std::shared_ptr<ezDbEngine>> list;
};

Engines& AllEngines() {
    static Engines engines;
    return engines;
}

}  // namespace

void RegisterDatabaseEngine(std::shared_ptr<ezDbEngine> engine) {
    Engines& e = AllEngines();
    std::lock_guard lock(e.mutex);
    // Inserting at the front means a later registration is asked before earlier ones. The list
    // keeps ownership, so the raw pointer that FindDatabaseEngine returns stays valid.
    e.list.insert(e.list.begin(), std::move(engine));
}

ezDbEngine* FindDatabaseEngine(const std::string& rawPrefix) {
    Engines& e = AllEngines();
    std::lock_guard lock(e.mutex);
    for (const auto& engine : e.list)
        if (engine->Accepts(rawPrefix)) return engine.get();
    return nullptr;
}

bool NamesDatabaseServer(const std::string& rawPrefix) {
    size_t scheme = rawPrefix.find("://");
    if (scheme == std::string::npos || scheme == 0) return false;
    for (size_t i = 0; i < scheme; ++i) {
        char c = rawPrefix[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace folia
