// Check of folia-tool check: a start page ending in "cpl" names an installed page-list component
// that starts and gives a first page inside the publication.

#include "browse/ly_page_list_component.h"
#include "cli/cli_registry.h"
#include "plugins/page_list_client.h"
#include "plugins/page_list_lookup.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"

namespace folia::cli {
namespace {

const bool registered =
    RegisterCheck("page list", [](const ProjectSettings& project, CheckReport& report) {
        const std::string& start = project.StartupFile;
        // Only a start file whose name ends in "cpl", compared case-sensitively, goes through a
        // page-list component; any other start file skips this check.
        if (!EndsWith(start, "cpl")) return;
        try {
            std::string name = plugins::ComponentNameOf(start);
            std::string path = plugins::FindComponent(name, plugins::ComponentFolders());
            plugins::PageListClient list(name, path, plugins::HostProgram());
            list.Start(JoinPath(project.LibraryFolder, start), ProjectSettingsText(project),
                       project.LibraryFolder);
            std::string first = list.FirstAddress();
            // The query or fragment is cut off before the page is looked for, e.g.
            // "/lib/a.htm?x=1" becomes "/lib/a.htm".
            std::string page = first.substr(0, first.find_first_of("?#"));
            // Emptiness is checked first, so page[0] below is read only from a non-empty address.
            if (first.empty()) {
                report.Problem("The page-list component " + name + " gives no first page.");
            } else if (page[0] != '/' || !IsInsideFolder(project.RootFolder, page)) {
                report.Problem("The page-list component " + name + " gives the first page " +
                               first + ", which lies outside the publication.");
            } else if (!FileExists(page)) {
                report.Problem("The page-list component " + name + " gives the first page " +
                               first + ", which does not exist.");
            } else {
                report.Info("Page list: " + path + ", first page " + first);
            }
        } catch (const Error& e) {
            // Errors from finding or starting the component become a single problem, and the
            // checks after it are not run.
            report.Problem(e.what());
        }
    });

}  // namespace
}  // namespace folia::cli
