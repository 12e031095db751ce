/*
 * Keeps three process-wide counters, each starting at 1; reads and bumps are relaxed atomics, so
 * they are free of data races but give no ordering with other memory.
 */
#include "spine/model_generation.h"

namespace folia::model_generation {
namespace {
std::atomic<uint64_t> arrayIndexCounter{1};
std::atomic<uint64_t> keyCounter{1};
std::atomic<uint64_t> structureCounter{1};
}  // namespace

uint64_t ArrayIndex() {
    return arrayIndexCounter.load(std::memory_order_relaxed);
}
void BumpArrayIndex() {
    arrayIndexCounter.fetch_add(1, std::memory_order_relaxed);
}
uint64_t Key() {
    return keyCounter.load(std::memory_order_relaxed);
}
void BumpKey() {
    keyCounter.fetch_add(1, std::memory_order_relaxed);
}
uint64_t Structure() {
    return structureCounter.load(std::memory_order_relaxed);
}
void BumpStructure() {
    structureCounter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace folia::model_generation
