#pragma once
// The keyed collections of the user signature: insertion order, keyed by the element's ID, next
// free ID for an ID of 0. Elements are shared, so filtered views show the same annotations.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>

#include "support/keyed_collection.h"

namespace folia {

template <class T>
class usgCollection {
  public:
    long Count() const { return items_.Count(); }
    // The element whose key is that ID, or nullptr.
    T* item(int32_t id) const { return items_.Find(id); }
    // Adds an existing element under its ID; nullptr (not added) when the ID is held.
    T* AddObject(const std::shared_ptr<T>& element) {
        if (!element) return nullptr;
        T* added = items_.Insert(element->ID, element);
        if (added) largestID_ = std::max(largestID_, element->ID);
        return added;
    }
    // Removes the element with that ID; false when there is none. The largest ID given out is
    // remembered, so a removed element's ID is not given to the next new one.
    bool Remove(int32_t id) { return items_.Erase(id); }
    // The ID an element added with ID 0 gets: the largest ID held (or given out) plus 1, 1 for an
    // empty collection. When that would pass the largest four-byte integer, the smallest free
    // positive ID. IDs in `reserved` (those still to be added) count as held; reservedMax is the
    // largest of them. 0 when every positive ID is held.
    int32_t NextFreeID(const std::unordered_set<int32_t>* reserved = nullptr,
                       int32_t reservedMax = 0) const {
        const int32_t largest = std::max({largestID_, reservedMax, int32_t{0}});
        if (largest < std::numeric_limits<int32_t>::max()) return largest + 1;
        for (int32_t id = 1; id > 0; ++id) {
            if (!items_.Contains(id) && !(reserved && reserved->count(id))) return id;
            if (id == std::numeric_limits<int32_t>::max()) break;
        }
        return 0;
    }
    // Gives an element the ID newID (free in this collection), keeping the element and its place
    // at the end of the order; false when newID is held or there is no element with that ID.
    bool ChangeID(int32_t id, int32_t newID) {
        if (items_.Contains(newID)) return false;
        std::shared_ptr<T> holder;
        for (const auto& h : items_.Holders())
            if (h->ID == id) holder = h;
        if (!holder || !items_.Erase(id)) return false;
        holder->ID = newID;
        return AddObject(holder) != nullptr;
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  protected:
    // Gives an ID of 0 the next free ID (NextFreeID), then adds.
    T* AddNew(std::shared_ptr<T> element) {
        if (element->ID == 0) element->ID = NextFreeID();
        if (element->ID == 0) return nullptr;
        return AddObject(element);
    }
    // Copies the elements that pass the test, in order, into another collection.
    template <class Collection, class Test>
    void CopyInto(Collection& view, Test test) const {
        for (const auto& holder : items_.Holders())
            if (test(*holder)) view.AddObject(holder);
    }

  private:
    KeyedCollection<T, int32_t, std::shared_ptr<T>> items_;
    int32_t largestID_ = 0;
};

}  // namespace folia
