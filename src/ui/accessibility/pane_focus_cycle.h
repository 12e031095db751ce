#pragma once
// Keyboard moves between the window's regions: F6 gives the focus to the next of the toolbar,
// the contents tree and each page pane shown, Shift+F6 to the one before. Once the keyboard has
// moved the focus so, a ring drawn around the region that holds it shows where it is, until the
// mouse is used again.

#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

class QFrame;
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
    // The ring around the focused region (hidden while the mouse leads).
    QFrame* FocusRing() const { return ring_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMainWindow& window_;
    QToolBar& toolbar_;
    QTreeWidget& tree_;
    PaneList panes_;
    // The region of regions() that holds the focus, or -1.
    int FocusedRegion(const std::vector<QWidget*>& regions) const;
    void PlaceRing();
    QFrame* ring_;
    bool keyboard_ = false;
};

}  // namespace folia::ui
