/*
 * Runs the HTTP listener over a set of io_contexts, each given a concurrency hint of one and run
 * by one thread. Listen opens the acceptor on the first context. Accept hands each new socket to
 * the next context in turn and starts a session on it. Run puts a work guard on every context,
 * runs all but the first on new threads and the first on the calling thread, and returns once Stop
 * has stopped them. Listen comes before Run; otherwise Run waits with nothing to accept.
 */
#include "serve/http_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/steady_timer.hpp>

#include "serve/http_session.h"
#include "support/error.h"

namespace folia::serve {
namespace net = boost::asio;
using tcp = net::ip::tcp;

HttpServer::HttpServer(const ServeOptions& options, ServeSite& site, ServeMetrics& metrics)
    : options_(options), site_(site), metrics_(metrics) {
    // hardware_concurrency may report 0, so n falls back to a single context.
    unsigned n = options.ioThreads ? options.ioThreads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    for (unsigned i = 0; i < n; ++i) contexts_.push_back(std::make_unique<net::io_context>(1));
}

HttpServer::~HttpServer() {
    Stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void HttpServer::Listen() {
    boost::system::error_code ec;
    const auto address = net::ip::make_address(options_.address, ec);
    if (ec) throw Error("folia-serve cannot listen on " + options_.address + ": not an address");
    const tcp::endpoint endpoint(address, options_.port);
    // The acceptor lives on the first context, so its completions and the retry timer below run on
    // the thread that calls Run.
    acceptor_ = std::make_unique<tcp::acceptor>(*contexts_.front());
    auto fail = [&](const char* what) {
        throw Error("folia-serve cannot " + std::string(what) + " " + options_.address + ":" +
                    std::to_string(options_.port) + ": " + ec.message());
    };
    acceptor_->open(endpoint.protocol(), ec);
    if (ec) fail("open");
    // A failure to reuse the address is not fatal: ec is overwritten by the next call that is
    // checked.
    acceptor_->set_option(net::socket_base::reuse_address(true), ec);
    if (options_.reusePort) {
        using ReusePort = net::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
        acceptor_->set_option(ReusePort(true), ec);
        if (ec) fail("share the port of");
    }
    acceptor_->bind(endpoint, ec);
    if (ec) fail("bind to");
    acceptor_->listen(net::socket_base::max_listen_connections, ec);
    if (ec) fail("listen on");
    // Reads back the bound port, so a requested port 0 reports the one the system picked.
    port_ = acceptor_->local_endpoint().port();
    Accept();
}

void HttpServer::Accept() {
    // Round robin across contexts: with 4 contexts, connections go to 0, 1, 2, 3, 0, and so on.
    net::io_context& target = *contexts_[next_++ % contexts_.size()];
    acceptor_->async_accept(target, [this](boost::system::error_code ec, tcp::socket socket) {
        // A stopped or closed acceptor ends the accept loop, with no re-arm.
        if (ec == net::error::operation_aborted || !acceptor_->is_open()) return;
        if (ec) {
            // Out of descriptors or a connection gone before it was taken: try again shortly.
            auto timer = std::make_shared<net::steady_timer>(*contexts_.front(),
                                                             std::chrono::milliseconds(20));
            timer->async_wait([this, timer](boost::system::error_code) { Accept(); });
            return;
        }
        // The count is kept by the sessions themselves. At the limit a new socket is closed at
        // once and only counted as refused.
        if (static_cast<size_t>(metrics_.connections.load()) >= options_.maxConnections) {
            ++metrics_.connectionsRefused;
            boost::system::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<HttpSession>(std::move(socket), options_, site_, metrics_)->Start();
        }
        // Re-arms after every accepted or refused connection, so the loop runs until the acceptor
        // stops.
        Accept();
    });
}

void HttpServer::Run() {
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    for (auto& c : contexts_) guards.push_back(net::make_work_guard(*c));
    for (size_t i = 1; i < contexts_.size(); ++i)
        threads_.emplace_back([c = contexts_[i].get()] { c->run(); });
    contexts_.front()->run();
    // The first context's run returns only after Stop. The others are then stopped and joined, so
    // Run can be called again with threads_ empty.
    for (auto& c : contexts_) c->stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void HttpServer::Stop() {
    for (auto& c : contexts_) c->stop();
}

}  // namespace folia::serve
