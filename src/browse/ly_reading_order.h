#pragma once
// The reading order of the spine's leaves, built once on the first step to a neighbouring leaf
// and kept while its spine is loaded. Building numbers every leaf's TempIndex in reading order;
// hidden leaves are included. When the spine it was built from is replaced by another, the
// order is forgotten and built again from the new spine on the next step.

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
    // Forgets the order (a new run, or its spine is going away).
    void Clear();
    // The spine the order was built from (nullptr when not built).
    const ezSpine* Source() const { return source_; }

    // The leaf a step in the direction "next", "prev", "nextPage" or "prevPage" from the leaf
    // with this numeric ID and page name leads to; nullptr when the leaf is not in the order,
    // the direction is unknown, or "next" / "prev" stands at an end. "nextPage" / "prevPage"
    // skip the leaves of the same page and stay on the leaf itself when no other page follows.
    ezLeafPtr Step(long leafID, const std::string& pageName, const std::string& direction) const;

    long Count() const { return static_cast<long>(leaves_.size()); }
    // The 1-based place of the leaf with this numeric ID in the order; 0 when it is not in it.
    long Position(long leafID) const;

  private:
    bool built_ = false;
    const ezSpine* source_ = nullptr;
    std::vector<ezLeafPtr> leaves_;
    std::unordered_map<long, size_t> positionByID_;
    // For each position, the nearest position after (before) it with another page name, or -1.
    std::vector<long> nextOtherPage_;
    std::vector<long> prevOtherPage_;
};

// The program's reading order cache.
lyReadingOrder& ReadingOrderCache();

}  // namespace folia
