/*
 * Keeps a menu's entries keyed by ID, with a separate OrderIndex that the methods treat as a
 * 1-based sequence. Moving an entry swaps OrderIndex values with its neighbour. Removing one
 * shifts the following entries down to close the gap, and itemsInOrder walks the sequence. Entries
 * are held by shared_ptr, so the view that itemsInOrder returns shares them. Their ParentMenuItems
 * still points at the original collection, because AddObject does not change it.
 */
#include "commands/ts_menu_item.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace folia {

bool tsMenuItem::MoveUp() {
    // The neighbour is found by the value OrderIndex - 1, not by position. With a gap, such as
    // orders 1 and 3, moving the entry at 3 up finds nothing and returns false.
    if (!ParentMenuItems || OrderIndex <= 1) return false;
    tsMenuItem* other = ParentMenuItems->ItemByOrderIndex(OrderIndex - 1);
    if (!other) return false;
    ParentMenuItems->swapMenuItems(*this, *other);
    return true;
}

bool tsMenuItem::MoveDown() {
    // The check at the int32_t maximum keeps OrderIndex + 1 from overflowing.
    if (!ParentMenuItems || OrderIndex == std::numeric_limits<int32_t>::max()) return false;
    tsMenuItem* other = ParentMenuItems->ItemByOrderIndex(OrderIndex + 1);
    if (!other) return false;
    ParentMenuItems->swapMenuItems(*this, *other);
    return true;
}

// A linear search. When OrderIndex values repeat, the entry met first in iteration wins.
tsMenuItem* tsMenuItems::ItemByOrderIndex(int32_t n) const {
    for (auto& entry : items_)
        if (entry.OrderIndex == n) return &entry;
    return nullptr;
}

int32_t tsMenuItems::NextFreeID() const {
    return NextFreeNumber(items_, [](const tsMenuItem& entry) { return entry.ID; });
}

int32_t tsMenuItems::NextFreeOrderIndex() const {
    return NextFreeNumber(items_, [](const tsMenuItem& entry) { return entry.OrderIndex; });
}

tsMenuItem* tsMenuItems::Add(const std::string& actionType, const std::string& actionData1,
                             const std::string& actionData2, const std::string& actionData3,
                             const std::string& name, const std::string& toolTipText,
                             bool showOnMenu, bool showOnToolbar, const std::string& toolBarText,
                             const std::string& imageData, const std::string& keyboardShortcut,
                             int32_t id, int32_t orderIndex) {
    auto entry = std::make_shared<tsMenuItem>();
    entry->ActionType = actionType;
    entry->ActionData1 = actionData1;
    entry->ActionData2 = actionData2;
    entry->ActionData3 = actionData3;
    entry->Name = name;
    entry->ToolTipText = toolTipText;
    entry->ShowOnMenu = showOnMenu;
    entry->ShowOnToolbar = showOnToolbar;
    entry->ToolBarText = toolBarText;
    entry->ImageData = imageData;
    entry->KeyboardShortcut = keyboardShortcut;
    // Zero values are filled before the insert, so Insert fails only for an explicit ID that is
    // already held.
    entry->ID = id == 0 ? NextFreeID() : id;
    entry->OrderIndex = orderIndex == 0 ? NextFreeOrderIndex() : orderIndex;
    // Set before inserting, so that MoveUp and MoveDown can reach the collection.
    entry->ParentMenuItems = this;
    // The key is copied out because entry is moved into the same call, and the order in which
    // arguments are evaluated is unspecified.
    const int32_t key = entry->ID;
    return items_.Insert(key, std::move(entry));
}

tsMenuItem* tsMenuItems::AddObject(const std::shared_ptr<tsMenuItem>& entry) {
    if (!entry) return nullptr;
    // The entry keeps its own ID and ParentMenuItems, so it can belong to two collections at once.
    return items_.Insert(entry->ID, entry);
}

void tsMenuItems::Remove(int32_t id) {
    tsMenuItem* removed = items_.Find(id);
    if (!removed) return;
    // The order is read before Erase, since removed may no longer be valid afterwards.
    const int32_t position = removed->OrderIndex;
    items_.Erase(id);
    // The first entry at each order above the removed one, so the walk up is linear.
    std::unordered_map<int32_t, tsMenuItem*> byOrder;
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (auto& entry : items_) {
        byOrder.emplace(entry.OrderIndex, &entry);
        largest = std::max(largest, entry.OrderIndex);
    }
    // Walks up from the freed slot and stops at the first missing order, so entries beyond a gap
    // keep their orders: removing 2 from 1, 2, 3, 5 gives 1, 2, 5. An int64_t counter keeps k from
    // overflowing at the int32_t maximum.
    for (int64_t k = int64_t{position} + 1; k <= largest; ++k) {
        auto it = byOrder.find(static_cast<int32_t>(k));
        if (it == byOrder.end()) break;
        it->second->OrderIndex = static_cast<int32_t>(k - 1);
    }
}

void tsMenuItems::swapMenuItems(tsMenuItem& entry1, tsMenuItem& entry2) {
    // Only the orders are swapped; IDs and the collection's keys are left as they were.
    std::swap(entry1.OrderIndex, entry2.OrderIndex);
}

tsMenuItems tsMenuItems::itemsInOrder() const {
    std::unordered_map<int32_t, const std::shared_ptr<tsMenuItem>*> byOrder;
    for (const auto& holder : items_.Holders()) byOrder.emplace(holder->OrderIndex, &holder);
    tsMenuItems view;
    int32_t start = -1;
    for (int32_t n = 0; n <= 49; ++n) {
        if (byOrder.count(n)) {
            start = n;
            break;
        }
    }
    if (start < 0) return view;
    // emplace keeps the first holder for each OrderIndex, so with repeated orders the view holds
    // fewer entries than the collection. For example, orders 1, 2, 4 give a view of only the first
    // two entries.
    for (int64_t n = start; n <= std::numeric_limits<int32_t>::max(); ++n) {
        auto it = byOrder.find(static_cast<int32_t>(n));
        if (it == byOrder.end()) break;
        view.AddObject(*it->second);
    }
    return view;
}

}  // namespace folia
