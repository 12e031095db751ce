/*
 * Builds the server's own replies as Boost.Beast string responses. MakeReply sets the headers they
 * all share, copies keep-alive from the request and fixes the length. The other builders start
 * from it and only add or replace headers, so the length stays valid. PageShell wraps page bodies
 * in one HTML frame and style, and Escape and UrlEncode prepare text for HTML and for URLs.
 */
#include "serve/http_reply.h"

#include "support/text.h"

namespace folia::serve {

StringReply MakeReply(const Request& req, http::status status, std::string contentType,
                      std::string body) {
    StringReply reply{status, req.version()};
    reply.set(http::field::server, "folia-serve");
    reply.set(http::field::content_type, std::move(contentType));
    reply.set("X-Content-Type-Options", "nosniff");
    reply.set("Referrer-Policy", "same-origin");
    reply.keep_alive(req.keep_alive());
    reply.body() = std::move(body);
    // prepare_payload sets Content-Length from the body as it is now; the builders that call this
    // only change headers afterwards.
    reply.prepare_payload();
    return reply;
}

StringReply HtmlReply(const Request& req, http::status status, std::string body) {
    StringReply reply = MakeReply(req, status, "text/html; charset=utf-8", std::move(body));
    // The site policy goes only on HTML pages; JSON and plain-text replies carry MakeReply's
    // headers alone.
    reply.set("Content-Security-Policy", kSitePolicy);
    reply.set(http::field::cache_control, "no-cache");
    return reply;
}

StringReply JsonReply(const Request& req, http::status status, std::string body) {
    StringReply reply = MakeReply(req, status, "application/json", std::move(body));
    reply.set(http::field::cache_control, "no-cache");
    return reply;
}

StringReply MessagePage(const Request& req, http::status status, const std::string& title,
                        const std::string& text) {
    return HtmlReply(req, status,
                     PageShell(title, "<h1>" + Escape(title) + "</h1><p>" + Escape(text) +
                                          "</p><p><a href=\"/\">All publications</a></p>"));
}

StringReply BusyPage(const Request& req, int retryAfterSeconds) {
    StringReply reply =
        MessagePage(req, http::status::service_unavailable, "Busy for a moment",
                    "Many searches are running right now. Please try again in a few seconds; "
                    "reading pages works as usual.");
    // Retry-After is added after MessagePage, so the 503 keeps the page's HTML headers and policy
    // and gains the retry hint.
    reply.set(http::field::retry_after, std::to_string(retryAfterSeconds));
    return reply;
}

StringReply Redirect(const Request& req, const std::string& location) {
    // A 302 with an empty body: the client follows Location, and the body's type is only a
    // formality.
    StringReply reply = MakeReply(req, http::status::found, "text/plain; charset=utf-8", "");
    reply.set(http::field::location, location);
    return reply;
}

std::string PageShell(const std::string& title, const std::string& body,
                      const std::string& extraStyle) {
    // Only the title is escaped here; body and extraStyle go in exactly as given, so callers pass
    // markup and CSS they have already escaped.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           Escape(title) +
           "</title><style>"
           "body{font-family:sans-serif;margin:0;padding:1em 2em;color:#222;background:#fafafa}"
           "a{color:#0b57a4}h1{font-size:1.5em}.muted{color:#666}"
           "form.search input[type=search]{width:20em}" +
           extraStyle + "</style></head><body>" + body + "</body></html>\n";
}

std::string Escape(std::string_view text) {
    std::string out;
    AppendHtmlEscaped(out, text);
    return out;
}

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Letters, digits, "-_.~" and "/" pass through, so a path keeps its separators. Every
        // other byte becomes %XX in upper-case hex, each byte of a UTF-8 sequence separately: a
        // space gives %20, and "é" (bytes C3 A9) gives %C3%A9.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: byte 0x3F gives "%3F".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace folia::serve
