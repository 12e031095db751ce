/*
 * Keeps compressed bytes in a least-recently-used map bounded in total bytes, guarded by one
 * mutex. A list holds the entries newest first, and a hash map points each key at its list node,
 * so lookups, moves to the front and evictions from the back stay constant time.
 */
#include "serve/compressed_cache.h"

namespace folia::serve {

std::shared_ptr<const std::string> CompressedCache::Find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->second;
}

void CompressedCache::Put(const std::string& key, std::shared_ptr<const std::string> bytes) {
    // A copy larger than a quarter of the limit is never kept: with a limit of 4000 bytes, a
    // 1001-byte copy is dropped.
    if (!bytes || bytes->size() > limit_ / 4) return;
    std::lock_guard lock(mutex_);
    // A key already present keeps its first copy and its place in the order.
    if (index_.count(key)) return;
    bytes_ += bytes->size();
    entries_.emplace_front(key, std::move(bytes));
    index_.emplace(key, entries_.begin());
    while (bytes_ > limit_ && !entries_.empty()) {
        bytes_ -= entries_.back().second->size();
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

size_t CompressedCache::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace folia::serve
