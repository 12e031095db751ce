/*
 * Reads the toolbar's hidden flag and position from marker files, lets them be toggled in memory,
 * and writes them back. tsGetSettings reads through ProgramFile while markers are written through
 * WritableProgramFile, which is why a removal also checks the ProgramFile copy.
 */
#include "commands/ts_toolbar_state.h"

#include "support/error.h"
#include "support/files.h"

namespace folia {

namespace {

void SetMarker(const UserFolders& folders, const char* name, bool present) {
    const std::string mine = folders.WritableProgramFile(name);
    if (present) {
        WriteFileAtomically(mine, kToolbarMarkerText);
        return;
    }
    // The file is checked again after deleting, so a deletion that did not take effect is reported
    // as an error.
    DeleteFile(mine, true);
    if (FileExists(mine)) throw Error("Cannot remove the file " + mine);
    // A marker beside the program cannot be removed by the reader and would win at the next start.
    const std::string beside = folders.ProgramFile(name);
    if (FileExists(beside)) {
        throw Error("The file " + beside + " keeps this toolbar setting; remove it to change it.");
    }
}

}  // namespace

tsToolbarState tsGetSettings(const UserFolders& folders, const std::string& settingsPosition) {
    tsToolbarState state;
    state.Hidden = FileExists(folders.ProgramFile(kToolbarHiddenMarker));
    state.Position =
        FileExists(folders.ProgramFile(kToolbarLeftMarker)) ? "LEFT" : settingsPosition;
    return state;
}

void tsSwitchToolbarHide(tsToolbarState& state) {
    state.Hidden = !state.Hidden;
}

void tsSwitchToolbarPosition(tsToolbarState& state) {
    // A "BOTTOM" or "RIGHT" position also switches to "TOP".
    state.Position = state.Position == "TOP" ? "LEFT" : "TOP";
}

void tsWriteToolbarMarkers(const UserFolders& folders, const tsToolbarState& state) {
    // The hidden marker is written first; if it throws, the left marker is left as it was.
    SetMarker(folders, kToolbarHiddenMarker, state.Hidden);
    SetMarker(folders, kToolbarLeftMarker, state.Position == "LEFT");
}

}  // namespace folia
