/*
 * A modeless window of fixed size, laid out in twips, that shows a line of text and, below it, a
 * progress bar with 1000 steps. An optional picture above the text moves the text and bar to the
 * right and makes them narrower. The constructor and SetPictureFile both call Arrange. ShowWait
 * shows the text with the bar hidden, and SetFraction sets the bar and shows the window if needed.
 * Both let pending events run so that the window is redrawn while long work continues on the same
 * thread.
 */
#include "ui/frm_wait.h"

#include <QApplication>
#include <QPixmap>
#include <algorithm>

#include "support/files.h"
#include "ui/picture_file.h"
#include "ui/plain_text.h"
#include "ui/twips.h"

namespace folia::ui {

namespace {
// The window and its text line, in twips.
constexpr long kWidth = 3600;
constexpr long kHeight = 1800;
constexpr long kTextLeft = 240;
constexpr long kTextTop = 1080;
constexpr long kTextWidth = 3120;
constexpr long kTextHeight = 300;
}  // namespace

frmWait::frmWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      picture_(new QLabel(this)),
      lblText_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setWindowTitle(tr("Please Wait..."));
    setObjectName(QStringLiteral("frmWait"));
    setModal(false);
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    picture_->setObjectName(QStringLiteral("imgPicture"));
    picture_->setScaledContents(true);
    picture_->hide();
    lblText_->setObjectName(QStringLiteral("lblText"));
    MakePlain(lblText_);
    // 1000 steps let a fraction show in tenths of a percent.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->hide();
    Arrange();
}

std::string& frmWait::WaitText() {
    // A function-local static: one string for the whole process, created on first use.
    static std::string text;
    return text;
}

void frmWait::SetPictureFile(const std::string& path) {
    QPixmap pixmap;
    // A path that fails to load clears hasPicture_, so Arrange hides any picture shown before.
    hasPicture_ = !path.empty() && LoadPicture(pixmap, path);
    if (hasPicture_) picture_->setPixmap(pixmap);
    Arrange();
}

void frmWait::Arrange() {
    long textLeft = kTextLeft;
    long textWidth = kTextWidth;
    if (hasPicture_) {
        // The picture stands at top 200, 2000 wide and 800 high, on white; the text line moves
        // 500 to the right and becomes 1000 narrower.
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
        // (3600 - 2000) / 2 puts the picture's left edge at 800, which centres it.
        picture_->setGeometry(TwipsRect((kWidth - 2000) / 2, 200, 2000, 800));
        picture_->show();
        textLeft += 500;
        textWidth -= 1000;
    } else {
        picture_->hide();
    }
    lblText_->setGeometry(TwipsRect(textLeft, kTextTop, textWidth, kTextHeight));
    // The bar's top is 1080 + 300 + 60 = 1440, and it is 180 high, so it ends at 1620, inside the
    // 1800-high window.
    bar_->setGeometry(TwipsRect(textLeft, kTextTop + kTextHeight + 60, textWidth, 180));
}

void frmWait::ShowWait(const std::string& text) {
    const std::string& shown = text.empty() ? WaitText() : text;
    lblText_->setText(QString::fromStdString(shown));
    bar_->hide();
    show();
    raise();
    QApplication::processEvents();
}

void frmWait::SetFraction(double fraction, const std::string& text) {
    if (!text.empty()) lblText_->setText(QString::fromStdString(text));
    // The clamp bounds the value: 1.5 gives 1000, 0.25 gives 250, and a negative fraction gives 0.
    bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
    bar_->show();
    // This shows the window, so SetFraction works even without an earlier ShowWait.
    if (!isVisible()) show();
    QApplication::processEvents();
}

void frmWait::HideWait() {
    hide();
}

}  // namespace folia::ui
