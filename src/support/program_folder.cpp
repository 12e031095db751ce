/*
 * Returns the executable's folder, unless that folder has the layout's bin name and the
 * program-files path relative to it is an existing folder.
 */
#include "support/program_folder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace folia {

InstallLayout BuiltInstallLayout() {
    return {FOLIA_INSTALL_BIN_NAME, FOLIA_INSTALL_FILES_FROM_BIN};
}

std::string ProgramFilesFolder(const std::string& executableFolder, const InstallLayout& layout) {
    const fs::path exe = fs::path(executableFolder).lexically_normal();
    fs::path name = exe.filename();
    // A trailing slash leaves the file name empty, so the last real component is read from the
    // parent path.
    if (name.empty()) name = exe.parent_path().filename();
    if (layout.binFolderName.empty() || name != layout.binFolderName) return executableFolder;
    const fs::path files = (exe / layout.programFilesFromBin).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(files, ec)) return executableFolder;
    std::string out = files.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace folia
