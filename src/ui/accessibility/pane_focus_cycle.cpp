#include "ui/accessibility/pane_focus_cycle.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <QTreeWidget>

namespace folia::ui {

PaneFocusCycle::PaneFocusCycle(QMainWindow& window, QToolBar& toolbar, QTreeWidget& tree,
                               PaneList panes)
    : QObject(&window), window_(window), toolbar_(toolbar), tree_(tree), panes_(std::move(panes)) {
    auto add = [this](const QString& text, const QString& name, const QKeySequence& key, int step) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action);
        connect(action, &QAction::triggered, this, [this, step] { Move(step); });
    };
    add(tr("Next Pane"), QStringLiteral("actNextPane"), QKeySequence(Qt::Key_F6), 1);
    add(tr("Previous Pane"), QStringLiteral("actPreviousPane"),
        QKeySequence(Qt::SHIFT | Qt::Key_F6), -1);
}

std::vector<QWidget*> PaneFocusCycle::Regions() const {
    std::vector<QWidget*> regions;
    // The toolbar is reached at its first button that works; Tab walks on from there.
    if (toolbar_.isVisibleTo(&window_)) {
        for (QAction* action : toolbar_.actions()) {
            QWidget* button = toolbar_.widgetForAction(action);
            if (button && button->isVisible() && button->isEnabled()) {
                regions.push_back(button);
                break;
            }
        }
    }
    if (tree_.isVisibleTo(&window_)) regions.push_back(&tree_);
    for (QWidget* pane : panes_()) {
        if (pane && pane->isVisibleTo(&window_) && pane->width() > 0 && pane->height() > 0)
            regions.push_back(pane);
    }
    return regions;
}

void PaneFocusCycle::Move(int step) {
    const std::vector<QWidget*> regions = Regions();
    if (regions.empty()) return;
    const int count = static_cast<int>(regions.size());
    int current = -1;
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < count && current < 0; ++i) {
        QWidget* region = regions[static_cast<size_t>(i)];
        // The toolbar region is any of its buttons.
        QWidget* area = region->parentWidget() == &toolbar_ ? &toolbar_ : region;
        if (focus && (focus == area || area->isAncestorOf(focus))) current = i;
    }
    const int next =
        current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    QWidget* target = regions[static_cast<size_t>(next)];
    if (target->focusPolicy() == Qt::NoFocus) target->setFocusPolicy(Qt::TabFocus);
    target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

}  // namespace folia::ui
