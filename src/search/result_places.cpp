/*
 * Precomputes the place text of every leaf in one depth-first walk of the spine, so Place is a
 * single map lookup. The walk keeps a stack of branch names: a name is pushed on entering a branch
 * and popped on leaving it. Joined turns the current stack plus a leaf's name into the text stored
 * under the leaf's reference.
 */
#include "search/result_places.h"

#include <vector>

#include "search/spine_index_pages.h"
#include "spine/ez_spine.h"

namespace folia {
namespace {

std::string Joined(const std::vector<std::string>& branches, const std::string& leaf) {
    std::string place;
    for (const std::string& name : branches) {
        // Empty branch names leave no empty step: branches {"Part 1", "", "Ch 2"} with leaf
        // "Intro" give "Part 1 > Ch 2 > Intro".
        if (!name.empty()) place += name + " > ";
    }
    return place + leaf;
}

}  // namespace

ResultPlaces::ResultPlaces(const ezSpine& spine) {
    std::vector<std::string> branches;
    // emplace keeps the first place found when two leaves give the same reference.
    auto addLeaves = [&](const ezLeaves& leaves) {
        for (const auto& leaf : leaves)
            byReference_.emplace(ResultLeafReference(spine, *leaf), Joined(branches, leaf->Name()));
    };
    auto walk = [&](auto& self, const ezBranch& branch) -> void {
        branches.push_back(branch.Name());
        addLeaves(branch.Leaves());
        for (const auto& child : branch.ChildBranches()) self(self, *child);
        branches.pop_back();
    };
    // Leaves held directly by the spine come first, with an empty stack, so their place is the
    // leaf's name alone.
    addLeaves(spine.Leaves());
    for (const auto& branch : spine.Branches()) walk(walk, *branch);
}

std::string ResultPlaces::Place(const std::string& leafReference) const {
    auto it = byReference_.find(leafReference);
    return it == byReference_.end() ? std::string() : it->second;
}

}  // namespace folia
