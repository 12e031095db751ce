#pragma once
// Keyboard moves between the window's regions: F6 gives the focus to the next of the toolbar,
// the contents tree and each page pane shown, Shift+F6 to the one before.

#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

class QMainWindow;
class QToolBar;
class QTreeWidget;

namespace folia::ui {

class PaneFocusCycle : public QObject {
    Q_OBJECT
  public:
    // The page panes are asked for at every move, since layouts show and hide them.
    using PaneList = std::function<std::vector<QWidget*>()>;
    PaneFocusCycle(QMainWindow& window, QToolBar& toolbar, QTreeWidget& tree, PaneList panes);

    // The regions that can take the focus now, in their order.
    std::vector<QWidget*> Regions() const;
    // Gives the focus to the region `step` places after (before, when negative) the one that
    // holds it.
    void Move(int step);

  private:
    QMainWindow& window_;
    QToolBar& toolbar_;
    QTreeWidget& tree_;
    PaneList panes_;
};

}  // namespace folia::ui
