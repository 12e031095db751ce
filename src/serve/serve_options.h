#pragma once
// What folia-serve is told on its command line: where the publications are, where it listens,
// and the limits that keep it answering under load.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace folia::serve {

struct ServeOptions {
    // Project files (.ezp), publication folders (holding one) or folders whose sub-folders hold
    // publications. Empty: the demo publication.
    std::vector<std::string> sources;
    std::string address = "127.0.0.1";
    uint16_t port = 8080;
    unsigned ioThreads = 0;  // 0: one per processor
    // Slow work (searches): worker threads, waiting tasks, time limit of each task.
    unsigned workers = 0;  // 0: one per processor
    size_t queueLimit = 64;
    std::chrono::milliseconds taskTimeLimit{10000};
    // Limits of one request and of the server.
    size_t headerLimit = 16 * 1024;
    size_t bodyLimit = 64 * 1024;
    size_t maxConnections = 4096;
    std::chrono::milliseconds requestTimeout{30000};  // reading a request, and keep-alive idle
    std::chrono::milliseconds writeTimeout{60000};
    std::chrono::milliseconds rescanInterval{5000};
    int retryAfterSeconds = 5;
    // Several processes may listen on the same port; the kernel spreads connections over them.
    bool reusePort = false;
    bool logRequests = true;
};

}  // namespace folia::serve
