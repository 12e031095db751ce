/*
 * Derives the per-state image file names of a toolbar button from its ImageData, and picks the
 * folder those images are loaded from.
 */
#include "commands/toolbar_images.h"

#include "support/files.h"
#include "support/publication_path.h"

namespace folia {

// Splits at the first dot, so only the part before it gets the suffix: "a.b.bmp" gives
// "a_e.b.bmp". With no dot the suffix goes at the end, so "home" gives "home_e". Any state other
// than ENABLED or DISABLED leaves the name unchanged.
std::string tsImageKey(const std::string& imageData, const std::string& state) {
    const auto dot = imageData.find('.');
    const std::string base = imageData.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : imageData.substr(dot);
    if (state == "ENABLED") return base + "_e" + extension;
    if (state == "DISABLED") return base + "_d" + extension;
    return base + extension;
}

std::vector<std::string> tsImageFilesFor(const std::string& imageData) {
    if (imageData.empty() || imageData == "NONE") return {};
    return {tsImageKey(imageData, "ENABLED"), tsImageKey(imageData, "DISABLED"),
            tsImageKey(imageData, "HOT")};
}

std::string tsToolbarImageFolder(const std::string& libraryFolder, const std::string& configFolder,
                                 const std::string& language) {
    // Only the runtime root decides between the two folders. Whether the language folder below it
    // exists is not checked here.
    const std::string runtimeRoot = FindCaseInsensitive(JoinPath(libraryFolder, "dmrroot"));
    if (!FolderExists(runtimeRoot)) return configFolder;
    return language.empty() ? runtimeRoot : FindCaseInsensitive(JoinPath(runtimeRoot, language));
}

}  // namespace folia
