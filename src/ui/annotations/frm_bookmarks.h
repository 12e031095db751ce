#pragma once
// The user's bookmarks in their groups: a bookmark's page is opened from here, and bookmarks
// and groups are renamed, put in a group or deleted.

#include <QTreeWidget>
#include <QWidget>

namespace folia::ui {

class WindowAnnotations;

class frmBookmarks : public QWidget {
    Q_OBJECT
  public:
    frmBookmarks(WindowAnnotations& annotations, QWidget* parent);
    void Refresh();
    QTreeWidget* tvBookmarks() const { return tree_; }
    // Selects the row of a bookmark; false when it is not listed.
    bool SelectBookmark(int32_t id);
    void OpenSelected();
    // Renames the chosen bookmark or group to the text.
    void RenameSelected(const QString& text);
    // Puts the chosen bookmark in the group of that title (a new group when none has it; no
    // group for an empty title).
    void GroupSelected(const QString& groupTitle);
    void DeleteSelected();

  private:
    enum Kind { Bookmark = 1, Group = 2 };
    // The chosen row's kind and ID (0 when none).
    std::pair<int, int32_t> Selected() const;
    void AskRename();
    void AskGroup();

    WindowAnnotations& annotations_;
    QTreeWidget* tree_;
};

}  // namespace folia::ui
