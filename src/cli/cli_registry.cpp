/*
 * Holds the subcommands and project checks that other files register from namespace-scope
 * initializers. The subcommands stay in registration order and the checks stay sorted by name. It
 * also loads a project for the tool, making one per-process temp folder that is removed at exit.
 */
#include "cli/cli_registry.h"

#include <algorithm>
#include <cstdlib>

#include "support/debug_log.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia::cli {
namespace {

// The list is a function-local static, so it exists on first use whatever order the files'
// initializers run in.
std::vector<CommandSetup>& CommandList() {
    static std::vector<CommandSetup> list;
    return list;
}

std::vector<std::pair<std::string, ProjectCheck>>& CheckList() {
    static std::vector<std::pair<std::string, ProjectCheck>> list;
    return list;
}

std::string gTempFolder;
void RemoveTempFolderAtExit() {
    RemoveInstanceTempFolder(gTempFolder);
}

}  // namespace

// Returning true lets callers use the call to initialize a namespace-scope const bool.
bool RegisterCommand(CommandSetup setup) {
    CommandList().push_back(std::move(setup));
    return true;
}

const std::vector<CommandSetup>& Commands() {
    return CommandList();
}

bool RegisterCheck(const std::string& name, ProjectCheck check) {
    auto& list = CheckList();
    // The new check goes before the first name that sorts after it, so "spine" added to
    // ["db","zip"] lands before "zip". Equal names keep their registration order, and both are
    // kept.
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.first > name; });
    list.insert(at, {name, std::move(check)});
    return true;
}

const std::vector<std::pair<std::string, ProjectCheck>>& Checks() {
    return CheckList();
}

ProjectLoadSteps& ToolLoadSteps() {
    static ProjectLoadSteps steps;
    return steps;
}

const ProjectSettings& LoadProjectForTool(const std::string& projectFile) {
    UserFolders folders = UserFolders::FromEnvironment();
    folders.Ensure();
    InitDebugLog(folders.state);
    // The temp folder is made and the exit hook registered only on the first load; later loads
    // reuse both.
    if (gTempFolder.empty()) {
        gTempFolder = MakeInstanceTempFolder(folders);
        std::atexit(&RemoveTempFolderAtExit);
    }
    static ConsoleUserInterface ui;
    LoadProjectFile(projectFile, gTempFolder, ToolLoadSteps(), &ui);
    return CurrentProject();
}

}  // namespace folia::cli
