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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw Error("The results page " + path + " cannot be written");
}

}  // namespace

FullTextResultsPage MakeFullTextResultsPage(const std::vector<FullTextResult>& results) {
    FullTextResultsPage page;
    std::string lines;
    lines.reserve(results.size() * 96);
    page.definition.HTMLLinkElements.reserve(results.size());
    long long total = 0;
    long pages = 0;
    std::string opening;
    for (size_t i = 0; i < results.size(); ++i) {
        const FullTextResult& r = results[i];
        if (r.MatchCount == 0) {
            lines += "\r\n";
            continue;
        }
        const std::string id = std::to_string(i) + "ezHLE";
        opening.assign("<A id= '").append(id).append("' HREF='");
        AppendHtmlEscaped(opening, r.PageAddress);
        opening += "'>";
        lines += opening;
        AppendHtmlEscaped(lines, r.Title);
        lines.append(" (").append(MatchText(r.MatchCount)).append(")</A><BR>\r\n");
        ResultsPageLink& link = page.definition.HTMLLinkElements.emplace_back();
        link.Link = opening;
        link.Text = r.Title;
        link.ID = id;
        link.ActionData = std::to_string(i);
        link.isCustomLink = true;
        link.LinkAction = "action_GoToFullTextResult";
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
                                     FullTextNavigationFlags& flags) {
    if (!search.FullTextResultsAvailable) return {};
    flags.bLogNextAsFTS = true;
    flags.bOpenNextEZCFromTempFiles = true;
    FullTextResultsPage page = MakeFullTextResultsPage(search.FullTextResults);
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
    if (!flags.bLogNextAsFTS) return {type, value};
    flags.bLogNextAsFTS = false;
    return {"FTS", ""};
}

}  // namespace folia
