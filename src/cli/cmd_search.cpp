// folia-tool index / search / highlight: builds the full-text indexes of a publication's spines,
// runs a search the way the reader does, and marks search terms in a page.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/cli_registry.h"
#include "cli/progress_bar.h"
#include "search/full_text_results_page.h"
#include "search/full_text_search.h"
#include "search/result_places.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "search/term_highlighter.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia::cli {
namespace {

// A spine file named on the command line: a path as given, or a file of the library folder.
std::string ResolveSpine(const ProjectSettings& project, const std::string& spine) {
    // A path that exists as given wins over a library file of the same name.
    if (FileExists(spine)) return spine;
    const std::string inLibrary = JoinPath(project.LibraryFolder, spine);
    if (FileExists(inLibrary)) return inLibrary;
    throw Error("The spine file " + spine + " does not exist (nor in " + project.LibraryFolder +
                ")");
}

// Whether both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // The error_code overload makes a missing file yield false instead of throwing.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Bytes straight to standard output (a large page is not passed through a stream buffer).
void WriteToStandardOutput(std::string_view bytes) {
    // Flushes first so that text already buffered in std::cout comes out before the raw bytes.
    std::cout.flush();
    while (!bytes.empty()) {
        // Loops over partial writes: of 10000 bytes, a write of 4096 leaves 5904 for the next
        // pass. EINTR retries, while 0 or any other error throws.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error(std::string("Cannot write the marked page to standard output: ") +
                        std::strerror(errno));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Lists the library folder's files whose extension is "ezs" in any letter case, in the order
// ListFiles returns them.
std::vector<std::string> AllSpines(const ProjectSettings& project) {
    std::vector<std::string> spines;
    for (const auto& name : ListFiles(project.LibraryFolder)) {
        if (EqualsIgnoreCaseAscii(GetFileExtension(name), "ezs"))
            spines.push_back(JoinPath(project.LibraryFolder, name));
    }
    return spines;
}

// The spine a search uses by default: the start-up file when it is a spine, else the first.
std::string DefaultSpine(const ProjectSettings& project) {
    // A start-up file with an .ezs extension must resolve, or ResolveSpine throws. It is not
    // replaced by another spine.
    if (EqualsIgnoreCaseAscii(GetFileExtension(project.StartupFile), "ezs"))
        return ResolveSpine(project, project.StartupFile);
    auto spines = AllSpines(project);
    if (spines.empty())
        throw Error("The library folder " + project.LibraryFolder + " holds no spine file");
    return spines.front();
}

// Builds the index of one spine. Pages that cannot be indexed are named on standard error and
// make the result 1; the index then holds the other pages.
int IndexSpine(const ProjectSettings& project, const std::string& spinePath,
               const std::string& outFolder, ConsoleUserInterface& ui) {
    // The spine is let go once its pages are listed: the build does not hold it.
    SpineIndexPages pages;
    std::string spineName;
    {
        // Loaded inside its own block, so the spine is destroyed at the closing brace and only the
        // page list and file name outlive it.
        ezSpine spine;
        spine.SetLibraryFolder(project.LibraryFolder);
        spine.SetUserInterface(&ui);
        // A spine that cannot be read builds no index and gives 1.
        if (!spine.Load(spinePath)) {
            std::cerr << "The spine file " << spinePath << " cannot be read\n";
            return 1;
        }
        pages = IndexPagesOfSpine(spine, project.LibraryFolder);
        spineName = spine.FileName();
    }
    // Problems found while listing pages are printed before the build starts; those pages are
    // absent from pages.pages.
    for (const auto& problem : pages.problems)
        std::cerr << spineName << ": skipped " << problem << "\n";
    // The index goes to --out when given, else the library folder, named after the spine's base
    // name.
    const std::string target = SearchIndexPath(
        outFolder.empty() ? project.LibraryFolder : outFolder, GetBaseName(spineName));
    const std::string label = "Indexing " + spineName;
    ProgressBar bar;
    // The stamp is made from the spine path and the listed pages. Each call of the progress lambda
    // redraws the bar with pages done out of total.
    IndexBuildResult result =
        BuildSearchIndex(target, pages.pages, ReadIndexPage, MakeIndexStamp(spinePath, pages.pages),
                         [&](size_t done, size_t total) { bar.Update(label, done, total); });
    bar.Finish();
    for (const auto& problem : result.problems)
        std::cerr << spineName << ": skipped " << problem << "\n";
    std::cout << "Indexed " << result.pagesIndexed << " page(s) of " << spineName << " into "
              << target << "\n";
    // 0 only when neither the listing nor the build skipped a page.
    return pages.problems.empty() && result.problems.empty() ? 0 : 1;
}

const bool indexRegistered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("index", "Build the full-text search index of each spine");
    struct Args {
        std::string project, spine, out;
    };
    auto args = std::make_shared<Args>();
    cmd->add_option("project", args->project, "the project file (.ezp)")->required();
    cmd->add_option("--spine", args->spine, "index only this spine file (.ezs)");
    cmd->add_option("--out", args->out, "write the indexes to this folder instead of the library");
    cmd->callback([args, &exitCode] {
        const ProjectSettings& project = LoadProjectForTool(args->project);
        // Without --spine, every .ezs file of the library folder is indexed; with it, only that
        // one, which must resolve.
        std::vector<std::string> spines =
            args->spine.empty() ? AllSpines(project)
                                : std::vector<std::string>{ResolveSpine(project, args->spine)};
        if (spines.empty())
            throw Error("The library folder " + project.LibraryFolder + " holds no spine file");
        // A missing --out folder is created; a folder that cannot be created stops the command
        // before any indexing.
        if (!args->out.empty() && !FolderExists(args->out) && !CreateFolder(args->out))
            throw Error("The folder " + args->out + " cannot be created");
        // One console interface is shared by every spine's load.
        ConsoleUserInterface ui;
        // OR-ing the results makes one failing spine set exit code 1 while the remaining spines
        // are still indexed.
        for (const auto& spine : spines) exitCode |= IndexSpine(project, spine, args->out, ui);
    });
});

// The places of a spine's leaves; none when the spine cannot be read (its name is then left
// out of the results, which still name their pages).
ResultPlaces PlacesOfSpine(const std::string& spinePath, const ProjectSettings& project) {
    // Uses its own console interface, so a spine that fails to load reports through it. The
    // fallback built from an empty spine gives empty places.
    ezSpine spine;
    ConsoleUserInterface ui;
    spine.SetLibraryFolder(project.LibraryFolder);
    spine.SetUserInterface(&ui);
    if (spine.Load(spinePath)) return ResultPlaces(spine);
    return ResultPlaces(ezSpine());
}

// A limit of 0 means all results. Limit 20 with 7 results shows 7; with 50 results it shows 20.
size_t ShownResults(const FullTextSearch& search, size_t limit) {
    return limit == 0 ? search.FullTextResults.size()
                      : std::min(limit, search.FullTextResults.size());
}

// The extract with its marked words in bold on a terminal, between asterisks elsewhere.
std::string MarkedExtract(const SearchExtract& extract, bool terminal) {
    // ANSI bold on and reset when writing to a terminal, asterisks otherwise.
    const char* open = terminal ? "\033[1m" : "*";
    const char* close = terminal ? "\033[0m" : "*";
    std::string text;
    size_t at = 0;
    // Copies the text between marks and wraps each marked range. Marks must be in ascending order
    // and each must begin at or after the previous end. Text "a cat sat" with mark [2,5) gives "a
    // *cat* sat".
    for (const auto& mark : extract.marks) {
        text += extract.text.substr(at, mark.begin - at);
        text += open;
        text += extract.text.substr(mark.begin, mark.end - mark.begin);
        text += close;
        at = mark.end;
    }
    return text + extract.text.substr(at);
}

void PrintRankedResults(const FullTextSearch& search, const std::string& spinePath,
                        const ProjectSettings& project, size_t limit) {
    const ResultPlaces places = PlacesOfSpine(spinePath, project);
    // Bold codes are used only when standard output itself is a terminal, so piped output gets
    // asterisks.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const size_t shown = ShownResults(search, limit);
    for (size_t i = 0; i < shown; ++i) {
        const FullTextResult& r = search.FullTextResults[i];
        std::cout << i + 1 << ". " << r.Title << " (" << MatchText(r.MatchCount) << ")\n";
        const std::string place = places.Place(r.LeafReference);
        // Falls back to the page address when the spine gives the leaf no place, for instance when
        // the spine could not be read.
        std::cout << "   " << (place.empty() ? r.PageAddress : place) << "\n";
        const SearchExtract extract = search.ResultExtract(i);
        if (!extract.text.empty()) std::cout << "   " << MarkedExtract(extract, terminal) << "\n";
    }
    // Notes how many results the limit left out.
    if (shown < search.FullTextResults.size())
        std::cout << "(" << search.FullTextResults.size() - shown
                  << " more; --limit 0 shows them all)\n";
}

// Marks are byte ranges of the extract's UTF-8 text.
void PrintResultsJson(const FullTextSearch& search, const std::string& criteria,
                      const std::string& order, const std::string& spinePath,
                      const ProjectSettings& project, size_t limit) {
    const ResultPlaces places = PlacesOfSpine(spinePath, project);
    int64_t matches = 0;
    // The match total and the page count cover every result, not just those within --limit.
    for (const auto& r : search.FullTextResults) matches += r.MatchCount;
    nlohmann::json out = {{"criteria", criteria},
                          {"order", order},
                          {"matches", matches},
                          {"pages", search.FullTextResults.size()},
                          {"results", nlohmann::json::array()}};
    // "message" and "didYouMean" appear only when non-empty, so consumers must treat them as
    // optional.
    if (!search.SearchMessage.empty()) out["message"] = search.SearchMessage;
    if (!search.DidYouMean.empty()) out["didYouMean"] = search.DidYouMean;
    const size_t shown = ShownResults(search, limit);
    for (size_t i = 0; i < shown; ++i) {
        const FullTextResult& r = search.FullTextResults[i];
        const SearchExtract extract = search.ResultExtract(i);
        nlohmann::json marks = nlohmann::json::array();
        // Each mark becomes a [begin, end] pair of byte offsets.
        for (const auto& mark : extract.marks) marks.push_back({mark.begin, mark.end});
        out["results"].push_back({{"rank", i + 1},
                                  {"title", r.Title},
                                  {"address", r.PageAddress},
                                  {"page", r.PageNumber},
                                  {"place", places.Place(r.LeafReference)},
                                  {"matches", r.MatchCount},
                                  {"relevance", r.Relevance},
                                  {"extract", extract.text},
                                  {"marks", marks}});
    }
    // The replace handler substitutes invalid UTF-8 instead of letting dump throw.
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

const bool searchRegistered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("search", "Search a publication's full text");
    struct Args {
        std::string project, criteria, spine, mode = "whole", order = "relevance";
        bool matchCase = false, json = false;
        // Results shown with extracts in relevance order; reading order ignores it.
        size_t limit = 20;
    };
    auto args = std::make_shared<Args>();
    cmd->add_option("project", args->project, "the project file (.ezp)")->required();
    cmd->add_option("criteria", args->criteria, "the search criteria")->required();
    cmd->add_option("--spine", args->spine, "the spine file (.ezs) whose index is searched");
    cmd->add_option("--mode", args->mode, "word matching: whole, start or anywhere")
        ->check(CLI::IsMember({"whole", "start", "anywhere"}));
    cmd->add_flag("--case", args->matchCase, "match letter case");
    cmd->add_option("--order", args->order,
                    "relevance (best first, with title, place and extract) or reading (every "
                    "matching page in reading order, one line each)")
        ->check(CLI::IsMember({"relevance", "reading"}));
    cmd->add_flag("--json", args->json, "print the results as JSON");
    cmd->add_option("--limit", args->limit,
                    "the most results shown with their extracts (0: all); default 20");
    cmd->callback([args, &exitCode] {
        const ProjectSettings& project = LoadProjectForTool(args->project);
        const std::string spinePath =
            args->spine.empty() ? DefaultSpine(project) : ResolveSpine(project, args->spine);
        LoadStopList();
        // Returns a reference to a search component that outlives this callback; the index load
        // below runs while this code polls it.
        FullTextSearch& search = FullTextSearchComponent();
        // An index that passes the quick check answers at once; the pages are compared only
        // when the spine or a page folder changed since it was built, after the answer.
        IndexSource source = IndexSourceForSpineFile(spinePath, project.LibraryFolder);
        source.checkPagesWhenCurrent = false;
        // The index is named by the spine's base name, with the library folder for pages and a
        // per-library cache folder.
        search.LoadIndex(
            GetBaseName(GetFileName(spinePath, true)), project.LibraryFolder,
            SearchCacheFolder(UserFolders::FromEnvironment().cache, project.LibraryFolder),
            std::move(source));
        ConsoleUserInterface ui;
        ui.ShowProgress("Loading search index");
        // Polls every 50 ms, turning the percent into a 0 to 1 fraction for the progress display.
        while (!search.WaitUntilLoaded(std::chrono::milliseconds(50)))
            ui.SetProgress(search.IndexLoadPercent / 100.0, "");
        ui.HideProgress();
        // Any state other than ready prints the index error and gives 1 without searching.
        if (search.IndexLoadState != kIndexReady) {
            std::cerr << search.IndexError() << "\n";
            exitCode = 1;
            return;
        }
        search.Options.ignoreCase = !args->matchCase;
        // "whole" falls through to the last branch; --mode's IsMember check admits only the three
        // names.
        search.Options.match = args->mode == "start"      ? WordMatch::StartOfWord
                               : args->mode == "anywhere" ? WordMatch::AnywhereInWord
                                                          : WordMatch::WholeWord;
        const bool reading = args->order == "reading";
        search.Options.order = reading ? ResultOrder::Reading : ResultOrder::Relevance;
        search.Search(args->criteria, "");
        if (!search.SearchMessage.empty()) std::cerr << search.SearchMessage << "\n";
        // The message was already printed above. Only a refused search gives 1; a search with no
        // results still prints the summary and gives 0.
        if (search.LastSearchOutcome == SearchOutcome::Refused) {
            exitCode = 1;
            return;
        }
        if (args->json) {
            PrintResultsJson(search, args->criteria, args->order, spinePath, project, args->limit);
        } else if (reading) {
            // Reading order prints every result, with no limit or extract, as tab-separated match
            // count, leaf reference and title.
            for (const auto& r : search.FullTextResults)
                std::cout << r.MatchCount << "\t" << r.LeafReference << "\t" << r.Title << "\n";
        } else {
            PrintRankedResults(search, spinePath, project, args->limit);
        }
        if (!args->json) {
            // The summary is taken from the HTML results page; its trailing "<BR><BR>" (8
            // characters) is cut off for the console.
            std::string summary = MakeFullTextResultsPage(search.FullTextResults).summary;
            if (EndsWith(summary, "<BR><BR>")) summary.resize(summary.size() - 8);
            std::cout << summary << std::endl;
            if (!search.DidYouMean.empty())
                std::cout << "Did you mean: " << search.DidYouMean << std::endl;
        }
        // The check of the pages (and the new index when they changed) ends before the program.
        search.WaitForIndex();
        const std::string note = search.IndexNote();
        // The index note is printed only if the search message did not already contain it, so it
        // never appears twice.
        if (!note.empty() && search.SearchMessage.find(note) == std::string::npos)
            std::cerr << note << "\n";
    });
});

const bool highlightRegistered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("highlight", "Mark search terms in a page file, in place");
    struct Args {
        std::string file, criteria, project, output;
        // --mode takes the numbers 0 to 2, checked by Range, against the constants used below.
        int mode = kMatchWholeWord;
        bool ignoreCase = false;
    };
    auto args = std::make_shared<Args>();
    cmd->add_option("file", args->file, "the page file (HTML), rewritten in place")->required();
    cmd->add_option("criteria", args->criteria, "the search criteria")->required();
    cmd->add_option("--mode", args->mode, "0 whole word, 1 start of word, 2 anywhere")
        ->check(CLI::Range(0, 2));
    cmd->add_flag("--ignore-case", args->ignoreCase, "ignore letter case");
    cmd->add_option("--project", args->project,
                    "take the colour table and stop list from this project (.ezp)");
    cmd->add_option("--output", args->output,
                    "write the marked page to this file (- for standard output) and leave the "
                    "page as it is");
    cmd->callback([args, &exitCode] {
        // A missing page gives 1 before any stop list or project is loaded.
        if (!FileExists(args->file)) {
            std::cerr << "The page " << args->file << " does not exist\n";
            exitCode = 1;
            return;
        }
        // Value-initialised, so without --project the highlighter gets an all-default colour
        // table.
        HighlightColourTable colours{};
        if (!args->project.empty()) {
            // The project supplies both the colour table and the stop list.
            colours = LoadProjectForTool(args->project).HighlightColours;
            LoadStopList();
        } else {
            LoadStopList(std::string());
        }
        // As the reader does: "*" and "?" become blanks and ask for matches anywhere.
        std::string criteria = args->criteria;
        int mode = args->mode;
        // Each wildcard turns into a blank, and any wildcard overrides --mode: "colo?r" becomes
        // "colo r" matched anywhere in words.
        for (char& c : criteria) {
            if (c == '*' || c == '?') {
                c = ' ';
                mode = kMatchAnywhere;
            }
        }
        // SameFile also catches another spelling of the page's path, such as "./page.html", so the
        // page is then rewritten in place and not through a second writer.
        if (args->output.empty() || SameFile(args->output, args->file)) {
            // The page itself is replaced: the new text reaches the disk before it does.
            HighlightFileTerms(args->file, criteria, args->ignoreCase, mode, colours);
            return;
        }
        if (args->output == "-") {
            // "-" streams the marked page in pieces through WriteToStandardOutput; the page file
            // is left unchanged.
            HighlightFileTo(args->file, criteria, args->ignoreCase, mode, colours,
                            WriteToStandardOutput);
            return;
        }
        // A new file made from the page, which stays as it was: made again at will, it is
        // not waited for on the disk.
        FileReplacement output(args->output);
        HighlightFileTo(args->file, criteria, args->ignoreCase, mode, colours,
                        [&](std::string_view piece) { output.Write(piece); });
        output.Commit(false);
    });
});

}  // namespace
}  // namespace folia::cli
