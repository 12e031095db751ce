/*
 * Text helpers that fill the columns of the bookmark and note windows, and a shared Export button
 * that writes all of the current user's annotations. The helpers only convert stored strings and
 * dates. The button looks up CurrentUserSignature when it is clicked, not when it is made, and
 * returns quietly when there is none.
 */
#include "ui/annotations/annotation_text.h"

#include <QDate>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>

#include "annotations/usg_export.h"
#include "annotations/usg_usr_sig.h"

namespace folia::ui {

QString PageLabel(const std::string& pageRef, const std::string& pageRelRoot) {
    QString page = QString::fromStdString(pageRef);
    // Joined with a backslash: root sub and page a.htm give sub\a.htm.
    return pageRelRoot.empty() ? page : QString::fromStdString(pageRelRoot) + "\\" + page;
}

QString DateLabel(const usgDateTime& date) {
    if (date.IsNull()) return {};
    // Only the date part is shown, in the current locale's short form.
    return QLocale().toString(QDate(date.Year, date.Month, date.Day), QLocale::ShortFormat);
}

QString FirstLine(const std::string& text) {
    QString all = QString::fromStdString(text);
    // Cuts at the first CR or LF, so CRLF and LF endings give the same line; text with no break
    // comes back whole.
    qsizetype end = all.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? all : all.left(end);
}

void AddExportButton(QWidget* owner, QBoxLayout* buttons, ExportFormatChoice from) {
    auto* button = new QPushButton(QObject::tr("E&xport..."), owner);
    button->setObjectName(QStringLiteral("cmdExport"));
    button->setToolTip(from == ExportFormatChoice::Notes
                           ? QObject::tr("Write every note, highlight and bookmark to a file")
                           : QObject::tr("Write every bookmark, note and highlight to a file"));
    QObject::connect(button, &QPushButton::clicked, owner, [owner] {
        usgUsrSig* signature = CurrentUserSignature();
        if (!signature) return;
        const QString html = QObject::tr("Web page (*.html)");
        const QString markdown = QObject::tr("Markdown (*.md)");
        QString chosen;
        QString path = QFileDialog::getSaveFileName(owner, QObject::tr("Export Annotations"),
                                                    QStringLiteral("annotations.html"),
                                                    html + ";;" + markdown, &chosen);
        if (path.isEmpty()) return;
        // Markdown follows either the filter picked or a name ending in .md, so a .md name typed
        // under the HTML filter still gives Markdown.
        bool asMarkdown = chosen == markdown || path.endsWith(QLatin1String(".md"));
        std::string text = ExportAnnotations(
            *signature, asMarkdown ? UsgExportFormat::Markdown : UsgExportFormat::Html);
        // QSaveFile replaces the target only on commit, so a failed or short write leaves any
        // earlier file untouched and brings up the warning.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.commit()) {
            QMessageBox box(QMessageBox::Warning, QObject::tr("Export Annotations"),
                            QObject::tr("The annotations could not be written to %1: %2")
                                .arg(path, file.errorString()),
                            QMessageBox::Ok, owner);
            // Plain text keeps the path and the error message from being read as markup.
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
    });
    buttons->addWidget(button);
}

}  // namespace folia::ui
