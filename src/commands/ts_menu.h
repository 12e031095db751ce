#pragma once
// The menus of the menu and toolbar settings.

#include <cstdint>
#include <memory>
#include <string>

#include "commands/ts_menu_item.h"
#include "support/keyed_collection.h"

namespace folia {

class tsMenu {
  public:
    tsMenuItems& MenuItems() { return items_; }
    const tsMenuItems& MenuItems() const { return items_; }

    std::string Name;  // caption
    int32_t ID = 0;
    int32_t OrderIndex = 0;
    bool Show = false;  // shown on the menu bar

  private:
    tsMenuItems items_;
};

class tsMenus {
  public:
    long Count() const { return items_.Count(); }
    // The menu at a 1-based position in insertion order, or nullptr.
    tsMenu* item(long position) const { return items_.At(position); }
    tsMenu* ItemByID(int32_t id) const { return items_.Find(id); }
    // An ID or OrderIndex of 0 becomes the next free one (NextFreeNumber). nullptr when the ID is
    // held.
    tsMenu* Add(const std::string& name, int32_t id = 0, int32_t orderIndex = 0);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    KeyedCollection<tsMenu, int32_t> items_;
};

}  // namespace folia
