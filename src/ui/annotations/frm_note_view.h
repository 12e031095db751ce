#pragma once
// The note window: a small modeless window in which the text of a note is written. It shows the
// note's first entry, closes when it loses the focus or on Esc and writes the text back into the
// note; a new note closed empty is removed.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

namespace folia::ui {

class frmNoteView : public QWidget {
    Q_OBJECT
  public:
    explicit frmNoteView(QWidget* parent = nullptr);

    // Fills the window from the note and shows it at the screen position (pixels).
    void zelLaunchNote(int32_t noteID, long left, long top);
    int32_t NoteID() const { return noteID_; }
    QPlainTextEdit* txtNote() const { return text_; }
    // Called after the text was written back into the note.
    void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    // Called when a new note was closed empty and removed (its marker goes from the page).
    void SetDiscarded(std::function<void()> discarded) { discarded_ = std::move(discarded); }
    // True while the window is shown or just after it closed by losing the focus: the click on
    // the page that closed it is not a click that places a note.
    bool JustClosed() const;

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void WriteBack();

    QPlainTextEdit* text_;
    int32_t noteID_ = 0;
    bool wasActive_ = false;
    std::function<void()> changed_;
    std::function<void()> discarded_;
    QElapsedTimer closed_;
    static constexpr int kJustClosedMs = 400;
};

}  // namespace folia::ui
