/*
 * Builds the non-modal About dialog: the product title in a larger bold font, the version line, a
 * short description, two link labels that hand a fixed web or mail address to the desktop's
 * default handler, and an OK button that closes it.
 */
#include "ui/frm_about.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "support/user_interface.h"

namespace folia::ui {

namespace {
constexpr const char* kWebAddress = "www.example.org/folia";
constexpr const char* kMailAddress = "support@example.org";
}  // namespace

QString frmAbout::VersionLine() {
    // FOLIA_VERSION is "major.minor.revision".
    return QStringLiteral("version ") + QString::fromLatin1(FOLIA_VERSION);
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent), lblWeb_(new QLabel(this)), lblMail_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About %1").arg(QString::fromLatin1(kApplicationTitle)));
    setModal(false);
    // With WA_DeleteOnClose the dialog frees itself when closed, so OK's close both hides and
    // deletes it; a caller must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromLatin1(kApplicationTitle), this);
    QFont big = product->font();
    // Six points above the label's default size, so 9 points becomes 15.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    layout->addWidget(product);
    auto* version = new QLabel(VersionLine(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    layout->addWidget(new QLabel(tr("A reader for offline electronic publications."), this));

    // The labels show their text; a click opens it with the system's handler.
    lblWeb_->setObjectName(QStringLiteral("lblWeb"));
    lblWeb_->setText(QStringLiteral("<a href=\"https://%1\">%1</a>").arg(kWebAddress));
    lblWeb_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link text passed by the signal is ignored; the address is built again from the same
    // constant with its scheme, so the label and the address opened stay in step.
    connect(lblWeb_, &QLabel::linkActivated, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + kWebAddress)); });
    layout->addWidget(lblWeb_);
    lblMail_->setObjectName(QStringLiteral("lblMail"));
    lblMail_->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(kMailAddress));
    lblMail_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblMail_, &QLabel::linkActivated, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + kMailAddress)); });
    layout->addWidget(lblMail_);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace folia::ui
