/*
 * Reads a result cell's column through the database seam, falling back to its default, and builds
 * cells keyed by id, where a repeated id fails as a duplicate key.
 */
#include "dbpages/ezc_result_cells.h"

#include "dbpages/ezc_database_seam.h"

namespace folia {

std::string ezResultCell::GetData(const ezRecordset& records) const {
    std::string value = RequireDatabaseSeam("GetData").ColumnText(records, AssocEZDBF);
    return value.empty() ? DefaultValue : value;
}

ezResultCell& ezResultCells::Add(const std::string& sDesc, const std::string& id) {
    auto cell = std::make_unique<ezResultCell>();
    cell->Description = sDesc;
    cell->ID = id;
    return Insert(id, std::move(cell));
}

}  // namespace folia
