/*
 * Computes counts and depth of a loaded spine, lists its structural problems as readable lines,
 * and renumbers leaf indexes into a gapless sequence. ForEachNode visits the spine's own
 * collections first and then those of each branch, so the audit and the renumbering treat the root
 * and the branches alike. Only RenumberLeaves changes the spine, and only the ArrayIndex of
 * leaves.
 */
#include "spine/spine_audit.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "spine/ez_spine.h"

namespace folia {

namespace {

// A null owner stands for the spine's own collections, which is how ForEachNode passes them.
std::string Describe(const ezBranch* owner) {
    return owner ? "branch " + owner->KeyText() + " \"" + owner->Name() + "\"" : "the spine";
}

// Calls f(collection of leaves, child branches, owner) for the spine and every branch.
void ForEachNode(
    const ezSpine& spine,
    const std::function<void(const ezLeaves&, const ezBranches&, const ezBranch*)>& f) {
    f(spine.Leaves(), spine.Branches(), nullptr);
    spine.ForEachBranch([&](const ezBranchPtr& b) { f(b->Leaves(), b->ChildBranches(), b.get()); });
}

template <typename Collection>
long RenumberInOrder(const Collection& nodes) {
    // The node pointers are copied so they can be sorted without reordering the collection itself;
    // stable_sort keeps insertion order among equal indexes.
    std::vector<typename Collection::NodePtr> order(nodes.begin(), nodes.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a->ArrayIndex() < b->ArrayIndex();
    });
    long changed = 0;
    int32_t next = 1;
    // Example: indexes 3, 1, 1 in insertion order sort to 1, 1, 3; the second 1 becomes 2 and the
    // others keep theirs, so 1 is returned.
    for (const auto& node : order) {
        if (node->ArrayIndex() != next) {
            node->SetArrayIndex(next);
            ++changed;
        }
        ++next;
    }
    return changed;
}

}  // namespace

SpineStatistics GetSpineStatistics(const ezSpine& spine) {
    SpineStatistics s;
    spine.ForEachLeaf([&](const ezLeafPtr& leaf) {
        ++s.leaves;
        if (leaf->Hidden()) ++s.hiddenLeaves;
        if (!s.defaultLeaf && leaf->DefaultLeaf()) s.defaultLeaf = leaf;
    });
    // Each branch counts its own level, plus one when it holds leaves: a level-1 branch with
    // leaves gives depth 2, an empty one gives 1.
    std::function<void(const ezBranches&, long)> walk = [&](const ezBranches& branches,
                                                            long level) {
        for (const auto& b : branches) {
            ++s.branches;
            if (b->Leaves().Count() > 0) s.depth = std::max(s.depth, level + 1);
            s.depth = std::max(s.depth, level);
            walk(b->ChildBranches(), level + 1);
        }
    };
    // Leaves at the root alone give depth 1; a spine with no root leaves and no branches stays at
    // 0.
    if (spine.Leaves().Count() > 0) s.depth = 1;
    walk(spine.Branches(), 1);
    return s;
}

std::vector<std::string> AuditSpine(const ezSpine& spine) {
    std::vector<std::string> problems;
    // The first node seen with each ID; its description is only made for a repeat.
    struct Owner {
        const ezLeaf* leaf = nullptr;
        const ezBranch* branch = nullptr;
        std::string Text() const {
            return leaf ? "leaf \"" + leaf->Name() + "\"" : "branch \"" + branch->Name() + "\"";
        }
    };
    std::unordered_map<long, Owner> owners;
    // Leaves are claimed before branches, so when a leaf and a branch share an ID the message
    // names the leaf first; a third user of the same ID gets its own line against the first owner.
    auto claim = [&](long id, Owner owner) {
        auto [it, added] = owners.try_emplace(id, owner);
        if (!added)
            problems.push_back("ID " + std::to_string(id) + " is used by " + it->second.Text() +
                               " and by " + owner.Text());
    };
    spine.ForEachLeaf([&](const ezLeafPtr& l) { claim(l->NumericID(), {l.get(), nullptr}); });
    spine.ForEachBranch([&](const ezBranchPtr& b) { claim(b->NumericID(), {nullptr, b.get()}); });

    ForEachNode(spine, [&](const ezLeaves& leaves, const ezBranches& branches,
                           const ezBranch* owner) {
        long inOrder = leaves.CountInOrder();
        if (inOrder != leaves.Count())
            problems.push_back(std::to_string(leaves.Count() - inOrder) + " of " +
                               std::to_string(leaves.Count()) + " leaves of " + Describe(owner) +
                               " are out of reading order (a gap or a repeat in ArrayIndex)");
        long branchesInOrder = branches.CountInOrder();
        if (branchesInOrder != branches.Count())
            problems.push_back(std::to_string(branches.Count() - branchesInOrder) + " of " +
                               std::to_string(branches.Count()) + " branches of " +
                               Describe(owner) +
                               " are out of reading order (a gap or a repeat in ArrayIndex)");
    });
    if (spine.DefaultMarksLoaded() > 1)
        problems.push_back(std::to_string(spine.DefaultMarksLoaded()) +
                           " leaves are marked default; only the last one is used");
    return problems;
}

long RenumberLeaves(ezSpine& spine) {
    long changed = 0;
    // Only leaf collections are renumbered; branch indexes stay as they are, although AuditSpine
    // reports on their order too.
    ForEachNode(spine, [&](const ezLeaves& leaves, const ezBranches&, const ezBranch*) {
        changed += RenumberInOrder(leaves);
    });
    return changed;
}

}  // namespace folia
