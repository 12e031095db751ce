#pragma once
// The leaves of one spine node (or a view over several), in insertion order, keyed by ID text.
// Reading order is ArrayIndex, given by LeavesInOrder.

#include <cstdint>
#include <string>

#include "spine/ez_leaf.h"
#include "spine/ez_node_collection.h"

namespace folia {

class UserInterface;

class ezLeaves : public ezNodeCollection<ezLeaf> {
  public:
    ezLeaves() = default;
    ezLeaves(ezLeaves&&) noexcept = default;
    ezLeaves& operator=(ezLeaves&&) noexcept = default;

    // A new leaf. Empty ArrayIndex text gives GetLastArrayIndex + 1; empty ID text gives the
    // spine's GetLastID + 1. Throws folia::Error for an ID or index that is not a whole number
    // and for an ID already used in this collection.
    ezLeafPtr Add(std::string PageName, std::string RelativeRoot, std::string PageElementID,
                  std::string Name, std::string ID, std::string BranchID,
                  const std::string& ArrayIndex, const std::string& key, ezSpine* ParentSpine,
                  bool Hidden);

    // Removes the leaf whose numeric ID equals id (nothing when there is none). With DeleteFiles,
    // the page definition and its page are deleted too when no other leaf of the spine uses them.
    void Delete(long id, bool DeleteFiles, bool SkipFix);

    // First match in insertion order, or nullptr.
    ezLeafPtr ItemByName(const std::string& name) const;
    ezLeafPtr ItemByKey(const std::string& key) const;
    bool CheckItemByKey(const std::string& key) const { return ItemByKey(key) != nullptr; }
    ezLeafPtr ItemByArrayIndex(const std::string& index) const;
    ezLeafPtr ItemByTempIndex(int32_t n) const;

    ezLeaves LeavesInOrder() const;
    void FixLeafOrder(int32_t removedIndex);
    void SwapLeaves(ezLeaf& a, ezLeaf& b);
    // Writes the leaf log into folder and returns the file's path.
    std::string ExportLeafLog(const std::string& folder, UserInterface* ui = nullptr) const;

    void kill();

  private:
    mutable std::unordered_map<std::string_view, ezLeaf*> byLeafKey_;
    mutable uint64_t leafKeyGen_ = 0;
    mutable uint64_t leafKeyStructure_ = 0;
};

}  // namespace folia
