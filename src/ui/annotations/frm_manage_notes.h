#pragma once
// The list of the user's notes: page, date and first line of each; a note's page is opened,
// its text written or the note deleted from here.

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

  private:
    WindowAnnotations& annotations_;
    QTreeWidget* list_;
};

}  // namespace folia::ui
