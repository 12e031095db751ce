#include "support/publication_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <deque>
#include <filesystem>
#include <vector>

#include "support/error.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// Symbolic links followed while resolving one path before it counts as a loop (as the kernel).
constexpr int kMaxLinks = 40;

// The components of a path; publication paths also separate them with "\", native ones do not.
std::vector<std::string> SplitComponents(const std::string& path, bool backslashSeparates = true) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || (backslashSeparates && c == '\\')) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string Join(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// Appends one component to an existing folder, using the entry of another case when the exact
// one does not exist. Notes whether the entry taken is a symbolic link.
std::string AppendComponent(const std::string& folder, const std::string& name, bool& exists,
                            bool& link) {
    std::string exact = Join(folder, name);
    if (!exists) return exact;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) {
        link = link || S_ISLNK(st.st_mode);
        return exact;
    }
    std::error_code ec;
    const std::string lower = ToLowerAscii(name);
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "/" : folder, ec)) {
        std::string candidate = entry.path().filename().string();
        if (ToLowerAscii(candidate) == lower) {
            std::error_code ignored;
            link = link || entry.is_symlink(ignored);
            return Join(folder, candidate);
        }
    }
    exists = false;
    return exact;
}

std::string LexicalParent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Follows the symbolic links of `components` appended to `start` (a path without links),
// component by component as the kernel does. Components that do not exist yet are appended
// as written, so the path a write would create is resolved too. Throws on a link loop.
std::string FollowLinks(std::string current, const std::vector<std::string>& components,
                        const std::string& shown, bool strict = false) {
    std::deque<std::string> remaining(components.begin(), components.end());
    int links = 0;
    bool missing = false;
    while (!remaining.empty()) {
        std::string part = std::move(remaining.front());
        remaining.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            // The kernel stops at a missing folder; a ".." after it names nothing.
            if (strict && missing)
                throw Error("The path \"" + shown + "\" leads back out of a missing folder");
            current = LexicalParent(current);
            continue;
        }
        std::string next = Join(current, part);
        struct stat st {};
        // Below a missing component nothing exists, so nothing more can be a link.
        if (!missing && ::lstat(next.c_str(), &st) != 0) missing = true;
        if (missing || !S_ISLNK(st.st_mode)) {
            // Nothing lies below a file, not even "." or "..".
            if (strict && !missing && !S_ISDIR(st.st_mode) && !remaining.empty())
                throw Error("The path \"" + shown + "\" goes on below a file");
            current = std::move(next);
            continue;
        }
        if (++links > kMaxLinks)
            throw Error("The path \"" + shown + "\" runs through too many symbolic links");
        std::error_code ec;
        const std::string target = fs::read_symlink(next, ec).string();
        if (ec) throw Error("The symbolic link " + next + " cannot be read: " + ec.message());
        if (!target.empty() && target[0] == '/') current = "/";
        const std::vector<std::string> parts = SplitComponents(target, false);
        remaining.insert(remaining.begin(), parts.begin(), parts.end());
    }
    return current;
}

// The real path of an absolute path: symbolic links resolved, a missing tail kept as written.
std::string RealPath(const std::string& absolute) {
    return FollowLinks("/", SplitComponents(absolute, false), absolute);
}

// The real path of a root folder, remembered per thread for the last root asked about: a spine
// resolves every leaf against the same library folder.
const std::string& RealRoot(const std::string& root) {
    thread_local std::string lastRoot, lastReal;
    if (root != lastRoot || lastReal.empty()) {
        lastReal = RealPath(root);
        lastRoot = root;
    }
    return lastReal;
}

bool LexicallyInside(std::string root, std::string path) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == root || StartsWith(path, root == "/" ? root : root + "/");
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::error_code ec;
    return (fs::current_path(ec) / path).string();
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string FindCaseInsensitive(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return absolutePath;
    std::string result = "/";
    bool exists = true, link = false;
    for (const auto& part : SplitComponents(absolutePath)) {
        if (part == ".") continue;
        result = AppendComponent(result, part, exists, link);
    }
    return result;
}

std::string NormalisePublicationPath(const std::string& path) {
    std::string p = ReplaceAll(path, "\\", "/");
    return FindCaseInsensitive(p);
}

bool IsInsideFolder(const std::string& root, const std::string& path) {
    return LexicallyInside(RealPath(Absolute(root)), RealPath(Absolute(path)));
}

std::optional<std::string> RealPathInside(const std::string& path,
                                          const std::vector<std::string>& roots) noexcept {
    try {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
            return std::nullopt;
        const std::string real = FollowLinks("/", SplitComponents(path, false), path, true);
        // A final "/" asks for a folder.
        if (path.back() == '/' && !fs::is_directory(real)) return std::nullopt;
        for (const std::string& root : roots) {
            if (!root.empty() && root[0] == '/' && LexicallyInside(RealPath(root), real))
                return real;
        }
    } catch (...) {
        // A loop, an unreadable link or no memory: the path is not served.
    }
    return std::nullopt;
}

int OpenRealFileForReading(const std::string& realPath) noexcept {
    // O_NONBLOCK keeps a pipe from stalling the open; the file is checked before it is read.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    open_how how{};
    how.flags = kFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, realPath.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        // Kernels before 5.6 (or a filter that forbids the call): refuse a link as the last
        // component; the path itself holds no link, as it is a real path.
        fd = ::open(realPath.c_str(), kFlags);
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    // Reads of the regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string ResolvePublicationPath(const std::string& root, const std::string& relative) {
    if (HasDriveLetter(relative))
        throw Error("The path \"" + relative + "\" is absolute; it must lie inside " + root);
    std::vector<std::string> kept;
    for (const auto& part : SplitComponents(relative)) {
        if (part == ".") continue;
        if (part == "..") {
            if (kept.empty()) throw Error("The path \"" + relative + "\" leads outside " + root);
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result = root;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    bool exists = fs::exists(result), link = false;
    std::vector<std::string> found;
    found.reserve(kept.size());
    for (const auto& part : kept) {
        result = AppendComponent(result, part, exists, link);
        found.push_back(result.substr(result.rfind('/') + 1));
    }
    if (!link) return result;  // below the root, nothing but folders and files
    // The same path with its symbolic links followed must still lie inside the root.
    const std::string& realRoot = RealRoot(Absolute(root));
    if (!LexicallyInside(realRoot, FollowLinks(realRoot, found, relative)))
        throw Error("The path \"" + relative + "\" leads outside " + root +
                    " through a symbolic link");
    return result;
}

}  // namespace folia
