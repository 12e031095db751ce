/*
 * Turns a full-text search's results into a generated HTML page plus a page definition, both
 * written to the temp folder. Each result gets a link element in the definition, carrying its
 * result index as action data. The page is either a plain list or, with the extracts option, a
 * styled list with places and marked extracts. BuildFullTextResultsPage also sets the navigation
 * flags. FullTextHistoryEntry later consumes bLogNextAsFTS once.
 */
#include "search/full_text_results_page.h"

#include <fstream>

#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

// The page is written into a name just created for it: there is nothing to keep if a crash
// cuts it short, so it is written plainly rather than through a synced temporary file.
void WriteGeneratedPage(const std::string& path, const std::string& text) {
    // Truncation matters only if the name already exists.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Testing the stream after close() catches a failed open, write or flush alike.
    if (!out) throw Error("The results page " + path + " cannot be written");
}

// The opening tag of result i's link, and its link element in the definition.
std::string OpenResultLink(FullTextResultsPage& page, const FullTextResult& r, size_t i) {
    // The id starts with the result's index among all results, so result 3 gets "3ezHLE". Ids stay
    // unique even though results without matches are skipped.
    const std::string id = std::to_string(i) + "ezHLE";
    std::string opening = "<A id= '" + id + "' HREF='";
    AppendHtmlEscaped(opening, r.PageAddress);
    opening += "'>";
    ResultsPageLink& link = page.definition.HTMLLinkElements.emplace_back();
    link.Link = opening;
    link.Text = r.Title;
    link.ID = id;
    link.ActionData = std::to_string(i);
    link.isCustomLink = true;
    link.LinkAction = "action_GoToFullTextResult";
    return opening;
}

// The extract as HTML, its marked words in MARK elements.
std::string MarkedExtractHtml(const SearchExtract& extract) {
    std::string html;
    size_t at = 0;
    for (const auto& mark : extract.marks) {
        // Each piece is escaped on its own, so the mark offsets (bytes into the unescaped text)
        // stay valid. The marks must be ascending and must not overlap, as Extract produces them.
        AppendHtmlEscaped(html, std::string_view(extract.text).substr(at, mark.begin - at));
        html += "<MARK>";
        AppendHtmlEscaped(html,
                          std::string_view(extract.text).substr(mark.begin, mark.end - mark.begin));
        html += "</MARK>";
        at = mark.end;
    }
    AppendHtmlEscaped(html, std::string_view(extract.text).substr(at));
    return html;
}

// Sizes relative to the reader's own, and colours that follow light or dark pages.
constexpr const char* kExtractsStyle =
    "<STYLE>:root{color-scheme:light dark}"
    "body{font-family:sans-serif;font-size:100%;line-height:1.45;margin:1em 2em}"
    ".status{font-weight:bold;margin-bottom:1em}.result{margin:0 0 1.1em}"
    ".title{font-size:1.1em}.place{opacity:.7;font-size:.9em}.extract{font-size:.95em}"
    "mark{background:#ffe27a;color:inherit}"
    "@media (prefers-color-scheme:dark){mark{background:#7a5d00}}</STYLE>";

}  // namespace

FullTextResultsPage MakeExtractsResultsPage(const FullTextSearch& search,
                                            const ResultPlaces* places) {
    FullTextResultsPage page;
    const std::vector<FullTextResult>& results = search.FullTextResults;
    page.definition.HTMLLinkElements.reserve(results.size());
    // The sum of MatchCount over many pages is kept in long long.
    long long total = 0;
    long pages = 0;
    std::string lines;
    for (size_t i = 0; i < results.size(); ++i) {
        const FullTextResult& r = results[i];
        if (r.MatchCount == 0) continue;
        total += r.MatchCount;
        ++pages;
        lines += "<DIV class='result'><DIV class='title'>" + OpenResultLink(page, r, i);
        AppendHtmlEscaped(lines, r.Title);
        lines += "</A> (" + MatchText(r.MatchCount) + ")</DIV>";
        // The limit is on the index among all results, so results without matches still use up
        // places in it.
        if (i < kResultsWithExtracts) {
            const std::string place = places ? places->Place(r.LeafReference) : std::string();
            if (!place.empty()) {
                lines += "<DIV class='place'>";
                AppendHtmlEscaped(lines, place);
                lines += "</DIV>";
            }
            lines +=
                "<DIV class='extract'>" + MarkedExtractHtml(search.ResultExtract(i)) + "</DIV>";
        }
        lines += "</DIV>\r\n";
    }
    // For one page with 3 matches this reads "Search results: 3 matches on 1 page".
    page.summary = total == 0 ? kNoResultsFound
                              : "Search results: " + std::to_string(total) + " matches on " +
                                    std::to_string(pages) + (pages == 1 ? " page" : " pages");
    page.text =
        "<HTML><HEAD><META http-equiv='Content-Type' content='text/html; charset=utf-8'>"
        "<META name='color-scheme' content='light dark'>" +
        std::string(kExtractsStyle) + "</HEAD><BODY>\r\n<DIV class='status'>" + page.summary +
        "</DIV>\r\n" + lines + "</BODY></HTML>";
    return page;
}

FullTextResultsPage MakeFullTextResultsPage(const std::vector<FullTextResult>& results) {
    FullTextResultsPage page;
    std::string lines;
    lines.reserve(results.size() * 96);
    page.definition.HTMLLinkElements.reserve(results.size());
    long long total = 0;
    long pages = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const FullTextResult& r = results[i];
        // A result without matches still leaves a line break in the page source, but no link or
        // definition entry.
        if (r.MatchCount == 0) {
            lines += "\r\n";
            continue;
        }
        lines += OpenResultLink(page, r, i);
        AppendHtmlEscaped(lines, r.Title);
        lines.append(" (").append(MatchText(r.MatchCount)).append(")</A><BR>\r\n");
        total += r.MatchCount;
        ++pages;
    }
    page.summary = total == 0 ? kNoResultsFound
                              : std::to_string(total) + " matches found on " +
                                    std::to_string(pages) + " page(s)<BR><BR>";
    // Generated pages are UTF-8 and say so.
    std::string& text = page.text;
    text.reserve(lines.size() + 256);
    text =
        "<HTML><HEAD><META http-equiv='Content-Type' content='text/html; charset=utf-8'>"
        "</HEAD><BODY><FONT face='Verdana, Arial' size = 1>\r\n";
    text.append(page.summary).append("\r\n").append(lines).append("</FONT>\r\n</BODY></HTML>");
    return page;
}

std::string BuildFullTextResultsPage(const FullTextSearch& search, const std::string& tempFolder,
                                     FullTextNavigationFlags& flags, const ResultPlaces* places) {
    // Without results, nothing is written and the flags are left as they were.
    if (!search.FullTextResultsAvailable) return {};
    flags.bLogNextAsFTS = true;
    flags.bOpenNextEZCFromTempFiles = true;
    FullTextResultsPage page = search.Options.extractsPage
                                   ? MakeExtractsResultsPage(search, places)
                                   : MakeFullTextResultsPage(search.FullTextResults);
    // The page and the definition get separate unique names in the same folder. The definition
    // names the page bare, with its relative path cleared, so it is looked up beside the
    // definition.
    const std::string pageName = UniqueTempFileName(tempFolder, "fulltextsearch_result", "ezt");
    WriteGeneratedPage(JoinPath(tempFolder, pageName), page.text);
    page.definition.AssocHTMLFileName = pageName;
    page.definition.AssocHTMLRelativePath.clear();
    page.definition.PageType = "ezHTMLfullTextResultsPage";
    const std::string definitionPath =
        JoinPath(tempFolder, UniqueTempFileName(tempFolder, "fulltextsearch_result", "ezc"));
    page.definition.Save(definitionPath);
    return definitionPath;
}

HistoryEntryText FullTextHistoryEntry(FullTextNavigationFlags& flags, const std::string& type,
                                      const std::string& value) {
    // The first entry after a results page was built is logged as "FTS" with an empty value, and
    // the flag is cleared. Later entries keep their own type and value.
    if (!flags.bLogNextAsFTS) return {type, value};
    flags.bLogNextAsFTS = false;
    return {"FTS", ""};
}

}  // namespace folia
