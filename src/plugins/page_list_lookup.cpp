/*
 * Turns a start page into a component name, builds the ordered list of folders to search, and
 * finds the component's shared library in them or the host program of the installation.
 * ComponentNameOf is meant to run before FindComponent, so the name it joins to each folder holds
 * no separator. ComponentFolders and HostProgram both rest on ProgramComponentRoot, which prefers
 * the installed tree and falls back to the build tree.
 */
#include "plugins/page_list_lookup.h"

#include <cstdlib>
#include <filesystem>

#include "support/error.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace fs = std::filesystem;

namespace folia::plugins {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// True when the executable's folder lies at or below the build folder. For exe /b/x/bin and build
// /b/x, rel is "bin", so true. An exe outside the build folder gives a rel starting with "..", and
// paths with no relative form give an empty rel.
bool InBuildTree() {
    fs::path exe = fs::path(ExecutableFolder()).lexically_normal();
    fs::path build = fs::path(FOLIA_PAGELIST_BUILD_DIR).lexically_normal();
    auto rel = exe.lexically_relative(build);
    return !rel.empty() && *rel.begin() != "..";
}

// The folder of the host program and, below it, "pagelist" with the installed components: the
// installed tree's beside the program, else the build tree's for a program run from it.
std::string ProgramComponentRoot() {
    std::string installed =
        (fs::path(ExecutableFolder()) / FOLIA_PAGELIST_LIBDIR_FROM_BIN).lexically_normal();
    std::error_code ec;
    // Only a program run from the build tree with no installed host beside it falls back to the
    // build tree's folder.
    if (fs::is_regular_file(installed + "/folia-pagelist-host", ec) || !InBuildTree())
        return installed;
    return FOLIA_PAGELIST_BUILD_LIBDIR;
}

}  // namespace

std::string ComponentNameOf(const std::string& startPage) {
    std::string name = startPage;
    // Only a trailing "cpl" is cut, then one dot: "tools.cpl" and "toolscpl" both give "tools",
    // while ".cpl" and "cpl" become empty and are rejected.
    if (EndsWith(name, "cpl")) name.resize(name.size() - 3);
    if (!name.empty() && name.back() == '.') name.pop_back();
    bool valid = !name.empty();
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) valid = false;
    }
    if (!valid) {
        throw Error("The start page " + startPage +
                    " does not name a page-list component: a component's name is made of "
                    "letters, digits, '-' and '_' only.");
    }
    return name;
}

std::vector<std::string> ComponentFolders() {
    std::vector<std::string> folders;
    std::string extra = Env("FOLIA_PAGELIST_PATH");
    // Empty pieces are skipped, so "a::b:" gives "a" and "b". start may reach size() so that a
    // last piece with no ':' after it is taken, and an unset variable adds nothing.
    for (size_t start = 0; start <= extra.size();) {
        size_t end = extra.find(':', start);
        if (end == std::string::npos) end = extra.size();
        if (end > start) folders.push_back(extra.substr(start, end - start));
        start = end + 1;
    }
    // Folders from the variable come first, so they win over the per-user folder, which wins over
    // the program's own.
    folders.push_back(UserFolders::FromEnvironment().data + "/pagelist");
    folders.push_back(ProgramComponentRoot() + "/pagelist");
    return folders;
}

std::string FindComponent(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + name + ".so";
        std::error_code ec;
        // Errors from the check are ignored, so an unreadable folder counts as not holding the
        // component.
        if (fs::is_regular_file(path, ec)) return path;
    }
    std::string searched;
    for (const std::string& folder : folders) searched += "\n  " + folder;
    throw Error("The page-list component " + name + " (" + name +
                ".so) is not installed. The reader looked in:" + searched);
}

std::string HostProgram() {
    return ProgramComponentRoot() + "/folia-pagelist-host";
}

}  // namespace folia::plugins
