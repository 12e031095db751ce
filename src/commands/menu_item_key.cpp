/*
 * Builds and parses the text keys of menu entries and headers: kind 't', item 7 and menu 3 give
 * "t7m3", and parsing "t7m3" gives back the same three values.
 */
#include "commands/menu_item_key.h"

#include "support/settings_io.h"

namespace folia {

// The kind character is taken as it is. m < 1 rejects a key that begins with 'm', such as the
// header key "m3", since it has no kind character.
std::optional<tsMenuItemKey> ParseMenuItemKey(const std::string& key) {
    const auto m = key.find('m');
    if (m == std::string::npos || m < 1) return std::nullopt;
    auto item = ReadInt32Value(key.substr(1, m - 1));
    auto menu = ReadInt32Value(key.substr(m + 1));
    if (!item || !menu) return std::nullopt;
    return tsMenuItemKey{key[0], *item, *menu};
}

std::string MenuItemKey(char kind, int32_t itemID, int32_t menuID) {
    return std::string(1, kind) + std::to_string(itemID) + "m" + std::to_string(menuID);
}

std::string MenuHeaderKey(int32_t menuID) {
    return "m" + std::to_string(menuID);
}

}  // namespace folia
