/*
 * Runs submitted tasks on a fixed set of worker threads fed from a bounded deque, with one watcher
 * thread that sets a running task's stop flag once its deadline passes. Submit appends under
 * mutex_ and wakes one worker. Each worker moves a task into running_ with its deadline, runs it
 * outside the lock, then erases the entry. The watcher sleeps until the earliest pending deadline
 * or until a worker starting a task or Stop wakes it. Stop drops the queue, wakes every thread and
 * joins them.
 */
#include "serve/worker_pool.h"

namespace folia::serve {

WorkerPool::WorkerPool(unsigned threads, size_t queueLimit, std::chrono::milliseconds timeLimit)
    : queueLimit_(queueLimit), timeLimit_(timeLimit) {
    // Zero threads is raised to one, so a queued task always has a worker to run it.
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    watcher_ = std::thread([this] { Watch(); });
}

WorkerPool::~WorkerPool() {
    Stop();
}

bool WorkerPool::Submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        // A queueLimit_ of 0 refuses every task, because the size is never below it.
        if (stopping_ || queue_.size() >= queueLimit_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

size_t WorkerPool::QueueLength() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void WorkerPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        // After a first Stop has joined and cleared the threads, later calls, including the
        // destructor's, return here.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        // Tasks that are running are not cut short; the joins below wait for them.
        queue_.clear();
    }
    wake_.notify_all();
    watchWake_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
    if (watcher_.joinable()) watcher_.join();
}

void WorkerPool::Work() {
    while (true) {
        Task task;
        std::list<Running>::iterator entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // A list iterator stays valid while other workers insert and erase their own entries,
            // so the task can read entry->stop after the lock is released.
            entry = running_.emplace(running_.end());
            entry->deadline = std::chrono::steady_clock::now() + timeLimit_;
            ++busy_;
        }
        // The new deadline may be earlier than the one the watcher is sleeping until.
        watchWake_.notify_all();
        task(entry->stop);
        std::lock_guard lock(mutex_);
        running_.erase(entry);
        --busy_;
    }
}

void WorkerPool::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto next = std::chrono::steady_clock::time_point::max();
        const auto now = std::chrono::steady_clock::now();
        for (auto& r : running_) {
            // Skipping entries already flagged makes timedOut_ count each task at most once.
            if (r.stop.load()) continue;
            if (r.deadline <= now) {
                r.stop = true;
                ++timedOut_;
            } else if (r.deadline < next) {
                next = r.deadline;
            }
        }
        // With no pending deadline, the watcher sleeps until a worker or Stop notifies it.
        if (next == std::chrono::steady_clock::time_point::max())
            watchWake_.wait(lock);
        else
            watchWake_.wait_until(lock, next);
    }
}

}  // namespace folia::serve
