/*
 * Serves one keep-alive connection as a chain of asynchronous steps. Read arms a fresh parser with
 * the size limits and a deadline, and OnRead either closes, answers an unreadable request with an
 * error page, or hands the request to the site. The site's callback moves the reply back onto the
 * stream's executor, where Write sends it and OnWrite counts and logs it, then reads again or
 * closes. Each handler holds a shared_ptr to the session, which lives while an operation is
 * pending; its destructor lowers the connection count. Log lines go to standard error under one
 * process-wide mutex.
 */
#include "serve/http_session.h"

#include <boost/asio/dispatch.hpp>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

namespace folia::serve {
namespace beast = boost::beast;

namespace {

std::mutex gLogMutex;

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms.count()));
    return out;
}

}  // namespace

std::string RequestLogLine(const std::string& remote, const std::string& method,
                           const std::string& target, unsigned status, size_t bytes,
                           double milliseconds, const std::string& userAgent) {
    nlohmann::json line = {
        {"time", UtcNow()},
        {"remote", remote},
        {"method", method},
        {"target", target},
        {"status", status},
        {"bytes", bytes},
        {"ms", static_cast<double>(static_cast<long>(milliseconds * 1000)) / 1000},
        {"agent", userAgent}};
    // The replace handler turns invalid UTF-8 from the target or user agent into U+FFFD instead of
    // letting dump throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, const ServeOptions& options,
                         ServeSite& site, ServeMetrics& metrics)
    : stream_(std::move(socket)), options_(options), site_(site), metrics_(metrics) {
    // Counted here and uncounted in the destructor, so the server's limit check sees every session
    // still alive.
    ++metrics_.connections;
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    // If the peer is already gone, remote_ stays empty and the log shows an empty address.
    if (!ec) remote_ = endpoint.address().to_string();
}

HttpSession::~HttpSession() {
    --metrics_.connections;
}

void HttpSession::Start() {
    // The first read starts on the stream's own executor, not on the acceptor's thread that
    // created the session.
    boost::asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
}

void HttpSession::Read() {
    // A Beast parser takes one message, so each request gets a new one. buffer_ is kept, because
    // bytes read past the previous request belong to the next.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options_.headerLimit));
    parser_->body_limit(options_.bodyLimit);
    // The same deadline bounds the idle time of a kept-alive connection between requests.
    stream_.expires_after(options_.requestTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
}

void HttpSession::OnRead(beast::error_code ec) {
    // These mean the client left or went quiet. The connection closes without a reply or a log
    // line, before inFlight is raised.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == boost::asio::error::operation_aborted || ec == boost::asio::error::connection_reset ||
        ec == boost::asio::error::eof)
        return Close();
    started_ = std::chrono::steady_clock::now();
    // Raised only for requests that will get an answer; OnWrite lowers it after the write.
    ++metrics_.inFlight;
    if (ec) {
        // What was read is not a request this server takes; answer once and close.
        request_ = {};
        // Nothing was parsed, so a blank HTTP/1.1 request stands in. The reply builders copy its
        // version and its keep-alive, which is off.
        request_.version(11);
        request_.keep_alive(false);
        http::status status = http::status::bad_request;
        std::string text = "The request cannot be read.";
        if (ec == http::error::header_limit) {
            status = http::status::request_header_fields_too_large;
            text = "The request's headers are larger than this server accepts.";
        } else if (ec == http::error::body_limit) {
            status = http::status::payload_too_large;
            text = "The request's body is larger than this server accepts.";
        }
        StringReply reply = MessagePage(request_, status, "Request refused", text);
        reply.keep_alive(false);
        return Answer(std::move(reply));
    }
    request_ = parser_->release();
    // The site may call back from any thread. dispatch brings Answer back onto the connection's
    // executor, so the stream is only touched from its own context.
    site_.Handle(request_, [self = shared_from_this()](Reply&& reply) {
        auto held = std::make_shared<Reply>(std::move(reply));
        boost::asio::dispatch(self->stream_.get_executor(),
                              [self, held] { self->Answer(std::move(*held)); });
    });
}

void HttpSession::Answer(Reply&& reply) {
    // std::visit instantiates Write once for each body type the variant can hold.
    std::visit([this](auto&& r) { Write(std::move(r)); }, std::move(reply));
}

template <class Body>
void HttpSession::Write(http::response<Body>&& reply) {
    if constexpr (std::is_same_v<Body, http::string_body>) {
        // A HEAD answer keeps its Content-Length and sends no body.
        if (request_.method() == http::verb::head) reply.body().clear();
    }
    status_ = reply.result_int();
    // Read before the move: true when the reply asks the connection to close, which OnWrite then
    // honours.
    const bool close = reply.need_eof();
    auto held = std::make_shared<http::response<Body>>(std::move(reply));
    // pending_ keeps the response alive until async_write completes. It is held as
    // shared_ptr<void> so either body type fits in one member.
    pending_ = held;
    // The write deadline replaces the read deadline for the duration of the send.
    stream_.expires_after(options_.writeTimeout);
    http::async_write(stream_, *held,
                      [self = shared_from_this(), close](beast::error_code ec, size_t bytes) {
                          self->OnWrite(close, ec, bytes);
                      });
}

void HttpSession::OnWrite(bool close, beast::error_code ec, size_t bytes) {
    pending_.reset();
    --metrics_.inFlight;
    metrics_.CountResponse(status_);
    Log(status_, bytes);
    // Without a new Read, no handler holds the session any longer, so it is destroyed once this
    // handler returns.
    if (ec || close) return Close();
    Read();
}

void HttpSession::Close() {
    beast::error_code ec;
    // Shuts down sending before closing, so the client sees the end of the stream instead of a
    // reset; errors are ignored because the socket is discarded anyway.
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
}

void HttpSession::Log(unsigned status, size_t bytes) {
    if (!options_.logRequests) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
            .count();
    // For a refused request, request_ is the blank one built in OnRead, so the line carries only
    // what that holds.
    std::string line = RequestLogLine(remote_, std::string(request_.method_string()),
                                      std::string(request_.target()), status, bytes, ms,
                                      std::string(request_[http::field::user_agent]));
    line += '\n';
    // Only the write is locked. Lines are built outside the lock, and a whole line goes out at
    // once, so lines from different threads do not interleave.
    std::lock_guard lock(gLogMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace folia::serve
