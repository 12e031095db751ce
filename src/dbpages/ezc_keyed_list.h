#pragma once
// The keyed, insertion-ordered collections of a page definition (form elements, links, result
// cells, required files): Count, item by key or 1-based position, NewEnum, and a hash index.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/error.h"

namespace folia {

template <typename Item>
class ezcKeyedList {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    Item* item(const std::string& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : it->second;
    }
    Item* item(long position) const {
        if (position < 1 || position > Count()) return nullptr;
        return items_[static_cast<size_t>(position - 1)].get();
    }
    const std::vector<std::unique_ptr<Item>>& NewEnum() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void Clear() {
        items_.clear();
        index_.clear();
    }

  protected:
    // Adds under key; a key already present fails as a duplicate key.
    Item& Insert(const std::string& key, std::unique_ptr<Item> item) {
        if (index_.count(key))
            throw Error("The key \"" + key + "\" is already used in this collection", 457,
                        "ezcCollection");
        Item* raw = item.get();
        index_.emplace(key, raw);
        items_.push_back(std::move(item));
        return *raw;
    }

  private:
    std::vector<std::unique_ptr<Item>> items_;
    std::unordered_map<std::string, Item*> index_;
};

}  // namespace folia
