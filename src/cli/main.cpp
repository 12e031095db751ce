// folia-tool: the headless command-line tool for publishers and scripts.

#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/cli_registry.h"
#include "pgsql/pg_engine.h"
#include "plugins/page_list_client.h"
#include "support/error.h"
#include "support/user_folders.h"

int main(int argc, char** argv) {
    CLI::App app{"folia-tool: checks, indexes and queries Folia Reader publications"};
    app.set_version_flag("--version", std::string("folia-tool ") + FOLIA_VERSION);
    app.require_subcommand(1);
    int exitCode = 0;
    folia::pgsql::RegisterPgsqlEngine();
    folia::plugins::RegisterPageListComponents();
    // Temporary files and result pages of earlier runs that were killed go first.
    folia::RemoveLeftoversOfEndedProcesses(folia::UserFolders::FromEnvironment());
    for (const auto& setup : folia::cli::Commands()) setup(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const folia::Error& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    return exitCode;
}
