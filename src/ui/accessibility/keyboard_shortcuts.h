#pragma once
// Help > Keyboard Shortcuts: every key of the window, read from the window's actions themselves
// (the reader's own, the publication's menus and toolbar), so the list is never out of date.

#include <QDialog>
#include <QString>
#include <vector>

namespace folia::ui {

struct ShortcutRow {
    QString command;  // the action's text without mnemonic markers
    QString keys;     // its keys as the desktop shows them, separated by commas
};

// Every action of the window (and of its menus) that has a key, each once, in menu order.
std::vector<ShortcutRow> WindowShortcuts(const QWidget& window);

// The dialog listing them.
class KeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit KeyboardShortcutsDialog(QWidget& window);
};

}  // namespace folia::ui
