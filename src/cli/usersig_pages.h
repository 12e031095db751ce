#pragma once
// The pages of a publication as re-anchoring sees them: every page of every spine of its library
// folder, with the name of its first leaf as title, that leaf's key and the names of the
// branches above it.

#include <memory>
#include <string>
#include <vector>

#include "annotations/usg_reanchor.h"

namespace folia {

struct ProjectSettings;

namespace cli {

// Spines or leaves that cannot be read are named in problems; their pages are left out.
std::unique_ptr<usgPublicationPages> ReadPublicationPages(const ProjectSettings& project,
                                                          std::vector<std::string>& problems);

}  // namespace cli
}  // namespace folia
