/*
 * A modal dialog with a label, a line edit and OK and Cancel buttons, used through the
 * lyJumpDialog interface. zelShow fills in the title, label and default text, selects the text so
 * that typing replaces it, runs the dialog and returns what was typed.
 */
#include "ui/frm_jump_to.h"
#include "ui/plain_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace folia::ui {

frmJumpTo::frmJumpTo(QWidget* parent)
    : QDialog(parent), lblLabel_(new QLabel(this)), txtText_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmJumpTo"));
    setModal(true);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    MakePlain(lblLabel_);
    // The buddy lets the label's mnemonic move the focus into the text box.
    lblLabel_->setBuddy(txtText_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLabel_);
    layout->addWidget(txtText_);
    layout->addWidget(buttons);
}

std::string frmJumpTo::zelShow(const std::string& title, const std::string& label,
                               const std::string& defaultText) {
    setWindowTitle(QString::fromStdString(title));
    lblLabel_->setText(QString::fromStdString(label));
    txtText_->setText(QString::fromStdString(defaultText));
    txtText_->selectAll();
    txtText_->setFocus();
    // Cancel returns an empty string, which is the same result as accepting an emptied box.
    if (exec() != QDialog::Accepted) return {};
    return txtText_->text().toStdString();
}

}  // namespace folia::ui
