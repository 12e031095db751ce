// folia-tool check PROJECT.ezp: loads a project and every file of it that the reader reads,
// and reports each problem as one line naming the file.

#include <iostream>

#include "cli/cli_registry.h"
#include "startup/project_settings.h"
#include "support/error.h"

namespace folia::cli {
namespace {

void PrintSettings(const ProjectSettings& s) {
    // Booleans are printed as "True" or "False".
    auto yes = [](bool b) { return b ? "True" : "False"; };
    std::cout << "Project: " << s.Name << "\n"
              << "  Description: " << s.Description << "\n"
              << "  Start-up file: " << s.StartupFile << "\n"
              << "  Search page: " << (s.SearchPage.empty() ? "(none)" : s.SearchPage) << "\n"
              << "  Database sources: " << yes(s.HasDBsources) << "\n"
              << "  Toolbar: visible " << yes(s.ToolbarVisible) << ", tool tips "
              << yes(s.ToolbarShowToolTips) << "\n"
              << "  Splash: duration " << s.SplashScreenDuration << " s, allow click "
              << yes(s.SplashScreenAllowClick) << ", fill "
              << (s.SplashFill.empty() ? "(none)" : s.SplashFill) << "\n"
              << "  Window: size mode \"" << s.WindowSizeMode << "\", " << s.WindowWidth << " x "
              << s.WindowHeight << ", title \"" << s.WindowTitleBarText << "\"\n"
              << "  Custom scroll bar off: " << yes(s.ScrollSetDoNotUseCustom) << "\n"
              << "  Word exclude characters: \"" << s.WordExcludeChars << "\"\n";
    // Counts the highlight pairs that have a background colour or a font colour set; the "of 10"
    // that follows is fixed text.
    int filled = 0;
    for (const auto& pair : s.HighlightColours)
        if (!pair.BGcolor.empty() || !pair.FontColor.empty()) ++filled;
    std::cout << "  Highlight colours: " << filled << " of 10\n"
              << "Folders:\n"
              << "  Project file: " << s.ProjectFile << "\n"
              << "  Root: " << s.RootFolder << "\n"
              << "  Config: " << s.ConfigFolder << "\n"
              << "  Library: " << s.LibraryFolder << "\n"
              << "  Database: " << s.DbFolder << "\n"
              << "  Pages: " << s.PagesFolder << "\n"
              << "  Temporary: " << s.TempFolder << "\n";
}

const bool registered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("check", "Load a publication and report every problem found");
    // The string lives in a shared_ptr so that it outlives this setup lambda. It is both the
    // option's target and captured by the callback.
    auto project = std::make_shared<std::string>();
    cmd->add_option("project", *project, "the project file (.ezp)")->required();
    // exitCode is captured by reference, so the caller's int must outlive argument parsing and the
    // callback.
    cmd->callback([project, &exitCode] {
        const ProjectSettings* settings = nullptr;
        try {
            // A broken project prints its message to stderr and sets exit code 1, and no check
            // runs.
            settings = &LoadProjectForTool(*project);
        } catch (const Error& e) {
            std::cerr << e.what() << "\n";
            exitCode = 1;
            return;
        }
        PrintSettings(*settings);
        size_t problems = 0;
        // Checks come in name order, and each one gets a fresh report.
        for (const auto& [name, check] : Checks()) {
            CheckReport report;
            try {
                check(*settings, report);
            } catch (const std::exception& e) {
                report.Problem(e.what());
            }
            // Info lines go to stdout and problem lines to stderr, so the problems can be captured
            // apart from the rest.
            for (const auto& line : report.info) std::cout << line << "\n";
            for (const auto& line : report.problems) std::cerr << line << "\n";
            problems += report.problems.size();
        }
        if (problems > 0) {
            // The total over all checks decides the wording and the exit code, so 1 gives "1
            // problem found" and exit code 1.
            std::cerr << problems << (problems == 1 ? " problem" : " problems") << " found\n";
            exitCode = 1;
        } else {
            std::cout << "No problems found.\n";
        }
    });
});

}  // namespace
}  // namespace folia::cli
