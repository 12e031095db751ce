// The project file (.ezp): settings read, or a clean folia::Error naming the file.

#include "fuzz_input.h"
#include "startup/project_settings.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folia::fuzz::WriteInput("pub/project.ezp", data, size);
    try {
        folia::ReadProjectFile(path, folia::fuzz::ScratchFolder() + "/temp");
    } catch (const folia::Error&) {
    }
    return 0;
}
