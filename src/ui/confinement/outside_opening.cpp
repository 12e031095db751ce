/*
 * Checks a file before it goes to the desktop, then asks or tells the reader through modal message
 * boxes. IsMediaFile judges by existence, execute bits and the MIME type detected from the
 * content. ConfirmOutside and TellNotMedia show plain-text boxes titled with the application
 * title, so a path or address containing markup characters appears exactly as given.
 */
#include "ui/confinement/outside_opening.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>

#include "support/user_interface.h"

namespace folia::ui {

bool IsMediaFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return false;
    constexpr QFile::Permissions kRun =
        QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser;
    // Any single execute bit is enough to refuse the file, whether it belongs to the owner, the
    // group or others.
    if (info.permissions() & kRun) return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    const QString name = type.name();
    return name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/"));
}

bool ConfirmOutside(QWidget* parent, const QString& target) {
    QMessageBox box(
        QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
        QCoreApplication::translate("folia::ui::OutsideOpening", "Open %1 outside the reader?")
            .arg(target),
        QMessageBox::Open | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    // Cancel is the default button, so pressing Enter without choosing opens nothing.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Open;
}

void TellNotMedia(QWidget* parent, const QString& path) {
    QMessageBox box(
        QMessageBox::Information, QString::fromLatin1(kApplicationTitle),
        QCoreApplication::translate("folia::ui::OutsideOpening",
                                    "%1 is not opened, as it is not an audio or video file.")
            .arg(path),
        QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace folia::ui
