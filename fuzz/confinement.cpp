// The confinement rule for addresses a page asks for: the input is a path, taken below the
// library folder of a publication whose folder tree holds symbolic links inside, outside, to the
// root folder, to its parent, and loops. The rule never throws, and whenever it answers with a
// real path, that path lies inside the publication and is the very file the kernel would open.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_input.h"
#include "support/publication_path.h"

namespace {

struct Tree {
    std::string publication, library, realPublication;
};

const Tree& PublicationTree() {
    static const Tree tree = [] {
        namespace fs = std::filesystem;
        const std::string scratch = folia::fuzz::ScratchFolder();
        const auto write = [](const std::string& name) {
            folia::fuzz::WriteInput(name, reinterpret_cast<const uint8_t*>("x"), 1);
        };
        write("pub/library/a/page.htm");
        write("pub/library/a/b/deep.htm");
        write("outside/secret.txt");
        const std::string lib = scratch + "/pub/library";
        fs::create_directory_symlink("a", lib + "/alias");
        fs::create_directory_symlink("a/b", lib + "/deep");
        fs::create_directory_symlink("/", lib + "/r");
        fs::create_directory_symlink("..", lib + "/up");
        fs::create_directory_symlink("../../outside", lib + "/out");
        fs::create_symlink("loop2", lib + "/loop1");
        fs::create_symlink("loop1", lib + "/loop2");
        fs::create_symlink("a/page.htm", lib + "/page-link.htm");
        fs::create_symlink("/proc/self/root", lib + "/proc");
        Tree t{scratch + "/pub", lib, fs::canonical(scratch + "/pub").string()};
        return t;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Tree& tree = PublicationTree();
    std::string relative(reinterpret_cast<const char*>(data), size);
    if (relative.size() > 4096 || relative.find('\0') != std::string::npos) return 0;
    const std::string path =
        !relative.empty() && relative[0] == '/' ? relative : tree.library + "/" + relative;
    const auto real = folia::RealPathInside(path, {tree.publication});
    if (!real) return 0;
    if (real->compare(0, tree.realPublication.size() + 1, tree.realPublication + "/") != 0 &&
        *real != tree.realPublication)
        std::abort();  // answered with a path outside
    if (real->find("/../") != std::string::npos || real->find("/./") != std::string::npos)
        std::abort();  // not a real path
    char resolved[PATH_MAX];
    const bool kernelFinds = ::realpath(path.c_str(), resolved) != nullptr;
    if (kernelFinds && *real != resolved) std::abort();  // another file
    // What opens is the checked file, and only where the kernel finds that very file.
    const int fd = folia::OpenRealFileForReading(*real);
    if (fd >= 0) {
        ::close(fd);
        if (!kernelFinds || *real != resolved) std::abort();
    }
    return 0;
}
