#pragma once
// Where the reader reads and writes its own files. Files the format keeps beside the program are
// read from the executable's folder; everything the reader writes goes to per-user folders.
// FOLIA_HOME=DIR puts all of them under one folder.

#include <string>

namespace folia {

struct UserFolders {
    std::string programFolder;  // the executable's folder
    std::string config;         // go-file and marker files
    std::string data;           // UsrBin
    std::string cache;          // tempfiles, cached database copies, search indexes
    std::string state;          // debug log, qstring.txt

    // From the environment (FOLIA_HOME, XDG_*, HOME).
    static UserFolders FromEnvironment();
    // Creates the per-user folders (mode 0700) when missing.
    void Ensure() const;

    std::string GoFile() const;               // clientgo.ezg
    std::string UserSignatureFolder() const;  // UsrBin
    // Where the reader writes a file the format keeps beside the program (go-file, markers).
    std::string WritableProgramFile(const std::string& name) const { return config + "/" + name; }
    // A file the format keeps beside the program: the per-user copy when it exists, else the
    // program folder's.
    std::string ProgramFile(const std::string& name) const;
};

// The folder that holds the running executable.
std::string ExecutableFolder();

// The per-instance temporary folder tempfiles/<pid> under the cache folder, mode 0700. Folders
// of instances that no longer run are removed when a new one is made.
std::string MakeInstanceTempFolder(const UserFolders& folders);
void RemoveInstanceTempFolder(const std::string& folder);

}  // namespace folia
