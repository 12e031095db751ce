/*
 * Builds an absolute path for a file under the library folder: the relative folder is turned to
 * backslashes and stripped of outer separators, joined to the file name, then resolved against the
 * library folder.
 */
#include "spine/leaf_file_path.h"

#include "spine/ez_leaf.h"
#include "support/publication_path.h"
#include "support/text.h"

namespace folia {

std::string LibraryFilePath(const std::string& libraryFolder, const std::string& relativeFolder,
                            const std::string& fileName) {
    std::string folder = ReplaceAll(relativeFolder, "/", "\\");
    while (!folder.empty() && folder.front() == '\\') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // A folder made only of separators, such as "/" or "\\", leaves just the file name.
    std::string relative = folder.empty() ? fileName : folder + "\\" + fileName;
    return ResolvePublicationPath(libraryFolder, relative);
}

std::string LeafFilePath(const std::string& libraryFolder, const ezLeaf& leaf) {
    return LibraryFilePath(libraryFolder, leaf.RelativeRoot(), leaf.PageName());
}

}  // namespace folia
