#pragma once
// Button images: the image files a menu entry's ImageData names for each button state, and the
// folder they are loaded from.

#include <string>
#include <vector>

namespace folia {

// "HOT" gives ImageData itself; "ENABLED" inserts "_e" and "DISABLED" "_d" before the first ".":
// home.bmp gives home.bmp, home_e.bmp and home_d.bmp.
std::string tsImageKey(const std::string& imageData, const std::string& state);

// The three image files an entry's ImageData needs; none for "NONE" or empty ImageData.
std::vector<std::string> tsImageFilesFor(const std::string& imageData);

// The folder button images are loaded from: the library folder's dmrroot folder and, below it,
// the scripted runtime's language folder; a publication without a dmrroot folder keeps its
// button images in its config folder.
std::string tsToolbarImageFolder(const std::string& libraryFolder, const std::string& configFolder,
                                 const std::string& language);

}  // namespace folia
