// The menu and toolbar settings file (defts.tbx).

#include "commands/ts_menu_settings.h"
#include "fuzz_input.h"
#include "support/error.h"
#include "support/user_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every run rewrites this one path with truncation.
    const std::string path = folia::fuzz::WriteInput("config/defts.tbx", data, size);
    folia::SilentUserInterface ui;
    folia::tsMenuSettings settings;
    try {
        settings.Load(path, &ui);
        // GetShow reads back what Load produced, so its result is discarded. When Load throws,
        // GetShow is skipped and the error is caught.
        settings.GetShow();
    } catch (const folia::Error&) {
    }
    return 0;
}
