#pragma once
// Flags start-up keeps for the rest of the run.

namespace folia {

struct StartupFlags {
    // The project came from the command line (the splash then honours Esc).
    bool OpenedFromCommandLine = false;
    // tbrPLAIN.ezh exists: menus and toolbars use the plain presentation.
    bool PlainToolbarFile = false;
};

StartupFlags& CurrentStartupFlags();

}  // namespace folia
