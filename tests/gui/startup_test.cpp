// Start-up windows: the messages of the start-up order, the splash window, the progress window
// and the About window.

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include "gui_support.h"
#include "startup/startup_decision.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "support/user_folders.h"
#include "ui/client_start.h"
#include "ui/frm_about.h"
#include "ui/frm_ez_splash.h"
#include "ui/frm_wait.h"
#include "ui/page_scheme_handler.h"
#include "ui/twips.h"

namespace {

// The splash picture also serves at 276 as an existing file that is not a project file.
const std::string kSplash = FOLIA_SAMPLES "/demo/config/ezsplash.ezh";
const std::string kWaitPicture = FOLIA_SAMPLES "/demo/config/pwimg.ezh";

}  // namespace

// Drives the start-up order through ClientStart::Run, with a go-file in the user's config folder
// and a recording chooser. It also checks the splash, wait and About windows directly.
class StartupTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    // What the start window was asked with, and the publication it answers ("" cancels).
    QStringList chooserAsked_;
    // Nothing in this class assigns a value here, so every chooser call cancels and each run ends
    // with exit code 1.
    std::string chooserAnswer_;

    // Runs the start-up order with a go-file and a command line; returns the exit code.
    int RunWithGoFile(const std::string& goFile, const std::string& commandLine = {}) {
        // The go-file lives in the config folder of the environment's user folders. An empty
        // goFile deletes it, so the run sees none.
        folia::UserFolders folders = folia::UserFolders::FromEnvironment();
        folders.Ensure();
        std::string path = folia::JoinPath(folders.config, "clientgo.ezg");
        if (goFile.empty()) {
            folia::DeleteFile(path, true);
        } else {
            folia::WriteFileAtomically(path, goFile);
        }
        // Each run gets a fresh ClientStart, so no state carries over between cases.
        folia::ui::ClientStart start;
        // The chooser records each message it is asked with. The lambda captures this and is used
        // only during Run.
        start.SetPublicationChooser([this](const std::string& message) {
            chooserAsked_.append(QString::fromStdString(message));
            return chooserAnswer_;
        });
        return start.Run(commandLine);
    }

  private slots:
    void initTestCase() { messages_ = std::make_unique<folia::gui::MessageCatcher>(); }

    void startUpMessagesEndTheRun() {
        struct Case {
            std::string goFile;
            std::string commandLine;
            QString message;  // "title|text", empty for none
            QString asked;    // what the start window says when it asks for a publication
        };
        const QString noProject = QString::fromUtf8(folia::kNoProjectMessage);
        // Traces: with no go-file and no argument, the chooser is asked with kNoProjectMessage. A
        // go-file naming a missing project, or holding "locateProject", shows the CD-ROM message
        // and never asks. A missing command-line path asks, naming the path. "-upgrade" behaves as
        // no project.
        const Case cases[] = {
            {"", "", "", noProject},
            {"/no/such/project.ezp\r\n", "",
             "No CD-ROM...|Could not find library files. Please check CD-ROM is inserted.", ""},
            {"locateProject\r\n", "",
             "No CD-ROM...|Could not find library files. Please check CD-ROM is inserted.", ""},
            // A path that is not there shows the start window saying so.
            {"", "/no/such/file.ezp", "", "The project file /no/such/file.ezp does not exist."},
            {"", "-upgrade", "", noProject},
        };
        for (const auto& c : cases) {
            messages_->messages.clear();
            chooserAsked_.clear();
            QCOMPARE(RunWithGoFile(c.goFile, c.commandLine), 1);
            // An empty asked field means the chooser must not be called at all.
            QCOMPARE(chooserAsked_, c.asked.isEmpty() ? QStringList{} : QStringList{c.asked});
            if (c.message.isEmpty()) {
                QVERIFY(messages_->messages.isEmpty());
            } else {
                QCOMPARE(messages_->messages, QStringList{c.message});
            }
        }
        // A file that is there but is no project file is named in the message.
        messages_->messages.clear();
        QCOMPARE(RunWithGoFile("", kSplash), 1);
        QCOMPARE(messages_->messages.size(), 1);
        QVERIFY2(messages_->messages[0].contains(QString::fromStdString(kSplash)),
                 qPrintable(messages_->messages[0]));
    }

    void ignoredEngineCheckIsAnnounced() {
        messages_->messages.clear();
        // The check is switched back off before the message assertions, so the following runs do
        // not gain the announcement.
        folia::ReaderSettings::Instance().Set("ie", "ignorecheck", "true");
        // With no go-file the run shows no message box of its own, as in the first case above, so
        // the single message is the announcement.
        QCOMPARE(RunWithGoFile(""), 1);
        folia::ReaderSettings::Instance().Set("ie", "ignorecheck", "false");
        QCOMPARE(messages_->messages.size(), 1);
        QCOMPARE(messages_->messages[0],
                 QStringLiteral("Folia Reader|Ignoring Internet Explorer. Software may not be "
                                "stable."));
    }

    void splashFillsTheScreenWithItsColour() {
        folia::ui::frmEZsplash splash;
        folia::ui::SplashOptions options;
        // A 3-second duration gives a 3000 ms close timer. The fill "FF0000" gives QColor(255, 0,
        // 0).
        options.durationSeconds = 3;
        options.fill = "FF0000";
        QVERIFY(splash.Prepare(kSplash, options));
        QVERIFY(splash.FullScreenFill());
        QCOMPARE(splash.FillColour(), QColor(255, 0, 0));
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(splash.geometry(), screen);
        QLabel* picture = splash.Picture();
        // The picture is centred on the screen: for example, a 1920-pixel-wide screen and a
        // 400-pixel-wide picture give x = 760.
        QCOMPARE(picture->pos(), QPoint((screen.width() - picture->width()) / 2,
                                        (screen.height() - picture->height()) / 2));
        QCOMPARE(splash.CloseTimer().interval(), 3000);
        // Without a fill the window is the picture, centred.
        folia::ui::frmEZsplash plain;
        // The same options are reused with only the fill removed, so the duration stays at 3
        // seconds.
        options.fill.clear();
        QVERIFY(plain.Prepare(kSplash, options));
        QVERIFY(!plain.FullScreenFill());
        QCOMPARE(plain.size(), plain.Picture()->size());
        // A missing picture shows nothing.
        folia::ui::frmEZsplash none;
        QVERIFY(!none.Prepare("/no/such/picture.ezh", options));
    }

    void splashClosesInItsThreeWays() {
        // The timer.
        {
            folia::ui::frmEZsplash splash;
            folia::ui::SplashOptions options;
            options.durationSeconds = 1;
            QElapsedTimer clock;
            clock.start();
            // ShowSplash returns only once the window has closed. The 100 ms slack under one
            // second allows for timer granularity.
            splash.ShowSplash(kSplash, options);
            QVERIFY(clock.elapsed() >= 900);
            QVERIFY(!splash.isVisible());
        }
        // A click on the picture, when allowed; Esc, when the project came from the command line.
        struct Case {
            bool allowClick;
            bool commandLine;
            bool click;  // else Esc
            bool closes;
        };
        // Clicking closes the splash only when clicks are allowed. Esc closes it only when the
        // project came from the command line, even if clicks are allowed.
        const Case cases[] = {
            {true, false, true, true},
            {false, false, true, false},
            {false, true, false, true},
            {true, false, false, false},
        };
        for (const auto& c : cases) {
            folia::ui::frmEZsplash splash;
            folia::ui::SplashOptions options;
            // A 30-second duration keeps the timer from closing the splash during the check, so
            // any close comes from the click or the key.
            options.durationSeconds = 30;
            options.allowClick = c.allowClick;
            options.openedFromCommandLine = c.commandLine;
            QVERIFY(splash.Prepare(kSplash, options));
            splash.show();
            if (c.click) {
                QTest::mouseClick(splash.Picture(), Qt::LeftButton);
            } else {
                // Esc is sent as a key release straight to the dialog, with no window focus
                // needed.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&splash, &release);
            }
            // Accepted is the result this test reads as closed by the click or Esc.
            QCOMPARE(splash.result() == QDialog::Accepted, c.closes);
        }
        // A splash that could never close lets Esc close it.
        folia::ui::frmEZsplash stuck;
        folia::ui::SplashOptions options;
        QVERIFY(stuck.Prepare(kSplash, options));
        QVERIFY(stuck.EscapeCloses());
    }

    void progressWindowShowsItsPictureAndText() {
        folia::ui::frmWait wait;
        QCOMPARE(wait.windowTitle(), QStringLiteral("Please Wait..."));
        auto* text = wait.findChild<QLabel*>("lblText");
        QVERIFY(text);
        // The label's geometry before any picture is set is the baseline for the shifts checked
        // below.
        const QRect plain = text->geometry();
        wait.SetPictureFile(kWaitPicture);
        QVERIFY(wait.findChild<QLabel*>("imgPicture")->isVisibleTo(&wait));
        QCOMPARE(wait.findChild<QLabel*>("imgPicture")->geometry().size(),
                 QSize(folia::ui::TwipsToPixels(2000), folia::ui::TwipsToPixels(800)));
        // With a picture the text moves right by 500 twips and narrows by 1000, that is 500 twips
        // on each side.
        QCOMPARE(text->x(), plain.x() + folia::ui::TwipsToPixels(500));
        QCOMPARE(text->width(), plain.width() - folia::ui::TwipsToPixels(1000));

        // WaitText is a shared default: ShowWait("") falls back to it, while a non-empty argument
        // replaces it for that call.
        folia::ui::frmWait::WaitText() = "Loading the index";
        wait.ShowWait("");
        QCOMPARE(wait.Text(), QStringLiteral("Loading the index"));
        wait.ShowWait("Building Results...");
        QCOMPARE(wait.Text(), QStringLiteral("Building Results..."));
        QVERIFY(wait.isVisible());
        wait.HideWait();
        QVERIFY(!wait.isVisible());
    }

    void aboutWindowShowsTheVersion() {
        auto* about = new folia::ui::frmAbout();
        about->show();
        QCOMPARE(about->findChild<QLabel*>("lblVersion")->text(),
                 QStringLiteral("version " FOLIA_VERSION));
        // The recorder collects the URLs the labels open. Emitting linkActivated with an empty
        // string shows that each label opens its own address regardless of link text: first https,
        // then mailto.
        folia::gui::UrlRecorder recorder;
        emit about->WebLabel()->linkActivated(QString());
        emit about->MailLabel()->linkActivated(QString());
        QCOMPARE(recorder.opened.size(), 2);
        QCOMPARE(recorder.opened[0].scheme(), QStringLiteral("https"));
        QCOMPARE(recorder.opened[1].scheme(), QStringLiteral("mailto"));
        about->close();
    }
};

// As in the other GUI tests, schemes are registered and the context attribute is set before
// QApplication exists.
int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
