/*
 * Gives the tests a private FOLIA_HOME, throwaway folders, a shell command runner and a whole-file
 * reader. A global object is built before main runs. It makes a run-XXXXXX folder under the given
 * FOLIA_HOME, or under the system temporary folder, points FOLIA_HOME at that folder, and deletes
 * it at exit. TempDir likewise makes a unique folder that is deleted with its contents when the
 * object dies. Write puts files into that folder.
 */
#include "common/test_support.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace folia::test {
namespace {

// Every test process gets a FOLIA_HOME of its own (below the one it was given), so tests that run
// in parallel never share the reader's per-user files.
struct IsolatedHome {
    std::string path;
    IsolatedHome() {
        const char* given = std::getenv("FOLIA_HOME");
        // An empty FOLIA_HOME counts as unset.
        std::string parent = given && *given ? given : fs::temp_directory_path().string();
        std::error_code ec;
        fs::create_directories(parent, ec);
        std::string pattern = parent + "/run-XXXXXX";
        // mkdtemp fills in the XXXXXX of the string's own buffer. If it fails, FOLIA_HOME keeps
        // its given value and path stays empty, so the destructor removes nothing.
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("FOLIA_HOME", path.c_str(), 1);
        }
    }
    ~IsolatedHome() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
} gIsolatedHome;

}  // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "folia-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Gives the owner full rights back in case a test took them away, so remove_all can enter the
    // folder. Errors go to ec, so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(path_) / relative;
    // Without an error_code this throws if a parent folder cannot be made.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    return p.string();
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // Standard error is merged into the captured output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // If the shell cannot be started, the result has exit code -1 and empty output.
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // A command ended by a signal reports -1 rather than a real exit code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace folia::test
