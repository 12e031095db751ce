#include "support/user_folders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support/error.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string XdgFolder(const char* variable, const std::string& fallbackBelowHome) {
    std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return v + "/folia";
    std::string home = Env("HOME");
    if (home.empty()) home = "/tmp";
    return home + "/" + fallbackBelowHome + "/folia";
}

void MakePrivateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw Error("Cannot create the folder " + path + ": " + ec.message());
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path().string();
    return exe.parent_path().string();
}

UserFolders UserFolders::FromEnvironment() {
    UserFolders f;
    f.programFolder = ExecutableFolder();
    std::string home = Env("FOLIA_HOME");
    if (!home.empty()) {
        if (home[0] != '/') home = (fs::current_path() / home).lexically_normal().string();
        f.config = home + "/config";
        f.data = home + "/data";
        f.cache = home + "/cache";
        f.state = home + "/state";
        return f;
    }
    f.config = XdgFolder("XDG_CONFIG_HOME", ".config");
    f.data = XdgFolder("XDG_DATA_HOME", ".local/share");
    f.cache = XdgFolder("XDG_CACHE_HOME", ".cache");
    f.state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return f;
}

void UserFolders::Ensure() const {
    for (const auto& folder : {config, data, cache, state, UserSignatureFolder()})
        MakePrivateFolder(folder);
}

std::string UserFolders::GoFile() const {
    return ProgramFile("clientgo.ezg");
}

std::string UserFolders::UserSignatureFolder() const {
    return data + "/UsrBin";
}

std::string UserFolders::ProgramFile(const std::string& name) const {
    std::string mine = config + "/" + name;
    std::error_code ec;
    if (fs::exists(mine, ec)) return mine;
    std::string beside = programFolder + "/" + name;
    if (fs::exists(beside, ec)) return beside;
    return mine;
}

std::string MakeInstanceTempFolder(const UserFolders& folders) {
    const std::string parent = folders.cache + "/tempfiles";
    MakePrivateFolder(parent);
    std::error_code ec;
    // Folders of readers that no longer run.
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        if (*end != '\0' || pid <= 0 || pid == static_cast<long>(getpid())) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
    const std::string folder = parent + "/" + std::to_string(getpid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error("Cannot create the temporary folder " + folder);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

void RemoveInstanceTempFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

}  // namespace folia
