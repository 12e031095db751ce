#pragma once
// The leaves of a spine by the page they show, so that a page reached by a plain link, with or
// without a "#fragment" or "?query", is known as its leaf's page. A leaf's page is the HTML file
// beside its page definition with the definition's base name (as the definition beside a page is
// found after a load); names compare without regard to letter case or extension, as the
// publication's names were written on case-insensitive file systems.

#include <string>
#include <unordered_map>
#include <vector>

#include "spine/ez_leaf.h"

namespace folia {

class ezSpine;

class lyPageLeaves {
  public:
    // Indexes the spine's leaves in reading order; relative roots start at the library folder.
    void Build(const ezSpine& spine, const std::string& libraryFolder);
    void Clear();
    // The spine the index was built from (nullptr when not built).
    const ezSpine* Source() const { return source_; }

    // The leaf whose page the address (a local path, optionally with "?query" and "#fragment")
    // shows. Of the leaves sharing that page: the one whose page element the fragment names,
    // else `current` when it is one of them, else the first in reading order. nullptr when no
    // leaf shows the page.
    ezLeafPtr LeafFor(const std::string& address, const ezLeafPtr& current) const;

  private:
    const ezSpine* source_ = nullptr;
    std::string library_;  // lower case, ending in "/"
    std::unordered_map<std::string, std::vector<ezLeafPtr>> byPage_;
};

}  // namespace folia
