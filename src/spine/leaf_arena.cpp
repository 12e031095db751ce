#include "spine/leaf_arena.h"

#include <sys/mman.h>

#include <cstdint>

namespace folia {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kBlock = size_t{4} << 20;
// The first block is small and of ordinary pages: most spines are small, and the first touch of
// a huge page clears all of its two megabytes (several milliseconds of a reader's start).
constexpr size_t kFirstBlock = size_t{64} << 10;

void* MapPlain(size_t length) {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// A block of kBlock bytes on a huge-page boundary; nullptr when there is no memory.
void* MapBlock() {
    const size_t length = kBlock + kHugePage;
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    const uintptr_t tail = aligned + kBlock;
    if (start + length > tail) ::munmap(reinterpret_cast<void*>(tail), start + length - tail);
    // Only a hint: without huge pages the block is used the same way.
    ::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

LeafArena::~LeafArena() {
    for (const auto& [p, length] : blocks_) ::munmap(p, length);
}

void* LeafArena::Allocate(size_t bytes, size_t alignment) {
    auto aligned = [&](char* p) {
        const auto v = reinterpret_cast<uintptr_t>(p);
        return reinterpret_cast<char*>((v + alignment - 1) & ~(uintptr_t{alignment} - 1));
    };
    if (bytes > kBlock / 4) {
        // A block of its own (no leaf is this large).
        void* own = MapPlain(bytes);
        if (!own) throw std::bad_alloc();
        blocks_.emplace_back(own, bytes);
        return own;
    }
    char* p = next_ ? aligned(next_) : nullptr;
    if (!p || p + bytes > end_) {
        const bool small = blocks_.empty() && bytes + alignment <= kFirstBlock;
        const size_t length = small ? kFirstBlock : kBlock;
        void* block = small ? MapPlain(length) : MapBlock();
        if (!block) throw std::bad_alloc();
        blocks_.emplace_back(block, length);
        p = aligned(static_cast<char*>(block));
        end_ = static_cast<char*>(block) + length;
    }
    next_ = p + bytes;
    return p;
}

}  // namespace folia
