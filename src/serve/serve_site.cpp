/*
 * Routes each HTTP request. Only GET and HEAD are served, and the percent-decoded path picks a
 * library page, a JSON API call or a publication's own files under /p/<id>/; the answer goes to
 * send. Searches, suggestions and marked pages run on the worker pool through RunSlow, which turns
 * an exception, a time-out or a full queue into a message page. The shared pointers captured by
 * each task keep its publication, or the whole snapshot, alive while the task runs.
 */
#include "serve/serve_site.h"

#include <memory>

#include "serve/publication_files.h"
#include "serve/site_pages.h"
#include "support/files.h"
#include "support/text.h"
#include "support/xml_document.h"

namespace folia::serve {
namespace {

// Search words and marked words are cut to at most this many bytes before use.
constexpr size_t kMaxCriteria = 1000;
constexpr size_t kSuggestions = 10;
// Largest page file read for marking search words, 32 MiB (32 << 20 bytes).
constexpr size_t kMaxMarkedPage = 32u << 20;

// True when any '/'-separated segment is exactly "..": "a/../b" gives true, "a..b/c" gives false.
// The loop runs once past the last slash, so the final segment is checked too.
bool HasDotDotSegment(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

StringReply DatabaseNotice(const Request& req) {
    return MessagePage(req, http::status::not_implemented, "Database search not available",
                       "Database search forms are not available on this server yet. Open this "
                       "publication in the Folia Reader to use them.");
}

}  // namespace

// Scans the &-separated pairs in order and returns the first whose name matches exactly; only the
// value is decoded. A pair without '=' counts as present with an empty value: "a&b=2" with name
// "a" gives "".
std::string QueryValue(const std::string& query, const std::string& name) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

std::optional<std::string> DecodePath(std::string_view path) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        // An escape needs two hex digits after '%'; otherwise the '%' is copied as it is, so "%4"
        // stays "%4" while "%41" becomes "A".
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 &&
            hex(path[i + 2]) >= 0) {
            const char c = static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2]));
            // A decoded NUL rejects the whole path, and Handle then answers 400.
            if (c == '\0') return std::nullopt;
            out += c;
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

ServeSite::ServeSite(PublicationLibrary& library, WorkerPool& pool, ServeMetrics& metrics,
                     const ServeOptions& options)
    : library_(library), pool_(pool), metrics_(metrics), options_(options) {}

void ServeSite::RunSlow(const Request& req, Send& send,
                        std::function<Reply(const std::atomic<bool>& stop)> work) {
    // The request and send are put into shared copies because the task can run on a worker after
    // Handle has returned.
    auto request = std::make_shared<Request>(req);
    auto reply = std::make_shared<Send>(std::move(send));
    const bool queued =
        pool_.Submit([request, reply, work = std::move(work), this](const std::atomic<bool>& stop) {
            // An exception from work becomes a 500 page with its message, so the client still gets
            // an answer.
            Reply answer = [&]() -> Reply {
                try {
                    return work(stop);
                } catch (const std::exception& e) {
                    return MessagePage(*request, http::status::internal_server_error,
                                       "Something went wrong", e.what());
                }
            }();
            // Once stop is set, whatever work returned is replaced by a 503 with Retry-After and
            // counted as timed out. std::get relies on MessagePage giving a StringReply.
            if (stop) {
                metrics_.tasksTimedOut++;
                answer =
                    MessagePage(*request, http::status::service_unavailable, "This took too long",
                                "The search ran past its time limit. Try fewer or more "
                                "specific words.");
                std::get<StringReply>(answer).set(http::field::retry_after,
                                                  std::to_string(options_.retryAfterSeconds));
            }
            (*reply)(std::move(answer));
        });
    // Submit refused the task, so the busy page is sent here, on the calling thread.
    if (!queued) {
        metrics_.tasksRejected++;
        (*reply)(BusyPage(req, options_.retryAfterSeconds));
    }
}

void ServeSite::Handle(const Request& req, Send send) {
    // Any other method gets 405 with an Allow header, except a target naming ezsubmitform, which
    // gets the database notice (501).
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        if (req.target().find("ezsubmitform") != std::string_view::npos)
            return send(DatabaseNotice(req));
        StringReply reply = MessagePage(req, http::status::method_not_allowed, "Not allowed",
                                        "This server only reads.");
        reply.set(http::field::allow, "GET, HEAD");
        return send(std::move(reply));
    }
    const std::string target(req.target());
    // The query is split off before decoding, so an escaped '?' stays part of the path.
    const size_t q = target.find('?');
    const std::string rawPath = target.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
    const auto decoded = DecodePath(rawPath);
    // An undecodable path, an empty one or one not starting with '/' is a 400.
    if (!decoded || decoded->empty() || decoded->front() != '/')
        return send(MessagePage(req, http::status::bad_request, "Bad request",
                                "The address cannot be read."));
    const std::string& path = *decoded;

    // Paths match exactly: "/opds/" is not the catalog and falls through to the 404 at the end.
    if (path == "/")
        return send(HtmlReply(req, http::status::ok, HomePage(*library_.Publications())));
    if (path == "/opds")
        return send(MakeReply(req, http::status::ok,
                              "application/atom+xml;profile=opds-catalog;kind=navigation",
                              OpdsCatalog(*library_.Publications())));
    if (path == "/healthz")
        return send(MakeReply(req, http::status::ok, "text/plain; charset=utf-8", "ok\n"));
    if (path == "/metrics")
        return send(MakeReply(
            req, http::status::ok, "text/plain; version=0.0.4",
            metrics_.Text(pool_.QueueLength(), pool_.Busy(), library_.Publications()->size())));
    // Without pub, /api/search searches the publications one after another in a single pool task,
    // each given the task's time limit as its wait. Publications without search are left out, and
    // once stop is set the rest are skipped.
    if (path == "/api/search" && QueryValue(query, "pub").empty()) {
        // Every publication of the library, one after another in one task.
        std::string criteria = QueryValue(query, "q").substr(0, kMaxCriteria);
        // The snapshot is taken once, so publications that a rescan adds while the task waits are
        // not searched.
        auto publications = library_.Publications();
        const auto wait = options_.taskTimeLimit;
        return RunSlow(
            req, send, [publications, criteria, req, wait](const std::atomic<bool>& stop) {
                std::vector<std::pair<std::shared_ptr<Publication>, SearchAnswer>> all;
                for (const auto& p : *publications) {
                    if (stop) break;
                    if (p->HasSearch()) all.emplace_back(p, p->Search(criteria, stop, wait));
                }
                return JsonReply(req, http::status::ok, LibrarySearchJson(criteria, all));
            });
    }
    if (path == "/api/search" || path == "/api/suggest") {
        // With pub, both API paths need a publication; when Find gives none, the answer is a JSON
        // 404 straight away.
        auto publication = library_.Find(QueryValue(query, "pub"));
        if (!publication)
            return send(
                JsonReply(req, http::status::not_found, "{\"error\":\"no such publication\"}"));
        std::string criteria = QueryValue(query, "q").substr(0, kMaxCriteria);
        // Suggestions ignore stop: they still run on the pool, but their result is replaced by the
        // time-out page if stop was set.
        if (path == "/api/suggest")
            return RunSlow(req, send, [publication, criteria, req](const std::atomic<bool>&) {
                return JsonReply(req, http::status::ok,
                                 SuggestJson(publication->Suggest(criteria, kSuggestions)));
            });
        const auto wait = options_.taskTimeLimit;
        return RunSlow(
            req, send, [publication, criteria, req, wait](const std::atomic<bool>& stop) {
                SearchAnswer answer = publication->Search(criteria, stop, wait);
                return JsonReply(req, http::status::ok, SearchJson(*publication, criteria, answer));
            });
    }
    // The ID runs from after "/p/" to the next slash: /p/abc/x/y.htm gives id abc and rest
    // x/y.htm. A bare /p/abc is redirected to /p/abc/.
    if (StartsWith(path, "/p/")) {
        const size_t slash = path.find('/', 3);
        const std::string id =
            path.substr(3, slash == std::string::npos ? std::string::npos : slash - 3);
        if (slash == std::string::npos) return send(Redirect(req, "/p/" + UrlEncode(id) + "/"));
        return HandlePublication(req, id, path.substr(slash + 1), query, send);
    }
    send(MessagePage(req, http::status::not_found, "Not found", "There is no page " + path + "."));
}

void ServeSite::HandlePublication(const Request& req, const std::string& id,
                                  const std::string& rest, const std::string& query, Send& send) {
    auto publication = library_.Find(id);
    if (!publication)
        return send(MessagePage(req, http::status::not_found, "Not found",
                                "This library has no publication " + id + "."));
    // An empty rest is the reading view. Without a reading order it shows the start page in a
    // frame; otherwise it uses the start position, or the position of the leaf parameter, which
    // must parse as a number and be in the order, or the answer is 404.
    if (rest.empty()) {
        const std::string leafText = QueryValue(query, "leaf");
        if (publication->ReadingOrder().empty())
            return send(HtmlReply(req, http::status::ok, StartPageView(*publication)));
        std::optional<size_t> position = publication->StartPosition();
        if (!leafText.empty()) {
            const auto leaf = ParseLong(leafText);
            position = leaf ? publication->PositionOf(*leaf) : std::nullopt;
            if (!position)
                return send(MessagePage(req, http::status::not_found, "Not found",
                                        "This publication has no page " + leafText + "."));
        }
        const std::string marked = QueryValue(query, "hl").substr(0, kMaxCriteria);
        return send(HtmlReply(req, http::status::ok, ReaderPage(*publication, *position, marked)));
    }
    if (rest == "contents")
        return send(HtmlReply(req, http::status::ok, ContentsPage(*publication)));
    if (rest == "search") {
        std::string criteria = QueryValue(query, "q").substr(0, kMaxCriteria);
        // Blank criteria show the empty search form without using the pool, with the untrimmed
        // criteria kept in the form.
        if (TrimBlanks(criteria).empty())
            return send(HtmlReply(req, http::status::ok,
                                  SearchPage(*publication, criteria, SearchAnswer{})));
        const auto wait = options_.taskTimeLimit;
        return RunSlow(
            req, send, [publication, criteria, req, wait](const std::atomic<bool>& stop) {
                SearchAnswer answer = publication->Search(criteria, stop, wait);
                return HtmlReply(req, http::status::ok, SearchPage(*publication, criteria, answer));
            });
    }
    if (rest.find("ezsubmitform") != std::string::npos) return send(DatabaseNotice(req));
    // Any ".." segment is answered as a missing file before rest is used as a file path under the
    // library folder.
    if (HasDotDotSegment(rest))
        return send(MessagePage(req, http::status::not_found, "Not found",
                                "This publication has no file " + rest + "."));
    // A link to a page definition opens its leaf in the reading view.
    if (EqualsIgnoreCaseAscii(GetFileExtension(rest), "ezc")) {
        if (auto leaf = publication->LeafOfDefinition(rest))
            return send(Redirect(req, LeafAddress(*publication, *leaf)));
    }
    // A page with the words of a search marked: made on the pool, like the search.
    const std::string marked = QueryValue(query, "hl").substr(0, kMaxCriteria);
    // Only HTML files with non-blank hl words are marked, on the pool. The file is read up to
    // kMaxMarkedPage, and a read that gives nothing is a 404; every other file goes straight to
    // PublicationFile.
    if (!TrimBlanks(marked).empty() && ContentTypeOf(rest) == "text/html")
        return RunSlow(req, send,
                       [publication, rest, marked, req](const std::atomic<bool>&) -> Reply {
                           auto page = ReadPublicationFile(publication->Settings().LibraryFolder,
                                                           rest, kMaxMarkedPage);
                           if (!page)
                               return MessagePage(req, http::status::not_found, "Not found",
                                                  "This publication has no page " + rest + ".");
                           return PublicationPageReply(req, publication->MarkTerms(*page, marked));
                       });
    send(PublicationFile(req, publication->Settings().LibraryFolder, rest));
}

}  // namespace folia::serve
