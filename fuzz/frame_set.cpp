// The frame set file (deffset.ezh).

#include "fuzz_input.h"
#include "layout/ly_frame_set.h"
#include "support/error.h"
#include "support/user_interface.h"

// Each run writes the input as the frame set file and loads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // WriteInput returns the full path that Load reads, and truncates the file on every run, so no
    // earlier input is left behind.
    const std::string path = folia::fuzz::WriteInput("config/deffset.ezh", data, size);
    folia::SilentUserInterface ui;
    folia::lyFrameSet set;
    try {
        // A folia::Error from a malformed file is an expected outcome and is caught.
        set.Load(path, &ui);
    } catch (const folia::Error&) {
    }
    return 0;
}
