// The user signature (UsrSig.ezh): notes, highlights, bookmarks, groups and colour sets, with
// dates in the portable form or in a fixed regional pattern. An unreadable file stays in place.

#include "annotations/usg_usr_sig.h"
#include "fuzz_input.h"
#include "support/error.h"
#include "support/user_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folia::fuzz::WriteInput("UsrBin/UsrSig.ezh", data, size);
    folia::SilentUserInterface ui;
    folia::usgUsrSig sig(folia::fuzz::ScratchFolder() + "/UsrBin");
    sig.SetRegionalPatterns({"%d.%m.%Y %H:%M:%S", "%d.%m.%Y", "%m/%d/%Y %I:%M:%S %p"});
    try {
        sig.Load(&ui, false);
    } catch (const folia::Error&) {
    }
    return 0;
}
