#pragma once
// Change counters of the spine model. Lookup indexes of the collections are built on first use
// and kept until a counter they depend on moves on, so lookups are O(1) between edits and a
// node never has to know every collection (views included) that holds it.

#include <atomic>
#include <cstdint>

namespace folia::model_generation {

// Moves on whenever a node's ArrayIndex changes after it was added.
uint64_t ArrayIndex();
void BumpArrayIndex();
// Moves on whenever a leaf's key changes after it was added.
uint64_t Key();
void BumpKey();
// Moves on whenever a node is added to or removed from any collection.
uint64_t Structure();
void BumpStructure();

}  // namespace folia::model_generation
