// The check of a publication's frame set, layout set and menu and toolbar settings files.

#include <set>
#include <string>

#include "cli/cli_registry.h"
#include "commands/built_in_actions.h"
#include "commands/toolbar_images.h"
#include "commands/ts_menu_settings.h"
#include "layout/layout_geometry.h"
#include "layout/ly_frame_set.h"
#include "layout/ly_layout_set.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/xml_document.h"

namespace folia::cli {
namespace {

// Loads a settings file without messages: parse errors and skipped entries become problems.
template <class Settings>
bool LoadSettings(Settings& settings, const std::string& path, bool required, CheckReport& report) {
    // A missing file is a problem only when it is required; either way the settings object is left
    // unloaded and false is returned.
    if (!FileExists(path)) {
        if (required)
            report.Problem(path + ": the file is missing");
        else
            report.Info(path + ": no such file");
        return false;
    }
    // The file is parsed once on its own so that an XML error can be reported with its line and
    // position; the settings are loaded only from a file that parses.
    const XmlDocument probe = xLoadXML(path, nullptr);
    if (const auto& e = probe.ParseError()) {
        report.Problem(path + ": XML parse error at line " + std::to_string(e->line) +
                       ", position " + std::to_string(e->linePos) + ": " + e->reason);
        return false;
    }
    settings.Load(path, nullptr);
    // Entries the loader skipped are reported, but true is still returned so the dependent checks
    // run on what did load.
    for (const auto& line : settings.LoadProblems()) report.Problem(line);
    return true;
}

void CheckFrames(const ProjectSettings& project, const lyFrameSet& frames, const std::string& path,
                 CheckReport& report) {
    // Only the first "defaultBrowser" frame counts; a later one matches none of the branches and
    // is ignored.
    bool defaultSeen = false;
    std::string defaultID;
    for (const auto& frame : frames.Frames()) {
        const std::string& type = frame.FrameType();
        if (type == "defaultBrowser" && !defaultSeen) {
            defaultSeen = true;
            defaultID = frame.ID();
            if (!frame.Browser().InUse()) {
                report.Problem(path + ": the \"defaultBrowser\" frame '" + frame.ID() +
                               "' has no browser (HasBrowser is not True)");
            }
        } else if (type == "TOC" && frames.TOCframe() == &frame && !defaultSeen) {
            // Reached only for the frame the set treats as its TOC, and only when that frame
            // precedes the default browser frame in the list.
            report.Problem(path + ": the \"TOC\" frame '" + frame.ID() +
                           "' comes before the \"defaultBrowser\" frame and stays empty");
        } else if (type == "Browser") {
            if (!frame.Browser().InUse()) {
                report.Problem(path + ": the \"Browser\" frame '" + frame.ID() +
                               "' has no browser (HasBrowser is not True)");
            }
            // A default page that cannot be resolved inside the library folder throws, and is
            // reported under the frame's ID.
            try {
                const std::string page =
                    ResolvePublicationPath(project.LibraryFolder, frame.DefaultPage());
                // An empty default page is reported the same way as one that does not exist.
                if (frame.DefaultPage().empty() || !FileExists(page)) {
                    report.Problem(path + ": the default page '" + frame.DefaultPage() +
                                   "' of frame '" + frame.ID() + "' is not in the library folder");
                }
            } catch (const Error& e) {
                report.Problem(path + ": frame '" + frame.ID() + "': " + e.what());
            }
        }
    }
    // Every frame set needs a default browser frame; the summary names it when one was found.
    if (!defaultSeen) report.Problem(path + ": no frame has the type \"defaultBrowser\"");
    report.Info("Frame set: " + std::to_string(frames.Frames().Count()) + " frames" +
                (defaultSeen ? ", default browser '" + defaultID + "'" : std::string()));
}

void CheckLayouts(const lyFrameSet& frames, const lyLayoutSet& layouts, const std::string& path,
                  CheckReport& report) {
    // With no layouts there is nothing to plan, and the first-layout lookup below needs at least
    // one layout.
    if (layouts.Layouts().Count() == 0) {
        report.Problem(path + ": the layout set holds no layout");
        return;
    }
    // When no layout has the ID "ly1", the message names the first layout in the set, which it
    // states is shown at start.
    if (!layouts.Layouts().item("ly1")) {
        report.Problem(path + ": there is no layout \"ly1\"; the first layout '" +
                       layouts.Layouts().item(1L)->ID() + "' is shown at start");
    }
    for (const auto& layout : layouts.Layouts()) {
        std::vector<std::string> skipped;
        // Each layout is planned on a fixed 12000 by 9000 rectangle only to collect the elements
        // that planning skips; the plan itself is discarded.
        PlanLayout(frames, layout, layouts, lyRect{0, 0, 12000, 9000}, true, &skipped);
        for (const auto& line : skipped) report.Problem(path + ": " + line);
        if (layout.LayoutElements().Count() == 0)
            report.Problem(path + ": layout '" + layout.ID() + "' places no frame");
    }
    report.Info("Layout set: " + std::to_string(layouts.Layouts().Count()) + " layouts" +
                (layouts.FullScreen() ? ", full screen" : ""));
}

// The folders button images are looked for in: the config folder, or for a scripted publication
// its dmrroot folder and each language folder it has.
std::vector<std::string> ImageFolders(const ProjectSettings& project) {
    std::vector<std::string> folders;
    // The first language whose folder comes back as the config folder shows the publication is not
    // scripted, and the config folder alone is used.
    for (const char* language : {"english", "french", "spanish"}) {
        const std::string folder =
            tsToolbarImageFolder(project.LibraryFolder, project.ConfigFolder, language);
        if (folder == project.ConfigFolder) return {folder};
        if (FolderExists(folder)) folders.push_back(folder);
    }
    // When no language folder exists, the folder for an empty language name is used, whether or
    // not it exists.
    if (folders.empty())
        folders.push_back(tsToolbarImageFolder(project.LibraryFolder, project.ConfigFolder, ""));
    return folders;
}

void CheckMenus(const ProjectSettings& project, const tsMenuSettings& menus,
                const std::string& path, CheckReport& report) {
    std::vector<std::pair<std::string, std::set<std::string>>> imageFolders;
    // Each folder's file names are read once into a set, so every button image lookup is an exact,
    // case-sensitive name match.
    for (const auto& folder : ImageFolders(project)) {
        const auto files = ListFiles(folder);
        imageFolders.push_back({folder, std::set<std::string>(files.begin(), files.end())});
    }
    long entries = 0;
    long buttons = 0;
    std::set<std::string> reportedImages;
    for (const auto& menu : menus.Menus()) {
        for (const auto& entry : menu.MenuItems()) {
            ++entries;
            if (entry.ShowOnToolbar) ++buttons;
            const std::string where = path + ": menu '" + menu.Name + "' (tsMid " +
                                      std::to_string(menu.ID) + "), entry '" + entry.Name +
                                      "' (tsID " + std::to_string(entry.ID) + ")";
            if (entry.ActionType == "BUILTIN") {
                const std::string& code = entry.ActionData1;
                // An unrecognised built-in code is reported, with a hint when it differs from a
                // known code only in case, e.g. "go_home" suggests 'GO_HOME'.
                if (DispatchBuiltInAction(code).Operation == BuiltInOperation::Unrecognised) {
                    std::string line = where + ": the built-in code '" + code + "' runs nothing";
                    for (const char* known : {"GO_HOME", "DO_QUIT", "DO_COPY"}) {
                        if (code != known && EqualsIgnoreCaseAscii(code, known))
                            line += std::string(" (did you mean '") + known + "'?)";
                    }
                    report.Problem(line);
                }
            } else if (entry.ActionType == "GOTOSPINELEAF") {
                if (entry.ActionData1.empty() || entry.ActionData2.empty())
                    report.Problem(where + ": GOTOSPINELEAF needs a spine file and a leaf key");
            } else if (entry.ActionType != "LOADPAGE") {
                report.Problem(where + ": unknown action type '" + entry.ActionType + "'");
            }
            // Images are checked only for entries shown on the toolbar.
            if (!entry.ShowOnToolbar) continue;
            for (const auto& file : tsImageFilesFor(entry.ImageData)) {
                for (const auto& [folder, names] : imageFolders) {
                    const std::string missing = JoinPath(folder, file);
                    // A missing image path is reported once, however many entries or image names
                    // lead to it.
                    if (names.count(file) || !reportedImages.insert(missing).second) continue;
                    report.Problem(where + ": the button image " + missing + " is missing");
                }
            }
        }
    }
    // The summary notes when the menu settings have nothing to show.
    report.Info("Menus: " + std::to_string(menus.Menus().Count()) + " menus, " +
                std::to_string(entries) + " entries, " + std::to_string(buttons) +
                " toolbar buttons" + (menus.GetShow() ? "" : " (nothing to show)"));
}

const bool registered =
    RegisterCheck("settings", [](const ProjectSettings& project, CheckReport& report) {
        const std::string framePath = JoinPath(project.ConfigFolder, "deffset.ezh");
        const std::string layoutPath = JoinPath(project.ConfigFolder, "deflyset.ezh");
        const std::string menuPath = JoinPath(project.ConfigFolder, "defts.tbx");

        lyFrameSet frames;
        // The frame and layout files are required and the menu file is optional; layouts are
        // checked only when the frame set loaded, because planning a layout uses its frames.
        const bool haveFrames = LoadSettings(frames, framePath, true, report);
        if (haveFrames) CheckFrames(project, frames, framePath, report);
        lyLayoutSet layouts;
        if (LoadSettings(layouts, layoutPath, true, report) && haveFrames)
            CheckLayouts(frames, layouts, layoutPath, report);
        tsMenuSettings menus;
        if (LoadSettings(menus, menuPath, false, report))
            CheckMenus(project, menus, menuPath, report);
    });

}  // namespace
}  // namespace folia::cli
