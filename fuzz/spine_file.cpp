// The spine file (.ezs): loaded into the model, which is then walked in reading order.

#include "fuzz_input.h"
#include "spine/ez_spine.h"
#include "support/error.h"
#include "support/user_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folia::fuzz::WriteInput("library/spine.ezs", data, size);
    folia::SilentUserInterface ui;
    folia::ezSpine spine;
    spine.SetUserInterface(&ui);
    try {
        if (spine.Load(path)) {
            spine.AllLeavesInOrder();
            spine.GetLastID();
        }
    } catch (const folia::Error&) {
    }
    return 0;
}
