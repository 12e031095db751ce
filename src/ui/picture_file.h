#pragma once
// Pictures of a publication read into memory: a file over the size limit, or one whose decoded
// picture would take more than the same limit, is not read (the debug log says why).

#include <QImageReader>
#include <QPixmap>
#include <string>

#include "support/debug_log.h"
#include "support/files.h"

namespace folia::ui {

inline bool LoadPicture(QPixmap& pixmap, const std::string& path) {
    if (!FileExists(path)) return false;
    if (!FileFitsLimit(path, kPictureFileLimit)) {
        DebugLog(TooLargeMessage(path, kPictureFileLimit));
        return false;
    }
    QImageReader::setAllocationLimit(static_cast<int>(kPictureFileLimit >> 20));
    return pixmap.load(QString::fromStdString(path));
}

}  // namespace folia::ui
