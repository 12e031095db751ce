/*
 * Creates a menu in the keyed collection, turning a zero ID or order into the next free number.
 */
#include "commands/ts_menu.h"

#include <algorithm>

namespace folia {

tsMenu* tsMenus::Add(const std::string& name, int32_t id, int32_t orderIndex) {
    if (id == 0) id = NextFreeNumber(items_, [](const tsMenu& menu) { return menu.ID; });
    if (orderIndex == 0)
        orderIndex = NextFreeNumber(items_, [](const tsMenu& menu) { return menu.OrderIndex; });
    // The check runs after filling, so only an explicit ID that is already held is refused.
    if (items_.Contains(id)) return nullptr;
    auto menu = std::make_unique<tsMenu>();
    menu->Name = name;
    menu->ID = id;
    menu->OrderIndex = orderIndex;
    return items_.Insert(id, std::move(menu));
}

}  // namespace folia
