#pragma once
// The window's side of the user's annotations: each browser pane's page is drawn with its notes
// and highlights after every load, the reader's clicks and selections in a note or highlight
// mode become notes and highlights, a click on a note marker opens the note window, and every
// change is saved a second after the last one.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "browse/ly_browser_object.h"

namespace folia::ui {

class WebEnginePane;
class PageAnnotations;
class frmNoteView;
class frmManageNotes;
class frmBookmarks;
class QtUserInterface;

class WindowAnnotations : public QObject {
    Q_OBJECT
  public:
    // browserOf gives the browser object of a pane index, defaultBrowser the frame set's default
    // browser object (nullptr once the panes are gone).
    WindowAnnotations(QWidget* window, QtUserInterface& ui,
                      std::function<lyBrowserObject*(int)> browserOf,
                      std::function<lyBrowserObject*()> defaultBrowser);
    ~WindowAnnotations() override;

    // Connects a browser object with its pane.
    void Wire(lyBrowserObject& browser, WebEnginePane* pane);
    void ShowManageNotes();
    void ShowManageBookmarks();

    // The annotations changed: they are saved once no change came for a second.
    void Changed();
    // Closes the note window (its text goes into the note) and stops the pending save; the
    // window saves the annotations itself as it closes.
    void Close();
    QTimer& SaveTimer() { return saveTimer_; }
    frmNoteView* NoteView() const { return noteView_; }
    frmManageNotes* ManageNotes() const { return manageNotes_; }
    frmBookmarks* Bookmarks() const { return bookmarks_; }
    // Opens the note window on a note at a screen position (pixels).
    void LaunchNote(int32_t noteID, const QPoint& at);
    // Shows the page an annotation belongs to in the default browser.
    bool ShowPage(const std::string& pageRef, const std::string& pageRelRoot);
    // Places the note ("note"), highlight or bookmark with that ID, whose words a new edition
    // lost, at the selection of the default browser's page; false when nothing is selected.
    bool AttachHere(const std::string& kind, int32_t id);
    // The panes' pages after a change made outside them (a note deleted in a list).
    void RedrawPages();
    // Shows the annotation mode: its buttons checked and a status text, cleared with mode 0.
    void ShowAnnotationMode(int32_t mode);

  private:
    void OnMouseReleased(int paneIndex, const QPoint& at);
    void Save();

    QWidget* window_;
    QtUserInterface& ui_;
    std::function<lyBrowserObject*(int)> browserOf_;
    std::function<lyBrowserObject*()> defaultBrowser_;
    std::vector<std::pair<QPointer<WebEnginePane>, std::unique_ptr<PageAnnotations>>> pages_;
    frmNoteView* noteView_;
    frmManageNotes* manageNotes_ = nullptr;
    frmBookmarks* bookmarks_ = nullptr;
    QTimer saveTimer_;
    bool saveFailed_ = false;
};

}  // namespace folia::ui
