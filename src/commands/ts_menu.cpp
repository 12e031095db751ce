#include "commands/ts_menu.h"

#include <algorithm>

namespace folia {

tsMenu* tsMenus::Add(const std::string& name, int32_t id, int32_t orderIndex) {
    if (id == 0 || orderIndex == 0) {
        int32_t largestID = 0;
        int32_t largestOrder = 0;
        for (auto& menu : items_) {
            largestID = std::max(largestID, menu.ID);
            largestOrder = std::max(largestOrder, menu.OrderIndex);
        }
        if (id == 0) id = largestID + 1;
        if (orderIndex == 0) orderIndex = largestOrder + 1;
    }
    if (items_.Contains(id)) return nullptr;
    auto menu = std::make_unique<tsMenu>();
    menu->Name = name;
    menu->ID = id;
    menu->OrderIndex = orderIndex;
    return items_.Insert(id, std::move(menu));
}

}  // namespace folia
