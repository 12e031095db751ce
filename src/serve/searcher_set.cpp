/*
 * Lends the search components of one publication, one search each. The constructor makes and
 * starts the first. Acquire takes an idle one, or makes another while under the limit once the
 * first's index is ready; otherwise it waits on freed_, which Release signals when a Lease ends.
 */
#include "serve/searcher_set.h"

namespace folia::serve {

SearcherSet::SearcherSet(size_t limit, Start start)
    : limit_(limit ? limit : 1), start_(std::move(start)) {
    all_.push_back(std::make_unique<FullTextSearch>());
    start_(*all_.back());
    idle_.push_back(all_.back().get());
}

SearcherSet::~SearcherSet() {
    for (auto& search : all_) search->StopIndexLoading();
}

SearcherSet::Lease SearcherSet::Acquire(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (idle_.empty()) {
        // Another component only once the first has its index, so that it finds that index.
        if (all_.size() < limit_ && all_.front()->IndexLoadState == kIndexReady) {
            all_.push_back(std::make_unique<FullTextSearch>());
            FullTextSearch* search = all_.back().get();
            start_(*search);
            return Lease(this, search);
        }
        // Woken before the deadline, the loop checks again; at the deadline it gives an empty
        // lease only if nothing came free.
        if (freed_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty())
            return Lease();
    }
    FullTextSearch* search = idle_.back();
    idle_.pop_back();
    return Lease(this, search);
}

size_t SearcherSet::Count() const {
    std::lock_guard lock(mutex_);
    return all_.size();
}

void SearcherSet::Release(FullTextSearch* search) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(search);
    }
    freed_.notify_one();
}

}  // namespace folia::serve
