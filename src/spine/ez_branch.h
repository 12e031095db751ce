#pragma once
// A branch of the spine: a chapter or section holding leaves and sub-branches.

#include <cstdint>
#include <memory>
#include <string>

#include "spine/ez_branches.h"
#include "spine/ez_leaves.h"

namespace folia {

class ezSpine;

class ezBranch : public std::enable_shared_from_this<ezBranch> {
  public:
    ezBranch() = default;
    ezBranch(const ezBranch&) = delete;
    ezBranch& operator=(const ezBranch&) = delete;

    // Fixed once the branch is in a collection.
    int32_t ID() const { return id_; }
    long NumericID() const { return id_; }
    const std::string& KeyText() const { return keyText_; }

    int32_t ArrayIndex() const { return arrayIndex_; }
    void SetArrayIndex(int32_t value);
    const std::string& Name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    ezBranches& ChildBranches() { return childBranches_; }
    const ezBranches& ChildBranches() const { return childBranches_; }
    ezLeaves& Leaves() { return leaves_; }
    const ezLeaves& Leaves() const { return leaves_; }
    ezBranches* ParentBranches() const { return parentBranches_; }
    void SetParentBranches(ezBranches* value) { parentBranches_ = value; }
    ezSpine* ParentSpine() const { return parentSpine_; }
    void SetParentSpine(ezSpine* value) { parentSpine_ = value; }

    // The branch's own leaves, then each child branch's leaves and descendants, insertion order.
    ezLeaves AllLeaves() const;
    // True when the branch swapped places with its neighbour.
    bool MoveUp();
    bool MoveDown();

    void kill();

  private:
    friend class ezBranches;
    void AssignID(int32_t id) {
        id_ = id;
        keyText_ = std::to_string(id);
    }
    void AssignArrayIndex(int32_t value) { arrayIndex_ = value; }

    int32_t id_ = 0;
    std::string keyText_ = "0";
    int32_t arrayIndex_ = 0;
    std::string name_;
    ezBranches childBranches_;
    ezLeaves leaves_;
    ezBranches* parentBranches_ = nullptr;
    ezSpine* parentSpine_ = nullptr;
};

}  // namespace folia
