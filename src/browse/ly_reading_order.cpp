/*
 * Build flattens a spine's leaves into reading order. It records each leaf's position by numeric
 * ID and in the leaf's temp index, and works out for each position the nearest earlier and later
 * leaf on a different page. Step and Position then answer from these tables without walking the
 * spine. Build returns at once while the order is built, so Clear must run before building from
 * another spine.
 */
#include "browse/ly_reading_order.h"

#include "spine/ez_spine.h"

namespace folia {

void lyReadingOrder::Build(const ezSpine& spine) {
    if (built_) return;
    ezLeaves all = spine.AllLeavesInOrder();
    leaves_.assign(all.begin(), all.end());
    positionByID_.clear();
    positionByID_.reserve(leaves_.size());
    for (size_t i = 0; i < leaves_.size(); ++i) {
        leaves_[i]->SetTempIndex(static_cast<int32_t>(i));
        positionByID_.emplace(leaves_[i]->NumericID(), i);
    }
    const long count = static_cast<long>(leaves_.size());
    nextOtherPage_.assign(leaves_.size(), -1);
    prevOtherPage_.assign(leaves_.size(), -1);
    auto page = [this](long i) -> const std::string& {
        return leaves_[static_cast<size_t>(i)]->PageName();
    };
    // Filled from the end. With pages A, A, B, nextOtherPage_ is 2 at index 1, and index 0 copies
    // that 2; the last index keeps -1.
    for (long i = count - 2; i >= 0; --i) {
        nextOtherPage_[i] = page(i + 1) != page(i) ? i + 1 : nextOtherPage_[i + 1];
    }
    for (long i = 1; i < count; ++i) {
        prevOtherPage_[i] = page(i - 1) != page(i) ? i - 1 : prevOtherPage_[i - 1];
    }
    source_ = &spine;
    built_ = true;
}

long lyReadingOrder::Position(long leafID) const {
    auto found = positionByID_.find(leafID);
    // Positions are 1-based, and 0 means the ID is not in the order.
    return found == positionByID_.end() ? 0 : static_cast<long>(found->second) + 1;
}

void lyReadingOrder::Clear() {
    built_ = false;
    source_ = nullptr;
    leaves_.clear();
    positionByID_.clear();
    nextOtherPage_.clear();
    prevOtherPage_.clear();
}

ezLeafPtr lyReadingOrder::Step(long leafID, const std::string& pageName,
                               const std::string& direction) const {
    auto found = positionByID_.find(leafID);
    if (found == positionByID_.end()) return nullptr;
    const long p = static_cast<long>(found->second);
    const long count = static_cast<long>(leaves_.size());
    auto at = [this](long i) { return leaves_[static_cast<size_t>(i)]; };
    // "next" and "prev" move one leaf and give nullptr past either end; any unknown direction also
    // gives nullptr.
    if (direction == "next") return p + 1 < count ? at(p + 1) : nullptr;
    if (direction == "prev") return p > 0 ? at(p - 1) : nullptr;
    long step = 0;
    if (direction == "nextPage") step = 1;
    if (direction == "prevPage") step = -1;
    if (step == 0) return nullptr;
    // When the page named is the leaf's own page, the table gives the answer at once. When no
    // other page lies in that direction, the leaf itself is returned.
    if (pageName == at(p)->PageName()) {
        long other = step > 0 ? nextOtherPage_[static_cast<size_t>(p)]
                              : prevOtherPage_[static_cast<size_t>(p)];
        return other >= 0 ? at(other) : at(p);
    }
    // Otherwise the scan starts at the neighbour and stops at the first leaf whose page differs
    // from pageName.
    for (long i = p + step; i >= 0 && i < count; i += step) {
        if (at(i)->PageName() != pageName) return at(i);
    }
    return at(p);
}

// One shared instance, built on first use, serves every caller.
lyReadingOrder& ReadingOrderCache() {
    static lyReadingOrder cache;
    return cache;
}

}  // namespace folia
