#pragma once
// The one converter for paths taken from publication files: "\" becomes "/", a component that
// does not exist with that exact case is looked up case-insensitively, and a path may not leave
// its root folder, neither by "..", nor as an absolute path, nor through a symbolic link.

#include <optional>
#include <string>
#include <vector>

namespace folia {

// Resolves a relative path from a publication file against root. The result is absolute and
// native; components that do not exist are kept as written. Throws folia::Error naming the path
// when it is absolute, leaves root through "..", or, with its symbolic links followed (those of
// the existing part and those a write would follow), lies outside the real path of root.
std::string ResolvePublicationPath(const std::string& root, const std::string& relative);
// The same without the containment test: for paths a publication may legitimately point
// anywhere with (absolute paths are taken as they are).
std::string NormalisePublicationPath(const std::string& path);
// True when path (absolute, native) lies inside root or is root, both with their symbolic links
// followed; components that do not exist yet are taken as written.
bool IsInsideFolder(const std::string& root, const std::string& path);
// The real path of an absolute path as the kernel resolves it (symbolic links followed component
// by component, a ".." after a link taken from where the link leads), when that real path lies
// inside the real path of one of the roots; nothing otherwise, nor for a path that runs through a
// link loop or too many links. Never throws: it answers for untrusted addresses.
std::optional<std::string> RealPathInside(const std::string& path,
                                          const std::vector<std::string>& roots) noexcept;
// Opens a real path (as RealPathInside gives it) for reading without following any symbolic link
// on the way, so that the file opened is the file that was checked; only a regular file opens
// (never a device, a pipe or a folder). Returns the descriptor, or -1 with errno set.
int OpenRealFileForReading(const std::string& realPath) noexcept;
// True for a name that can only mean a file directly in a folder: not empty, no "/" or "\", not
// "." or "..".
bool IsPlainFileName(const std::string& name);
// Finds an existing file or folder for an absolute path, component by component, ignoring case
// where the exact case does not exist. Returns the path unchanged when nothing better exists.
std::string FindCaseInsensitive(const std::string& absolutePath);

}  // namespace folia
