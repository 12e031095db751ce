#pragma once
// The HTTP side: Boost.Beast on Boost.Asio, one io_context (and thread) per processor, each
// connection served asynchronously with keep-alive, so idle and slow clients hold no thread.
// Request limits (header and body size, time to send a request, connections) come from the
// options; each answered request is logged as one JSON line on standard error.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "serve/serve_metrics.h"
#include "serve/serve_options.h"
#include "serve/serve_site.h"

namespace folia::serve {

class HttpServer {
  public:
    HttpServer(const ServeOptions& options, ServeSite& site, ServeMetrics& metrics);
    ~HttpServer();
    // Binds and listens; throws folia::Error naming the address when it cannot.
    void Listen();
    // The port listened on (the one chosen by the system when the options said 0).
    uint16_t Port() const { return port_; }
    // Runs until Stop (or SIGINT/SIGTERM, when handled by the caller through Stop).
    void Run();
    void Stop();

  private:
    void Accept();

    const ServeOptions& options_;
    ServeSite& site_;
    ServeMetrics& metrics_;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
    size_t next_ = 0;
    uint16_t port_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace folia::serve
