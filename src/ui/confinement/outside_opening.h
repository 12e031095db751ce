#pragma once
// What the reader checks before it hands a publication's address or file to the desktop.

#include <QString>

class QWidget;

namespace folia::ui {

// True for a regular file that no one may run and whose content (not its name) is audio or
// video: a desktop entry, a script or a program named like a video is not.
bool IsMediaFile(const QString& path);
// Asks the reader whether to open the address or file outside the reader.
bool ConfirmOutside(QWidget* parent, const QString& target);
// Tells the reader that the file was not opened as it is no audio or video file.
void TellNotMedia(QWidget* parent, const QString& path);

}  // namespace folia::ui
