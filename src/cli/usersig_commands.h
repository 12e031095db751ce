#pragma once
// The usersig subcommands that work on a publication's pages or bring annotations in: reanchor
// (check a new edition against a reader's annotations), highlight (add one for scripts and
// tests) and import (W3C Web Annotations).

#include <CLI/CLI.hpp>

namespace folia::cli {

void AddEditionCommands(CLI::App& usersig, int& exitCode);

}  // namespace folia::cli
