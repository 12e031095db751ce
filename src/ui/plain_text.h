#pragma once
// Text from a publication or the user is shown as written, never as markup: labels are set to
// plain text, and tool tips that the toolkit would read as markup are escaped.

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace folia::ui {

inline void MakePlain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

inline QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace folia::ui
