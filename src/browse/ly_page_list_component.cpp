/*
 * Holds the program's single page-list factory and writes the project settings as the Key=Value
 * text that a component's Start receives. The factory is reached only through SetPageListFactory,
 * which replaces it, and PageListFactory, which returns it. ProjectSettingsText writes its lines
 * through the Line overloads: longs and booleans are turned into text, then written by the string
 * form.
 */
#include "browse/ly_page_list_component.h"

#include <utility>

#include "startup/project_settings.h"

namespace folia {

namespace {

// A function-local static is constructed on its first call, so it exists before any other static
// code can use it.
lyPageListFactory& Factory() {
    static lyPageListFactory factory;
    return factory;
}

void Line(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    // Carriage returns and line feeds become spaces, so each setting stays on one line; "a\r\nb"
    // is written as "a  b".
    for (char c : value) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
}

void Line(std::string& out, const char* key, long value) {
    Line(out, key, std::to_string(value));
}

// Booleans are written as "True" or "False".
void Line(std::string& out, const char* key, bool value) {
    Line(out, key, std::string(value ? "True" : "False"));
}

}  // namespace

void SetPageListFactory(lyPageListFactory factory) {
    Factory() = std::move(factory);
}

const lyPageListFactory& PageListFactory() {
    return Factory();
}

std::string ProjectSettingsText(const ProjectSettings& p) {
    std::string out;
    Line(out, "HasDBsources", p.HasDBsources);
    Line(out, "Description", p.Description);
    Line(out, "Name", p.Name);
    Line(out, "StartupFile", p.StartupFile);
    Line(out, "SearchPage", p.SearchPage);
    Line(out, "ToolbarShowToolTips", p.ToolbarShowToolTips);
    Line(out, "ToolbarVisible", p.ToolbarVisible);
    // Enumerations and other numeric settings are cast to long so they are written as plain
    // numbers.
    Line(out, "ToolbarBorderStyle", static_cast<long>(p.ToolbarBorderStyle));
    Line(out, "ToolbarStyle", static_cast<long>(p.ToolbarStyle));
    Line(out, "ToolbarTextAlign", static_cast<long>(p.ToolbarTextAlign));
    Line(out, "ToolbarMaskBlue", static_cast<long>(p.ToolbarMaskBlue));
    Line(out, "ToolbarMaskGreen", static_cast<long>(p.ToolbarMaskGreen));
    Line(out, "ToolbarMaskRed", static_cast<long>(p.ToolbarMaskRed));
    Line(out, "SplashScreenOrigPath", p.SplashScreenOrigPath);
    Line(out, "SplashScreenAllowClick", p.SplashScreenAllowClick);
    Line(out, "SplashScreenDuration", static_cast<long>(p.SplashScreenDuration));
    Line(out, "SplashFill", p.SplashFill);
    Line(out, "ScrollSetDoNotUseCustom", p.ScrollSetDoNotUseCustom);
    Line(out, "WindowShowInTaskbar", p.WindowShowInTaskbar);
    Line(out, "WindowHeight", static_cast<long>(p.WindowHeight));
    Line(out, "WindowPosition", static_cast<long>(p.WindowPosition));
    Line(out, "WindowWidth", static_cast<long>(p.WindowWidth));
    Line(out, "WindowStyle", static_cast<long>(p.WindowStyle));
    Line(out, "WindowSizeMode", p.WindowSizeMode);
    Line(out, "WindowTitleBarText", p.WindowTitleBarText);
    Line(out, "WordExcludeChars", p.WordExcludeChars);
    for (size_t i = 0; i < p.HighlightColours.size(); ++i) {
        const HighlightColourPair& c = p.HighlightColours[i];
        // A pair with both colours empty is skipped, but the numbering keeps each pair's position.
        // If only the first and third pairs are set, the keys are HighlightColour1 and
        // HighlightColour3.
        if (c.BGcolor.empty() && c.FontColor.empty()) continue;
        std::string key = "HighlightColour" + std::to_string(i + 1);
        Line(out, (key + "BGcolor").c_str(), c.BGcolor);
        Line(out, (key + "FontColor").c_str(), c.FontColor);
    }
    Line(out, "ProjectFile", p.ProjectFile);
    Line(out, "RootFolder", p.RootFolder);
    Line(out, "ConfigFolder", p.ConfigFolder);
    Line(out, "LibraryFolder", p.LibraryFolder);
    Line(out, "DbFolder", p.DbFolder);
    Line(out, "PagesFolder", p.PagesFolder);
    Line(out, "TempFolder", p.TempFolder);
    return out;
}

}  // namespace folia
