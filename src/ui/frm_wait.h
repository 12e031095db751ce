#pragma once
// The progress window "Please Wait...": a line of text, and the project's picture pwimg.ezh
// above it when the config folder has one.

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <string>

namespace folia::ui {

class frmWait : public QDialog {
    Q_OBJECT
  public:
    explicit frmWait(QWidget* parent = nullptr);

    // The picture file; a missing file shows the window without a picture.
    void SetPictureFile(const std::string& path);
    // Shows the window with the text, or with the process-wide wait text when text is empty,
    // and lets pending events run so that it is drawn at once.
    void ShowWait(const std::string& text);
    void SetFraction(double fraction, const std::string& text);
    void HideWait();

    // The process-wide wait text.
    static std::string& WaitText();

    QString Text() const { return lblText_->text(); }
    bool HasPicture() const { return picture_->isVisible(); }

  private:
    void Arrange();

    QLabel* picture_;
    QLabel* lblText_;
    QProgressBar* bar_;
    bool hasPicture_ = false;
};

}  // namespace folia::ui
