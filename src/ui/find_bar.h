#pragma once
// The find-in-page box of a pane: the engine's own text search with next, previous and a match
// count; Esc closes it and clears the marks.

#include <QFrame>

class QLabel;
class QLineEdit;
class QWebEngineView;

namespace folia::ui {

class FindBar : public QFrame {
    Q_OBJECT
  public:
    explicit FindBar(QWebEngineView* view);

    // Shows the box at the top right of the view with the text selected for typing.
    void Open();
    void Close();
    void FindNext(bool backward);
    QLineEdit* TextBox() const { return text_; }
    QLabel* CountLabel() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place();

    QWebEngineView* view_;
    QLineEdit* text_;
    QLabel* count_;
};

}  // namespace folia::ui
