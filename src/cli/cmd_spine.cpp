// folia-tool spine: figures, enciphering, leaf log and repair of a publication's spine file.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_registry.h"
#include "cli/progress_bar.h"
#include "dbpages/ezc_spine_page_definitions.h"
#include "spine/cipher_journal.h"
#include "spine/ez_spine.h"
#include "spine/spine_audit.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia::cli {
namespace {

// Loads a spine for a command; false (with the reason on standard error) when it cannot.
bool LoadSpine(ezSpine& spine, const std::string& path) {
    // A missing file is reported on its own, before any load is tried.
    if (!FileExists(path)) {
        std::cerr << path << ": the spine file does not exist\n";
        return false;
    }
    SilentUserInterface silent;
    spine.SetUserInterface(&silent);
    try {
        if (!spine.Load(path)) {
            // When the load recorded an error, its reason and line are printed; otherwise a
            // generic message is.
            if (spine.LoadError())
                std::cerr << path << ": " << spine.LoadError()->reason << " (line "
                          << spine.LoadError()->line << ")\n";
            else
                std::cerr << path << ": the spine file cannot be read\n";
            return false;
        }
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        return false;
    }
    spine.SetUserInterface(nullptr);
    return true;
}

// A spine named on the command line: a path, or a file name in the project's library folder.
std::string SpineInProject(const ProjectSettings& project, const std::string& name) {
    // An existing path wins; otherwise the name resolves inside the library folder.
    if (FileExists(name)) return name;
    return ResolvePublicationPath(project.LibraryFolder, name);
}

void Info(const std::string& path, int& exitCode) {
    ezSpine spine;
    if (!LoadSpine(spine, path)) {
        exitCode = 1;
        return;
    }
    // The audit problems listed after the figures are only printed; they do not change the exit
    // code.
    SpineStatistics s = GetSpineStatistics(spine);
    std::cout << "Spine: " << spine.Name() << " (" << spine.FileName() << ")\n"
              << "  Type: " << spine.SpineType() << "\n"
              << "  Leaves: " << s.leaves << " (hidden: " << s.hiddenLeaves << ")\n"
              << "  Branches: " << s.branches << "\n"
              << "  Depth: " << s.depth << "\n"
              << "  Default leaf: "
              << (s.defaultLeaf ? s.defaultLeaf->ID() + " \"" + s.defaultLeaf->Name() + "\""
                                : std::string("(none)"))
              << "\n"
              << "  Enciphered: " << BoolToText(spine.Encrypted()) << "\n";
    for (const auto& problem : AuditSpine(spine)) std::cout << "  Problem: " << problem << "\n";
}

void Encipher(const std::string& projectFile, const std::string& spineName, bool decipher,
              int& exitCode) {
    try {
        const ProjectSettings& project = LoadProjectForTool(projectFile);
        const std::string path = SpineInProject(project, spineName);
        ezSpine spine;
        if (!LoadSpine(spine, path)) {
            exitCode = 1;
            return;
        }
        // A progress bar on a terminal; nothing when the output goes to a file or a pipe.
        ProgressBarUserInterface ui;
        spine.SetUserInterface(&ui);
        spine.SetLibraryFolder(project.LibraryFolder);
        spine.SetPageDefinitions(std::make_shared<ezcSpinePageDefinitions>(
            project.LibraryFolder, project.TempFolder, &ui));
        // A leftover cipher journal means an earlier run stopped part way; the message says how
        // this run treats it.
        if (FileExists(CipherJournal::PathFor(path)))
            std::cout << "An earlier run over " << spine.FileName() << " was cut short; "
                      << (decipher ? "its files are deciphered too" : "it is finished now") << "\n";
        // Each problem names a file that could not be processed; the run goes on with the rest.
        std::vector<std::string> problems = spine.EncryptSpine(decipher);
        for (const auto& problem : problems) std::cerr << problem << "\n";
        const char* done = decipher ? "Deciphered" : "Enciphered";
        std::cout << done << " the pages of " << spine.DoneList().size() - 1 << " page definitions"
                  << " and " << spine.EncList().size() - 1 << " required files of "
                  << spine.FileName() << "\n";
        // With problems, the spine's enciphered flag is left and the file not saved, so running
        // the command again continues the work.
        if (!problems.empty()) {
            std::cerr << problems.size() << (problems.size() == 1 ? " file" : " files")
                      << " could not be processed; run the command again once fixed\n";
            exitCode = 1;
            return;
        }
        // The flag is flipped and the spine saved only when it disagrees with the run. Enciphering
        // a spine whose flag is false sets it true and saves; enciphering one already marked
        // enciphered saves nothing.
        if (spine.Encrypted() == decipher) {
            spine.SetEncrypted(!decipher);
            spine.Save(path);
        }
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        exitCode = 1;
    }
}

void LeafLog(const std::string& path, const std::string& folder, int& exitCode) {
    ezSpine spine;
    if (!LoadSpine(spine, path)) {
        exitCode = 1;
        return;
    }
    if (!FolderExists(folder)) {
        std::cerr << folder << ": the folder does not exist\n";
        exitCode = 1;
        return;
    }
    // TempIndex numbers the leaves in reading order, as the reader's reading-order cache does.
    ezLeaves all = spine.AllLeaves();
    int32_t n = 0;
    // Numbering starts at 0 and follows the order of AllLeavesInOrder; the leaves in all are
    // numbered through these calls.
    for (const auto& leaf : spine.AllLeavesInOrder()) leaf->SetTempIndex(n++);
    try {
        // An Error while writing the log gives 1; the log's return value is printed on success.
        std::cout << all.ExportLeafLog(folder) << "\n";
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        exitCode = 1;
    }
}

void Repair(const std::string& path, int& exitCode) {
    ezSpine spine;
    if (!LoadSpine(spine, path)) {
        exitCode = 1;
        return;
    }
    // Both calls return how many items they renumbered; the spine is saved only when at least one
    // changed.
    long branches = spine.repairSpine();
    long leaves = RenumberLeaves(spine);
    std::cout << "Renumbered " << branches << (branches == 1 ? " branch" : " branches") << " and "
              << leaves << (leaves == 1 ? " leaf" : " leaves") << " of " << spine.FileName()
              << "\n";
    if (branches + leaves == 0) return;
    try {
        spine.Save(path);
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        exitCode = 1;
    }
}

const bool registered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* spine =
        app.add_subcommand("spine", "Spine files: figures, enciphering, leaf log, repair");
    // Exactly one of the nested commands must be given.
    spine->require_subcommand(1);

    // Each target lives in a shared_ptr captured by its callback, so it is still alive when CLI11
    // fills it and runs the callback.
    auto infoFile = std::make_shared<std::string>();
    auto* info =
        spine->add_subcommand("info", "Counts of leaves and branches, depth, default leaf");
    info->add_option("spine", *infoFile, "the spine file (.ezs)")->required();
    info->callback([infoFile, &exitCode] { Info(*infoFile, exitCode); });

    // Registers "encrypt" and "decrypt" from one body. Each pass makes its own project and file
    // strings, so the two commands do not share option storage.
    for (bool decipher : {false, true}) {
        auto project = std::make_shared<std::string>();
        auto file = std::make_shared<std::string>();
        auto* cmd = spine->add_subcommand(
            decipher ? "decrypt" : "encrypt",
            decipher ? "Decipher every page of a spine and the files they need"
                     : "Encipher every page of a spine and the files they need");
        cmd->add_option("project", *project, "the project file (.ezp)")->required();
        cmd->add_option("spine", *file, "the spine file, in the library folder or as a path")
            ->required();
        // decipher is captured by value, so each command keeps the direction of its own loop pass.
        cmd->callback([project, file, decipher, &exitCode] {
            Encipher(*project, *file, decipher, exitCode);
        });
    }

    auto logFile = std::make_shared<std::string>();
    auto logFolder = std::make_shared<std::string>();
    auto* leaflog = spine->add_subcommand("leaflog", "Write the leaf log of a spine into a folder");
    leaflog->add_option("spine", *logFile, "the spine file (.ezs)")->required();
    leaflog->add_option("folder", *logFolder, "the folder for the log file")->required();
    leaflog->callback([logFile, logFolder, &exitCode] { LeafLog(*logFile, *logFolder, exitCode); });

    auto repairFile = std::make_shared<std::string>();
    auto* repair = spine->add_subcommand(
        "repair", "Renumber branches and leaves 1, 2, 3 ... in order and save the spine");
    // The spine is loaded, renumbered and saved in place; nothing is saved when no number changed.
    repair->add_option("spine", *repairFile, "the spine file (.ezs)")->required();
    repair->callback([repairFile, &exitCode] { Repair(*repairFile, exitCode); });
});

}  // namespace
}  // namespace folia::cli
