#pragma once
// The answers the server sends: pages and data held in memory, and files of a publication sent
// from their open descriptor.

#include <boost/beast/http.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace folia::serve {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using StringReply = http::response<http::string_body>;
using FileReply = http::response<http::file_body>;
using Reply = std::variant<StringReply, FileReply>;

// The headers every answer of the server's own pages carries: no script of any kind, nothing
// from elsewhere, frames only from this server.
inline constexpr const char* kSitePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; frame-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'self'";
// A publication's files run in a sandbox without this server's origin: their scripts read
// neither another publication nor the server's pages.
inline constexpr const char* kPublicationPolicy =
    "sandbox allow-scripts allow-forms allow-popups allow-modals";

StringReply MakeReply(const Request& req, http::status status, std::string contentType,
                      std::string body);
StringReply HtmlReply(const Request& req, http::status status, std::string body);
StringReply JsonReply(const Request& req, http::status status, std::string body);
// A short page of the server's own look: a title and one paragraph (text, escaped here).
StringReply MessagePage(const Request& req, http::status status, const std::string& title,
                        const std::string& text);
// 503 with Retry-After: the server is busy with slow work; pages still answer.
StringReply BusyPage(const Request& req, int retryAfterSeconds);
StringReply Redirect(const Request& req, const std::string& location);

// The shell of every page of the server itself, around body (already HTML).
std::string PageShell(const std::string& title, const std::string& body,
                      const std::string& extraStyle = {});
std::string Escape(std::string_view text);
// Percent-encodes text for a query value or a path segment.
std::string UrlEncode(std::string_view text);

}  // namespace folia::serve
