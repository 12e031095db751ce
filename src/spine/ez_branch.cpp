/*
 * Changing a branch's array index bumps the model's array-index generation, but only when the
 * value differs. AllLeaves gathers the leaves of the branch and all its descendants. MoveUp and
 * MoveDown swap indexes with the sibling one position away through the parent collection. kill
 * clears both child collections and the parent links.
 */
#include "spine/ez_branch.h"

#include "spine/ez_spine.h"
#include "spine/model_generation.h"

namespace folia {

void ezBranch::SetArrayIndex(int32_t value) {
    if (value == arrayIndex_) return;
    arrayIndex_ = value;
    model_generation::BumpArrayIndex();
}

ezLeaves ezBranch::AllLeaves() const {
    ezLeaves all;
    auto add = [&all](const ezLeafPtr& leaf) { all.AppendToView(leaf); };
    ForEachLeafOfBranch(*this, add);
    return all;
}

bool ezBranch::MoveUp() {
    // Position 1 is the first, so a branch there cannot move up.
    if (!parentBranches_ || arrayIndex_ <= 1) return false;
    auto other = parentBranches_->ItemByArrayIndex(arrayIndex_ - 1);
    if (!other) return false;
    parentBranches_->SwapLeaves(*this, *other);
    return true;
}

bool ezBranch::MoveDown() {
    // The INT32_MAX check keeps arrayIndex_ + 1 from overflowing.
    if (!parentBranches_ || arrayIndex_ == INT32_MAX) return false;
    auto other = parentBranches_->ItemByArrayIndex(arrayIndex_ + 1);
    if (!other) return false;
    parentBranches_->SwapLeaves(*this, *other);
    return true;
}

void ezBranch::kill() {
    childBranches_.kill();
    leaves_.kill();
    parentBranches_ = nullptr;
    parentSpine_ = nullptr;
}

}  // namespace folia
