#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace folia::fuzz {
namespace {

// The folder with everything in it is removed when the process ends normally.
struct Scratch {
    std::string path;
    Scratch() {
        path = (std::filesystem::temp_directory_path() / "folia-fuzz.XXXXXX").string();
        if (!mkdtemp(path.data())) {
            std::perror("folia fuzz: scratch folder");
            std::abort();
        }
        setenv("FOLIA_HOME", (path + "/home").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "folia fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

}  // namespace folia::fuzz

// Before the first input: the scratch folder and FOLIA_HOME, so reader settings (the code page
// among them) never come from the user running the fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folia::fuzz::ScratchFolder();
    return 0;
}
