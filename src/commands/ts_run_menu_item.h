#pragma once
// What running a menu entry or toolbar button does, decided without a window: tsRunMenuItem
// and EnableDisableButtons of the main window carry out the result.

#include <string>

#include "commands/built_in_actions.h"

namespace folia {

class tsMenuItem;
class tsMenuSettings;

enum class tsMenuOperation {
    None,                    // missing menu or entry, unknown action type, unknown scripted action
    BuiltIn,                 // DoBuiltInAction(Data1) on the default browser object
    SubmitFormThenNavigate,  // submit the form FormName of the default browser's document, then
                             // DMRnavigate(Data1)
    RuntimeNavigate,         // DMRnavigate(Data1) of the default browser's scripted-page runtime
    LoadSpineAndLeaf,        // actionLoadSpineAndLeaf(Data1 spine file, Data2 leaf key)
};

struct tsMenuRun {
    tsMenuOperation Operation = tsMenuOperation::None;
    std::string Data1;
    std::string Data2;
    std::string FormName;
    BuiltInDispatch BuiltIn;  // for BuiltIn: the operation the code runs
};

// The marker that starts a scripted action name in a LOADPAGE entry.
inline constexpr const char* kScriptedActionMarker = "**ACTION**";

tsMenuRun ResolveMenuEntry(const tsMenuItem& entry);
// Looks the key's menu up by ID and its entry by ID.
tsMenuRun ResolveMenuItem(const tsMenuSettings& settings, const std::string& key);
// The entry a key names, or nullptr.
const tsMenuItem* FindMenuItem(const tsMenuSettings& settings, const std::string& key);

// What EnableDisableButtons does with one toolbar button.
struct tsButtonState {
    bool Touched = false;  // only BUILTIN entries are touched
    bool Enabled = true;   // only "DISABLED" disables
    bool SetEnabledImage = false;
    std::string ImageData;
};
tsButtonState ButtonState(const tsMenuSettings& settings, const std::string& key,
                          tsBuiltInActionStates& states, const tsActionStateSources& sources);

}  // namespace folia
