#pragma once
// The usersig subcommands that work on a publication's pages or bring annotations in: reanchor
// (check a new edition against a reader's annotations), highlight (add one for scripts and
// tests) and import (W3C Web Annotations).

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "annotations/usg_usr_sig.h"
#include "support/error.h"
#include "support/user_interface.h"

namespace folia::cli {

void AddEditionCommands(CLI::App& usersig, int& exitCode);

// The signature a command works on, loaded: the file named, else the publication's own. Throws
// folia::Error naming the file when it cannot be read.
std::unique_ptr<usgUsrSig> OpenSignature(const ProjectSettings& project, const std::string& file,
                                         UserInterface& ui);

// Runs a command, turning an error into its message and exit code 1.
template <class F>
void Guarded(int& exitCode, F f) {
    try {
        f();
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        exitCode = 1;
    }
}

}  // namespace folia::cli
