#pragma once
// Memory for the leaves of a spine being loaded: large blocks, asked to be backed by huge pages,
// handed out in order and given back all at once when the last leaf made in them is gone.
// Loading a large spine then touches a few large pages instead of tens of thousands of small
// ones, each of which costs a fault. Not for use by two threads at once.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace folia {

class LeafArena {
  public:
    LeafArena() = default;
    LeafArena(const LeafArena&) = delete;
    LeafArena& operator=(const LeafArena&) = delete;
    ~LeafArena();

    void* Allocate(size_t bytes, size_t alignment);

  private:
    std::vector<std::pair<void*, size_t>> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// An allocator over a shared arena, for std::allocate_shared: what it hands out is given back
// with the arena, which lives as long as anything made from it.
template <typename T>
class LeafArenaAllocator {
  public:
    using value_type = T;

    explicit LeafArenaAllocator(std::shared_ptr<LeafArena> arena) : arena_(std::move(arena)) {}
    template <typename U>
    LeafArenaAllocator(const LeafArenaAllocator<U>& other) : arena_(other.arena()) {}

    T* allocate(size_t n) { return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) {}

    const std::shared_ptr<LeafArena>& arena() const { return arena_; }
    template <typename U>
    bool operator==(const LeafArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

  private:
    std::shared_ptr<LeafArena> arena_;
};

}  // namespace folia
