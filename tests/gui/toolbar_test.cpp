// The command bars of the reader window on the demo publication: toolbar pictures and their
// states, the menus, hiding and moving the toolbar through the marker files, the work area
// beside the toolbar, and the plain presentation.

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "commands/menu_item_key.h"
#include "commands/ts_toolbar_state.h"
#include "gui_support.h"
#include "spine/ez_spine.h"
#include "startup/startup_flags.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/user_folders.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"
#include "ui/ts_command_bars.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::ResultsLine;
using folia::gui::WaitForPage;

namespace {

// A demo picture as the toolbar shows it: magenta is transparent.
QImage DemoPicture(const QString& name) {
    QPixmap picture(QStringLiteral(FOLIA_SAMPLES "/demo/config/") + name);
    picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage IconImage(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(QSize(32, 32), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many pixels of the picture have this colour.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xffffff) == colour;
    }
    return n;
}

}  // namespace

class ToolbarTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* mainPane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }
    QToolBar* toolbar() { return window()->Toolbar(); }
    std::string Marker(const char* name) { return folia::JoinPath(folders_.config, name); }

    // Opens the demo in a fresh window whose restarts are only counted.
    void Open() {
        start_.reset();
        start_ = std::make_unique<folia::ui::ClientStart>();
        QVERIFY(start_->OpenProject((root_ + "/demo.ezp").toStdString()));
        window()->SetRestartHook([this] {
            ++restarts_;
            // The fresh reader must find the user's notes already saved.
            signatureSaved_ = folia::FileExists(SignatureFile());
            return true;
        });
        QVERIFY(WaitForPage(mainPane(), "/welcome.htm"));
    }

    // The key of the entry that runs a built-in action code, of kind 't' or 'i'.
    std::string KeyOf(const std::string& code, char kind) {
        for (const folia::tsMenu& menu : window()->MenuSettings()->Menus()) {
            for (const folia::tsMenuItem& entry : menu.MenuItems()) {
                if (entry.ActionData1 == code) return folia::MenuItemKey(kind, entry.ID, menu.ID);
            }
        }
        return {};
    }

    QAction* Button(const std::string& code) {
        for (auto& button : window()->CommandBars()->Buttons()) {
            if (button.key == KeyOf(code, 't')) return button.action;
        }
        return nullptr;
    }

    QAction* MenuEntry(const std::string& code) {
        return window()->menuBar()->findChild<QAction*>(QString::fromStdString(KeyOf(code, 'i')));
    }

    // The work area and the tab strip, in window coordinates, lie clear of the toolbar.
    void CheckWorkAreaClearOfToolbar() {
        QWidget* top = window()->frpTop();
        QRect area(top->mapTo(window(), QPoint(0, 0)), top->size());
        QTabBar* tabs = window()->tabLayouts();
        QRect strip(tabs->mapTo(window(), QPoint(0, 0)), tabs->size());
        QVERIFY(area.width() > 100 && area.height() > 100);
        QVERIFY(tabs->isVisible());
        QVERIFY(!area.intersects(strip));
        QVERIFY2(window()->rect().contains(area), qPrintable(QString("%1,%2 %3x%4")
                                                                 .arg(area.x())
                                                                 .arg(area.y())
                                                                 .arg(area.width())
                                                                 .arg(area.height())));
        QVERIFY(window()->rect().contains(strip));
        QVERIFY(area.top() >= window()->menuBar()->geometry().bottom());
        if (toolbar()->isVisible()) {
            QVERIFY(!area.intersects(toolbar()->geometry()));
            QVERIFY(!strip.intersects(toolbar()->geometry()));
        }
    }

    void SubmitSearchInMainPane() { QVERIFY(folia::gui::SubmitSearchForm(mainPane())); }

    void SetToolbarPosition(const QString& position) {
        QString path = root_ + "/config/defts.tbx";
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QRegularExpression("<tsPos>[A-Z]*</tsPos>"),
                     QStringLiteral("<tsPos>%1</tsPos>").arg(position));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    folia::UserFolders folders_;
    QString root_;
    int restarts_ = 0;
    bool signatureSaved_ = false;
    // The publication's own user signature file.
    std::string SignatureFile() { return folia::CurrentUserSignature()->FileName(); }

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        root_ = folia::gui::CopyDemo();
        folders_ = folia::UserFolders::FromEnvironment();
        folders_.Ensure();
        folia::InitDebugLog(folders_.state);
    }

    void init() {
        for (const char* name :
             {folia::kToolbarHiddenMarker, folia::kToolbarLeftMarker, folia::kPlainToolbarMarker}) {
            folia::DeleteFile(Marker(name), true);
        }
        folia::CurrentStartupFlags().PlainToolbarFile = false;
        restarts_ = 0;
    }

    void richToolbarShowsPicturesAndMenus() {
        Open();
        QVERIFY(toolbar()->isVisible());
        QCOMPARE(window()->toolBarArea(toolbar()), Qt::TopToolBarArea);
        QCOMPARE(toolbar()->iconSize(), QSize(32, 32));
        QCOMPARE(toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // 111 pictures in name order; 17 entries are toolbar buttons, each with a picture.
        QCOMPARE(window()->CommandBars()->Images().Count(), 111L);
        QCOMPARE(window()->CommandBars()->Images().Records()[0].Key, std::string("about.bmp"));
        QCOMPARE(window()->CommandBars()->Buttons().size(), size_t(17));
        for (QAction* a : toolbar()->actions()) {
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
            QVERIFY(!a->toolTip().isEmpty());
        }
        QAction* home = Button("GO_HOME");
        QVERIFY(home);
        QCOMPARE(home->text(), QStringLiteral("Home"));
        QCOMPARE(home->toolTip(), QStringLiteral("Go to the home page"));
        // Normal, disabled and hover pictures, with the mask colour transparent.
        QCOMPARE(IconImage(home->icon(), QIcon::Normal), DemoPicture("home_e.bmp"));
        QCOMPARE(IconImage(home->icon(), QIcon::Disabled), DemoPicture("home_d.bmp"));
        QCOMPARE(IconImage(home->icon(), QIcon::Active), DemoPicture("home.bmp"));
        QCOMPARE(qAlpha(IconImage(home->icon(), QIcon::Normal).pixel(0, 0)), 0);
        // On a screen of twice the pixel density the picture is scaled to twice its pixels,
        // its transparency kept.
        const QPixmap doubled = home->icon().pixmap(QSize(32, 32), 2.0, QIcon::Normal);
        QCOMPARE(doubled.size(), QSize(64, 64));
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
        QCOMPARE(qAlpha(doubled.toImage().pixel(0, 0)), 0);
        QVERIFY(qAlpha(doubled.toImage().pixel(32, 32)) > 0);
        // The host colour of the settings.
        QCOMPARE(toolbar()->palette().color(QPalette::Window), QColor(236, 240, 232));

        // Seven menus in file order, entries with 16-pixel pictures.
        QStringList menus;
        for (QAction* a : window()->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus,
                 (QStringList{"&File", "&Edit", "&Go", "&Search", "&Notes", "&View", "&Help"}));
        QAction* print = MenuEntry("SHOW_IE_Print");
        QVERIFY(print);
        QCOMPARE(print->text(), QStringLiteral("&Print..."));
        QCOMPARE(print->icon().availableSizes().value(0), QSize(16, 16));
        QVERIFY(MenuEntry("DO_ShowHideToolbar"));
        QVERIFY(!Button("DO_ShowHideToolbar"));  // on the menu only
        CheckWorkAreaClearOfToolbar();
        // Resizing keeps the work area clear of the bars.
        const int narrower = window()->width() - 120;
        window()->resize(narrower, window()->height() - 80);
        QTRY_COMPARE_WITH_TIMEOUT(window()->frpTop()->width(), narrower, 2000);
        folia::gui::Pause(100);
        CheckWorkAreaClearOfToolbar();
        folia::gui::SaveScreenshot(window(), "toolbar_rich");
    }

    void hoverShowsTheHotPicture() {
        QAction* home = Button("GO_HOME");
        auto* button = qobject_cast<QToolButton*>(toolbar()->widgetForAction(home));
        QVERIFY(button && button->autoRaise());
        // The hot picture alone has the orange glow (255, 190, 40).
        const QRgb glow = qRgb(255, 190, 40) & 0xffffff;
        QTest::mouseMove(window()->frpTop(), QPoint(50, 50));
        folia::gui::Pause(100);
        QCOMPARE(CountColour(button->grab().toImage(), glow), 0);
        QTest::mouseMove(button, button->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(button->underMouse(), 2000);
        folia::gui::Pause(100);
        QVERIFY(CountColour(button->grab().toImage(), glow) > 20);
        QTest::mouseMove(window()->frpTop(), QPoint(50, 50));
        QTRY_VERIFY_WITH_TIMEOUT(CountColour(button->grab().toImage(), glow) == 0, 2000);
    }

    void pagingButtonFollowsTheResults() {
        QAction* next = Button("GO_NextSearchResult");
        QAction* previous = Button("GO_PreviousSearchResult");
        QVERIFY(next && previous);
        QVERIFY(!next->isEnabled());
        QVERIFY(!previous->isEnabled());
        QVERIFY(Button("SHOW_IE_Print")->isEnabled());
        // A search in the default browser gives it results to page through.
        window()->RunBuiltInAction("SHOW_SearchDatabase");
        SubmitSearchInMainPane();
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(mainPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 5000);
        QVERIFY(!previous->isEnabled());
        QCOMPARE(IconImage(next->icon(), QIcon::Normal), DemoPicture("nextresult_e.bmp"));
        // The button pages on; then the previous page is there.
        next->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(mainPane()).startsWith("Showing results 6 to"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(previous->isEnabled(), 5000);
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void showHideToolbarHidesItAtTheNextStart() {
        Open();
        // Chosen from the View menu.
        QAction* entry = MenuEntry("DO_ShowHideToolbar");
        QVERIFY(entry);
        // A bookmark not yet saved is saved before the reader starts again.
        folia::DeleteFile(SignatureFile(), true);
        folia::CurrentUserSignature()->Bookmarks().Add("welcome.htm", "", {}, 1, true, "all", 0,
                                                       "unsaved", 0, {}, 1);
        entry->trigger();
        QVERIFY(signatureSaved_);
        QCOMPARE(QString::fromStdString(folia::ffgetFileAsString(Marker("tsh.ezh"))),
                 QStringLiteral(" \n"));
        QVERIFY(!folia::FileExists(Marker("tsl.ezh")));
        QCOMPARE(restarts_, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), 5000);

        // The next start has menus but no toolbar; the work area starts under the menu bar.
        Open();
        QVERIFY(window()->ToolbarState().Hidden);
        QVERIFY(!toolbar()->isVisible());
        QVERIFY(window()->CommandBars()->Buttons().empty());
        QCOMPARE(window()->menuBar()->actions().size(), 7);
        QVERIFY(window()->menuBar()->isVisible());
        QCOMPARE(window()->frpTop()->mapTo(window(), QPoint(0, 0)).y(),
                 window()->menuBar()->geometry().bottom() + 1);
        CheckWorkAreaClearOfToolbar();

        // Showing it again deletes the marker.
        window()->RunBuiltInAction("DO_ShowHideToolbar");
        QVERIFY(!folia::FileExists(Marker("tsh.ezh")));
        QCOMPARE(restarts_, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), 5000);
    }

    void changePositionDocksTheToolbarLeft() {
        Open();
        window()->RunMenuKey(KeyOf("DO_ChangeToolbarPosition", 'i'));
        QCOMPARE(QString::fromStdString(folia::ffgetFileAsString(Marker("tsl.ezh"))),
                 QStringLiteral(" \n"));
        QVERIFY(!folia::FileExists(Marker("tsh.ezh")));
        QCOMPARE(restarts_, 1);

        Open();
        QCOMPARE(window()->ToolbarState().Position, std::string("LEFT"));
        QCOMPARE(window()->MenuSettings()->Position, std::string("LEFT"));
        QVERIFY(toolbar()->isVisible());
        QCOMPARE(window()->toolBarArea(toolbar()), Qt::LeftToolBarArea);
        QCOMPARE(toolbar()->orientation(), Qt::Vertical);
        QVERIFY(toolbar()->width() >= 1000 / 15);
        QVERIFY(window()->frpTop()->mapTo(window(), QPoint(0, 0)).x() >=
                toolbar()->geometry().right());
        CheckWorkAreaClearOfToolbar();
        folia::gui::SaveScreenshot(window(), "toolbar_left");

        // Back to the top: the marker goes.
        window()->RunBuiltInAction("DO_ChangeToolbarPosition");
        QVERIFY(!folia::FileExists(Marker("tsl.ezh")));
        QCOMPARE(restarts_, 2);
    }

    void bottomAndRightPositionsKeepTheWorkAreaClear() {
        const std::pair<QString, Qt::ToolBarArea> cases[] = {{"BOTTOM", Qt::BottomToolBarArea},
                                                             {"RIGHT", Qt::RightToolBarArea}};
        for (const auto& [position, area] : cases) {
            SetToolbarPosition(position);
            Open();
            QCOMPARE(window()->toolBarArea(toolbar()), area);
            CheckWorkAreaClearOfToolbar();
            // Changing the position of either gives the top.
            window()->RunBuiltInAction("DO_ChangeToolbarPosition");
            QVERIFY(!folia::FileExists(Marker("tsl.ezh")));
            QCOMPARE(window()->ToolbarState().Position, std::string("TOP"));
        }
        SetToolbarPosition("TOP");
    }

    void failedMarkerWriteKeepsTheWindow() {
        Open();
        // A folder where the marker belongs: a message, no restart, the window stays.
        QVERIFY(QDir().mkpath(QString::fromStdString(Marker("tsh.ezh"))));
        messages_->messages.clear();
        window()->RunBuiltInAction("DO_ShowHideToolbar");
        QTRY_COMPARE_WITH_TIMEOUT(messages_->messages.size(), 1, 5000);
        QVERIFY2(messages_->messages[0].contains("tsh.ezh"), qPrintable(messages_->messages[0]));
        QCOMPARE(restarts_, 0);
        QVERIFY(!window()->ToolbarState().Hidden);
        folia::gui::Pause(100);
        QVERIFY(window()->isVisible());
        QDir(QString::fromStdString(Marker("tsh.ezh"))).removeRecursively();
        messages_->messages.clear();
    }

    void plainPresentationWithItsMarker() {
        folia::WriteFileAtomically(Marker("tbrPLAIN.ezh"), folia::kToolbarMarkerText);
        // As the start-up order decides it.
        folia::CurrentStartupFlags().PlainToolbarFile =
            folia::FileExists(folders_.ProgramFile("tbrPLAIN.ezh"));
        Open();
        folia::ui::tsCommandBars* bars = window()->CommandBars();
        QVERIFY(bars->Plain());
        // 20 header slots: the seven shown menus, the rest hidden and disabled.
        const auto& headers = bars->PlainHeaders();
        QCOMPARE(headers.size(), size_t(20));
        QCOMPARE(headers[0]->text(), QStringLiteral("&File"));
        QCOMPARE(headers[6]->text(), QStringLiteral("&Help"));
        QVERIFY(headers[6]->isVisible());
        QVERIFY(!headers[7]->isVisible() && !headers[7]->isEnabled());
        // Buttons with their toolbar text and the picture named by ImageData itself.
        QVERIFY(toolbar()->isVisible());
        QCOMPARE(toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QAction* print = Button("SHOW_IE_Print");
        QCOMPARE(print->text(), QStringLiteral("Print"));
        QCOMPARE(IconImage(print->icon(), QIcon::Normal), DemoPicture("print.bmp"));

        // The Go header opens the shared drop-down with the Go menu's entries.
        headers[2]->trigger();
        QMenu* dropDown = bars->PlainDropDown();
        QTRY_VERIFY_WITH_TIMEOUT(dropDown->isVisible(), 2000);
        QStringList shown;
        for (QAction* a : dropDown->actions()) {
            if (a->isVisible()) shown << a->text();
        }
        QCOMPARE(shown.size(), 11);
        QCOMPARE(shown.value(0), QStringLiteral("&Home"));
        // Choosing "Next Section" (slot 5) moves to the next leaf.
        const std::string before = browser()->CurrentLeaf()->ID();
        QCOMPARE(dropDown->actions()[4]->text(), QStringLiteral("&Next Section"));
        dropDown->actions()[4]->trigger();
        dropDown->hide();
        QTRY_VERIFY_WITH_TIMEOUT(browser()->CurrentLeaf()->ID() != before, 10000);
        folia::gui::SaveScreenshot(window(), "toolbar_plain");
    }

    void nothingToShowBuildsNoBars() {
        QString path = root_ + "/config/defts.tbx";
        QFile::rename(path, path + ".kept");
        Open();
        QVERIFY(!window()->CommandBars()->Built());
        QVERIFY(!toolbar()->isVisible());
        QVERIFY(!window()->menuBar()->isVisible());
        QCOMPARE(window()->frpTop()->mapTo(window(), QPoint(0, 0)).y(), 0);
        QFile::rename(path + ".kept", path);
    }

    void cleanupTestCase() {
        start_.reset();
        init();
    }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ToolbarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "toolbar_test.moc"
