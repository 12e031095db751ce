#pragma once
// Whether the toolbar is hidden and where it is docked. The reader's choice survives restarts
// only through two marker files whose presence alone carries it: "tsh.ezh" hides the toolbar,
// "tsl.ezh" docks it at the left edge. They are read where the format keeps them (beside the
// program, or the per-user copy) and written to the per-user config folder.

#include <string>

#include "support/user_folders.h"

namespace folia {

inline constexpr const char* kToolbarHiddenMarker = "tsh.ezh";
inline constexpr const char* kToolbarLeftMarker = "tsl.ezh";
inline constexpr const char* kPlainToolbarMarker = "tbrPLAIN.ezh";
// What a marker file holds: a single space and a line end.
inline constexpr const char* kToolbarMarkerText = " \n";

struct tsToolbarState {
    bool Hidden = false;
    // "TOP", "BOTTOM", "LEFT" or "RIGHT"; any other text docks the toolbar at the top.
    std::string Position;
};

// The hidden flag from "tsh.ezh"; the position of the settings file, made "LEFT" by "tsl.ezh".
tsToolbarState tsGetSettings(const UserFolders& folders, const std::string& settingsPosition);

// Inverts the hidden flag.
void tsSwitchToolbarHide(tsToolbarState& state);
// "TOP" becomes "LEFT"; every other position becomes "TOP".
void tsSwitchToolbarPosition(tsToolbarState& state);

// Writes "tsh.ezh" when hidden and "tsl.ezh" when the position is "LEFT", and deletes each
// otherwise, in the per-user config folder. Throws folia::Error naming the file when a marker
// cannot be written or removed, or when a marker beside the program would still override the
// choice at the next start.
void tsWriteToolbarMarkers(const UserFolders& folders, const tsToolbarState& state);

}  // namespace folia
