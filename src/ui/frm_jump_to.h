#pragma once
// The jump dialog: one line of text for the section or page the reader wants to see.

#include <QDialog>

#include "browse/ly_jump_dialog.h"

class QLabel;
class QLineEdit;

namespace folia::ui {

class frmJumpTo : public QDialog, public lyJumpDialog {
    Q_OBJECT
  public:
    explicit frmJumpTo(QWidget* parent = nullptr);

    std::string zelShow(const std::string& title, const std::string& label,
                        const std::string& defaultText) override;

    QLineEdit* TextBox() const { return txtText_; }
    QLabel* Label() const { return lblLabel_; }

  private:
    QLabel* lblLabel_;
    QLineEdit* txtText_;
};

}  // namespace folia::ui
