#include "search/full_text_results_page.h"

#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia {
namespace {

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

FullTextResultsPage MakeFullTextResultsPage(const std::vector<FullTextResult>& results) {
    FullTextResultsPage page;
    std::vector<std::string> lines;
    long long total = 0;
    long pages = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const FullTextResult& r = results[i];
        if (r.MatchCount == 0) {
            lines.emplace_back();
            continue;
        }
        const std::string id = std::to_string(i) + "ezHLE";
        const std::string opening = "<A id= '" + id + "' HREF='" + EscapeHtml(r.PageAddress) + "'>";
        lines.push_back(opening + EscapeHtml(r.Title) + " (" + MatchText(r.MatchCount) +
                        ")</A><BR>");
        ResultsPageLink link;
        link.Link = opening;
        link.Text = r.Title;
        link.ID = id;
        link.ActionData = std::to_string(i);
        link.isCustomLink = true;
        link.LinkAction = "action_GoToFullTextResult";
        page.definition.HTMLLinkElements.push_back(std::move(link));
        total += r.MatchCount;
        ++pages;
    }
    page.summary = total == 0 ? "No Results Found"
                              : std::to_string(total) + " matches found on " +
                                    std::to_string(pages) + " page(s)<BR><BR>";
    // Generated pages are UTF-8 and say so.
    std::string text =
        "<HTML><HEAD><META http-equiv='Content-Type' content='text/html; charset=utf-8'>"
        "</HEAD><BODY><FONT face='Verdana, Arial' size = 1>\r\n" +
        page.summary + "\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    text += "</FONT>\r\n</BODY></HTML>";
    page.text = std::move(text);
    return page;
}

std::string BuildFullTextResultsPage(const FullTextSearch& search, const std::string& tempFolder,
                                     FullTextNavigationFlags& flags) {
    if (!search.FullTextResultsAvailable) return {};
    flags.bLogNextAsFTS = true;
    flags.bOpenNextEZCFromTempFiles = true;
    FullTextResultsPage page = MakeFullTextResultsPage(search.FullTextResults);
    const std::string pageName = UniqueTempFileName(tempFolder, "fulltextsearch_result", "ezt");
    // Generated into a name just created for it; nothing to keep if a crash cuts it short.
    WriteFileAsString(JoinPath(tempFolder, pageName), page.text);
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
    if (!flags.bLogNextAsFTS) return {type, value};
    flags.bLogNextAsFTS = false;
    return {"FTS", ""};
}

}  // namespace folia
