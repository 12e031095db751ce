#pragma once
// The usersig subcommands that work on a publication's pages: reanchor (check a new edition
// against a reader's annotations) and highlight (add one for scripts and tests).

#include <CLI/CLI.hpp>

namespace folia::cli {

void AddEditionCommands(CLI::App& usersig, int& exitCode);

}  // namespace folia::cli
