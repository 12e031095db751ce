/*
 * Turns a menu or toolbar key into the action its entry asks for, and into its button's enabled
 * state, without touching a window. FindMenuItem parses the key and looks up the menu and the
 * entry by ID, and both ResolveMenuItem and ButtonState start from it. ResolveMenuEntry maps the
 * entry's ActionType to a tsMenuRun and leaves Operation at None for any type or scripted name it
 * does not handle.
 */
#include "commands/ts_run_menu_item.h"

#include "commands/menu_item_key.h"
#include "commands/ts_menu_settings.h"

namespace folia {

tsMenuRun ResolveMenuEntry(const tsMenuItem& entry) {
    tsMenuRun run;
    if (entry.ActionType == "BUILTIN") {
        run.Operation = tsMenuOperation::BuiltIn;
        run.Data1 = entry.ActionData1;
        run.BuiltIn = DispatchBuiltInAction(entry.ActionData1);
    } else if (entry.ActionType == "LOADPAGE") {
        // A LOADPAGE entry carrying the marker names a scripted action rather than a page. For
        // example, "**ACTION**lrnresults" gives the name "lrnresults", which becomes a submit of
        // form "ezset" followed by "dmrnav.htm?action=showchapter&mode=results&chapter=5". Any
        // other name leaves the run at None.
        if (entry.ActionData1.find(kScriptedActionMarker) != std::string::npos) {
            // The name is the text after the first ten characters, the length of the marker.
            const std::string name =
                entry.ActionData1.size() > 10 ? entry.ActionData1.substr(10) : std::string();
            if (name == "lrnresults" || name == "lrnquestions") {
                run.Operation = tsMenuOperation::SubmitFormThenNavigate;
                run.FormName = "ezset";
                run.Data1 = std::string("dmrnav.htm?action=showchapter&mode=") +
                            (name == "lrnresults" ? "results" : "questions") + "&chapter=5";
            }
        } else {
            run.Operation = tsMenuOperation::RuntimeNavigate;
            run.Data1 = entry.ActionData1;
        }
    } else if (entry.ActionType == "GOTOSPINELEAF") {
        run.Operation = tsMenuOperation::LoadSpineAndLeaf;
        run.Data1 = entry.ActionData1;
        run.Data2 = entry.ActionData2;
    }
    return run;
}

const tsMenuItem* FindMenuItem(const tsMenuSettings& settings, const std::string& key) {
    auto parsed = ParseMenuItemKey(key);
    // A key that does not parse names no entry.
    if (!parsed) return nullptr;
    const tsMenu* menu = settings.Menus().ItemByID(parsed->MenuID);
    return menu ? menu->MenuItems().item(parsed->ItemID) : nullptr;
}

tsMenuRun ResolveMenuItem(const tsMenuSettings& settings, const std::string& key) {
    const tsMenuItem* entry = FindMenuItem(settings, key);
    return entry ? ResolveMenuEntry(*entry) : tsMenuRun{};
}

tsButtonState ButtonState(const tsMenuSettings& settings, const std::string& key,
                          tsBuiltInActionStates& states, const tsActionStateSources& sources) {
    tsButtonState result;
    const tsMenuItem* entry = FindMenuItem(settings, key);
    // A missing entry or one that is not BUILTIN comes back untouched and enabled, with no image
    // change.
    if (!entry || entry->ActionType != "BUILTIN") return result;
    result.Touched = true;
    // Only the state equal to kActionDisabled disables the button. Any other state keeps it
    // enabled and gives it the entry's picture.
    if (states.GetBuiltInActionState(entry->ActionData1, sources) == kActionDisabled) {
        result.Enabled = false;
    } else {
        result.SetEnabledImage = true;
        result.ImageData = entry->ImageData;
    }
    return result;
}

}  // namespace folia
