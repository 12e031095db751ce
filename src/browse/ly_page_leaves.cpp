/*
 * Build files each leaf of a spine under a key made from its relative root and page name. LeafFor
 * turns a local address back into a leaf: it strips the library folder, builds the same key and
 * chooses among the leaves that share that page. Before Build, or after Clear, the library folder
 * is empty, so LeafFor returns nullptr.
 */
#include "browse/ly_page_leaves.h"

#include <algorithm>

#include "browse/address_parts.h"
#include "spine/ez_spine.h"
#include "support/text.h"

namespace folia {
namespace {

// A page path relative to the library folder as compared here: "/" between names, no leading or
// trailing "/", lower case, without the extension of its last name.
std::string PageKey(std::string path) {
    // For example, "\Books\Ch1.HTM/" becomes "Books/Ch1.HTM", then "books/ch1".
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t start = path.find_first_not_of('/');
    if (start == std::string::npos) return std::string();
    size_t end = path.find_last_not_of('/');
    path = path.substr(start, end - start + 1);
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot is cut only when it lies in the last name, so "a.b/c" keeps its dot.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return ToLowerAscii(path);
}

std::string FragmentOf(const std::string& address) {
    size_t hash = address.find('#');
    return hash == std::string::npos ? std::string() : address.substr(hash + 1);
}

}  // namespace

void lyPageLeaves::Build(const ezSpine& spine, const std::string& libraryFolder) {
    Clear();
    source_ = &spine;
    library_ = ToLowerAscii(libraryFolder);
    // With a trailing "/", the prefix test matches only the whole folder name, not a longer folder
    // name that starts with it.
    if (library_.empty() || library_.back() != '/') library_ += '/';
    for (const ezLeafPtr& leaf : spine.AllLeavesInOrder()) {
        std::string root = leaf->RelativeRoot();
        std::string key = PageKey(root.empty() ? leaf->PageName() : root + "/" + leaf->PageName());
        if (!key.empty()) byPage_[key].push_back(leaf);
    }
}

void lyPageLeaves::Clear() {
    source_ = nullptr;
    library_.clear();
    byPage_.clear();
}

ezLeafPtr lyPageLeaves::LeafFor(const std::string& address, const ezLeafPtr& current) const {
    std::string path = ToLowerAscii(AddressPath(address));
    if (library_.empty() || !StartsWith(path, library_)) return nullptr;
    // The same PageKey rules are used here as in Build, so case and extension differences between
    // the address and the spine do not matter.
    auto it = byPage_.find(PageKey(path.substr(library_.size())));
    if (it == byPage_.end()) return nullptr;
    const std::vector<ezLeafPtr>& leaves = it->second;
    std::string fragment = FragmentOf(address);
    if (!fragment.empty()) {
        for (const ezLeafPtr& leaf : leaves) {
            if (leaf->PageElementID() == fragment) return leaf;
        }
    }
    // When the fragment names no leaf, the leaf already shown stays chosen if it shows this page.
    if (current && std::find(leaves.begin(), leaves.end(), current) != leaves.end()) return current;
    return leaves.front();
}

}  // namespace folia
