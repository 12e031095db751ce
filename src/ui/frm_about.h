#pragma once
// The About window: the reader's version, a web address and an e-mail address that open with
// the system's handler, and a button that closes the window.

#include <QDialog>
#include <QLabel>

namespace folia::ui {

class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    // "version " + major + "." + minor + "." + revision.
    static QString VersionLine();
    QLabel* WebLabel() const { return lblWeb_; }
    QLabel* MailLabel() const { return lblMail_; }

  private:
    QLabel* lblWeb_;
    QLabel* lblMail_;
};

}  // namespace folia::ui
