#pragma once
// Where the reader reads and writes its own files. Files the format keeps beside the program are
// read from the program files folder (the executable's folder, or share/folia when installed, see
// program_folder.h); everything the reader writes goes to per-user folders.
// FOLIA_HOME=DIR puts all of them under one folder.

#include <string>

namespace folia {

inline constexpr const char* kGoFileName = "clientgo.ezg";

struct UserFolders {
    std::string programFolder;  // the program files folder
    std::string config;         // go-file and marker files
    std::string data;           // UsrBin
    std::string cache;          // tempfiles, cached database copies, search indexes
    std::string state;          // debug log, qstring.txt

    // From the environment (FOLIA_HOME, XDG_*, HOME).
    static UserFolders FromEnvironment();
    // Creates the per-user folders (mode 0700, like every folder made above them) when missing,
    // and makes existing ones private.
    void Ensure() const;
    // True when path lies in one of the per-user folders.
    bool Holds(const std::string& path) const;

    std::string GoFile() const;               // clientgo.ezg, read as ProgramFile
    std::string UserSignatureFolder() const;  // UsrBin
    // Where the reader writes a file the format keeps beside the program (go-file, markers).
    std::string WritableProgramFile(const std::string& name) const { return config + "/" + name; }
    // A file the format keeps beside the program: the per-user copy when it exists, else the
    // program folder's.
    std::string ProgramFile(const std::string& name) const;
};

// The folder that holds the running executable.
std::string ExecutableFolder();

// Creates a folder and the missing folders above it private to the user (0700) and makes the
// folder itself private when it exists. Throws folia::Error naming the folder.
void MakePrivateFolder(const std::string& path);
// True when path lies in one of the per-user folders of the environment.
bool IsInPerUserFolder(const std::string& path);

inline constexpr const char* kTempFilesFolder = "tempfiles";
inline constexpr const char* kQueryPagesFolder = "query";

// Removes what processes that no longer run left in the per-user folders: their folders
// cache/tempfiles/<pid> and cache/query/<pid> (and loose files in cache/query), and the
// temporary files of their writes (see WriterTemporaryPath). Run at start-up.
void RemoveLeftoversOfEndedProcesses(const UserFolders& folders);
// The folder cache/<kind>/<pid> of this process, mode 0700, created when missing.
std::string ProcessCacheFolder(const UserFolders& folders, const std::string& kind);
// The per-instance temporary folder tempfiles/<pid> under the cache folder, mode 0700, made after
// RemoveLeftoversOfEndedProcesses.
std::string MakeInstanceTempFolder(const UserFolders& folders);
void RemoveInstanceTempFolder(const std::string& folder);

}  // namespace folia
