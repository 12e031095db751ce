#pragma once
// The keyed collections of the user signature: insertion order, keyed by the element's ID, next
// free ID for an ID of 0. Elements are shared, so filtered views show the same annotations.

#include <algorithm>
#include <cstdint>
#include <memory>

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
    // Removes the element with that ID; false when there is none.
    bool Remove(int32_t id) { return items_.Erase(id); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  protected:
    // Gives an ID of 0 the largest ID present plus 1 (1 for an empty collection), then adds.
    T* AddNew(std::shared_ptr<T> element) {
        if (element->ID == 0) element->ID = largestID_ + 1;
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
