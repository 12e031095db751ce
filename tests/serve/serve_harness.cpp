/*
 * Builds a complete server for tests. The constructor copies the demo publication into a temporary
 * shelf and forces loopback, port 0 and quiet logs, with two io threads and two workers by
 * default. It then creates library, pool, site and server in that order, each taking references to
 * the ones before, and runs the server on its own thread after Listen. The destructor stops the
 * server and joins that thread before stopping the pool. Get makes one blocking request on a fresh
 * connection.
 */
#include "serve/serve_harness.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <filesystem>

namespace folia::serve::test {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

ServeHarness::ServeHarness(ServeOptions options) : options_(std::move(options)) {
    fs::create_directories(folder_ / "shelf");
    fs::copy(std::string(FOLIA_SAMPLES) + "/demo", folder_ / "shelf/demo",
             fs::copy_options::recursive);
    options_.address = "127.0.0.1";
    // Port 0 lets the system pick a free port, so several harnesses can run at once.
    options_.port = 0;
    options_.logRequests = false;
    if (options_.ioThreads == 0) options_.ioThreads = 2;
    if (options_.workers == 0) options_.workers = 2;
    fs::create_directories(folder_ / "temp");
    library_ =
        std::make_unique<PublicationLibrary>(std::vector<std::string>{folder_ / "shelf"},
                                             folder_ / "temp", folder_ / "cache", options_.workers);
    // Rescan fills the library before any request can arrive.
    library_->Rescan();
    pool_ =
        std::make_unique<WorkerPool>(options_.workers, options_.queueLimit, options_.taskTimeLimit);
    site_ = std::make_unique<ServeSite>(*library_, *pool_, metrics_, options_);
    server_ = std::make_unique<HttpServer>(options_, *site_, metrics_);
    // Listen runs before the thread starts, so the socket already accepts connections when the
    // constructor returns.
    server_->Listen();
    thread_ = std::thread([this] { server_->Run(); });
}

ServeHarness::~ServeHarness() {
    server_->Stop();
    thread_.join();
    pool_->Stop();
}

Response ServeHarness::Get(const std::string& target,
                           const std::map<std::string, std::string>& headers,
                           http::verb method) const {
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), Port()));
    http::request<http::empty_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) req.set(name, value);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Allows bodies up to 64 MiB. For HEAD, skip makes the parser stop after the header instead of
    // waiting for the body that Content-Length announces.
    parser.body_limit(64u << 20);
    if (method == http::verb::head) parser.skip(true);
    http::read(stream, buffer, parser);
    beast::error_code ec;
    // Shutdown errors go to ec and are ignored, since the response has already been read.
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return parser.release();
}

}  // namespace folia::serve::test
