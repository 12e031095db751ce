/*
 * File-system helpers: existence tests, whole-file reads (ffgetFileAsString, or FileBytes, which
 * maps the file when it can), path splitting that accepts "\" as well as "/", and the replacing of
 * files through FileReplacement. A replacement writes a hidden temporary beside the target, named
 * by WriterTemporaryPath with this process's id so that WriterOfTemporary can read the writer
 * back. Commit renames it over the target; WriteFileAtomically and WriteDerivedFile differ only in
 * whether Commit waits for the disk. Files in the per-user folders get mode 0600, and folders
 * there get 0700.
 */
#include "support/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/code_page.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/user_folders.h"

namespace fs = std::filesystem;

namespace folia {

bool FileExists(const std::string& path) {
    std::error_code ec;
    // An empty path is false without asking the file system; the error_code form returns false
    // instead of throwing when the path cannot be examined.
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool CreateFolder(const std::string& path) {
    // Both branches create only the last part of the path. An existing folder counts as success,
    // so a folder made meanwhile by someone else still gives true.
    if (IsInPerUserFolder(path)) return ::mkdir(path.c_str(), 0700) == 0 || FolderExists(path);
    std::error_code ec;
    return fs::create_directory(path, ec) || FolderExists(path);
}

bool FileFitsLimit(const std::string& path, unsigned long long limit) {
    struct stat st {};
    // A file that cannot be examined counts as fitting.
    if (::stat(path.c_str(), &st) != 0) return true;
    return static_cast<unsigned long long>(st.st_size) <= limit;
}

std::string TooLargeMessage(const std::string& path, unsigned long long limit) {
    struct stat st {};
    const unsigned long long size =
        ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
    constexpr unsigned long long kMiB = 1ull << 20;
    // The size rounds up and the limit down to whole MiB: 5 MiB plus one byte against a 4 MiB
    // limit reads "6 MB, more than the 4 MB". A file that cannot be examined reports 0.
    return "The file " + path + " is " + std::to_string((size + kMiB - 1) / kMiB) +
           " MB, more than the " + std::to_string(limit / kMiB) +
           " MB such a file may hold, so it is not read.";
}

std::string ffgetFileAsString(const std::string& path) {
    // Read in one go into a string of the file's size, then on to the real end (a file that
    // grows, or a special file that reports no size).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file gives the same empty string as an empty file.
    if (fd < 0) return {};
    struct stat st {};
    std::string bytes;
    // Only regular files are sized beforehand. For any other kind, bytes stays empty, the first
    // loop is skipped, and the second does all the reading.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // EINTR is retried, and short reads go on until the size is reached or read returns 0 or
        // an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Trims to what was read, in case the file shrank.
    bytes.resize(done);
    char chunk[65536];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void WriteFileAsString(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text);
}

namespace {

constexpr const char* kWriterMark = ".~";

// Fills the trailing "XXXXXX" of a name template with random letters and digits.
void FillTemplate(std::string& name) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread seeds its own generator once, from random_device mixed with the process id
    // shifted into the upper 32 bits.
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(getpid())
                                                                     << 32);
    // The name must end in six characters to overwrite; each becomes one of 62 letters and digits.
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        name[i] = kAlphabet[random() % (sizeof kAlphabet - 1)];
}

}  // namespace

std::string WriterTemporaryPath(const std::string& target, const std::string& suffix) {
    fs::path p(target);
    std::string name = ".";
    name += p.filename().string();
    name += kWriterMark;
    name += std::to_string(getpid());
    name += '.';
    name += suffix;
    // "/home/r/.config/folia/recent.txt" with pid 4242 and suffix "Ab12Cd" gives
    // "/home/r/.config/folia/.recent.txt.~4242.Ab12Cd", in the target's own folder, so the rename
    // stays on one file system.
    return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

std::string WriterTemporaryTemplate(const std::string& target) {
    return WriterTemporaryPath(target, "XXXXXX");
}

long WriterOfTemporary(const std::string& fileName) {
    // Any name not in the form WriterTemporaryPath makes gives 0.
    if (fileName.size() < 2 || fileName[0] != '.') return 0;
    // rfind finds the last ".~", so a target whose own name contains ".~" still parses.
    const size_t mark = fileName.rfind(kWriterMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const size_t digits = mark + 2;
    const size_t dot = fileName.find('.', digits);
    // There must be at least one digit and a non-empty suffix after the dot.
    if (dot == std::string::npos || dot == digits || dot + 1 == fileName.size()) return 0;
    long pid = 0;
    for (size_t i = digits; i < dot; ++i) {
        // Process ids have at most ten digits.
        if (fileName[i] < '0' || fileName[i] > '9' || i - digits >= 10) return 0;
        pid = pid * 10 + (fileName[i] - '0');
    }
    for (size_t i = dot + 1; i < fileName.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(fileName[i]))) return 0;
    // ".recent.txt.~4242.Ab12Cd" gives 4242, while a suffix with any character other than a letter
    // or digit gives 0.
    return pid;
}

void SyncParentFolder(const std::string& path) {
    const std::string folder =
        fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : std::string(".");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        if (::fsync(fd) != 0) err = errno;
        ::close(fd);
    }
    // File systems that cannot sync a folder say so with EINVAL; there is nothing to wait for.
    if (err != 0 && err != EINVAL && err != EROFS)
        throw Error("The file " + path + " was replaced, but its folder " + folder +
                    " could not be synced, so the change may not survive a power loss: " +
                    std::strerror(err));
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {
    // The reader's own files are private to the user; a file elsewhere keeps its mode, and a new
    // one gets the mode the user's umask gives.
    const bool personal = IsInPerUserFolder(path_);
    struct stat old {};
    const bool existed = ::stat(path_.c_str(), &old) == 0;
    // A name collision (EEXIST) retries with a fresh random suffix, up to 100 times; any other
    // error ends the attempts at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = WriterTemporaryTemplate(path_);
        FillTemplate(temp_);
        fd_ =
            ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, personal ? 0600 : 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    // The message carries the errno of the last open.
    if (fd_ < 0) throw Error("Cannot write " + path_ + ": " + std::strerror(errno));
    // The mode is set after open because the umask narrows open's mode. A non-personal file that
    // existed gives its permission bits, including the setuid, setgid and sticky bits, to the new
    // one.
    if (personal)
        ::fchmod(fd_, 0600);
    else if (existed)
        ::fchmod(fd_, old.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    // Before a successful Commit, the temporary is removed; once renamed, it no longer exists
    // under that name.
    if (!committed_) ::unlink(temp_.c_str());
}

void FileReplacement::Fail(const char* what, int err) {
    if (fd_ >= 0) ::close(fd_);
    // With the descriptor at -1, later Write and Commit calls throw instead of using a closed
    // descriptor.
    fd_ = -1;
    throw Error(std::string(what) + path_ + ": " + std::strerror(err));
}

void FileReplacement::Write(std::string_view bytes) {
    if (fd_ < 0) throw Error("Cannot write " + path_ + ": the file is already replaced");
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop continues with the rest.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write ", errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void FileReplacement::Commit(bool sync) {
    if (fd_ < 0) throw Error("Cannot write " + path_ + ": the file is already replaced");
    // The content reaches the disk before the name points at it, so a power loss leaves the old
    // file or the new one, never an empty one.
    if (sync && ::fsync(fd_) != 0) Fail("Cannot write ", errno);
    // The result of close is checked because close can report an error from an earlier write.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail("Cannot write ", errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail("Cannot replace ", errno);
    // committed_ is set before the folder sync, so a sync error thrown afterwards leaves the new
    // file in place and the destructor unlinks nothing.
    committed_ = true;
    if (sync) SyncParentFolder(path_);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    FileReplacement file(path);
    file.Write(bytes);
    file.Commit(true);
}

void WriteDerivedFile(const std::string& path, std::string_view bytes) {
    FileReplacement file(path);
    file.Write(bytes);
    // Commit(false) skips both the file's fsync and the folder's sync; the rename itself still
    // replaces the target in one step.
    file.Commit(false);
}

FileBytes::FileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Empty files, special files and failed mappings all take the copy below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The pages of the page cache are mapped all at once: no copy, and no fresh memory to
        // fault in page by page.
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                         MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            map_ = p;
            mapped_ = static_cast<size_t>(st.st_size);
            view_ = std::string_view(static_cast<const char*>(p), mapped_);
            ::close(fd);
            return;
        }
    }
    ::close(fd);
    copy_ = ffgetFileAsString(path);
    // view_ then points into copy_, the object's own string.
    view_ = copy_;
}

FileBytes::~FileBytes() {
    // Only a mapping needs releasing; copy_ goes with the object.
    if (map_) ::munmap(map_, mapped_);
}

bool CopyFile(const std::string& source, const std::string& destination, bool overwrite) {
    std::error_code ec;
    auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    // Without overwrite, an existing destination makes the copy fail, and the call returns false.
    return fs::copy_file(source, destination, options, ec) && !ec;
}

bool DeleteFile(const std::string& path, bool force) {
    std::error_code ec;
    // Folders and missing paths give false.
    if (!fs::is_regular_file(path, ec)) return false;
    // force only skips this writability check.
    if (!force && ::access(path.c_str(), W_OK) != 0) return false;  // read-only
    return fs::remove(path, ec);
}

bool DeleteFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    // Removing nothing counts as failure.
    return fs::remove_all(path, ec) > 0 && !ec;
}

void ffCopyAllSubFolders(const std::string& source, const std::string& destination) {
    std::error_code ec;
    if (!FolderExists(destination)) CreateFolder(destination);
    // Only the subfolders of source are copied, each whole, overwriting what is there; files lying
    // directly in source are not copied. Errors go into ec unchecked, and the log line follows in
    // every case.
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (!entry.is_directory(ec)) continue;
        fs::path target = fs::path(destination) / entry.path().filename();
        fs::create_directory(target, ec);
        fs::copy(entry.path(), target,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    DebugLog("ffCopyAllSubFolders completed successfully");
}

void ClearAttributesInTree(const std::string& folder, bool recurse) {
    std::error_code ec;
    if (!FolderExists(folder)) return;
    auto clear = [&](const fs::directory_entry& e) {
        // Only regular files change: owner read and write are added and all other bits are kept;
        // folders are left as they are.
        if (e.is_regular_file(ec))
            fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
    };
    if (recurse) {
        for (const auto& e : fs::recursive_directory_iterator(folder, ec)) clear(e);
    } else {
        for (const auto& e : fs::directory_iterator(folder, ec)) clear(e);
    }
}

int CountFilesWithExtension(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    int count = 0;
    if (!FolderExists(folder)) return 0;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && GetFileExtension(e.path().filename().string()) == extension)
            ++count;
    return count;
}

bool FileDateModified(const std::string& path, FileTime& date) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Whole seconds plus nanoseconds. Folders and missing paths return false and leave date
    // untouched.
    date = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    return true;
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    // Only names of regular files are listed, sorted by bytes, so "B" comes before "a"; an
    // unreadable folder gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// The last separator: "\" as in publication files, else the native "/".
size_t LastSeparator(const std::string& path) {
    size_t p = path.rfind('\\');
    // Any backslash wins over a later slash: "dir\sub/x.txt" gives "dir" as its parent.
    return p != std::string::npos ? p : path.rfind('/');
}
}  // namespace

std::string GetParentFolder(const std::string& path) {
    size_t p = LastSeparator(path);
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string GetFileExtension(const std::string& path) {
    size_t sep = LastSeparator(path);
    size_t dot = path.rfind('.');
    // A dot before the last separator gives "": "a.b/c" gives "", "x.tar.gz" gives "gz" and
    // "file." gives "".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    return path.substr(dot + 1);
}

std::string GetFileName(const std::string& path, bool acceptSlash, bool stripQuery) {
    size_t p = path.rfind('\\');
    if (p == std::string::npos) p = path.rfind('/');
    (void)acceptSlash;  // "/" is the native separator: always accepted
    size_t start = p == std::string::npos ? 0 : p + 1;
    size_t q = std::string::npos;
    // "page.htm?x=1" gives "page.htm" when stripQuery is set.
    if (stripQuery) q = path.find('?', start);
    if (q == std::string::npos) q = path.size();
    return path.substr(start, q - start);
}

std::string GetBaseName(const std::string& path) {
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    // "a.tar.gz" gives "a.tar", and ".profile" gives "".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetTempFileName(const std::string& prefix) {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = std::getenv("TEMP");
    if (!dir || !*dir) dir = std::getenv("TMP");
    // TMPDIR, TEMP and TMP are tried in that order, and empty values are passed over.
    if (!dir || !*dir) dir = "/tmp";
    std::string pattern = std::string(dir) + "/" + prefix + "XXXXXX";
    // mkstemp creates the file, empty and with a unique name. It is closed and left on disk for
    // the caller; a failure returns "".
    int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}

std::string UrlDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
                   hex(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    // Escapes name bytes: UTF-8 from the HTML engine, or the project's code page.
    return PageTextToUtf8(bytes);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // No slash is doubled: "/mnt/cd/" with "x" gives "/mnt/cd/x", and an empty folder gives the
    // name alone.
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace folia
