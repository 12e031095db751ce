#pragma once
// The databases of the open project, read from config/ezdbsources.ezh.

#include <string>

#include "dbpages/ezdb.h"
#include "support/xml_document.h"

namespace folia {

class UserInterface;
struct ProjectSettings;

inline constexpr const char* kDatabaseSourcesFile = "ezdbsources.ezh";

class ezdbSources {
  public:
    EZDBs& Databases() { return ezdbs_; }
    const EZDBs& Databases() const { return ezdbs_; }

    // Loads configFolder/ezdbsources.ezh; fills the databases only when hasDbSources is true.
    // A missing or malformed file defines no database (the parse error is reported through ui).
    // Throws folia::Error naming the file for a bad ID, a duplicate key or an `ezdb` without
    // `ezdbFields`.
    void OpenCurrentSources(const std::string& configFolder, const std::string& libraryFolder,
                            bool hasDbSources, UserInterface* ui);
    // Writes every database back into the loaded document and saves it to the path it was
    // loaded from, or to `path` when given.
    void SaveCurrentSources(const std::string& path = {});

    const std::string& FilePath() const { return path_; }

  private:
    EZDBs ezdbs_;
    XmlDocument doc_;
    std::string path_;
};

// The one database sources object of the program.
ezdbSources& CurrentSources();
// Replaces it by the sources of the project (the project loader's database-sources step).
void LoadDatabaseSources(const ProjectSettings& project, UserInterface* ui);

}  // namespace folia
