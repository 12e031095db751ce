/*
 * Builds the command-bar plan in one pass over every menu and its entries in order. For each entry
 * it decides whether the entry appears under its menu and whether it becomes a toolbar button.
 */
#include "commands/ts_toolbar_plan.h"

#include "commands/menu_item_key.h"

namespace folia {

bool tsHasImage(const std::string& imageData) {
    // An empty value and the text "NONE" both mean no picture.
    return !imageData.empty() && imageData != "NONE";
}

tsCommandBarPlan tsPlanCommandBars(const tsMenuSettings& settings, bool toolbarHidden, bool plain) {
    tsCommandBarPlan plan;
    plan.Build = settings.GetShow();
    if (!plan.Build) return plan;
    for (const tsMenu& menu : settings.Menus()) {
        const bool shown = menu.Show && !plain;
        if (shown) plan.Menus.push_back({menu.Name, MenuHeaderKey(menu.ID), {}});
        for (const tsMenuItem& entry : menu.MenuItems().itemsInOrder()) {
            // plan.Menus.back() is the menu pushed just above, because shown is true only when
            // that push happened.
            if (shown && entry.ShowOnMenu) {
                plan.Menus.back().Entries.push_back(
                    {entry.Name, MenuItemKey('i', entry.ID, menu.ID), entry.ImageData});
            }
            if (entry.ShowOnToolbar && !toolbarHidden) {
                // Menu entries use the key tag 'i' and buttons use 't', so one entry yields two
                // distinct keys.
                const bool caption = plain || settings.ShowButtonText;
                plan.Buttons.push_back({MenuItemKey('t', entry.ID, menu.ID),
                                        caption ? entry.ToolBarText : std::string(),
                                        entry.ToolTipText, entry.ImageData});
            }
        }
    }
    return plan;
}

}  // namespace folia
