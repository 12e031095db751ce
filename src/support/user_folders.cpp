/*
 * Works out the per-user folders from FOLIA_HOME, the XDG variables and HOME, creates folders
 * private to the user, and clears what ended processes left behind. Cleanup keys on process ids:
 * folders named by a pid under cache/tempfiles and cache/query, and writers' temporary files, are
 * removed once kill reports their process gone. MakeInstanceTempFolder runs that cleanup before it
 * makes this process's tempfiles/<pid>.
 */
#include "support/user_folders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/error.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/publication_path.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string XdgFolder(const char* variable, const std::string& fallbackBelowHome) {
    std::string v = Env(variable);
    // Only an absolute value counts, and any other value falls back to HOME: with XDG_CONFIG_HOME
    // unset and HOME=/home/u, the config folder is /home/u/.config/folia.
    if (!v.empty() && v[0] == '/') return v + "/folia";
    std::string home = Env("HOME");
    if (home.empty()) home = "/tmp";
    return home + "/" + fallbackBelowHome + "/folia";
}

bool ProcessEnded(long pid) {
    // kill with a pid of 0 or below addresses process groups, and this process never counts as
    // ended, so both cases answer false. Signal 0 only tests whether the process exists, and EPERM
    // means it runs under another user, so only ESRCH counts as ended.
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Folders named after a process id directly in parent: those of ended processes are removed.
void RemoveFoldersOfEndedProcesses(const std::string& parent, bool removeLooseFiles) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        std::error_code ignored;
        // Only a name that strtol reads to its end counts as a pid; any other entry is treated as
        // a loose file.
        if (*end == '\0' && !name.empty()) {
            if (!ProcessEnded(pid)) continue;
            // Owner permissions are added first so that remove_all can enter and empty a folder
            // made read-only; errors are ignored.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(entry.path(), ignored);
        } else if (removeLooseFiles && entry.is_regular_file(ignored)) {
            fs::remove(entry.path(), ignored);
        }
    }
}

// Writers' temporary files below folder whose writer no longer runs; `skip` folders are left.
void RemoveTemporariesOfEndedWriters(const std::string& folder,
                                     const std::vector<std::string>& skip) {
    std::error_code ec;
    auto it =
        fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    // An iteration error ends the walk instead of throwing, and folders it may not read are
    // skipped.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        const fs::directory_entry& entry = *it;
        if (entry.is_directory(ignored)) {
            for (const auto& s : skip)
                if (entry.path() == fs::path(s)) it.disable_recursion_pending();
            continue;
        }
        if (ProcessEnded(WriterOfTemporary(entry.path().filename().string())))
            fs::remove(entry.path(), ignored);
    }
}

}  // namespace

void MakePrivateFolder(const std::string& path) {
    std::error_code ec;
    std::vector<fs::path> missing;
    // Walks up from the path to the first ancestor that exists and collects each missing one; the
    // break stops at the root, whose parent is itself.
    for (fs::path p = fs::path(path).lexically_normal(); !p.empty() && !fs::exists(p, ec);
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    // Folders are made top-down: with /a existing, /a/b/c makes /a/b and then /a/b/c, each 0700.
    // EEXIST is accepted in case another process made one meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            throw Error("Cannot create the folder " + path + ": " + std::strerror(errno));
    if (!fs::is_directory(path, ec)) throw Error("Cannot create the folder " + path);
    ::chmod(path.c_str(), 0700);
}

std::string ExecutableFolder() {
    std::error_code ec;
    // /proc/self/exe names the running executable on Linux; when it cannot be read, the current
    // folder is returned.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path().string();
    return exe.parent_path().string();
}

UserFolders UserFolders::FromEnvironment() {
    UserFolders f;
    f.programFolder = ProgramFilesFolder(ExecutableFolder());
    std::string home = Env("FOLIA_HOME");
    if (!home.empty()) {
        // A relative FOLIA_HOME is taken against the current folder at the time of the call.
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

bool UserFolders::Holds(const std::string& path) const {
    for (const auto& folder : {config, data, cache, state})
        if (!folder.empty() && IsInsideFolder(folder, path)) return true;
    return false;
}

bool IsInPerUserFolder(const std::string& path) {
    return UserFolders::FromEnvironment().Holds(path);
}

std::string UserFolders::GoFile() const {
    return ProgramFile(kGoFileName);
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
    // When neither copy exists, this returns the per-user path, the same one WritableProgramFile
    // gives.
    return mine;
}

void RemoveLeftoversOfEndedProcesses(const UserFolders& folders) {
    const std::string temp = JoinPath(folders.cache, kTempFilesFolder);
    const std::string query = JoinPath(folders.cache, kQueryPagesFolder);
    RemoveFoldersOfEndedProcesses(temp, false);
    // Loose files are removed only from query; tempfiles keeps them.
    RemoveFoldersOfEndedProcesses(query, true);
    for (const auto& folder : {folders.config, folders.data, folders.cache, folders.state})
        RemoveTemporariesOfEndedWriters(folder, {temp, query});
}

std::string ProcessCacheFolder(const UserFolders& folders, const std::string& kind) {
    const std::string parent = JoinPath(folders.cache, kind);
    MakePrivateFolder(parent);
    const std::string folder = JoinPath(parent, std::to_string(getpid()));
    MakePrivateFolder(folder);
    return folder;
}

std::string MakeInstanceTempFolder(const UserFolders& folders) {
    // Cleanup runs first, so the folders of ended instances are gone before this one adds its own.
    RemoveLeftoversOfEndedProcesses(folders);
    return ProcessCacheFolder(folders, kTempFilesFolder);
}

void RemoveInstanceTempFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // Owner permissions are added so that read-only content can be removed; failures are ignored.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

}  // namespace folia
