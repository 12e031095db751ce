#pragma once
// The reading order of the spine's leaves, built once on the first step to a neighbouring leaf
// and kept for the rest of the run. Building numbers every leaf's TempIndex in reading order;
// hidden leaves are included.

#include <string>
#include <unordered_map>
#include <vector>

#include "spine/ez_leaf.h"

namespace folia {

class ezSpine;

class lyReadingOrder {
  public:
    bool Built() const { return built_; }
    // Takes the spine's AllLeavesInOrder; does nothing once built.
    void Build(const ezSpine& spine);
    // Forgets the order (a new run).
    void Clear();

    // The leaf a step in the direction "next", "prev", "nextPage" or "prevPage" from the leaf
    // with this numeric ID and page name leads to; nullptr when the leaf is not in the order,
    // the direction is unknown, or "next" / "prev" stands at an end. "nextPage" / "prevPage"
    // skip the leaves of the same page and stay on the leaf itself when no other page follows.
    ezLeafPtr Step(long leafID, const std::string& pageName, const std::string& direction) const;

    long Count() const { return static_cast<long>(leaves_.size()); }

  private:
    bool built_ = false;
    std::vector<ezLeafPtr> leaves_;
    std::unordered_map<long, size_t> positionByID_;
    // For each position, the nearest position after (before) it with another page name, or -1.
    std::vector<long> nextOtherPage_;
    std::vector<long> prevOtherPage_;
};

// The program's reading order cache.
lyReadingOrder& ReadingOrderCache();

}  // namespace folia
