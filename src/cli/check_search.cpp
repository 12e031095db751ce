// Check of folia-tool check: the full-text index of each spine is present and up to date.

#include "cli/cli_registry.h"
#include "search/full_text_index.h"
#include "search/full_text_search.h"
#include "search/search_index_writer.h"
#include "search/spine_index_pages.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::cli {
namespace {

const bool registered =
    RegisterCheck("search", [](const ProjectSettings& project, CheckReport& report) {
        // Each listed file of the library folder whose extension is ezs, in any ASCII case, is
        // treated as a spine.
        for (const auto& name : ListFiles(project.LibraryFolder)) {
            if (!EqualsIgnoreCaseAscii(GetFileExtension(name), "ezs")) continue;
            const std::string spine = JoinPath(project.LibraryFolder, name);
            // The index folder is named after the spine file's base name.
            const std::string index = SearchIndexPath(project.LibraryFolder, GetBaseName(name));
            // A missing index is information, not a problem, because the reader can build its own.
            if (!FolderExists(index)) {
                report.Info("Search index: none for " + name +
                            " (the reader builds one in the user cache; folia-tool index builds it "
                            "beside the publication)");
                continue;
            }
            try {
                FullTextIndex opened(index);
                const std::vector<IndexPage> pages =
                    IndexSourceForSpineFile(spine, project.LibraryFolder).pages();
                // The stamp stored in the index is compared with a fingerprint of the spine and
                // its pages; the lambda hands over the page list already read.
                if (!IndexBuiltFrom(
                        ReadStoredStamp(opened), IndexFingerprint(spine, pages),
                        [&]() -> const std::vector<IndexPage>& { return pages; }, std::string())) {
                    // Not a fault: the reader then builds its own in the user cache.
                    report.Info("Search index: " + index + " is out of date, " + name +
                                " or its pages have changed since it was built (the reader builds "
                                "one in the user cache; folia-tool index rebuilds it)");
                } else {
                    // The index is loaded only when it is current, to report how many pages it
                    // holds.
                    opened.Load(nullptr);
                    report.Info("Search index: " + index + ", " +
                                std::to_string(opened.PageCount()) + " page(s)");
                }
            } catch (const Error& e) {
                // A failure to open or read one index is reported, and the loop goes on with the
                // next spine.
                report.Problem(e.what());
            }
        }
        // The stop list file is optional; its absence is only noted.
        if (!FileExists(JoinPath(project.ConfigFolder, "ezhstop.ezh")))
            report.Info("Stop list: none (" + JoinPath(project.ConfigFolder, "ezhstop.ezh") + ")");
    });

}  // namespace
}  // namespace folia::cli
