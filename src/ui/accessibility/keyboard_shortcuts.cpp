/*
 * Lists each keyboard shortcut found among a window's actions and shows the list in a read-only
 * two-column dialog. WindowShortcuts walks the menu bars, then the window's own actions, then
 * every descendant action, through Collect with one shared seen set. As a result, each action
 * gives at most one row, in first-found order. The dialog reads the rows once, when it is built.
 */
#include "ui/accessibility/keyboard_shortcuts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "ui/accessibility/accessible_names.h"

namespace folia::ui {

namespace {

void Collect(const QList<QAction*>& actions, std::set<const QAction*>& seen,
             std::vector<ShortcutRow>& rows) {
    for (QAction* action : actions) {
        // The seen set keeps an action reached both through a menu and as a descendant from being
        // listed twice.
        if (!action || !seen.insert(action).second) continue;
        // A submenu entry is not a command, so its actions are listed in its place.
        if (QMenu* menu = action->menu()) {
            Collect(menu->actions(), seen, rows);
            continue;
        }
        if (action->shortcuts().isEmpty() || action->isSeparator()) continue;
        QStringList keys;
        // Several shortcuts of one action share a row, joined with commas.
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        QString command = action->text();
        // Drops mnemonic ampersands and unescapes doubled ones: "&Open" gives "Open", and "Save &&
        // Close" gives "Save & Close".
        command.remove(QRegularExpression(QStringLiteral("&(?!&)")))
            .replace(QStringLiteral("&&"), QStringLiteral("&"));
        rows.push_back({command.trimmed(), keys.join(QStringLiteral(", "))});
    }
}

}  // namespace

std::vector<ShortcutRow> WindowShortcuts(const QWidget& window) {
    std::set<const QAction*> seen;
    std::vector<ShortcutRow> rows;
    // The menus first, in their order; then the window's own keys that no menu shows.
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        Collect(bar->actions(), seen, rows);
    Collect(window.actions(), seen, rows);
    QList<QAction*> others;
    for (QAction* action : window.findChildren<QAction*>()) others << action;
    Collect(others, seen, rows);
    return rows;
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget& window) : QDialog(&window) {
    setObjectName(QStringLiteral("frmKeyboardShortcuts"));
    setWindowTitle(tr("Keyboard Shortcuts"));
    const std::vector<ShortcutRow> rows = WindowShortcuts(window);
    // The rows are fixed here, so shortcuts changed later appear only in a dialog built
    // afterwards.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table->setObjectName(QStringLiteral("tblShortcuts"));
    SetAccessibleText(table, tr("Keyboard shortcuts"));
    table->setHorizontalHeaderLabels({tr("Command"), tr("Keys")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ShortcutRow& row = rows[static_cast<size_t>(r)];
        table->setItem(r, 0, new QTableWidgetItem(row.command));
        table->setItem(r, 1, new QTableWidgetItem(row.keys));
    }
    table->resizeColumnToContents(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(520, 480);
}

}  // namespace folia::ui
