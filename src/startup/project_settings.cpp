/*
 * Reads a publication's XML project file into a ProjectSettings record and runs the load sequence
 * that makes it the process-wide current project. ReadProjectFile checks size and XML, decides
 * whether the document is a project file at all, and reads elements through ProjectFileReader,
 * which names the file and the element in each error. It then derives folders from the file's
 * location and checks that the start-up and search pages stay inside the library folder.
 * LoadProjectFile wraps this with the busy pointer, the temporary folder, the caller's steps and
 * the style-sheet copy, in a fixed order.
 */
#include "startup/project_settings.h"

#include <filesystem>
#include <limits>
#include <vector>

#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// CurrentProject hands out a reference to this record, so a later SetCurrentProject changes what
// holders of that reference see.
ProjectSettings gCurrentProject;

// Reads the settings of one project file, naming the file and the element in every error.
class ProjectFileReader {
  public:
    ProjectFileReader(const std::string& path, xmlNodePtr root) : path_(path), root_(root) {}

    // Only a missing element throws; a present element with empty text returns empty and is
    // accepted.
    std::string RequiredText(const char* name) const {
        xmlNodePtr node = xGetNode(root_, name);
        if (!node) throw Error(path_ + ": the required element \"" + name + "\" is missing");
        return NodeText(node);
    }
    bool RequiredBool(const char* name) const {
        std::string text = RequiredText(name);
        auto value = ParseBool(text);
        if (!value) throw Invalid(name, text, "True, False or a number");
        return *value;
    }
    // The range test runs before narrowing, so "40000" is refused rather than wrapped into a
    // negative short.
    int16_t RequiredShort(const char* name) const {
        std::string text = RequiredText(name);
        auto value = ParseLong(text);
        if (!value || *value < std::numeric_limits<int16_t>::min() ||
            *value > std::numeric_limits<int16_t>::max())
            throw Invalid(name, text, "a whole number from -32768 to 32767");
        return static_cast<int16_t>(*value);
    }
    // Absent and empty elements are not told apart: both give empty text, which the optional
    // readers below turn into false or 0.
    std::string OptionalText(const char* name) const { return xGetNodeText(root_, name); }
    bool OptionalBool(const char* name) const {
        std::string text = OptionalText(name);
        if (text.empty()) return false;
        auto value = ParseBool(text);
        if (!value) throw Invalid(name, text, "True, False or a number");
        return *value;
    }
    int32_t OptionalLong(const char* name) const {
        std::string text = OptionalText(name);
        if (text.empty()) return 0;
        auto value = ParseLong(text);
        if (!value) throw Invalid(name, text, "a whole number");
        return static_cast<int32_t>(*value);
    }
    // Children fill slots from 0 in document order, and slots past the last child keep what the
    // table already held. An eleventh child throws.
    void HighlightColours(std::array<HighlightColourPair, 10>& table) const {
        xmlNodePtr base = xGetNode(root_, "higBase");
        size_t slot = 0;
        for (xmlNodePtr child : ChildElements(base)) {
            if (slot == table.size())
                throw Error(path_ + ": the element \"higBase\" has more than " +
                            std::to_string(table.size()) + " colour entries");
            table[slot].BGcolor = xGetNodeText(child, "BGcolor");
            table[slot].FontColor = xGetNodeText(child, "FontColor");
            ++slot;
        }
    }

  private:
    Error Invalid(const char* name, const std::string& text, const char* expected) const {
        return Error(path_ + ": the element \"" + std::string(name) + "\" holds \"" + text +
                     "\", which is not " + expected);
    }

    std::string path_;
    xmlNodePtr root_;
};

// A folder of the given name under the publication root, resolved the same way as every other
// publication path.
std::string ProjectFolder(const std::string& root, const char* name) {
    return ResolvePublicationPath(root, name);
}

// The settings every project file holds; a document with none of them is another kind of file.
constexpr const char* kRequiredElements[] = {
    "ezpHasDBsources",  "ezpDescription", "ezpName",         "ezpStartupFile", "ezpSearchPage",
    "tlbrShowToolTips", "tlbrVisible",    "tlbrBorderStyle", "tlbrStyle",      "tlbrTextAlign",
    "tlbrMaskBlue",     "tlbrMaskGreen",  "tlbrMaskRed"};

Error NotAProjectFile(const std::string& path, const std::string& detail) {
    return Error(path +
                 " is not a publication. To open a publication, choose its project file (.ezp), "
                 "which names the publication and the page it starts at. " +
                 detail);
}

// One of these elements is enough to treat the document as a project file. Any others that are
// missing then fail in RequiredText with an element-named message, instead of the
// not-a-publication message.
bool HasAnyProjectSetting(xmlNodePtr root) {
    for (const char* name : kRequiredElements)
        if (xNodeExists(root, name)) return true;
    return false;
}

// A path setting relative to the library folder must stay inside it.
void CheckLibraryPath(const std::string& projectFile, const ProjectSettings& s, const char* element,
                      const std::string& value) {
    // Empty values are not checked. The resolved path is discarded: the call is made only for the
    // Error it throws when the value leads outside the library folder, which is rethrown naming
    // the project file and the element.
    if (value.empty()) return;
    try {
        ResolvePublicationPath(s.LibraryFolder, value);
    } catch (const Error& e) {
        throw Error(projectFile + ": the element \"" + element +
                    "\" names a file outside the "
                    "library folder: " +
                    e.what());
    }
}

}  // namespace

const ProjectSettings& CurrentProject() {
    return gCurrentProject;
}
void SetCurrentProject(const ProjectSettings& settings) {
    gCurrentProject = settings;
}

ProjectSettings ReadProjectFile(const std::string& path, const std::string& tempFolder) {
    // This normalised absolute path is used in every message, stored as ProjectFile, and gives
    // RootFolder through its parent.
    const std::string absolute = fs::absolute(path).lexically_normal().string();
    if (!FileExists(absolute)) throw Error("The project file " + absolute + " does not exist");
    // The size limit is checked before the bytes are read, so an oversized file is refused without
    // loading it.
    if (!FileFitsLimit(absolute, kSettingsFileLimit))
        throw Error(TooLargeMessage(absolute, kSettingsFileLimit));
    const std::string bytes = ffgetFileAsString(absolute);
    XmlDocument doc = ParseXmlText(bytes, absolute);
    // On a parse error the raw bytes are searched for two start tags that only project files hold,
    // to choose the message: with either present it is a damaged project file, otherwise not a
    // project file at all.
    if (doc.ParseError()) {
        const auto& e = *doc.ParseError();
        const std::string detail = "line " + std::to_string(e.line) + ", position " +
                                   std::to_string(e.linePos) + ": " + e.reason;
        // A project file with a slip in its XML is still named as one.
        if (bytes.find("<ezpName>") != std::string::npos ||
            bytes.find("<ezpStartupFile>") != std::string::npos)
            throw Error("The project file " + absolute + " cannot be read: " + detail);
        throw NotAProjectFile(absolute,
                              "This file is not a settings document at all (it cannot be read "
                              "as XML: " +
                                  detail + ").");
    }
    if (!HasAnyProjectSetting(doc.Root()))
        throw NotAProjectFile(absolute, "This file is another kind of document (<" +
                                            NodeName(doc.Root()) +
                                            ">) and holds no publication settings.");
    ProjectFileReader r(absolute, doc.Root());
    ProjectSettings s;
    // The first invalid or missing required element throws, so a caller never receives a partly
    // filled record.
    s.HasDBsources = r.RequiredBool("ezpHasDBsources");
    s.RootFolder = GetParentFolder(absolute);
    // When GetParentFolder gives empty text, "/" is used so that the derived folders below are
    // built on a non-empty root.
    if (s.RootFolder.empty()) s.RootFolder = "/";
    s.ConfigFolder = ProjectFolder(s.RootFolder, "config");
    s.DbFolder = ProjectFolder(s.RootFolder, "db");
    s.Description = r.RequiredText("ezpDescription");
    s.LibraryFolder = ProjectFolder(s.RootFolder, "library");
    s.Name = r.RequiredText("ezpName");
    s.PagesFolder = ProjectFolder(s.RootFolder, "pages");
    s.ProjectFile = absolute;
    s.StartupFile = r.RequiredText("ezpStartupFile");
    s.TempFolder = tempFolder;
    s.SearchPage = r.RequiredText("ezpSearchPage");
    s.ToolbarShowToolTips = r.RequiredBool("tlbrShowToolTips");
    s.ToolbarVisible = r.RequiredBool("tlbrVisible");
    s.ToolbarBorderStyle = r.RequiredShort("tlbrBorderStyle");
    s.ToolbarStyle = r.RequiredShort("tlbrStyle");
    s.ToolbarTextAlign = r.RequiredShort("tlbrTextAlign");
    s.ToolbarMaskBlue = r.RequiredShort("tlbrMaskBlue");
    s.ToolbarMaskGreen = r.RequiredShort("tlbrMaskGreen");
    s.ToolbarMaskRed = r.RequiredShort("tlbrMaskRed");
    // Optional elements give empty text, false or 0 when absent or empty.
    s.SplashScreenOrigPath = r.OptionalText("ezpSplashScreenOrigPath");
    s.SplashScreenAllowClick = r.OptionalBool("ezpSplashScreenAllowClick");
    s.SplashScreenDuration = r.OptionalLong("ezpSplashScreenDuration");
    s.SplashFill = r.OptionalText("ezpSplashFill");
    s.ScrollSetDoNotUseCustom = r.OptionalBool("ssetDoNotUseCustom");
    s.WindowShowInTaskbar = r.OptionalBool("wsoShowInTaskbar");
    s.WindowHeight = r.OptionalLong("wsoHeight");
    s.WindowPosition = r.OptionalLong("wsoPosition");
    s.WindowWidth = r.OptionalLong("wsoWidth");
    s.WindowStyle = r.OptionalLong("wsoWindowStyle");
    s.WindowSizeMode = r.OptionalText("wsoSizeMode");
    s.WindowTitleBarText = r.OptionalText("wsoTitleBarText");
    s.WordExcludeChars = r.OptionalText("pawrdExcludeChars");
    r.HighlightColours(s.HighlightColours);
    // These checks come last because they need LibraryFolder, which is set above.
    CheckLibraryPath(absolute, s, "ezpStartupFile", s.StartupFile);
    CheckLibraryPath(absolute, s, "ezpSearchPage", s.SearchPage);
    return s;
}

ProjectSettings LoadProjectFile(const std::string& path, const std::string& tempFolder,
                                const ProjectLoadSteps& steps, UserInterface* ui) {
    // The destructor turns the busy pointer off, so it is reset also when reading or any step
    // throws.
    struct BusyPointer {
        UserInterface* ui;
        explicit BusyPointer(UserInterface* u) : ui(u) {
            if (ui) ui->SetBusyPointer(true);
        }
        ~BusyPointer() {
            if (ui) ui->SetBusyPointer(false);
        }
    } busy(ui);

    ProjectSettings s = ReadProjectFile(path, tempFolder);
    // The folder has to exist before the steps run and before it is cleaned below.
    if (!FolderExists(s.TempFolder) && !CreateFolder(s.TempFolder))
        throw Error("Cannot create the temporary folder " + s.TempFolder);
    // The settings become current before any step runs, so code inside the steps can reach them
    // through CurrentProject as well as through the argument.
    SetCurrentProject(s);
    if (steps.loadDatabaseSources) steps.loadDatabaseSources(s);
    // With all set, every file goes, style sheets included; this runs after the database-sources
    // step, and the style-sheet copy must come after it or the copy would be deleted.
    CleanTempFolder(s.TempFolder, true);
    if (steps.loadReplacementWords) steps.loadReplacementWords(s);
    CopyProjectStyleSheet(s);
    if (steps.loadUserSignature) steps.loadUserSignature(s);
    return s;
}

std::string ProjectStyleSheet(const ProjectSettings& s) {
    // A name such as "a/b" fails this test, so no path is ever built from it.
    if (!IsPlainFileName(s.Name + ".css")) return {};
    return ResolvePublicationPath(s.LibraryFolder, s.Name + ".css");
}

void CopyProjectStyleSheet(const ProjectSettings& s) {
    const std::string styleSheet = ProjectStyleSheet(s);
    if (styleSheet.empty()) {
        DebugLog("The project name \"" + s.Name + "\" of " + s.ProjectFile +
                 " is not a plain file name, so no project style sheet is looked for");
        return;
    }
    // A missing style sheet is not an error; nothing is copied.
    if (!FileExists(styleSheet)) return;
    const std::string copy = ResolvePublicationPath(s.TempFolder, s.Name + ".css");
    if (!CopyFile(styleSheet, copy, true))
        throw Error("The project style sheet " + styleSheet + " cannot be copied to " + copy);
}

void CleanTempFolder(const std::string& tempFolder, bool all,
                     const std::function<bool(const std::string& path)>& spare) {
    std::error_code ec;
    std::vector<fs::path> folders;
    // With an error code the iterator does not throw; a failure to open or advance the walk simply
    // ends it and leaves the rest in place.
    for (auto it = fs::recursive_directory_iterator(tempFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        // The link test comes first, so a link to a folder is removed as a link and neither
        // recorded nor entered.
        if (it->is_symlink(ignored)) {
            fs::remove(it->path(), ignored);  // the link only, never what it points at
        } else if (it->is_directory(ignored)) {
            // Folders are only recorded here and removed after the walk, once their files are
            // gone.
            folders.push_back(it->path());
        } else if (all || (GetFileExtension(it->path().filename().string()) != "css" &&
                           !(spare && spare(it->path().string())))) {
            DeleteFile(it->path().string(), all);
        }
    }
    // Deepest first; a folder that still holds a spared file stays.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
        std::error_code ignored;
        // The walk lists a folder before its contents, so the reversed list reaches children
        // before parents; a parent emptied by removing its last child folder is removed in the
        // same pass.
        if (fs::is_empty(*f, ignored)) fs::remove(*f, ignored);
    }
}

}  // namespace folia
