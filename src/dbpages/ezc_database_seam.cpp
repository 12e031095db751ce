/*
 * Holds the installed seam in a plain process-wide pointer that it never owns or deletes;
 * RequireDatabaseSeam turns an unset pointer into an Error naming the operation.
 */
#include "dbpages/ezc_database_seam.h"

#include "support/error.h"

namespace folia {

namespace {
ezcDatabaseSeam* gSeam = nullptr;
}

ezcDatabaseSeam* DatabaseSeam() {
    return gSeam;
}
void SetDatabaseSeam(ezcDatabaseSeam* seam) {
    gSeam = seam;
}

ezcDatabaseSeam& RequireDatabaseSeam(const std::string& operation) {
    if (!gSeam) throw Error(operation + ": the publication's databases are not available");
    return *gSeam;
}

}  // namespace folia
