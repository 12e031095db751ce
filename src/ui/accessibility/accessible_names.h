#pragma once
// What assistive technology (a screen reader on the AT-SPI bus) learns of the window's controls:
// names and descriptions, the page engine's own accessibility tree, and spoken announcements of
// the status line.

#include <QString>

class QWidget;
class QLabel;

namespace folia::ui {

// Lets the page engine build the accessibility tree of the pages, so that a screen reader reads
// headings, paragraphs, links and form fields. The engine keeps it switched off on Linux unless
// asked; it only builds the tree while an assistive technology is listening. Called before the
// application object exists; a value the user set (0 to switch it off) is kept.
void EnablePageAccessibility();

// Gives a control its accessible name and, when given, a description.
void SetAccessibleText(QWidget* widget, const QString& name, const QString& description = {});

// Shows text in a status label and tells assistive technology that it changed, so a screen
// reader announces it (page changes, result ranges, search results). Unchanged text says nothing.
void AnnounceStatus(QLabel* label, const QString& text);

}  // namespace folia::ui
