/*
 * Helpers that let the window tests drive the reader as a user would. A polling timer answers
 * message boxes, and the desktop URL handlers are sent to a recorder. The waits keep the event
 * loop running while the web pane loads. Evaluate runs a script in the pane and returns its result
 * as text, and WaitForPage, ClickElement, ResultsLine and SubmitSearchForm build on it.
 * CopyFixture copies fixtures into one temporary folder that lasts the whole run, so tests can
 * change files freely.
 */
#include "gui_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "ui/web_engine_pane.h"

namespace folia::gui {

MessageCatcher::MessageCatcher() {
    // A modal box runs its own event loop, and this timer still fires inside it, so polling every
    // 50 ms closes boxes opened by the code under test without blocking it.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                messages.append(box->windowTitle() + "|" + box->text());
                // Answers with the default button's standard button, or with Ok when the box has
                // no default button.
                box->done(box->defaultButton() ? box->standardButton(box->defaultButton())
                                               : QMessageBox::Ok);
            }
        }
    });
    timer_.start();
}

UrlRecorder::UrlRecorder() {
    // Each scheme is routed to the slot "open", so QDesktopServices::openUrl records the address
    // instead of launching anything; the destructor unsets the same four schemes.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

UrlRecorder::~UrlRecorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Waits in 10 ms slices so events keep running; the total can exceed ms by up to one slice.
void Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QTest::qWait(10);
}

bool WaitForPage(ui::WebEnginePane* pane, const QString& suffix, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // An empty suffix matches any address, which lets callers wait for whatever page comes
        // next; readyState "complete" is checked as well as the pane's own loading flag.
        if (!pane->Loading() && pane->url().toString().endsWith(suffix)) {
            QString state = Evaluate(pane, QStringLiteral("document.readyState"));
            if (state == QLatin1String("complete")) return true;
        }
        QTest::qWait(20);
    }
    qWarning("page %s not shown; the pane shows %s", qPrintable(suffix),
             qPrintable(pane->url().toString()));
    return false;
}

QString Evaluate(ui::WebEnginePane* pane, const QString& script) {
    auto v = pane->RunScript(script);
    // A script with no value and a script that returns an empty string both give an empty QString.
    return v ? v->toString() : QString();
}

bool ClickElement(ui::WebEnginePane* pane, const QString& id) {
    // The element's middle once it is scrolled into view and nothing else is drawn there; asked
    // again for a moment while the page still lays itself out.
    const QString where = QStringLiteral(
                              "(function(){var e=document.getElementById('%1');if(!e)return '';"
                              "e.scrollIntoView();var r=e.getBoundingClientRect();"
                              "var x=Math.round(r.left+r.width/2),y=Math.round(r.top+r.height/2);"
                              "var hit=document.elementFromPoint(x,y);"
                              "return hit&&(hit===e||e.contains(hit))?x+','+y:'wait';})()")
                              .arg(id);
    QString rect;
    // Up to 40 tries, 50 ms apart, or about two seconds; the script returns '' when no element has
    // that id and 'wait' while something else covers the middle.
    for (int attempt = 0; attempt < 40; ++attempt) {
        rect = Evaluate(pane, where);
        if (!rect.isEmpty() && rect != QLatin1String("wait")) break;
        QTest::qWait(50);
    }
    QStringList xy = rect.split(',');
    // After the last try, '' or 'wait' splits into one part, so no click is made.
    if (xy.size() != 2) return false;
    QPoint at(xy[0].toInt(), xy[1].toInt());
    // Mouse events go to the focus proxy when the pane has one, otherwise to the pane itself.
    QWidget* target = pane->focusProxy() ? pane->focusProxy() : pane;
    QTest::mouseMove(target, at);
    // The engine tells which link is under the pointer a moment after the move, as it does
    // for a reader's hand.
    QTest::qWait(100);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // The release follows the press after a 20 ms delay.
    QTest::mouseRelease(target, Qt::LeftButton, {}, at, 20);
    return true;
}

QString CopyFixture(const QString& source) {
    // The static folder lives until the program exits, and the counter gives each call its own
    // subfolder: copy0, copy1 and so on.
    static QTemporaryDir root;
    static int counter = 0;
    QString target = root.path() + QStringLiteral("/copy%1").arg(counter++);
    // A std::function, so the lambda can call itself for subfolders.
    std::function<void(const QString&, const QString&)> copy = [&](const QString& from,
                                                                   const QString& to) {
        QDir().mkpath(to);
        QDir dir(from);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                copy(info.filePath(), to + "/" + info.fileName());
            } else {
                QFile::copy(info.filePath(), to + "/" + info.fileName());
            }
        }
    };
    copy(source, target);
    return target;
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    QString dir = qEnvironmentVariable("FOLIA_SCREENSHOT_DIR");
    // Without the variable, the function takes no picture and makes no pause.
    if (dir.isEmpty()) return;
    // On a real display the screen holds what the engine drew (give it time to paint);
    // offscreen only the widgets.
    Pause(800);
    QScreen* screen = widget->screen();
    // On xcb with a screen, grabs the screen area under the window's frame so the engine's drawing
    // is included; otherwise the widget renders itself.
    QPixmap shot =
        QGuiApplication::platformName() == QLatin1String("xcb") && screen
            ? screen->grabWindow(0, widget->x(), widget->y(), widget->frameGeometry().width(),
                                 widget->frameGeometry().height())
            : widget->grab();
    shot.save(dir + "/" + name + ".png");
}

QString CopyDemo() {
    QString root = CopyFixture(QStringLiteral(FOLIA_SAMPLES "/demo"));
    QFile::remove(root + "/config/ezsplash.ezh");
    return root;
}

QString ResultsLine(ui::WebEnginePane* pane) {
    return Evaluate(pane,
                    "(function(){var m=document.body.innerText.match(/Showing results[^\\n]*/);"
                    "return m?m[0].trim():'';})()");
}

bool SubmitSearchForm(ui::WebEnginePane* pane) {
    if (!WaitForPage(pane, "/db_search.htm")) return false;
    // Gives the first submit input an id that ClickElement can find; if there is none, the script
    // fails and the click returns false.
    Evaluate(pane,
             "(function(){var b=document.querySelector('input[type=submit]');"
             "b.id='fSubmit';return 1;})()");
    return ClickElement(pane, "fSubmit");
}

}  // namespace folia::gui
