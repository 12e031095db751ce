#pragma once
// An ordered collection keyed by its elements' IDs: insertion order for iteration and positions,
// a hash index for lookups by key, so loading is linear and lookups are constant time. Elements
// are held through Ptr: a unique_ptr, or a shared_ptr where several collections show one element
// (ordered and filtered views).

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace folia {

template <class T, class Key, class Ptr = std::unique_ptr<T>>
class KeyedCollection {
  public:
    using Items = std::vector<Ptr>;

    class iterator {
      public:
        explicit iterator(typename Items::const_iterator it) : it_(it) {}
        T& operator*() const { return **it_; }
        T* operator->() const { return it_->get(); }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return it_ != o.it_; }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

      private:
        typename Items::const_iterator it_;
    };

    long Count() const { return static_cast<long>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The element with that key, or nullptr.
    T* Find(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : it->second;
    }
    bool Contains(const Key& key) const { return index_.count(key) != 0; }
    // The element at a 1-based position in insertion order, or nullptr.
    T* At(long position) const {
        if (position < 1 || position > Count()) return nullptr;
        return items_[static_cast<std::size_t>(position - 1)].get();
    }
    // Adds under the key; a key already present refuses the element and gives nullptr.
    T* Insert(const Key& key, Ptr item) {
        if (!item || index_.count(key) != 0) return nullptr;
        T* raw = item.get();
        items_.push_back(std::move(item));
        index_.emplace(key, raw);
        return raw;
    }
    // Removes the element with that key; false when there is none.
    bool Erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        T* raw = it->second;
        index_.erase(it);
        for (auto i = items_.begin(); i != items_.end(); ++i) {
            if (i->get() == raw) {
                items_.erase(i);
                break;
            }
        }
        return true;
    }
    void Clear() {
        items_.clear();
        index_.clear();
    }

    // The holders in insertion order (to share elements with another collection).
    const Items& Holders() const { return items_; }

    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }

  private:
    Items items_;
    std::unordered_map<Key, T*> index_;
};

}  // namespace folia
