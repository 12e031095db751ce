#pragma once
// The entries of a menu: each can also be a toolbar button. An entry's collection key is its ID;
// OrderIndex is a separate, explicit 1-based order.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>

#include "support/keyed_collection.h"

namespace folia {

class tsMenuItems;
class tsMenuSettings;

class tsMenuItem {
  public:
    std::string ActionType;  // "BUILTIN", "LOADPAGE" or "GOTOSPINELEAF"
    std::string ActionData1;
    std::string ActionData2;
    std::string ActionData3;  // stored only
    std::string Name;
    std::string ToolTipText;
    bool ShowOnMenu = false;
    bool ShowOnToolbar = false;
    std::string ToolBarText;
    std::string ImageData;
    std::string KeyboardShortcut;  // stored only
    int32_t ID = 0;
    int32_t OrderIndex = 0;
    // The collection that holds the entry (set by Add).
    tsMenuItems* ParentMenuItems = nullptr;
    // Declared for the format's object model; the reader does not set it.
    tsMenuSettings* ParentMenuSettings = nullptr;

    // Swaps with the entry one place up; false (nothing changed) for the first entry or when no
    // entry holds the place above.
    bool MoveUp();
    // Swaps with the entry one place down; false when no entry holds the place below.
    bool MoveDown();
};

// One more than the largest number get gives for the items; when that largest number is
// already the greatest int32_t, the smallest positive number none of them has.
template <typename Items, typename Get>
int32_t NextFreeNumber(const Items& items, Get get) {
    int32_t largest = 0;
    for (const auto& item : items) largest = std::max(largest, get(item));
    if (largest < std::numeric_limits<int32_t>::max()) return largest + 1;
    std::unordered_set<int32_t> used;
    for (const auto& item : items) used.insert(get(item));
    int32_t n = 1;
    while (used.count(n)) ++n;
    return n;
}

class tsMenuItems {
  public:
    long Count() const { return items_.Count(); }
    // The entry with that ID (a search by ID, not a position), or nullptr.
    tsMenuItem* item(int32_t id) const { return items_.Find(id); }
    // The first entry whose OrderIndex is n, or nullptr.
    tsMenuItem* ItemByOrderIndex(int32_t n) const;
    // An ID or OrderIndex of 0 becomes the next free one (NextFreeNumber). nullptr when the ID is
    // held.
    tsMenuItem* Add(const std::string& actionType, const std::string& actionData1,
                    const std::string& actionData2, const std::string& actionData3,
                    const std::string& name, const std::string& toolTipText, bool showOnMenu,
                    bool showOnToolbar, const std::string& toolBarText,
                    const std::string& imageData, const std::string& keyboardShortcut,
                    int32_t id = 0, int32_t orderIndex = 0);
    // Adds an existing entry under its ID; nullptr when the ID is held.
    tsMenuItem* AddObject(const std::shared_ptr<tsMenuItem>& entry);
    // Removes the entry with that ID (nothing when absent) and closes the gap in the order.
    void Remove(int32_t id);
    void swapMenuItems(tsMenuItem& entry1, tsMenuItem& entry2);
    // The entries from the lowest OrderIndex present among 0 to 49 upwards, stopping at the first
    // missing OrderIndex. The view shares the entries with this collection.
    tsMenuItems itemsInOrder() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    int32_t NextFreeID() const;
    int32_t NextFreeOrderIndex() const;

    KeyedCollection<tsMenuItem, int32_t, std::shared_ptr<tsMenuItem>> items_;
};

}  // namespace folia
