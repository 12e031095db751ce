#pragma once
// The search components of one publication: a search component answers one search at a time,
// so a publication keeps up to one per worker, each on the same index. The first starts loading
// (or building) the index when the publication is read; more are made when searches meet and the
// first is ready, so they open the index it found or built.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "search/full_text_search.h"

namespace folia::serve {

class SearcherSet {
  public:
    // start has a new component load the publication's index.
    using Start = std::function<void(FullTextSearch&)>;
    SearcherSet(size_t limit, Start start);
    ~SearcherSet();
    SearcherSet(const SearcherSet&) = delete;
    SearcherSet& operator=(const SearcherSet&) = delete;

    // A component held for one search, given back when the lease ends.
    class Lease {
      public:
        Lease() = default;
        Lease(SearcherSet* set, FullTextSearch* search) : set_(set), search_(search) {}
        Lease(Lease&& other) noexcept : set_(other.set_), search_(other.search_) {
            other.search_ = nullptr;
        }
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (search_) set_->Release(search_);
        }
        FullTextSearch* operator->() const { return search_; }
        explicit operator bool() const { return search_ != nullptr; }

      private:
        SearcherSet* set_ = nullptr;
        FullTextSearch* search_ = nullptr;
    };

    // A free component, waiting at most timeout for one; an empty lease when none came free.
    Lease Acquire(std::chrono::milliseconds timeout);
    size_t Count() const;

  private:
    void Release(FullTextSearch* search);

    const size_t limit_;
    const Start start_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<FullTextSearch>> all_;
    std::vector<FullTextSearch*> idle_;
};

}  // namespace folia::serve
