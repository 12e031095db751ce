#pragma once
// folia-tool's subcommands register themselves from their own files, and so do the checks that
// `folia-tool check` runs over a publication.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

#include "startup/project_settings.h"

namespace folia::cli {

// Each subcommand sets the exit code through the int it is given.
using CommandSetup = std::function<void(CLI::App& app, int& exitCode)>;
bool RegisterCommand(CommandSetup setup);
const std::vector<CommandSetup>& Commands();

// The problems one check finds, each one line naming the file at fault.
struct CheckReport {
    std::vector<std::string> problems;
    std::vector<std::string> info;  // lines printed as they are (counts, summaries)
    void Problem(const std::string& line) { problems.push_back(line); }
    void Info(const std::string& line) { info.push_back(line); }
};
// A check over the loaded project, run by `folia-tool check` in order of registration name.
using ProjectCheck = std::function<void(const ProjectSettings& project, CheckReport& report)>;
bool RegisterCheck(const std::string& name, ProjectCheck check);
const std::vector<std::pair<std::string, ProjectCheck>>& Checks();

// The loader's calls into later subsystems, filled by those subsystems' files in this folder.
ProjectLoadSteps& ToolLoadSteps();

// Loads a project for a subcommand: temp folder under the per-user cache, removed at exit.
// Throws folia::Error with the message when the project file is broken.
const ProjectSettings& LoadProjectForTool(const std::string& projectFile);

}  // namespace folia::cli
