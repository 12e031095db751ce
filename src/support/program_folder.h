#pragma once
// The folder of the files the reader keeps beside the program (go-file, marker files). In the
// build tree that is the executable's own folder. An installed executable lies in <prefix>/bin
// and its files in <prefix>/share/folia (the install's own folder names), so the installed tree
// can be moved as a whole.

#include <string>

namespace folia {

// Where the install puts the program files, as seen from the program's folder: the name of the
// folder that holds installed executables ("bin") and the path from there to the program files
// ("../share/folia").
struct InstallLayout {
    std::string binFolderName;
    std::string programFilesFromBin;
};

// The layout this build installs with.
InstallLayout BuiltInstallLayout();

// The program files folder for an executable in executableFolder: the installed program files
// folder when the executable lies in an installed bin folder and that folder exists, else the
// executable's folder.
std::string ProgramFilesFolder(const std::string& executableFolder,
                               const InstallLayout& layout = BuiltInstallLayout());

}  // namespace folia
