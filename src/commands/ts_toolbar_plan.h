#pragma once
// What the command bars show, decided from the menu settings without a window: the menus of the
// menu bar with their entries, and the toolbar buttons, with their captions, keys and images.

#include <string>
#include <vector>

#include "commands/ts_menu_settings.h"

namespace folia {

struct tsPlannedEntry {
    std::string Caption;
    std::string Key;        // "i", item ID, "m", menu ID
    std::string ImageData;  // "NONE" or empty: no picture
};

struct tsPlannedMenu {
    std::string Caption;
    std::string Key;  // "m" and the menu ID
    std::vector<tsPlannedEntry> Entries;
};

struct tsPlannedButton {
    std::string Key;  // "t", item ID, "m", menu ID
    std::string Caption;
    std::string ToolTip;
    std::string ImageData;  // "NONE" or empty: no picture
};

struct tsCommandBarPlan {
    // False when the settings show nothing: neither menus nor toolbar are built.
    bool Build = false;
    std::vector<tsPlannedMenu> Menus;  // rich mode: the shown menus, in insertion order
    std::vector<tsPlannedButton> Buttons;
};

// Rich mode: shown menus list their ShowOnMenu entries in OrderIndex order; every menu, shown or
// not, gives a button for each ShowOnToolbar entry in that order unless the toolbar is hidden.
// Captions are ToolBarText when ShowButtonText, else empty. Plain mode: no menus (the header
// slots stand for them, see tsPlainMenus) and buttons always captioned with ToolBarText.
tsCommandBarPlan tsPlanCommandBars(const tsMenuSettings& settings, bool toolbarHidden, bool plain);

// Whether an entry's ImageData names a picture.
bool tsHasImage(const std::string& imageData);

}  // namespace folia
