#pragma once
// The branches of one spine node (or a view), in insertion order, keyed by the ID's decimal text.

#include <cstdint>
#include <memory>
#include <string>

#include "spine/ez_node_collection.h"

namespace folia {

class ezBranch;
class ezSpine;
using ezBranchPtr = std::shared_ptr<ezBranch>;

class ezBranches : public ezNodeCollection<ezBranch> {
  public:
    ezBranches() = default;
    ezBranches(ezBranches&&) noexcept = default;
    ezBranches& operator=(ezBranches&&) noexcept = default;

    bool IsSpineChild() const { return isSpineChild_; }
    void SetIsSpineChild(bool value) { isSpineChild_ = value; }

    // A new branch. Empty ID text gives the spine's GetLastID + 1; empty ArrayIndex text gives
    // GetLastArrayIndex + 1. Throws folia::Error for text that is not a whole number and for an
    // ID already used in this collection.
    ezBranchPtr Add(const std::string& ID, const std::string& ArrayIndex, const std::string& Name,
                    ezSpine* ParentSpine);
    // Removes the branch with that ID and renumbers its later siblings; an unknown ID changes
    // nothing and is written to the debug log.
    void Delete(long id);

    ezBranchPtr ItemByArrayIndex(int32_t index) const { return ItemByArrayIndexNumber(index); }
    ezBranches BranchesInOrder() const;
    void FixBranchOrder(int32_t removedIndex);
    // Renumbers every branch 1, 2, 3 ... in ArrayIndex order (ties keep insertion order) and
    // returns how many branches got a new index.
    long FixArrayIndexes();
    // Swaps the two branches' ArrayIndex.
    void SwapLeaves(ezBranch& a, ezBranch& b);

    void kill();

  private:
    bool isSpineChild_ = false;
};

}  // namespace folia
