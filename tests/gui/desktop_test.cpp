// The reader's own desktop commands: the start window without a project, File > Open and the
// recent list, resuming a publication where it was left (leaf, layout, zoom), zoom kept per
// publication, the status bar's place in the reading order, dark pages, and the reader's own
// layout for a publication without frame set and layout set files.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "search/full_text_search.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "startup/recent_publications.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "support/user_folders.h"
#include "ui/client_start.h"
#include "ui/desktop/desktop_color_scheme.h"
#include "ui/desktop/publication_chooser.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/page_scheme_handler.h"

using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class DesktopTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QString pub_;   // a copy of the small publication
    QString demo_;  // a copy of the demo

    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }
    folia::ui::ReaderDesktop* desktop() { return window()->Desktop(); }

    // Opens a publication in a fresh reader and waits for the page named.
    void Open(const QString& project, const QString& page) {
        Close();
        start_ = std::make_unique<folia::ui::ClientStart>();
        QVERIFY(start_->OpenProject(project.toStdString()));
        QVERIFY(WaitForPage(pane(), page));
        // The page a resume asks for comes after the first one.
        folia::gui::Pause(300);
        QVERIFY(!pane()->Loading());
    }
    void Close() {
        if (start_ && window()) window()->close();
        start_.reset();
    }
    // Runs the start-up order without a project and go-file, the start window answering.
    int RunWithoutProject(const std::string& answer, QStringList& asked,
                          const std::string& commandLine = {}) {
        folia::UserFolders folders = folia::UserFolders::FromEnvironment();
        folia::DeleteFile(folia::JoinPath(folders.config, "clientgo.ezg"), true);
        start_ = std::make_unique<folia::ui::ClientStart>();
        start_->SetPublicationChooser([&asked, answer](const std::string& message) {
            asked.append(QString::fromStdString(message));
            return answer;
        });
        // The window's event loop ends once its first page has loaded.
        QTimer closer;
        closer.setInterval(100);
        connect(&closer, &QTimer::timeout, [this] {
            if (window() && window()->isVisible() && pane() && pane()->LoadsFinished() > 0) {
                window()->close();
            }
        });
        closer.start();
        return start_->Run(commandLine);
    }

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        pub_ = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/pub")) + "/pub.ezp";
        demo_ = folia::gui::CopyDemo() + "/demo.ezp";
        folia::ReaderSettings::Instance().Set("Reader", "Resume", "true");
        folia::ReaderSettings::Instance().Set("Reader", "DarkPages", "false");
    }

    void withoutAProjectTheStartWindowAsks() {
        QStringList asked;
        QCOMPARE(RunWithoutProject("", asked), 1);
        QCOMPARE(asked, QStringList{QString::fromUtf8(folia::kNoProjectMessage)});
        QVERIFY(messages_->messages.isEmpty());
        asked.clear();
        RunWithoutProject(pub_.toStdString(), asked);
        QCOMPARE(asked.size(), 1);
        QVERIFY(window() != nullptr);
        // The publication opened goes first on the recent list.
        std::vector<std::string> recent = folia::ui::RecentPublicationsList();
        QVERIFY(!recent.empty());
        QCOMPARE(recent[0], folia::ProjectIdentity(pub_.toStdString()));
        Close();
    }

    void aFolderArgumentOpensItsProjectFile() {
        QStringList asked;
        const QString folder = QFileInfo(pub_).absolutePath();
        RunWithoutProject({}, asked, folder.toStdString());
        QVERIFY(asked.isEmpty());
        QVERIFY(window() != nullptr);
        QCOMPARE(QString::fromStdString(folia::CurrentProject().ProjectFile), pub_);
        Close();
        // Beside a second project file the reader is asked which one.
        QVERIFY(QFile::copy(pub_, folder + "/second.ezp"));
        RunWithoutProject(pub_.toStdString(), asked, folder.toStdString());
        QFile::remove(folder + "/second.ezp");
        QCOMPARE(asked, QStringList{QStringLiteral("The folder %1 holds several publications. "
                                                   "Choose one:")
                                        .arg(folder)});
        QVERIFY(window() != nullptr);
        Close();
    }

    void startWindowOffersTheRecentPublications() {
        folia::ui::PublicationChooser chooser(folia::kNoProjectMessage,
                                              {"/no/such/gone.ezp", pub_.toStdString()});
        QListWidget* list = chooser.RecentList();
        QCOMPARE(list->count(), 2);
        // A publication that is gone cannot be chosen; the newest one there is chosen already.
        QVERIFY(!(list->item(0)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(list->currentRow(), 1);
        // Publications are listed by their titles, their folders in the tool tips.
        QCOMPARE(list->item(1)->text(), QStringLiteral("Window Test"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("gone"));
        QVERIFY(list->item(1)->toolTip().contains(QFileInfo(pub_).absolutePath()));
        emit list->itemActivated(list->item(1));
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.Chosen(), pub_.toStdString());
    }

    void fileOpenClosesThisPublicationForTheOther() {
        Open(pub_, "/intro.htm");
        // The reader's File and View menus come before the publication's.
        QList<QAction*> menus = window()->menuBar()->actions();
        QVERIFY(menus.size() >= 2);
        QCOMPARE(menus[0]->menu(), desktop()->FileMenu());
        QCOMPARE(menus[1]->menu(), desktop()->ViewMenu());
        QStringList started;
        desktop()->SetOpenHook([&started](const std::string& file) {
            started.append(QString::fromStdString(file));
            return true;
        });
        // The same publication stays open as it is.
        QVERIFY(desktop()->OpenPublication(pub_.toStdString()));
        QVERIFY(started.isEmpty());
        QVERIFY(!window()->tmrQuit().isActive());
        // A missing one is named and dropped from the list.
        messages_->messages.clear();
        QVERIFY(!desktop()->OpenPublication("/no/such/book.ezp"));
        QCOMPARE(messages_->messages,
                 QStringList{"Folia Reader|The project file /no/such/book.ezp does not exist."});
        // Another one: a fresh reader starts on it and this window closes.
        QVERIFY(desktop()->OpenPublication(demo_.toStdString()));
        QCOMPARE(started, QStringList{demo_});
        QTRY_VERIFY(!window()->isVisible());
        // The demo has File and View menus of its own: they take the reader's entries.
        Open(demo_, "/welcome.htm");
        QStringList titles;
        for (QAction* menu : window()->menuBar()->actions()) {
            titles.append(menu->text().remove(QLatin1Char('&')));
        }
        QCOMPARE(titles.count(QStringLiteral("File")), 1);
        QCOMPARE(titles.count(QStringLiteral("View")), 1);
        // The bar starts with File: Open and Open Recent first, Exit last.
        QCOMPARE(titles.indexOf("File"), 0);
        QMenu* file = window()->menuBar()->actions()[0]->menu();
        QList<QAction*> fileEntries = file->actions();
        QVERIFY(fileEntries.size() > 3);
        QCOMPARE(fileEntries[0], desktop()->FileMenu()->actions().first());
        QCOMPARE(fileEntries[1]->menu(), desktop()->RecentMenu());
        QCOMPARE(fileEntries.last()->data().toString(), QStringLiteral("DO_QUIT"));
        // Open Recent lists the publications opened, the newest first, by their titles, with
        // their folders as tool tips.
        emit desktop()->RecentMenu()->aboutToShow();
        QList<QAction*> entries = desktop()->RecentMenu()->actions();
        QVERIFY(entries.size() >= 2);
        QCOMPARE(entries[0]->text(), QStringLiteral("Salt Marsh Birds"));
        QCOMPARE(entries[1]->text(), QStringLiteral("Window Test"));
        QVERIFY2(entries[1]->toolTip().contains(QFileInfo(pub_).absolutePath()),
                 qPrintable(entries[1]->toolTip()));
        Close();
    }

    void resumesWhereTheReaderLeftIt() {
        Open(pub_, "/intro.htm");
        QLabel* place = desktop()->PositionLabel();
        QCOMPARE(place->text(), QStringLiteral("Welcome \u2014 1 of 3"));
        browser()->actionMoveInSpine("next");
        browser()->actionMoveInSpine("next");
        QVERIFY(WaitForPage(pane(), "/third.htm"));
        QTRY_COMPARE(place->text(), QStringLiteral("Third page \u2014 3 of 3"));
        window()->ChangeLayout("ly2");
        desktop()->Zoom(1);
        desktop()->Zoom(1);
        QCOMPARE(desktop()->ZoomFactor(), 1.25);
        Close();

        // A restart opens the last leaf, layout and zoom.
        Open(pub_, "/third.htm");
        QCOMPARE(QString::fromStdString(browser()->ShownLeaf()->ID()), QStringLiteral("3"));
        QCOMPARE(QString::fromStdString(window()->CurrentLayout()->ID()), QStringLiteral("ly2"));
        QCOMPARE(window()->tabLayouts()->currentIndex(), 1);
        QCOMPARE(pane()->zoomFactor(), 1.25);
        QTRY_COMPARE(desktop()->PositionLabel()->text(),
                     QStringLiteral("Third page \u2014 3 of 3"));

        // The zoom is the publication's own: the other one keeps its size.
        Open(demo_, "/welcome.htm");
        QCOMPARE(pane()->zoomFactor(), 1.0);
        desktop()->Zoom(-1);
        QCOMPARE(pane()->zoomFactor(), 0.9);
        Close();
        Open(pub_, "/third.htm");
        QCOMPARE(pane()->zoomFactor(), 1.25);
        // Ctrl+wheel on the page zooms too.
        QWidget* target = pane()->focusProxy() ? pane()->focusProxy() : pane();
        QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(target, &wheel);
        QCOMPARE(pane()->zoomFactor(), 1.5);

        // With resuming off the publication starts as published.
        desktop()->SetResumeEnabled(false);
        Close();
        Open(pub_, "/intro.htm");
        QCOMPARE(QString::fromStdString(browser()->ShownLeaf()->ID()), QStringLiteral("1"));
        QCOMPARE(pane()->zoomFactor(), 1.0);
        desktop()->SetResumeEnabled(true);
        Close();
    }

    void recentSearchesAreKeptPerPublication() {
        Open(demo_, "/welcome.htm");
        folia::FullTextSearchComponent().SetRecentSearches({{"heron", ""}, {"salt marsh", ""}});
        Close();
        Open(pub_, "/intro.htm");
        QCOMPARE(folia::FullTextSearchComponent().rs_Length(), -1L);
        Close();
        Open(demo_, "/welcome.htm");
        QCOMPARE(folia::FullTextSearchComponent().rs_Length(), 1L);
        QCOMPARE(folia::FullTextSearchComponent().rs_CritData(1), std::string("salt marsh"));
        Close();
    }

    void darkPagesAreDrawnDarkAndRemembered() {
        Open(pub_, "/intro.htm");
        auto background = [this] {
            return Evaluate(pane(), "getComputedStyle(document.documentElement).filter");
        };
        QCOMPARE(background(), QStringLiteral("none"));
        desktop()->SetDarkPages(true);
        QTRY_VERIFY(background().contains(QStringLiteral("invert")));
        // Pages loaded later are dark too, and so is the next reader.
        browser()->actionMoveInSpine("next");
        QVERIFY(WaitForPage(pane(), "/second.htm"));
        QTRY_VERIFY(background().contains(QStringLiteral("invert")));
        Close();
        Open(pub_, "/second.htm");
        QVERIFY(desktop()->DarkPages());
        QTRY_VERIFY(background().contains(QStringLiteral("invert")));
        desktop()->SetDarkPages(false);
        QTRY_COMPARE(background(), QStringLiteral("none"));
        Close();
    }

    void printingShowsThePageAsPublishedWhileTheScreenStaysDark() {
        folia::ReaderSettings::Instance().Set("Reader", "Resume", "false");
        Open(pub_, "/intro.htm");
        desktop()->SetDarkPages(true);
        QTRY_VERIFY(Evaluate(pane(), "getComputedStyle(document.documentElement).filter")
                        .contains(QStringLiteral("invert")));
        // What printing and the print preview draw, printed to a PDF file.
        const QString pdf = QDir::temp().filePath(QStringLiteral("folia-dark-print.pdf"));
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pane()->PrintPage(&printer);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QImage page = document.render(0, QSize(200, 280));
        QVERIFY(!page.isNull());
        // The paper and the heading's text: light paper, dark text, as the page is published.
        QVERIFY(page.pixelColor(4, 4).lightness() > 240);
        int darkest = 255;
        for (int y = 0; y < page.height() / 3; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                darkest = std::min(darkest, page.pixelColor(x, y).lightness());
            }
        }
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
        // The screen stays dark.
        QVERIFY(Evaluate(pane(), "getComputedStyle(document.documentElement).filter")
                    .contains(QStringLiteral("invert")));
        desktop()->SetDarkPages(false);
        QFile::remove(pdf);
        Close();
    }

    void statusBarNamesOtherPagesByTitleOrFileName() {
        QCOMPARE(folia::ui::ShownPageTitle(QStringLiteral(" Results "),
                                           QUrl(QStringLiteral("ezpage:/t/full_result_1.htm"))),
                 QStringLiteral("Results"));
        QCOMPARE(folia::ui::ShownPageTitle(QStringLiteral("ezpage:/t/full_result_1.htm"),
                                           QUrl(QStringLiteral("ezpage:/t/full_result_1.htm"))),
                 QStringLiteral("full_result_1.htm"));
        QCOMPARE(folia::ui::ShownPageTitle(QString(), QUrl(QStringLiteral("ezpage:/a/b%20c.htm"))),
                 QStringLiteral("b c.htm"));
        const QString library = QFileInfo(pub_).absolutePath() + "/library/";
        QFile untitled(library + "untitled.htm");
        QVERIFY(untitled.open(QIODevice::WriteOnly));
        untitled.write("<!DOCTYPE html><html><body><p>No title here.</p></body></html>");
        untitled.close();
        Open(pub_, "/intro.htm");
        QLabel* place = desktop()->PositionLabel();
        // Pages of the library outside the spine, one without a title.
        Evaluate(pane(), "location.href='untitled.htm'");
        QVERIFY(WaitForPage(pane(), "/untitled.htm"));
        QTRY_COMPARE(place->text(), QStringLiteral("untitled.htm"));
        Evaluate(pane(), "location.href='plain.htm'");
        QVERIFY(WaitForPage(pane(), "/plain.htm"));
        QTRY_COMPARE(place->text(), QStringLiteral("Plain"));
        Close();
        QFile::remove(library + "untitled.htm");
        folia::ReaderSettings::Instance().Set("Reader", "Resume", "true");
    }

    void windowControlsFollowTheColourScheme() {
        Open(demo_, "/welcome.htm");
        const QPalette platform = QApplication::palette();
        const QString platformStyle = QApplication::style()->name();
        folia::ui::DesktopColorScheme& scheme = folia::ui::ApplicationColorScheme();
        auto use = [&scheme](const char* choice) {
            folia::ReaderSettings::Instance().Set("Reader", "ColorScheme", choice);
            scheme.Refresh();
            QCoreApplication::processEvents();
        };
        use("dark");
        QCOMPARE(scheme.Current(), folia::ColorScheme::Dark);
        QVERIFY(folia::ui::DarkColorSchemeApplied());
        // The window, its menus, tree, status bar and toolbar: dark ground, light text.
        for (QWidget* widget :
             std::initializer_list<QWidget*>{window(), desktop()->ViewMenu(), window()->tvSpine(),
                                             window()->statusBar(), window()->Toolbar()}) {
            const QPalette p = widget->palette();
            QVERIFY2(p.color(QPalette::Window).lightness() < 80, widget->metaObject()->className());
            QVERIFY(p.color(QPalette::WindowText).lightness() > 200);
            QVERIFY(p.color(QPalette::Base).lightness() < 80);
            QVERIFY(p.color(QPalette::Text).lightness() > 200);
        }
        const QPalette dark = QApplication::palette();
        // Links and disabled text stay readable on the dark ground.
        QVERIFY(dark.color(QPalette::Link).lightness() > 150);
        const int disabled = dark.color(QPalette::Disabled, QPalette::Text).lightness();
        QVERIFY(disabled > dark.color(QPalette::Window).lightness() + 50);
        QVERIFY(disabled < dark.color(QPalette::Active, QPalette::Text).lightness() - 50);
        folia::gui::SaveScreenshot(window(), "desktop_dark_controls");

        use("light");
        QCOMPARE(scheme.Current(), folia::ColorScheme::Light);
        QCOMPARE(QApplication::style()->name(), platformStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window), platform.color(QPalette::Window));
        QCOMPARE(window()->palette().color(QPalette::WindowText),
                 platform.color(QPalette::WindowText));
        // The publisher's toolbar colour is back.
        QVERIFY(window()->Toolbar()->palette().isBrushSet(QPalette::Active, QPalette::Window));
        folia::ReaderSettings::Instance().Set("Reader", "ColorScheme", "");
        Close();
    }

    void withoutFrameAndLayoutFilesTheReadersOwnLayoutIsUsed() {
        QString folder = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/pub"));
        QVERIFY(QFile::remove(folder + "/config/deffset.ezh"));
        QVERIFY(QFile::remove(folder + "/config/deflyset.ezh"));
        Open(folder + "/pub.ezp", "/intro.htm");
        QCOMPARE(window()->FramePaneCount(), 2);
        QVERIFY(window()->tvSpine()->isVisible());
        QCOMPARE(window()->tvSpine()->parentWidget(), window()->frpFrame(1));
        // The tree on the left quarter, the page beside it, both as high as the work area.
        QRect tree = window()->frpFrame(1)->geometry();
        QRect page = window()->frpFrame(0)->geometry();
        QCOMPARE(tree.left(), 0);
        QVERIFY(page.left() >= tree.right());
        QVERIFY(page.width() > 2 * tree.width());
        QCOMPARE(page.height(), window()->frpTop()->height());
        QCOMPARE(window()->tabLayouts()->count(), 2);
        QVERIFY(window()->width() > 400 && window()->height() > 300);
        QString log = QString::fromStdString(folia::ffgetFileAsString(
            folia::JoinPath(folia::UserFolders::FromEnvironment().state, "debug.log")));
        QVERIFY2(log.contains(QStringLiteral("No frame set file")), qPrintable(log.right(400)));
        folia::gui::SaveScreenshot(window(), "desktop_own_layout");
        Close();
    }

    void cleanupTestCase() { Close(); }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "desktop_test.moc"
