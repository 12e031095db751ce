#include "browse/ly_page_list_component.h"

#include <utility>

#include "startup/project_settings.h"

namespace folia {

namespace {

lyPageListFactory& Factory() {
    static lyPageListFactory factory;
    return factory;
}

void Line(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    for (char c : value) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
}

void Line(std::string& out, const char* key, long value) {
    Line(out, key, std::to_string(value));
}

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
    Line(out, "ScrollSetDoNotUseCustom", p.ScrollSetDoNotUseCustom);
    Line(out, "WindowHeight", static_cast<long>(p.WindowHeight));
    Line(out, "WindowWidth", static_cast<long>(p.WindowWidth));
    Line(out, "WindowTitleBarText", p.WindowTitleBarText);
    Line(out, "WordExcludeChars", p.WordExcludeChars);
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
