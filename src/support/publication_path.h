#pragma once
// The one converter for paths taken from publication files: "\" becomes "/", a component that
// does not exist with that exact case is looked up case-insensitively, and a path may not leave
// its root folder.

#include <string>

namespace folia {

// Resolves a relative path from a publication file against root. The result is absolute and
// native; components that do not exist are kept as written. Throws folia::Error naming the path
// when it is absolute or leaves root through "..".
std::string ResolvePublicationPath(const std::string& root, const std::string& relative);
// The same without the containment test: for paths a publication may legitimately point
// anywhere with (absolute paths are taken as they are).
std::string NormalisePublicationPath(const std::string& path);
// True when path (absolute, native) lies inside root or is root.
bool IsInsideFolder(const std::string& root, const std::string& path);
// Finds an existing file or folder for an absolute path, component by component, ignoring case
// where the exact case does not exist. Returns the path unchanged when nothing better exists.
std::string FindCaseInsensitive(const std::string& absolutePath);

}  // namespace folia
