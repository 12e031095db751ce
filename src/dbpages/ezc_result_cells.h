#pragma once
// Output cells of a results page: one column of the record set shown in one place of the page.

#include <cstdint>
#include <string>

#include "dbpages/ezc_keyed_list.h"

namespace folia {

class ezRecordset;

class ezResultCell {
  public:
    std::string ID;
    std::string Description;
    std::string AssocEZDBF;
    std::string DefaultValue;
    std::string Prefix;
    std::string Suffix;
    std::string IfTrue;
    std::string IfFalse;
    std::string IfResultIsMissing;
    bool FormatAsCurrency = false;
    bool NoComma = false;
    bool InsertAsHTML = false;
    bool IsImageCell = false;
    std::string ImageSetID;
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    bool ImageMaintainAspect = false;
    std::string ViewSpecialAction;
    std::string ViewSpecialData;

    // The column AssocEZDBF of the current record (null read as empty); DefaultValue when empty.
    std::string GetData(const ezRecordset& records) const;
};

class ezResultCells : public ezcKeyedList<ezResultCell> {
  public:
    ezResultCell& Add(const std::string& sDesc, const std::string& id);
};

}  // namespace folia
