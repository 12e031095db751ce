#pragma once
// Pictures of a publication read into memory: a file over the size limit, or one whose decoded
// picture would take more than the same limit, is not read (the debug log says why).

#include <QImageReader>
#include <QPixmap>
#include <string>

#include "support/debug_log.h"
#include "support/files.h"

namespace folia::ui {

// True when the picture may be read: within the size limit (the debug log names a file over it).
// Bounds what decoding any picture may allocate, too.
inline bool PictureMayBeRead(const std::string& path) {
    QImageReader::setAllocationLimit(static_cast<int>(kPictureFileLimit >> 20));
    if (FileFitsLimit(path, kPictureFileLimit)) return true;
    DebugLog(TooLargeMessage(path, kPictureFileLimit));
    return false;
}

inline bool LoadPicture(QPixmap& pixmap, const std::string& path) {
    return FileExists(path) && PictureMayBeRead(path) && pixmap.load(QString::fromStdString(path));
}

}  // namespace folia::ui
