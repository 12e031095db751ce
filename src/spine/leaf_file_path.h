#pragma once
// Where a leaf's page definition file lies: the library folder, RelativeRoot, PageName.

#include <string>

namespace folia {

class ezLeaf;

// Absolute native path. Throws folia::Error when RelativeRoot or PageName would leave the
// library folder.
std::string LeafFilePath(const std::string& libraryFolder, const ezLeaf& leaf);
// The same for a folder relative to the library folder (with or without a leading "\") and a
// file name, as page definitions write them.
std::string LibraryFilePath(const std::string& libraryFolder, const std::string& relativeFolder,
                            const std::string& fileName);

}  // namespace folia
