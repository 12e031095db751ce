#pragma once
// What the server answers to each request: the library's pages, the publications' files and
// searches. Slow work goes to the worker pool; everything else is answered at once.

#include <functional>

#include "serve/http_reply.h"
#include "serve/publication_library.h"
#include "serve/serve_metrics.h"
#include "serve/serve_options.h"
#include "serve/worker_pool.h"

namespace folia::serve {

class ServeSite {
  public:
    // Called once per request with its answer, on the calling thread or on a worker's.
    using Send = std::function<void(Reply&&)>;

    ServeSite(PublicationLibrary& library, WorkerPool& pool, ServeMetrics& metrics,
              const ServeOptions& options);
    void Handle(const Request& req, Send send);

  private:
    void HandlePublication(const Request& req, const std::string& id, const std::string& rest,
                           const std::string& query, Send& send);
    // Runs work on the pool, or answers 503 at once when its queue is full.
    void RunSlow(const Request& req, Send& send,
                 std::function<Reply(const std::atomic<bool>& stop)> work);

    PublicationLibrary& library_;
    WorkerPool& pool_;
    ServeMetrics& metrics_;
    const ServeOptions& options_;
};

// The value of one query parameter (decoded); empty when absent.
std::string QueryValue(const std::string& query, const std::string& name);
// Decodes %XX escapes of a path (a "+" stays a "+"); nothing for an escape of a NUL byte.
std::optional<std::string> DecodePath(std::string_view path);

}  // namespace folia::serve
