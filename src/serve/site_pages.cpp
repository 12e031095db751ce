/*
 * Builds the HTML pages, the OPDS feed and the JSON answers the server sends. Publication
 * addresses start from PublicationAddress (/p/<encoded id>/): LeafAddress adds ?leaf= and an
 * optional &hl=, and PageFileAddress adds an encoded file name. The reader and start views share
 * one grid style, with a header holding the search form, the contents tree, and the publication's
 * page in a sandboxed iframe; the other pages use PageShell's default style. Text from
 * publications and queries goes through Escape before it is put into markup.
 */
#include "serve/site_pages.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "serve/http_reply.h"

namespace folia::serve {
namespace {

// A two-column grid filling the window: the header spans both columns, the contents nav scrolls in
// an 18em column, and the iframe stretches over the rest of the main column.
const char* const kReaderStyle =
    "body{padding:0;display:grid;grid-template-columns:18em 1fr;grid-template-rows:auto 1fr;"
    "height:100vh}"
    "header{grid-column:1/3;padding:.4em 1em;background:#234;color:#fff;display:flex;gap:1em;"
    "align-items:center;flex-wrap:wrap}header a{color:#fff}"
    "nav.contents{overflow:auto;padding:.5em;border-right:1px solid #ccc;font-size:.95em}"
    "nav.contents ul{list-style:none;padding-left:1em;margin:0}"
    "nav.contents .current{font-weight:bold}"
    "main{display:flex;flex-direction:column;min-height:0}"
    "main iframe{flex:1;border:0;width:100%;background:#fff}"
    ".steps{padding:.3em 1em;display:flex;justify-content:space-between}";

// Formats seconds since the epoch as an Atom UTC time, so 0 gives 1970-01-01T00:00:00Z; gmtime_r
// is the POSIX thread-safe form.
std::string AtomTime(long long seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A GET form aimed at <publication address>search, whose q field starts out holding the given
// criteria, escaped for the attribute.
std::string SearchForm(const Publication& publication, const std::string& criteria) {
    return "<form class=\"search\" method=\"get\" action=\"" + PublicationAddress(publication) +
           "search\"><input type=\"search\" name=\"q\" value=\"" + Escape(criteria) +
           "\" aria-label=\"Search this publication\"> <button>Search</button></form>";
}

// Recursive. A node with leaf 0 is a group, shown as an open details element holding its children;
// any other node links to its leaf and is marked current when it equals current. Passing 0 marks
// none, since groups are never links.
void AppendContents(std::string& out, const Publication& publication,
                    const std::vector<ContentsNode>& nodes, long current) {
    out += "<ul>";
    for (const auto& node : nodes) {
        if (node.leaf == 0) {
            out += "<li><details open><summary>" + Escape(node.name) + "</summary>";
            AppendContents(out, publication, node.children, current);
            out += "</details></li>";
        } else {
            out += "<li";
            if (node.leaf == current) out += " class=\"current\" aria-current=\"page\"";
            out += "><a href=\"" + LeafAddress(publication, node.leaf) + "\">" + Escape(node.name) +
                   "</a></li>";
        }
    }
    out += "</ul>";
}

std::string Header(const Publication& publication, const std::string& criteria) {
    return "<header><a href=\"/\">Library</a><strong>" + Escape(publication.Title()) + "</strong>" +
           SearchForm(publication, criteria) + "</header>";
}

// Pages of the publication run in a sandbox of their own (no origin of this server).
std::string PageFrame(const std::string& address, const std::string& title) {
    // Scripts, forms, popups and modals are allowed, and leaving out allow-same-origin is what
    // keeps the frame off this server's origin.
    return "<iframe src=\"" + Escape(address) + "\" title=\"" + Escape(title) +
           "\" sandbox=\"allow-scripts allow-forms allow-popups allow-modals\"></iframe>";
}

}  // namespace

std::string PublicationAddress(const Publication& publication) {
    return "/p/" + UrlEncode(publication.Id()) + "/";
}

std::string LeafAddress(const Publication& publication, long leaf, const std::string& marked) {
    std::string address = PublicationAddress(publication) + "?leaf=" + std::to_string(leaf);
    if (!marked.empty()) address += "&hl=" + UrlEncode(marked);
    return address;
}

std::string PageFileAddress(const Publication& publication, const std::string& page) {
    return PublicationAddress(publication) + UrlEncode(page);
}

std::string HomePage(const std::vector<std::shared_ptr<Publication>>& publications) {
    std::string body = "<h1>Library</h1>";
    // An empty library still gets the note followed by an empty list.
    if (publications.empty()) body += "<p class=\"muted\">No publication is offered yet.</p>";
    body += "<ul class=\"library\">";
    for (const auto& p : publications) {
        body += "<li><a href=\"" + PublicationAddress(*p) + "\">" + Escape(p->Title()) + "</a>";
        if (!p->Description().empty())
            body += "<br><span class=\"muted\">" + Escape(p->Description()) + "</span>";
        body += "</li>";
    }
    body += "</ul>";
    return PageShell("Library", body, "ul.library li{margin:.6em 0}");
}

std::string OpdsCatalog(const std::vector<std::shared_ptr<Publication>>& publications) {
    // The feed's updated time is the newest of all entries; with no publications it stays 0, the
    // epoch.
    long long newest = 0;
    for (const auto& p : publications) newest = std::max(newest, p->Updated());
    const std::string updated = AtomTime(newest);
    std::string feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\">"
        "<id>urn:folia-serve:catalog</id><title>Library</title><updated>" +
        updated +
        "</updated>"
        "<link rel=\"self\" href=\"/opds\" "
        "type=\"application/atom+xml;profile=opds-catalog;kind=navigation\"/>"
        "<link rel=\"start\" href=\"/opds\" "
        "type=\"application/atom+xml;profile=opds-catalog;kind=navigation\"/>";
    for (const auto& p : publications) {
        feed += "<entry><id>urn:folia-serve:" + Escape(p->Id()) + "</id><title>" +
                Escape(p->Title()) + "</title><updated>" + AtomTime(p->Updated()) + "</updated>";
        if (!p->Description().empty())
            feed += "<summary>" + Escape(p->Description()) + "</summary>";
        feed += "<link rel=\"alternate\" type=\"text/html\" href=\"" +
                Escape(PublicationAddress(*p)) + "\"/></entry>";
    }
    return feed + "</feed>\n";
}

std::string ReaderPage(const Publication& publication, size_t position, const std::string& marked) {
    const auto& order = publication.ReadingOrder();
    const ReadingLeaf& leaf = order.at(position);
    // The frame address is the page file, then ?hl=<encoded words> when words are marked, then
    // #<encoded anchor> when the leaf has one.
    std::string address = PageFileAddress(publication, leaf.page);
    if (!marked.empty()) address += "?hl=" + UrlEncode(marked);
    if (!leaf.anchor.empty()) address += "#" + UrlEncode(leaf.anchor);
    std::string body = Header(publication, "");
    body += "<nav class=\"contents\" aria-label=\"Contents\">";
    AppendContents(body, publication, publication.Contents(), leaf.id);
    body += "</nav><main><div class=\"steps\">";
    // Previous and next link to the neighbouring leaves of the reading order; at either end an
    // empty span stands in, keeping three items in the steps row.
    body += position > 0
                ? "<a rel=\"prev\" href=\"" + LeafAddress(publication, order[position - 1].id) +
                      "\">&larr; " + Escape(order[position - 1].title) + "</a>"
                : std::string("<span></span>");
    // The position is 0-based but shown 1-based: position 0 of 12 leaves reads "1 of 12".
    body += "<span class=\"muted\">" + std::to_string(position + 1) + " of " +
            std::to_string(order.size()) + "</span>";
    body += position + 1 < order.size()
                ? "<a rel=\"next\" href=\"" + LeafAddress(publication, order[position + 1].id) +
                      "\">" + Escape(order[position + 1].title) + " &rarr;</a>"
                : std::string("<span></span>");
    body += "</div>" + PageFrame(address, leaf.title) + "</main>";
    return PageShell(leaf.title + " - " + publication.Title(), body, kReaderStyle);
}

std::string StartPageView(const Publication& publication) {
    std::string body = Header(publication, "");
    // With no reading order the contents nav is left empty and the frame shows the start page.
    body += "<nav class=\"contents\"></nav><main>" +
            PageFrame(PageFileAddress(publication, publication.StartPage()), publication.Title()) +
            "</main>";
    return PageShell(publication.Title(), body, kReaderStyle);
}

std::string ContentsPage(const Publication& publication) {
    std::string body = "<p><a href=\"/\">Library</a></p><h1>" + Escape(publication.Title()) +
                       "</h1>" + SearchForm(publication, "") + "<nav aria-label=\"Contents\">";
    // Current 0 marks no leaf, as no page is open here.
    AppendContents(body, publication, publication.Contents(), 0);
    body += "</nav>";
    return PageShell("Contents - " + publication.Title(), body);
}

std::string SearchPage(const Publication& publication, const std::string& criteria,
                       const SearchAnswer& answer) {
    std::string body = "<p><a href=\"/\">Library</a> &middot; <a href=\"" +
                       PublicationAddress(publication) + "\">" + Escape(publication.Title()) +
                       "</a></p><h1>Search</h1>" + SearchForm(publication, criteria);
    if (!answer.message.empty()) body += "<p class=\"muted\">" + Escape(answer.message) + "</p>";
    // The count and hits appear only when criteria were given; a non-empty message appears either
    // way.
    if (!criteria.empty()) {
        body += "<p>" + std::to_string(answer.hits.size()) +
                (answer.hits.size() == 1 ? " page found" : " pages found") +
                "</p><ol class=\"hits\">";
        for (const auto& hit : answer.hits) {
            body += "<li>";
            // Hits with leaf 0 have no reading-view link and show as plain titles; the others link
            // to their leaf with the criteria as marked words.
            if (hit.leaf != 0)
                body += "<a href=\"" + LeafAddress(publication, hit.leaf, criteria) + "\">" +
                        Escape(hit.title) + "</a>";
            else
                body += Escape(hit.title);
            body += " <span class=\"muted\">(" + std::to_string(hit.matches) +
                    (hit.matches == 1 ? " match" : " matches") + ")</span></li>";
        }
        body += "</ol>";
    }
    return PageShell("Search - " + publication.Title(), body);
}

namespace {

// Each hit carries title and matches, adds leaf and url only when leaf is non-zero, and adds page
// only when the hit names a file.
nlohmann::json HitsJson(const Publication& publication, const std::string& criteria,
                        const SearchAnswer& answer) {
    nlohmann::json hits = nlohmann::json::array();
    for (const auto& hit : answer.hits) {
        nlohmann::json h = {{"title", hit.title}, {"matches", hit.matches}};
        if (hit.leaf != 0) {
            h["leaf"] = hit.leaf;
            h["url"] = LeafAddress(publication, hit.leaf, criteria);
        }
        if (!hit.page.empty()) h["page"] = PageFileAddress(publication, hit.page);
        hits.push_back(std::move(h));
    }
    return hits;
}

std::string Dump(const nlohmann::json& value) {
    // Compact output; invalid UTF-8 in titles or words is replaced instead of making dump throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string SearchJson(const Publication& publication, const std::string& criteria,
                       const SearchAnswer& answer) {
    nlohmann::json out = {{"publication", publication.Id()},
                          {"query", criteria},
                          {"hits", HitsJson(publication, criteria, answer)}};
    if (!answer.message.empty()) out["message"] = answer.message;
    return Dump(out);
}

std::string LibrarySearchJson(
    const std::string& criteria,
    const std::vector<std::pair<std::shared_ptr<Publication>, SearchAnswer>>& answers) {
    nlohmann::json results = nlohmann::json::array();
    for (const auto& [publication, answer] : answers) {
        // Publications with no hits are left out of results.
        if (answer.hits.empty()) continue;
        results.push_back({{"publication", publication->Id()},
                           {"title", publication->Title()},
                           {"hits", HitsJson(*publication, criteria, answer)}});
    }
    return Dump({{"query", criteria}, {"results", results}});
}

std::string SuggestJson(const std::vector<std::string>& suggestions) {
    // The same compact, replacing dump as Dump, applied to a plain array of strings.
    return nlohmann::json(suggestions)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace folia::serve
