// The page definition (.ezc): form, link and result-cell bindings, required files and the
// page it belongs to.

#include "dbpages/ezc_object.h"
#include "fuzz_input.h"
#include "support/error.h"
#include "support/user_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folia::fuzz::WriteInput("library/page.ezc", data, size);
    folia::SilentUserInterface ui;
    folia::ezcObject page;
    page.SetUserInterface(&ui);
    page.SetLibraryFolder(folia::fuzz::ScratchFolder() + "/library");
    page.SetTempFolder(folia::fuzz::ScratchFolder() + "/temp");
    try {
        page.OpenFromFile(path);
        page.StoredAssocPage();  // names taken from the file, kept inside the library folder
    } catch (const folia::Error&) {
    }
    return 0;
}
