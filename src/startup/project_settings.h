#pragma once
// The project file (.ezp) read into the process-wide record of project settings.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace folia {

class UserInterface;

struct HighlightColourPair {
    std::string BGcolor;
    std::string FontColor;
};

struct ProjectSettings {
    // Read from the project file, in the order the loader reads them.
    bool HasDBsources = false;
    std::string Description;
    std::string Name;
    std::string StartupFile;
    std::string SearchPage;
    bool ToolbarShowToolTips = false;
    bool ToolbarVisible = false;
    int16_t ToolbarBorderStyle = 0;
    int16_t ToolbarStyle = 0;
    int16_t ToolbarTextAlign = 0;
    int16_t ToolbarMaskBlue = 0;
    int16_t ToolbarMaskGreen = 0;
    int16_t ToolbarMaskRed = 0;
    std::string SplashScreenOrigPath;
    bool SplashScreenAllowClick = false;
    int32_t SplashScreenDuration = 0;
    std::string SplashFill;
    bool ScrollSetDoNotUseCustom = false;
    bool WindowShowInTaskbar = false;
    int32_t WindowHeight = 0;
    int32_t WindowPosition = 0;
    int32_t WindowWidth = 0;
    int32_t WindowStyle = 0;
    std::string WindowSizeMode;
    std::string WindowTitleBarText;
    std::string WordExcludeChars;
    std::array<HighlightColourPair, 10> HighlightColours;

    // Derived folders: absolute, native, without a trailing separator.
    std::string ProjectFile;
    std::string RootFolder;
    std::string ConfigFolder;
    std::string LibraryFolder;
    std::string DbFolder;
    std::string PagesFolder;
    std::string TempFolder;
};

// The process-wide project settings, filled once by LoadProjectFile.
const ProjectSettings& CurrentProject();
void SetCurrentProject(const ProjectSettings& settings);

// The loader's calls into later subsystems, each given the settings just read.
struct ProjectLoadSteps {
    std::function<void(const ProjectSettings&)> loadDatabaseSources;
    std::function<void(const ProjectSettings&)> loadReplacementWords;
    std::function<void(const ProjectSettings&)> loadUserSignature;
};

// Reads the project file into settings (no side effects on disk). Throws folia::Error naming
// the project file and the element when a required element is missing, a boolean or integer is
// not a valid value, the file cannot be parsed, higBase has more than ten children, or the
// start-up file or the search page lies outside the library folder. A file that is not a project
// file at all (no XML, or none of the project settings) is named as such first.
ProjectSettings ReadProjectFile(const std::string& path, const std::string& tempFolder);

// The whole load: reads the settings, creates the temporary folder, runs the database-sources
// step, empties the temporary folder, runs the replacement-words step, copies the project style
// sheet, runs the user-signature step, and makes the settings current.
ProjectSettings LoadProjectFile(const std::string& path, const std::string& tempFolder,
                                const ProjectLoadSteps& steps, UserInterface* ui);

// Deletes files in the temporary folder and its sub-folders: all of them, or all but style sheets
// (".css") and the files for which spare (when given) is true; sub-folders left empty are
// removed.
void CleanTempFolder(const std::string& tempFolder, bool all,
                     const std::function<bool(const std::string& path)>& spare = {});

// The project style sheet, the library's Name + ".css"; empty when the project name is not a
// plain file name (a name with a separator is never used as a path). Throws folia::Error when it
// leads outside the library folder.
std::string ProjectStyleSheet(const ProjectSettings& settings);
// Copies the project style sheet, when it exists, into the temporary folder.
void CopyProjectStyleSheet(const ProjectSettings& settings);

}  // namespace folia
