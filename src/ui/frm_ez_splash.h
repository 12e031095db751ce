#pragma once
// The splash window: the project's picture, alone or centred on a full-screen fill colour,
// shown modally until its timer fires, the picture is clicked (when allowed) or Esc is released
// (when the project came from the command line).

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <string>

namespace folia::ui {

struct SplashOptions {
    int durationSeconds = 0;  // 0 starts no timer
    std::string fill;         // RRGGBB, or empty for no full-screen fill
    bool allowClick = false;
    bool openedFromCommandLine = false;
};

// Parses a fill colour "RRGGBB"; false when the text is not six hexadecimal digits.
bool ParseSplashFill(const std::string& text, int& red, int& green, int& blue);

class frmEZsplash : public QDialog {
    Q_OBJECT
  public:
    explicit frmEZsplash(QWidget* parent = nullptr);

    // Shows the picture modally and returns when the window has closed. A missing or unreadable
    // picture returns at once.
    void ShowSplash(const std::string& picturePath, const SplashOptions& options);
    // Prepares the window without entering the modal loop (the tests drive it).
    bool Prepare(const std::string& picturePath, const SplashOptions& options);

    // Whether Esc closes the window: with a project from the command line, and also when the
    // window would otherwise have no way to close (no timer, clicks not allowed).
    bool EscapeCloses() const { return escapeCloses_; }
    bool ClickCloses() const { return allowClick_; }
    bool FullScreenFill() const { return fullScreen_; }
    QColor FillColour() const { return fill_; }
    const QTimer& CloseTimer() const { return closeTimer_; }
    QLabel* Picture() const { return picture_; }

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* picture_;
    QTimer closeTimer_;
    QColor fill_;
    bool allowClick_ = false;
    bool escapeCloses_ = false;
    bool fullScreen_ = false;
};

}  // namespace folia::ui
