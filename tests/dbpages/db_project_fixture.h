/*
 * Builds a throwaway project for the database-page tests. It copies the fixture project tree into
 * a TempDir, adds the library/db/ezdb1 and temp folders, and creates agents.sqlite from
 * kAgentsSql. It then points a ProjectSettings at the copy and loads it as the current project,
 * along with its database sources and replacement words. FakePane answers element-property queries
 * from an in-memory table and records each navigation, so tests can check what a page read and
 * where it went.
 */
#pragma once
// A copy of the database-page fixture project (tests/fixtures/db/project) with its agents
// database, loaded as the current project.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "dbpages/ez_rep_words.h"
#include "dbpages/ez_result_pane.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"

namespace folia::test {

class DbProject {
  public:
    DbProject() {
        // The TempDir already exists, so the recursive copy fills that folder rather than creating
        // it.
        std::filesystem::copy(std::string(FOLIA_FIXTURES) + "/db/project", dir.path(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir / "library/db/ezdb1");
        std::filesystem::create_directories(dir / "temp");
        // The database file must exist before LoadDatabaseSources reads the project's sources
        // below.
        MakeSqliteDatabase(dir / "library/db/ezdb1/agents.sqlite", kAgentsSql);
        settings.HasDBsources = true;
        settings.RootFolder = dir.path();
        settings.ConfigFolder = dir / "config";
        settings.LibraryFolder = dir / "library";
        settings.DbFolder = dir / "db";
        settings.TempFolder = dir / "temp";
        // The settings are complete before the project is made current and its sources and words
        // are loaded.
        SetCurrentProject(settings);
        LoadDatabaseSources(settings, nullptr);
        LoadReplacementWords(settings);
    }
    std::string Library(const std::string& name) const { return dir / ("library/" + name); }

    // Declared before settings, so the folder outlives the settings that name paths inside it.
    TempDir dir;
    ProjectSettings settings;
};

// A pane whose document is a table of element properties; navigations are recorded.
class FakePane : public ezResultPane {
  public:
    std::optional<std::string> ElementProperty(const std::string& id,
                                               const std::string& property) override {
        // Counts every lookup, including those for unknown elements.
        ++queries;
        auto e = elements.find(id);
        // An unknown id gives nullopt, while a known element without the property gives an empty
        // string. This separates a missing element from an empty value.
        if (e == elements.end()) return std::nullopt;
        auto p = e->second.find(property);
        return p == e->second.end() ? std::optional<std::string>("") : p->second;
    }
    void NavigateSelfStarted(const std::string& path) override { navigations.push_back(path); }

    std::map<std::string, std::map<std::string, std::string>> elements;
    std::vector<std::string> navigations;
    int queries = 0;
};

}  // namespace folia::test
