/*
 * Loads a picture into a frameless modal dialog and places it either alone, centred on the primary
 * screen, or centred inside a full-screen window painted with a fill colour parsed from RRGGBB
 * text. Prepare does all the loading, sizing and placing and sets which events may close the
 * window. ShowSplash calls Prepare, starts the single-shot timer, and then blocks in exec until
 * accept is reached through the timer, a click on the picture or a released Esc. A failed Prepare
 * closes the dialog without entering the modal loop.
 */
#include "ui/frm_ez_splash.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

#include "support/files.h"
#include "ui/picture_file.h"

namespace folia::ui {

bool ParseSplashFill(const std::string& text, int& red, int& green, int& blue) {
    // The length is checked first so that each of the three substr calls below always gets two
    // digits; "FF8000" gives red 255, green 128 and blue 0.
    if (text.size() != 6) return false;
    for (char c : text) {
        // The cast keeps a char with its high bit set from reaching isxdigit as a negative value,
        // and after this loop stoi only ever sees hexadecimal digits.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    red = std::stoi(text.substr(0, 2), nullptr, 16);
    green = std::stoi(text.substr(2, 2), nullptr, 16);
    blue = std::stoi(text.substr(4, 2), nullptr, 16);
    return true;
}

frmEZsplash::frmEZsplash(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), picture_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmEZsplash"));
    picture_->setObjectName(QStringLiteral("picSplash"));
    // The label receives the mouse events, and the dialog's eventFilter handles them.
    picture_->installEventFilter(this);
    closeTimer_.setSingleShot(true);
    // The timer's single shot accepts the dialog, which ends exec in ShowSplash.
    connect(&closeTimer_, &QTimer::timeout, this, &QDialog::accept);
}

bool frmEZsplash::Prepare(const std::string& picturePath, const SplashOptions& options) {
    QPixmap pixmap;
    if (picturePath.empty() || !FileExists(picturePath) || !LoadPicture(pixmap, picturePath)) {
        return false;
    }
    picture_->setPixmap(pixmap);
    picture_->resize(pixmap.size());

    // With a duration of zero or less the interval stays unchanged, and ShowSplash never starts
    // the timer.
    if (options.durationSeconds > 0) {
        closeTimer_.setInterval(options.durationSeconds * 1000);
    }
    allowClick_ = options.allowClick;
    // With duration 0 and clicks not allowed, Esc closes the window even when the project did not
    // come from the command line.
    escapeCloses_ =
        options.openedFromCommandLine || (options.durationSeconds <= 0 && !options.allowClick);

    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, an area of 1024×768 at the origin is assumed.
    QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    int red = 0, green = 0, blue = 0;
    fullScreen_ = !options.fill.empty() && ParseSplashFill(options.fill, red, green, blue);
    if (fullScreen_) {
        fill_ = QColor(red, green, blue);
        QPalette p = palette();
        p.setColor(QPalette::Window, fill_);
        setPalette(p);
        setAutoFillBackground(true);
        setGeometry(area);
        // The picture's position is relative to the full-screen dialog, so only the sizes count: a
        // 1920-wide screen and an 800-wide picture put it at x 560.
        picture_->move((area.width() - pixmap.width()) / 2, (area.height() - pixmap.height()) / 2);
    } else {
        picture_->move(0, 0);
        resize(pixmap.size());
        // Here the dialog itself moves, so the screen's own origin is added for screens that do
        // not start at 0,0.
        move(area.x() + (area.width() - pixmap.width()) / 2,
             area.y() + (area.height() - pixmap.height()) / 2);
    }
    return true;
}

void frmEZsplash::ShowSplash(const std::string& picturePath, const SplashOptions& options) {
    if (!Prepare(picturePath, options)) {
        close();
        return;
    }
    if (options.durationSeconds > 0) closeTimer_.start();
    if (fullScreen_) {
        // A full-screen window covers the desktop's panels, as the format's hidden task bar.
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    raise();
    activateWindow();
    exec();
    // Stopping the timer here keeps a pending shot from accepting the dialog after it was closed
    // by a click or by Esc.
    closeTimer_.stop();
}

void frmEZsplash::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && escapeCloses_) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool frmEZsplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease && allowClick_) {
        accept();
        // Returning true consumes the release, so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace folia::ui
