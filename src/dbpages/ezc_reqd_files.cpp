/*
 * Creates a required-file entry that points back to its collection, keyed by file name; a repeated
 * name fails as a duplicate key.
 */
#include "dbpages/ezc_reqd_files.h"

namespace folia {

ezReqdFile& ezReqdFiles::Add(const std::string& sFileName, const std::string& sFileType,
                             bool encrypted) {
    auto file = std::make_unique<ezReqdFile>();
    file->FileName = sFileName;
    file->FileType = sFileType;
    file->Encrypted = encrypted;
    file->ParentReqdFiles = this;
    return Insert(sFileName, std::move(file));
}

}  // namespace folia
