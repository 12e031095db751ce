#pragma once
// The list of the user's notes: page, date and first line of each; a note's page is opened,
// its text written or the note deleted from here. Below it the highlights (page and words),
// opened or removed from here or from a row's context menu. Below them, the notes, highlights and
// bookmarks
// that lost their place in a new edition (their old page and words), each placed again at the
// page's selection with "Attach here".

#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

namespace folia::ui {

class WindowAnnotations;

class frmManageNotes : public QWidget {
    Q_OBJECT
  public:
    frmManageNotes(WindowAnnotations& annotations, QWidget* parent);
    // Lists the notes again.
    void Refresh();
    QTreeWidget* lstNotes() const { return list_; }
    // The note of the chosen row (0 when none).
    int32_t SelectedNote() const;
    void OpenSelected();
    void EditSelected();
    void DeleteSelected();
    QTreeWidget* lstHighlights() const { return highlights_; }
    int32_t SelectedHighlight() const;
    void OpenHighlight();
    void RemoveSelectedHighlight();
    QTreeWidget* lstLost() const { return lost_; }
    // Places the chosen lost annotation at the page's selection; false when none is chosen or
    // nothing is selected (the reader is told).
    bool AttachSelected();

  private:
    void ShowContextMenu(QTreeWidget* tree, const QPoint& at);

    WindowAnnotations& annotations_;
    QTreeWidget* list_;
    QTreeWidget* highlights_;
    QTreeWidget* lost_;
};

}  // namespace folia::ui
