#pragma once
// File-system and path routines on native absolute paths ("/" separated). They never throw
// when a file or folder is absent; they report that by their results.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace folia {

using FileTime = std::chrono::system_clock::time_point;

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates one folder level; false when it cannot (the parent must exist).
bool CreateFolder(const std::string& path);
// The whole file as bytes; "" when it does not exist.
std::string ffgetFileAsString(const std::string& path);
// Replaces the file's content by the text followed by CR LF.
bool WriteFileAsString(const std::string& path, const std::string& text);
// Writes bytes through a temporary file in the same folder and renames it over the old one.
// Throws folia::Error naming the file when that fails; the old file is then untouched.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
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
