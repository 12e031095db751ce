#pragma once
// Imports every user table of a Jet file (.mdb) through libmdb into a SQLite file, kept in the
// per-user cache and reused until the source file changes.

#include <string>
#include <vector>

#include "dbpages/ez_db_connection.h"

namespace folia {

struct ezMdbImportReport {
    std::vector<std::string> tables;    // tables copied, in catalog order
    std::vector<std::string> warnings;  // values or columns that could not be read in full
};

// Copies the Jet file into a new SQLite file at target (written through a temporary file and a
// rename). Throws folia::Error naming the Jet file when it cannot be read.
ezMdbImportReport ImportMdbToSqlite(const std::string& mdbPath, const std::string& target,
                                    const std::vector<ezIndexedField>& indexes);

// The cached SQLite copy of a Jet file in cacheFolder/databases: imported when missing, or
// when the source file's size or time or the indexed fields changed. Returns its path.
std::string CachedMdbCopy(const std::string& mdbPath, const std::string& cacheFolder,
                          const std::vector<ezIndexedField>& indexes);

}  // namespace folia
