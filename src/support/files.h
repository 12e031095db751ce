#pragma once
// File-system and path routines on native absolute paths ("/" separated). They never throw
// when a file or folder is absent; they report that by their results.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folia {

using FileTime = std::chrono::system_clock::time_point;

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates one folder level; false when it cannot (the parent must exist). A folder inside the
// reader's per-user folders is made private to the user (0700).
bool CreateFolder(const std::string& path);
// The whole file as bytes; "" when it does not exist.
std::string ffgetFileAsString(const std::string& path);

// Sizes beyond which a file from a publication is refused before it is read, so that a hostile
// or broken file cannot take the machine's memory: settings documents, page definitions, menus and
// course documents; the spine (a hundred thousand sections take some 45 MB); pictures read into
// memory.
inline constexpr unsigned long long kSettingsFileLimit = 64ull << 20;
inline constexpr unsigned long long kCourseFileLimit = 64ull << 20;
inline constexpr unsigned long long kSpineFileLimit = 1ull << 30;
inline constexpr unsigned long long kPictureFileLimit = 64ull << 20;
// The reader's own files (the user's annotations) are the user's work: read whatever their size.
inline constexpr unsigned long long kNoFileLimit = ~0ull;
// True when the file is missing or holds at most limit bytes.
bool FileFitsLimit(const std::string& path, unsigned long long limit);
// The message for a file over its limit, naming it, its size and the limit.
std::string TooLargeMessage(const std::string& path, unsigned long long limit);
// Replaces the file's content by exactly the text given (a caller that wants a line end at the
// end adds it). Throws folia::Error naming the file and the reason when it cannot be written.
void WriteFileAsString(const std::string& path, const std::string& text);
// Writes bytes through a temporary file in the same folder, syncs it, renames it over the old one
// and syncs the folder. Throws folia::Error naming the file when that fails; the old file is then
// untouched. Files in the reader's per-user folders are written 0600; elsewhere an existing file
// keeps its mode and a new one gets the mode of the user's umask.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
// The same without waiting for the disk: for a file made from others and made again at will
// (a generated page in the temporary folder, a tool's output beside its source). A reader sees
// the old file or the whole new one; after a power loss the file may be empty or old.
void WriteDerivedFile(const std::string& path, std::string_view bytes);
// A file written piece by piece through a temporary file beside it and renamed over the old one
// by Commit (synced to the disk first when asked, as WriteFileAtomically does). Until then the
// old file is untouched; without Commit the temporary file is removed. Throws folia::Error
// naming the file when it cannot be written.
class FileReplacement {
  public:
    explicit FileReplacement(std::string path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    void Write(std::string_view bytes);
    void Commit(bool sync);

  private:
    [[noreturn]] void Fail(const char* what, int err);
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// The bytes of a file, read-only: a regular file is mapped (a file cut short by another program
// while it is mapped ends the process), anything else is read. Empty when the file does not
// exist.
class FileBytes {
  public:
    explicit FileBytes(const std::string& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    std::string_view view() const { return view_; }

  private:
    void* map_ = nullptr;
    size_t mapped_ = 0;
    std::string copy_;
    std::string_view view_;
};

// Syncs the folder that holds path, so a rename into it survives a power loss.
void SyncParentFolder(const std::string& path);

// Temporary files of writers are named after their target and carry the writer's process id,
// ".NAME.~PID.SUFFIX" beside the target, so the leftovers of a killed writer can be told from
// the files of a running one.
std::string WriterTemporaryPath(const std::string& target, const std::string& suffix = "part");
// The same with "XXXXXX" as the suffix, for mkstemp.
std::string WriterTemporaryTemplate(const std::string& target);
// The process id of the writer of such a temporary file (a name without folder); 0 for any other
// name.
long WriterOfTemporary(const std::string& fileName);
bool CopyFile(const std::string& source, const std::string& destination, bool overwrite);
bool DeleteFile(const std::string& path, bool force);
bool DeleteFolder(const std::string& path);
void ffCopyAllSubFolders(const std::string& source, const std::string& destination);
void ClearAttributesInTree(const std::string& folder, bool recurse);
int CountFilesWithExtension(const std::string& folder, const std::string& extension);
bool FileDateModified(const std::string& path, FileTime& date);
// Files directly in a folder, names only, sorted by name.
std::vector<std::string> ListFiles(const std::string& folder);

// Path text routines. The separator is "\" as in publication files; native paths use "/",
// which every routine also accepts as a separator when the text holds no "\".
std::string GetParentFolder(const std::string& path);
std::string GetFileExtension(const std::string& path);
std::string GetFileName(const std::string& path, bool acceptSlash = false, bool stripQuery = false);
std::string GetBaseName(const std::string& path);
// A new, empty, uniquely named file in the system temporary folder; "" on failure.
std::string GetTempFileName(const std::string& prefix);
std::string UrlDecode(const std::string& text);
inline long ClampToZero(long value) {
    return value < 0 ? 0 : value;
}

// Joins a folder and a name with one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace folia
