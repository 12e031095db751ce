#pragma once
// Further files a page needs (its images ...), keyed by file name.

#include <string>

#include "dbpages/ezc_keyed_list.h"

namespace folia {

class ezReqdFiles;

class ezReqdFile {
  public:
    std::string FileName;
    std::string FileType;
    bool Encrypted = false;
    ezReqdFiles* ParentReqdFiles = nullptr;
};

class ezReqdFiles : public ezcKeyedList<ezReqdFile> {
  public:
    ezReqdFile& Add(const std::string& sFileName, const std::string& sFileType, bool encrypted);
    void DeleteAll() { Clear(); }
};

}  // namespace folia
