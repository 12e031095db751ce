/*
 * F6 and Shift+F6 actions on the window call Move. Move rebuilds the list of regions with
 * Regions(), finds the region holding the focus with FocusedRegion, and puts the focus on the next
 * or previous region, wrapping round at either end. Move also sets keyboard_ and calls PlaceRing,
 * which lays a frame child of the window over the focused region. An application-wide event filter
 * keeps that ring in step: a mouse press clears keyboard_ and hides the ring, and key presses and
 * moves or resizes inside the window queue a new PlaceRing.
 */
#include "ui/accessibility/pane_focus_cycle.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QPalette>
#include <QToolBar>
#include <QTreeWidget>

namespace folia::ui {

PaneFocusCycle::PaneFocusCycle(QMainWindow& window, QToolBar& toolbar, QTreeWidget& tree,
                               PaneList panes)
    : QObject(&window), window_(window), toolbar_(toolbar), tree_(tree), panes_(std::move(panes)) {
    // Each action is added to the window with a window-wide context, so the key works whichever
    // child has the focus; the step is captured per action, 1 for F6 and -1 for Shift+F6.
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
    // The ring ignores the mouse and never takes the focus, so lying over a region it neither
    // steals clicks nor moves what it rings.
    ring_ = new QFrame(&window_);
    ring_->setObjectName(QStringLiteral("frpFocusRing"));
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ring_->setFocusPolicy(Qt::NoFocus);
    ring_->hide();
    // The focus can change by Tab, click or code; PlaceRing runs on every change and itself
    // decides whether the ring shows.
    connect(qApp, &QApplication::focusChanged, this, [this] { PlaceRing(); });
    // The filter sees the events of every widget in the application before they arrive.
    qApp->installEventFilter(this);
}

// Regions() holds only one button for the toolbar, so the toolbar as a whole is tested, and a
// focus on any of its buttons counts as that region.
int PaneFocusCycle::FocusedRegion(const std::vector<QWidget*>& regions) const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return -1;
    for (size_t i = 0; i < regions.size(); ++i) {
        // The toolbar region is any of its buttons.
        QWidget* area = regions[i]->parentWidget() == &toolbar_ ? &toolbar_ : regions[i];
        if (focus == area || area->isAncestorOf(focus)) return static_cast<int>(i);
    }
    return -1;
}

void PaneFocusCycle::PlaceRing() {
    if (!keyboard_) {
        ring_->hide();
        return;
    }
    const std::vector<QWidget*> regions = Regions();
    const int at = FocusedRegion(regions);
    // The focus lies outside every region, for instance in a widget that is not listed, so no ring
    // is drawn.
    if (at < 0) {
        ring_->hide();
        return;
    }
    QWidget* region = regions[static_cast<size_t>(at)];
    // A button of the toolbar is ringed itself, as Tab walks the bar.
    QWidget* shown = region->parentWidget() == &toolbar_ ? QApplication::focusWidget() : region;
    const QColor colour = window_.palette().color(QPalette::Highlight);
    ring_->setStyleSheet(
        QStringLiteral("QFrame#frpFocusRing{border:3px solid %1;background:transparent}")
            .arg(colour.name()));
    // The widget's rectangle in window coordinates is grown by 2px each side and clipped to the
    // window: a pane at (0,0) of 300x200 gives (-2,-2) 304x204, clipped to (0,0) 302x202.
    const QRect inner(shown->mapTo(&window_, QPoint(0, 0)), shown->size());
    ring_->setGeometry(inner.adjusted(-2, -2, 2, 2).intersected(window_.rect()));
    ring_->show();
    ring_->raise();
}

bool PaneFocusCycle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The mouse leads again: no ring until the keyboard moves the focus.
            if (keyboard_) {
                keyboard_ = false;
                ring_->hide();
            }
            break;
        // The call is queued so it runs after the key has been handled and the focus has moved.
        case QEvent::KeyPress:
            // Tab inside a ringed region moves the ring with the focus.
            if (keyboard_)
                QMetaObject::invokeMethod(this, &PaneFocusCycle::PlaceRing, Qt::QueuedConnection);
            break;
        case QEvent::Resize:
        case QEvent::Move:
            if (keyboard_ && ring_->isVisible() && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == &window_)
                QMetaObject::invokeMethod(this, &PaneFocusCycle::PlaceRing, Qt::QueuedConnection);
            break;
        default:
            break;
    }
    // Every event passes on unchanged; the filter only watches.
    return QObject::eventFilter(watched, event);
}

// The order is toolbar, tree, then the panes as panes_ returns them, and Move steps through this
// order.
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
        // Null, hidden and zero-sized panes are skipped, so a pane squeezed to nothing is never a
        // stop.
        if (pane && pane->isVisibleTo(&window_) && pane->width() > 0 && pane->height() > 0)
            regions.push_back(pane);
    }
    return regions;
}

void PaneFocusCycle::Move(int step) {
    const std::vector<QWidget*> regions = Regions();
    if (regions.empty()) return;
    const int count = static_cast<int>(regions.size());
    const int current = FocusedRegion(regions);
    // With no region focused, F6 starts at the first region and Shift+F6 at the last. Otherwise
    // the double modulo wraps both ways: with 3 regions and the focus on 0, step -1 gives
    // ((-1)%3+3)%3 = 2.
    const int next =
        current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    QWidget* target = regions[static_cast<size_t>(next)];
    // A region that refuses the focus is made to take it by Tab so setFocus can land; the policy
    // is not restored.
    if (target->focusPolicy() == Qt::NoFocus) target->setFocusPolicy(Qt::TabFocus);
    // keyboard_ is set before setFocus so the focusChanged call already shows the ring; the direct
    // PlaceRing covers a target that had the focus already, when no focusChanged comes.
    keyboard_ = true;
    target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    PlaceRing();
}

}  // namespace folia::ui
