/*
 * Fills the plain presentation's fixed header and drop-down slots from the menu settings. The
 * header tag that FillHeaders writes is what FillDropDown later reads back to find the menu, and
 * RunKey hands the chosen slot's key on to be run.
 */
#include "commands/ts_toolbar_plain_menus.h"

#include "commands/menu_item_key.h"
#include "support/settings_io.h"

namespace folia {

std::vector<std::string> tsPlainMenus::FillHeaders(const tsMenuSettings& settings) {
    std::vector<std::string> left;
    size_t h = 0;
    for (const tsMenu& menu : settings.Menus()) {
        if (!menu.Show) continue;
        // Once all header slots are taken, later shown menus are only collected by name; 22 shown
        // menus leave 2 names in the result.
        if (h == headers_.size()) {
            left.push_back(menu.Name);
            continue;
        }
        headers_[h++] = {menu.Name, MenuHeaderKey(menu.ID), true};
    }
    for (; h < headers_.size(); ++h) headers_[h] = tsPlainSlot{};
    return left;
}

int tsPlainMenus::FillDropDown(const tsMenuSettings& settings, const std::string& tag) {
    size_t k = 0;
    // The tag's text after its first character is the menu ID, so "m7" looks up menu 7. A tag of
    // one character or less, or one whose number cannot be read, finds no menu.
    auto id = tag.size() > 1 ? ReadInt32Value(tag.substr(1)) : std::nullopt;
    const tsMenu* menu = id ? settings.Menus().ItemByID(*id) : nullptr;
    if (menu) {
        for (const tsMenuItem& entry : menu->MenuItems()) {
            if (k == dropDown_.size()) break;
            if (!entry.ShowOnMenu) continue;
            dropDown_[k++] = {entry.Name, MenuItemKey('t', entry.ID, menu->ID), true};
        }
    }
    const int filled = static_cast<int>(k);
    // Slots past the filled ones are only hidden; their earlier caption and key remain.
    for (; k < dropDown_.size(); ++k) dropDown_[k].Visible = false;
    return filled;
}

std::optional<std::string> tsPlainMenus::RunKey(int slot) const {
    if (slot < 1 || slot > kPlainRunnableSlots) return std::nullopt;
    // Slot k, counted from 1, is array element k - 1.
    const tsPlainSlot& s = dropDown_[static_cast<size_t>(slot - 1)];
    if (!s.Visible) return std::nullopt;
    return s.Key;
}

}  // namespace folia
