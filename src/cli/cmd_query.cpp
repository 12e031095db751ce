// folia-tool query PROJECT.ezp SEARCHPAGE.ezc [ELEMENT_ID=VALUE ...] [--first N] [--all]
//   [--count] [--results FILE.ezc] [--out DIR]
// Submits a database search page headless (form values by element id), renders the results page
// and prints the path of the generated page, or the number of records with --count.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "cli/cli_registry.h"
#include "cli/progress_bar.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_html_document.h"
#include "dbpages/ez_result_paging.h"
#include "dbpages/ez_result_pane.h"
#include "dbpages/ezc_object.h"
#include "startup/project_settings.h"
#include "support/code_page.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia::cli {
namespace {

// The form of the search page as the arguments fill it: elements the definition lists answer
// with the value given, or with an empty value (an unticked check box) when none was given.
class ArgumentPane : public ezResultPane {
  public:
    // Takes the values by value and moves them in, and records every form element ID of the
    // definition in listed_, so that elements the command line left out still answer, with an
    // empty value.
    ArgumentPane(std::map<std::string, std::string> values, const ezcObject& def)
        : values_(std::move(values)) {
        // listed_ serves only as a set of IDs: insert keeps the first entry, so an ID listed twice
        // is recorded once.
        for (const auto& e : def.HTMLFormElements) listed_.insert({e->ID, true});
    }
    std::optional<std::string> ElementProperty(const std::string& id,
                                               const std::string& property) override {
        // An ID the definition does not list answers std::nullopt, which is distinct from the
        // empty string given to a listed element that had no value.
        if (!listed_.count(id)) return std::nullopt;
        auto it = values_.find(id);
        std::string value = it == values_.end() ? "" : it->second;
        // The "checked" property is compared case-insensitively against four spellings: "yes",
        // "On" or "1" give "true", while "no", "2" or a missing value (empty) give "false".
        if (property == "checked") {
            std::string upper = ToUpperAscii(value);
            return upper == "TRUE" || upper == "1" || upper == "ON" || upper == "YES" ? "true"
                                                                                      : "false";
        }
        // Every other property returns the raw text after '=', or "" when the element got no
        // value.
        return value;
    }
    // Records each page the paging shows, so a later step (MoveResults, resShowAll) overwrites the
    // path of the first results page and RunQuery prints the last one.
    void NavigateSelfStarted(const std::string& path) override { shown = path; }

    // The path of the page shown most recently; empty until the paging shows one.
    std::string shown;

  private:
    // Element ID to the text given after '=' on the command line.
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> listed_;
};

// Database work drawn on the progress bar while it runs: the records counted (or the time
// taken) while SQL runs, then the records of the page read.
class QueryProgress {
  public:
    // Installs a process-wide database progress callback only when the bar draws, so with a
    // disabled bar no callback is set. The lambda holds the bar by reference, so the bar must
    // outlive this object.
    explicit QueryProgress(ProgressBar& bar) {
        if (!bar.Enabled()) return;
        const auto start = std::chrono::steady_clock::now();
        // Starts at the clock's epoch, so the first report without a total is drawn at once. The
        // mutable lambda keeps its own copy and updates it on each redraw.
        std::chrono::steady_clock::time_point shown{};
        SetDatabaseProgressCallback([&bar, start, shown](const DatabaseProgress& p) mutable {
            // With a known total, each report is drawn without throttling: fetched 40 of total 100
            // shows 40/100, and the bar is finished once fetched reaches the total.
            if (p.total > 0) {
                bar.Update("Reading records", static_cast<size_t>(p.fetched),
                           static_cast<size_t>(p.total));
                if (p.fetched >= p.total) bar.Finish();
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            // Reports without a total are drawn at most once per 100 ms; those arriving sooner are
            // dropped.
            if (now - shown < std::chrono::milliseconds(100)) return;
            shown = now;
            // A non-negative record count means records are being counted; a negative one shows
            // only the elapsed seconds under "Running the query".
            bar.UpdateUnknown(p.records >= 0 ? "Counting records" : "Running the query", p.records,
                              std::chrono::duration<double>(now - start).count());
        });
    }
    // Clearing the callback here keeps the database code from calling into the bar after this
    // object is gone. The deleted copy operations ensure it is cleared exactly once.
    ~QueryProgress() { SetDatabaseProgressCallback({}); }
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;
};

// The results page definition named by the search page's form ("...ezsubmitform?NAME"), or by
// its first link that goes to a results page.
std::string SubmitTarget(ezcObject& def) {
    // The associated HTML page is searched first; when it does not exist, only the links of the
    // definition are looked at.
    std::string page = def.ActualAssocPage();
    if (FileExists(page)) {
        ezHtmlDocument doc(PageTextToUtf8(ffgetFileAsString(page)));
        // Depth-first walk with an explicit stack. Children are pushed last-to-first, so they are
        // popped in document order and the first matching form in the page wins.
        std::vector<xmlNodePtr> stack{doc.Root()};
        while (!stack.empty()) {
            xmlNodePtr n = stack.back();
            stack.pop_back();
            // Text and other non-element nodes are skipped together with anything below them.
            if (n->type != XML_ELEMENT_NODE) continue;
            if (xmlStrcasecmp(n->name, BAD_CAST "form") == 0) {
                std::string action = ezHtmlDocument::Attribute(n, "action");
                // The name starts 13 characters after the match, that is, after the 12 letters and
                // one separator. "ezsubmitform?Results.ezc" yields "Results.ezc". A form with
                // nothing after the separator is passed over and the walk goes on.
                size_t at = action.find("ezsubmitform");
                if (at != std::string::npos && action.size() > at + 13)
                    return action.substr(at + 13);
            }
            for (xmlNodePtr c = n->last; c; c = c->prev) stack.push_back(c);
        }
    }
    // The fallback is the first custom link whose action goes to a results page and carries a
    // non-empty name.
    for (const auto& link : def.HTMLLinkElements)
        if (link->isCustomLink && link->LinkAction == "action_GoToResultsPage" &&
            !link->ActionData.empty())
            return link->ActionData;
    throw Error("The search page " + def.FilePath +
                " names no results page (no form posting to \"ezsubmitform?NAME\" and no "
                "results-page link); give one with --results.");
}

// Returns the process exit code: 1 when a paging step reports failure, 0 otherwise. Usage problems
// are thrown as Error for the caller to print.
int RunQuery(const std::string& projectFile, std::string searchPage,
             const std::vector<std::string>& assignments, long first, bool all, bool count,
             const std::string& resultsPage, std::string outFolder) {
    const ProjectSettings& project = LoadProjectForTool(projectFile);
    // A search page that is not an existing path is taken as a name inside the library folder.
    if (!FileExists(searchPage))
        searchPage = ResolvePublicationPath(project.LibraryFolder, searchPage);
    auto def = std::make_shared<ezcObject>();
    // Only a missing file stops the command here; other results of OpenFromFile carry on.
    if (def->OpenFromFile(searchPage) == kEzcFileMissing)
        throw Error("The search page definition " + searchPage + " does not exist.");

    std::map<std::string, std::string> values;
    for (const auto& a : assignments) {
        // Splits at the first '=', so values may contain '=': "name=a=b" gives ID "name" and value
        // "a=b". "box=" is accepted and gives an empty value, which unticks a box. A repeated ID
        // keeps its last value.
        size_t eq = a.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Error("The form value \"" + a + "\" is not of the form ELEMENT_ID=VALUE.");
        std::string id = a.substr(0, eq);
        // IDs are checked against the definition before anything is submitted, so a misspelt ID
        // fails without running a query.
        if (!def->HTMLFormElements.item(id))
            throw Error("The search page " + searchPage + " has no form element \"" + id + "\".");
        values[id] = a.substr(eq + 1);
    }
    if (outFolder.empty())
        outFolder = ProcessCacheFolder(UserFolders::FromEnvironment(), kQueryPagesFolder);
    std::filesystem::create_directories(outFolder);
    // The folder passed to the paging is made absolute and has its "." and ".." parts removed.
    outFolder = std::filesystem::absolute(outFolder).lexically_normal().string();

    ArgumentPane pane(values, *def);
    ProgressBarUserInterface ui;
    // Declared after ui, so it is destroyed first and the callback is removed while the bar still
    // exists.
    QueryProgress progress(ui.Bar());
    ezResultPaging paging(pane, ui, project.LibraryFolder, outFolder, project.ConfigFolder);
    // The search page definition is set before the submit so that the paging works from it.
    paging.SetCurrentPageDef(def);
    // --results bypasses the discovery, so SubmitTarget can only throw when no results page was
    // given.
    const std::string target = resultsPage.empty() ? SubmitTarget(*def) : resultsPage;
    if (!paging.actionGoToResults("", "", target)) return 1;
    // With --count, only the count is printed, straight after the submit; no further page is made
    // and no path is printed.
    if (count) {
        std::cout << paging.ResultCount() << "\n";
        return 0;
    }
    if (all) {
        // --all takes precedence over --first. When the paging cannot show all records, the first
        // results page is printed unchanged; only a failing resShowAll gives 1.
        if (paging.resCanDoAll() && !paging.resShowAll()) return 1;
    } else if (first > 1) {
        long last = first + kResultsPageSize - 1;
        // Only the first record is checked against the count; last may run past it and is passed
        // on as is.
        if (first > paging.ResultCount())
            throw Error("There are only " + std::to_string(paging.ResultCount()) +
                        " records; --first " + std::to_string(first) + " lies beyond them.");
        if (!paging.MoveResults(first, last, "")) return 1;
    }
    std::cout << pane.shown << "\n";
    return 0;
}

// Options live in a shared_ptr captured by the callback, because CLI11 fills them and runs the
// callback after this registration lambda has returned.
const bool registered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("query", "Submit a database search page and render its results");
    struct Options {
        std::string project, searchPage, results, out;
        std::vector<std::string> values;
        long first = 1;
        bool all = false, count = false;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("project", o->project, "the project file (.ezp)")->required();
    cmd->add_option("searchpage", o->searchPage,
                    "the search page definition (.ezc), a path or relative to the library folder")
        ->required();
    cmd->add_option("values", o->values, "form values as ELEMENT_ID=VALUE");
    // PositiveNumber rejects 0 and negative values before RunQuery runs.
    cmd->add_option("--first", o->first, "show the five records from this one")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--all", o->all, "show all records (at most 20; above that, the first 11)");
    cmd->add_flag("--count", o->count, "print the number of records instead of a page");
    cmd->add_option("--results", o->results,
                    "the results page definition, relative to the library folder");
    cmd->add_option("--out", o->out, "folder for generated pages (default: the user cache)");
    // Any std::exception, including the Error thrown for bad input, is printed as "error: ..." and
    // sets exit code 1.
    cmd->callback([o, &exitCode] {
        try {
            exitCode = RunQuery(o->project, o->searchPage, o->values, o->first, o->all, o->count,
                                o->results, o->out);
        } catch (const std::exception& e) {
            std::cerr << "error: " << e.what() << "\n";
            exitCode = 1;
        }
    });
});

}  // namespace
}  // namespace folia::cli
