#pragma once
// Which project to open: from the command line, the go-file or a search of the CD-ROM drives.
// Pure decisions over injected inputs; the program carries them out.

#include <functional>
#include <string>
#include <vector>

namespace folia {

struct UserFolders;

enum class StartupAction {
    OpenProject,          // open `path`
    EndWithMessage,       // show `message` titled `title`, then end
    EndSilently,          // end without a message
    SearchCdroms,         // FindProjectFile(false)
    SearchProgramFolder,  // FindProjectFile(true)
    // The command line names no project file (`path`): the project files of the folder it
    // names, or else the start window with `message`, let the reader choose.
    ChoosePublication
};

struct StartupDecision {
    StartupAction action = StartupAction::EndSilently;
    std::string path;
    std::string message;
    std::string title;
    bool openedFromCommandLine = false;
};

inline constexpr const char* kNoProjectMessage =
    "Choose a publication to read: one you read before from the list, or its project file "
    "(.ezp) with Open File. (No publication is set to open by default.)";
inline constexpr const char* kNoProjectTitle = "No Project";
inline constexpr const char* kNoLibraryMessage =
    "Could not find library files. Please check CD-ROM is inserted.";
inline constexpr const char* kNoCdromTitle = "No CD-ROM...";
inline constexpr const char* kIgnoreCheckMessage =
    "Ignoring Internet Explorer. Software may not be stable.";

// commandLine is the untrimmed command line; goFileText the go-file's content ("" when missing).
StartupDecision DecideStartup(const std::string& commandLine, const std::string& goFileText,
                              const std::function<bool(const std::string&)>& fileExists);

// The project files (*.ezp in any letter case) directly in a folder, sorted by name; empty when
// the folder holds none or cannot be read.
std::vector<std::string> ProjectFilesInFolder(const std::string& folder);

// The command line of the format from the program's arguments (argv[1..] joined by blanks).
std::string CommandLineFromArgs(int argc, char** argv);

struct ProjectSearchResult {
    bool found = false;
    std::string projectFile;  // absolute path of the project file found
    std::string message;      // when not found
    std::string title;        // the application title
};

// The mount points of CD-ROM drives (iso9660 and udf) in mount-table order, from the text of a
// mounts table (/proc/self/mounts format; octal escapes decoded).
std::vector<std::string> CdromMountPoints(const std::string& mountsText);
std::vector<std::string> CdromMountPoints();  // from /proc/self/mounts

// FindProjectFile's search: the search folder is the program folder, or the "ezproject" folder of
// the last CD-ROM drive that has one; the first file (by name) whose extension in upper case is
// "EZP" is the project.
ProjectSearchResult FindProjectFile(bool searchProgramFolder, const std::string& programFolder,
                                    const std::vector<std::string>& cdromMounts);

// Overwrites the user's go-file (in the per-user config folder, never the one beside the program)
// with the project path followed by CR LF. Throws folia::Error naming the file.
void RewriteGoFile(const UserFolders& folders, const std::string& projectFile);

}  // namespace folia
