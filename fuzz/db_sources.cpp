// The database sources file (config/ezdbsources.ezh): definitions only, no database is opened.

#include "dbpages/ezdb_sources.h"
#include "fuzz_input.h"
#include "support/error.h"
#include "support/user_interface.h"

// Each run writes the input as the sources file and opens it with a silent user interface, so only
// crashes and non-folia exceptions end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file goes into the scratch folder's config sub-folder because OpenCurrentSources below
    // is given that folder, not a file path.
    folia::fuzz::WriteInput(std::string("config/") + folia::kDatabaseSourcesFile, data, size);
    folia::SilentUserInterface ui;
    folia::ezdbSources sources;
    try {
        sources.OpenCurrentSources(folia::fuzz::ScratchFolder() + "/config",
                                   folia::fuzz::ScratchFolder() + "/library", true, &ui);
    } catch (const folia::Error&) {
    }
    return 0;
}
