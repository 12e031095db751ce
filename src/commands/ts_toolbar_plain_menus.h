#pragma once
// The plain presentation's menus: a fixed row of 20 header slots on the menu bar and one shared
// drop-down of 50 entry slots, refilled from a menu each time its header is chosen.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "commands/ts_menu_settings.h"

namespace folia {

inline constexpr int kPlainHeaderSlots = 20;
inline constexpr int kPlainDropDownSlots = 50;
// Only the first 40 drop-down slots run their entry when chosen.
inline constexpr int kPlainRunnableSlots = 40;

struct tsPlainSlot {
    std::string Caption;
    std::string Key;  // header slots: the tag "m" and the menu ID; drop-down slots: "t" ... "m" ...
    bool Visible = false;  // a header slot is enabled exactly when it is visible
};

class tsPlainMenus {
  public:
    // Gives each shown menu, in insertion order, the next header slot; the slots left over get an
    // empty caption and tag and are hidden. Returns the names of shown menus beyond the 20th,
    // which find no slot.
    std::vector<std::string> FillHeaders(const tsMenuSettings& settings);
    const std::array<tsPlainSlot, kPlainHeaderSlots>& Headers() const { return headers_; }

    // Fills the drop-down from the menu a header tag names (the menu ID from the tag's second
    // character on): its ShowOnMenu entries in insertion order, at most 50; the other slots are
    // hidden. Returns the number of filled slots (0 for a tag naming no menu).
    int FillDropDown(const tsMenuSettings& settings, const std::string& tag);
    const std::array<tsPlainSlot, kPlainDropDownSlots>& DropDown() const { return dropDown_; }

    // The key drop-down slot k (1-based) runs: none for a hidden slot or one beyond slot 40.
    std::optional<std::string> RunKey(int slot) const;

  private:
    std::array<tsPlainSlot, kPlainHeaderSlots> headers_;
    std::array<tsPlainSlot, kPlainDropDownSlots> dropDown_;
};

}  // namespace folia
