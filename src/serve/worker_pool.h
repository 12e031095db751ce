#pragma once
// A fixed number of worker threads for slow work, fed from a bounded queue. A task that cannot
// be queued is refused at once (the caller answers 503); a task that runs past the time limit
// has its stop flag set, which the work it does (a search) checks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace folia::serve {

class WorkerPool {
  public:
    // The task's argument is its stop flag, set when its time limit has passed.
    using Task = std::function<void(const std::atomic<bool>& stop)>;

    WorkerPool(unsigned threads, size_t queueLimit, std::chrono::milliseconds timeLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full (or the pool stops): the task is not run.
    bool Submit(Task task);
    size_t QueueLength() const;
    size_t Busy() const { return busy_.load(); }
    // How many running tasks had their stop flag set by the time limit.
    uint64_t TimedOut() const { return timedOut_.load(); }
    // Ends the workers after the tasks they run; queued tasks are dropped.
    void Stop();

  private:
    struct Running {
        std::chrono::steady_clock::time_point deadline;
        std::atomic<bool> stop{false};
    };
    void Work();
    void Watch();

    const size_t queueLimit_;
    const std::chrono::milliseconds timeLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable watchWake_;
    std::deque<Task> queue_;
    std::list<Running> running_;
    bool stopping_ = false;
    std::atomic<size_t> busy_{0};
    std::atomic<uint64_t> timedOut_{0};
    std::vector<std::thread> threads_;
    std::thread watcher_;
};

}  // namespace folia::serve
