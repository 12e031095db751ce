/*
 * Builds and maintains a collection of branches. Add parses the given ID and index text, or
 * derives them when empty, then inserts the branch and reports the ID to the spine. Delete removes
 * a branch and closes the gap in the indexes. FixArrayIndexes renumbers every branch densely. kill
 * detaches the branches this collection owns and then clears it.
 */
#include "spine/ez_branches.h"

#include <algorithm>

#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "spine/spine_numbers.h"
#include "support/debug_log.h"
#include "support/error.h"

namespace folia {

ezBranchPtr ezBranches::Add(const std::string& ID, const std::string& ArrayIndex,
                            const std::string& Name, ezSpine* ParentSpine) {
    auto branch = std::make_shared<ezBranch>();
    branch->SetName(Name);
    branch->SetParentSpine(ParentSpine);
    branch->SetParentBranches(this);
    if (!ID.empty()) {
        auto id = ParseSpineNumber(ID);
        if (!id) throw Error("The branch ID \"" + ID + "\" is not a whole number");
        branch->AssignID(*id);
    } else {
        long next = 1;
        if (ParentSpine) {
            next = ParentSpine->GetLastID() + 1;
        } else {
            // Without a spine, the ID is one above the largest ID in this collection: IDs 3 and 7
            // give 8, and an empty collection gives 1.
            for (const auto& b : *this) next = std::max(next, b->NumericID() + 1);
        }
        // next is a long, so a value past the int32_t range is caught here instead of wrapping.
        if (next > INT32_MAX) throw Error("No branch ID is left for the branch \"" + Name + "\"");
        branch->AssignID(static_cast<int32_t>(next));
    }
    if (!ArrayIndex.empty()) {
        auto index = ParseSpineNumber(ArrayIndex);
        if (!index) throw Error("The branch index \"" + ArrayIndex + "\" is not a whole number");
        branch->AssignArrayIndex(*index);
    } else {
        branch->AssignArrayIndex(NextArrayIndex(GetLastArrayIndex()));
    }
    Insert(branch);
    if (ParentSpine) ParentSpine->NoteID(branch->NumericID());
    return branch;
}

void ezBranches::Delete(long id) {
    ezBranchPtr branch = ItemByID(id);
    if (!branch) {
        DebugLog("delete branch: branch not found");
        return;
    }
    int32_t removedIndex = branch->ArrayIndex();
    Remove(branch.get());
    // When fewer than two branches remain, the indexes are left as they are.
    if (Count() >= 2) FixBranchOrder(removedIndex);
}

ezBranches ezBranches::BranchesInOrder() const {
    ezBranches view;
    for (auto& branch : InOrder()) view.AppendToView(branch);
    return view;
}

void ezBranches::FixBranchOrder(int32_t removedIndex) {
    CloseGapAfter(removedIndex);
}

long ezBranches::FixArrayIndexes() {
    std::vector<ezBranch*> order;
    order.reserve(static_cast<size_t>(Count()));
    for (const auto& branch : *this) order.push_back(branch.get());
    // A stable sort keeps insertion order among equal indexes. Indexes 1, 3, 4 become 1, 2, 3 and
    // the call returns 2.
    std::stable_sort(order.begin(), order.end(), [](const ezBranch* a, const ezBranch* b) {
        return a->ArrayIndex() < b->ArrayIndex();
    });
    long changed = 0;
    int32_t next = 1;
    for (ezBranch* branch : order) {
        if (branch->ArrayIndex() != next) {
            // Going through SetArrayIndex bumps the array-index generation once for each branch
            // that changes.
            branch->SetArrayIndex(next);
            ++changed;
        }
        ++next;
    }
    return changed;
}

void ezBranches::SwapLeaves(ezBranch& a, ezBranch& b) {
    SwapArrayIndex(a, b);
}

void ezBranches::kill() {
    for (const auto& branch : *this)
        if (branch->ParentBranches() == this) branch->kill();
    Clear();
}

}  // namespace folia
