#pragma once
// Menu item keys: "t" (toolbar buttons, plain drop-down slots) or "i" (rich menu entries), the
// item ID, "m", the menu ID; for example t7m3. Menu header keys are "m" and the menu ID.

#include <cstdint>
#include <optional>
#include <string>

namespace folia {

struct tsMenuItemKey {
    char Kind = 't';
    int32_t ItemID = 0;
    int32_t MenuID = 0;
};

// Splits at the first "m": the item ID is the text from the second character up to it, the menu
// ID everything after it. nullopt when there is no "m" or either part is not a whole number.
std::optional<tsMenuItemKey> ParseMenuItemKey(const std::string& key);
std::string MenuItemKey(char kind, int32_t itemID, int32_t menuID);
std::string MenuHeaderKey(int32_t menuID);

}  // namespace folia
