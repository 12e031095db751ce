#pragma once
// Shared by the fuzz targets: the loaders read files, so each input is written to a file in a
// private scratch folder of the process before the loader under test opens it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace folia::fuzz {

// The scratch folder of this process (created on first use, removed at exit). FOLIA_HOME is
// pointed inside it, so nothing a loader notes reaches the user's own folders.
const std::string& ScratchFolder();

// Writes the input to name inside the scratch folder (sub-folders created) and returns its path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

}  // namespace folia::fuzz
