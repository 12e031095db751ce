/*
 * Turns the start-up inputs into a decision and carries out the small searches that decision may
 * call for. DecideStartup looks at the command line first and the go-file's text second. It
 * returns an action that can send the caller on to FindProjectFile, which searches the program
 * folder or the mounts from CdromMountPoints. RewriteGoFile records the chosen project with the CR
 * LF ending that WithoutLineEnd strips when the go-file is next read. The only state kept is the
 * flags object from CurrentStartupFlags, which is made on its first call and shared by the whole
 * run.
 */
#include "startup/startup_decision.h"

#include <algorithm>

#include "startup/startup_flags.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia {

StartupFlags& CurrentStartupFlags() {
    static StartupFlags flags;
    return flags;
}

namespace {

// The go-file's text without the line end its writer put after the path: CR LF as the reader
// writes it, or the LF of a file written on Linux; otherwise the last two characters go.
std::string WithoutLineEnd(const std::string& go) {
    // "/home/r/book.ezp\n" loses only its LF, and "/home/r/book.ezp\r\n" loses both characters; a
    // one-character text other than LF becomes empty.
    if (EndsWith(go, "\n") && !EndsWith(go, "\r\n")) return go.substr(0, go.size() - 1);
    return go.size() >= 2 ? go.substr(0, go.size() - 2) : std::string();
}

}  // namespace

StartupDecision DecideStartup(const std::string& commandLine, const std::string& goFileText,
                              const std::function<bool(const std::string&)>& fileExists) {
    StartupDecision d;
    // A command line of "-upgrade", with or without blanks around it, counts as no command line,
    // so the go-file decides; any other text is taken whole and untrimmed.
    if (!commandLine.empty() && TrimBlanks(commandLine) != "-upgrade") {
        // The whole untrimmed command line is the path.
        if (fileExists(commandLine)) {
            d.action = StartupAction::OpenProject;
            d.path = commandLine;
            d.openedFromCommandLine = true;
        } else {
            // The path is kept even though no file exists there, so the caller can offer the
            // project files of the folder it names.
            d.action = StartupAction::ChoosePublication;
            d.path = commandLine;
            d.message = "The project file " + commandLine + " does not exist.";
            d.title = kApplicationTitle;
            d.openedFromCommandLine = true;
        }
        return d;
    }
    // The keywords are compared with the go-file text exactly as read; a path is tried first as it
    // stands and only then without its line end.
    const std::string& go = goFileText;
    if (go.empty()) {
        d.action = StartupAction::EndWithMessage;
        d.message = kNoProjectMessage;
        d.title = kNoProjectTitle;
    } else if (go == "locateProject") {
        d.action = StartupAction::SearchCdroms;
    } else if (go == "copyProject") {
        d.action = StartupAction::SearchProgramFolder;
    } else if (fileExists(go)) {
        d.action = StartupAction::OpenProject;
        d.path = go;
    } else if (const std::string path = WithoutLineEnd(go); fileExists(path)) {
        d.action = StartupAction::OpenProject;
        d.path = path;
    } else {
        d.action = StartupAction::EndWithMessage;
        d.message = kNoLibraryMessage;
        d.title = kNoCdromTitle;
    }
    return d;
}

std::vector<std::string> ProjectFilesInFolder(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : ListFiles(folder)) {
        // The extension is lowered first, so "Book.EZP" and "book.ezp" both count.
        if (ToLowerAscii(GetFileExtension(name)) == "ezp") found.push_back(JoinPath(folder, name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string CommandLineFromArgs(int argc, char** argv) {
    std::string line;
    // argv[0], the program's own name, is left out and the rest are joined by one blank each:
    // {"folia", "My", "Book.ezp"} gives "My Book.ezp".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

namespace {

std::string DecodeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash with three octal digits after it becomes one byte: "/media/My\040Disc"
        // becomes "/media/My Disc", since 0*64+4*8+0 is 32, a blank. A backslash without three
        // octal digits after it is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> CdromMountPoints(const std::string& mountsText) {
    std::vector<std::string> mounts;
    size_t pos = 0;
    while (pos < mountsText.size()) {
        size_t end = mountsText.find('\n', pos);
        if (end == std::string::npos) end = mountsText.size();
        std::string line = mountsText.substr(pos, end - pos);
        // A last line with no newline ends at the end of the text, and pos then passes the size,
        // which ends the loop.
        pos = end + 1;
        std::vector<std::string> fields;
        size_t f = 0;
        // Only the first three blank-separated fields are read: the device, the mount point and
        // the file-system type. A line with fewer than three is skipped.
        while (f < line.size() && fields.size() < 3) {
            size_t b = line.find_first_not_of(" \t", f);
            if (b == std::string::npos) break;
            size_t e = line.find_first_of(" \t", b);
            if (e == std::string::npos) e = line.size();
            fields.push_back(line.substr(b, e - b));
            f = e;
        }
        if (fields.size() == 3 && (fields[2] == "iso9660" || fields[2] == "udf"))
            mounts.push_back(DecodeMountField(fields[1]));
    }
    return mounts;
}

std::vector<std::string> CdromMountPoints() {
    return CdromMountPoints(ffgetFileAsString("/proc/self/mounts"));
}

ProjectSearchResult FindProjectFile(bool searchProgramFolder, const std::string& programFolder,
                                    const std::vector<std::string>& cdromMounts) {
    std::string folder;
    if (searchProgramFolder) {
        folder = programFolder;
    } else {
        // An empty mount list, or no drive with the folder, leaves folder empty, and the search
        // ends not found.
        for (const auto& mount : cdromMounts) {
            std::string candidate = FindCaseInsensitive(JoinPath(mount, "ezproject"));
            if (FolderExists(candidate)) folder = candidate;  // the last drive that has it wins
        }
    }
    ProjectSearchResult result;
    if (!folder.empty()) {
        // ListFiles returns the names sorted, so the first match is the first by name.
        for (const auto& name : ListFiles(folder)) {
            if (ToUpperAscii(GetFileExtension(name)) == "EZP") {
                result.found = true;
                result.projectFile = JoinPath(folder, name);
                return result;
            }
        }
    }
    // Reached both when no folder was found and when no file in it matched.
    result.message = kNoLibraryMessage;
    result.title = kApplicationTitle;
    return result;
}

void RewriteGoFile(const UserFolders& folders, const std::string& projectFile) {
    // The config folder is made before the write, because the temporary file is created beside the
    // go-file.
    MakePrivateFolder(folders.config);
    WriteFileAtomically(folders.WritableProgramFile(kGoFileName), projectFile + "\r\n");
}

}  // namespace folia
