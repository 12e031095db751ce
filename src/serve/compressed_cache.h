#pragma once
// Compressed copies of text files, kept while their files stay as they were (same inode, size
// and modification time), so a page asked for again is not compressed again. Bounded in bytes;
// the copies used least recently go first.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace folia::serve {

class CompressedCache {
  public:
    explicit CompressedCache(size_t byteLimit) : limit_(byteLimit) {}
    // The copy kept under key, or nullptr.
    std::shared_ptr<const std::string> Find(const std::string& key);
    void Put(const std::string& key, std::shared_ptr<const std::string> bytes);
    size_t Bytes() const;

  private:
    using Entry = std::pair<std::string, std::shared_ptr<const std::string>>;
    const size_t limit_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
};

}  // namespace folia::serve
