#pragma once
// Counters of the server, written out in the Prometheus text format.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace folia::serve {

class ServeMetrics {
  public:
    void CountResponse(unsigned status);
    std::atomic<int64_t> inFlight{0};
    std::atomic<int64_t> connections{0};
    std::atomic<uint64_t> connectionsRefused{0};
    std::atomic<uint64_t> tasksRejected{0};
    std::atomic<uint64_t> tasksTimedOut{0};

    // The exposition text; queue length and busy workers are read at the moment of asking.
    std::string Text(size_t queueLength, size_t busyWorkers, size_t publications) const;

  private:
    mutable std::mutex mutex_;
    std::map<unsigned, uint64_t> byStatus_;
};

}  // namespace folia::serve
