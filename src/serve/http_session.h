#pragma once
// One client connection: reads requests one after another (keep-alive), hands each to the site
// and writes its answer when it comes, from whichever thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "serve/serve_metrics.h"
#include "serve/serve_options.h"
#include "serve/serve_site.h"

namespace folia::serve {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, const ServeOptions& options, ServeSite& site,
                ServeMetrics& metrics);
    ~HttpSession();
    void Start();

  private:
    void Read();
    void OnRead(boost::beast::error_code ec);
    void Answer(Reply&& reply);
    template <class Body>
    void Write(http::response<Body>&& reply);
    void OnWrite(bool close, boost::beast::error_code ec, size_t bytes);
    void Close();
    void Log(unsigned status, size_t bytes);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Request request_;
    std::shared_ptr<void> pending_;  // the answer being written
    const ServeOptions& options_;
    ServeSite& site_;
    ServeMetrics& metrics_;
    std::string remote_;
    std::chrono::steady_clock::time_point started_;
    unsigned status_ = 0;
};

// One JSON line for a request (exposed for tests of its escaping).
std::string RequestLogLine(const std::string& remote, const std::string& method,
                           const std::string& target, unsigned status, size_t bytes,
                           double milliseconds, const std::string& userAgent);

}  // namespace folia::serve
