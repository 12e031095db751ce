#pragma once
// Texts the annotation windows show (page, date, first line) and their Export button.

#include <QBoxLayout>
#include <QString>
#include <QWidget>
#include <string>

#include "annotations/usg_date_time.h"

namespace folia::ui {

// The page as "relative root\page" (the page alone without a relative root).
QString PageLabel(const std::string& pageRef, const std::string& pageRelRoot);
// The date in the short format of the user's settings; empty for no date.
QString DateLabel(const usgDateTime& date);
// The first line of a text.
QString FirstLine(const std::string& text);

enum class ExportFormatChoice { Notes, Bookmarks };
// Adds an "Export..." button that writes every annotation of the publication as HTML or
// Markdown to a file the reader chooses.
void AddExportButton(QWidget* owner, QBoxLayout* buttons, ExportFormatChoice from);

}  // namespace folia::ui
