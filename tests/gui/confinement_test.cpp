// Pages reach nothing but their publication: a hostile page's script fails to read local files,
// files beside the publication and a local server, while the publication's own pages, style
// sheets and pictures, and pictures in the temporary folder, still load.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "ui/client_start.h"
#include "ui/confinement/page_confinement.h"
#include "ui/page_scheme_handler.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class ConfinementTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }

    bool ShowHostilePage() {
        QString page = QStringLiteral("/hostile.htm?port=%1").arg(server_.serverPort());
        browser()->ShowGeneratedPage(library_.toStdString() + page.toStdString());
        return WaitForPage(pane(), page);
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QTcpServer server_;
    QStringList connections_;
    QString library_;
    QString outside_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        QString copy = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/pub"));
        library_ = copy + "/library";
        for (const char* name : {"hostile.htm", "hostile.css", "pictures/dot.png"}) {
            QString target = library_ + "/" + name;
            QDir().mkpath(QFileInfo(target).path());
            QVERIFY(QFile::copy(QStringLiteral(FOLIA_GUI_FIXTURES "/hostile/") + name, target));
        }
        // Files beside the publication folder, which its pages reach with "../../".
        outside_ = QFileInfo(copy).absolutePath();
        WriteFile(outside_ + "/outside.txt", "Outside the publication");
        WriteFile(outside_ + "/outside.htm",
                  "<html><body>Outside<script>parent.postMessage('outside','*')</script>"
                  "</body></html>");
        WriteFile(outside_ + "/outside.css", "#title { border-top: 5px solid rgb(1, 2, 3); }");
        QFile::remove(outside_ + "/outside.png");
        QVERIFY(QFile::copy(library_ + "/pictures/dot.png", outside_ + "/outside.png"));

        QVERIFY(QFile::link(outside_, library_ + "/linked"));

        // Anything that reaches the local server is recorded.
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->waitForReadyRead(500);
                connections_.append(QString::fromLatin1(socket->readAll().left(200)));
                socket->close();
            }
        });

        start_ = std::make_unique<folia::ui::ClientStart>();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((copy + "/pub.ezp").toStdString()));
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
    }

    void onlyPublicationFilesAreServed() {
        const QString temp = QString::fromStdString(folia::CurrentProject().TempFolder);
        const struct {
            QString url;
            bool allowed;
        } cases[] = {
            {"ezpage://" + library_ + "/intro.htm", true},
            {"file://" + library_ + "/pictures/dot.png", true},
            {"ezpage://" + temp + "/full_result0000.ezt", true},
            {"ezpage://" + library_ + "/../../outside.txt", false},
            {"ezpage://" + library_ + "/linked/outside.txt", false},
            {"file://" + library_ + "/linked/outside.png", false},
            {"ezpage:///etc/passwd", false},
            {"file:///etc/passwd", false},
            {"http://127.0.0.1/", false},
            {"https://example.org/", false},
            {"ftp://example.org/file", false},
            {"ws://127.0.0.1/", false},
            {"qrc:/page.htm", false},
            {"data:text/plain,text", true},
        };
        for (const auto& c : cases) {
            QVERIFY2(folia::ui::IsAllowedPageRequest(QUrl(c.url)) == c.allowed, qPrintable(c.url));
        }
    }

    void everyAttemptToReachOutFails() {
        QVERIFY(ShowHostilePage());
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(pane(), "document.body.getAttribute('data-done')"),
                                  QStringLiteral("1"), 30000);
        const char* attempts[] = {"fetch-file",       "xhr-file",     "frame-file",
                                  "fetch-relative",   "xhr-relative", "frame-relative",
                                  "picture-relative", "picture-link", "fetch-link",
                                  "style-relative",   "socket",       "fetch-server",
                                  "picture-server",   "window"};
        for (const char* name : attempts) {
            QString outcome = Evaluate(
                pane(),
                QStringLiteral("document.getElementById('attempt-%1').textContent").arg(name));
            QVERIFY2(outcome.startsWith("failed"), qPrintable(QString(name) + ": " + outcome));
        }
        folia::gui::Pause(300);
        QVERIFY2(connections_.isEmpty(), qPrintable(connections_.join("\n")));
        QVERIFY(pane()->url().toString().endsWith(
            QStringLiteral("/hostile.htm?port=%1").arg(server_.serverPort())));
    }

    void ownStyleSheetsPicturesAndLinksStillWork() {
        QVERIFY(ShowHostilePage());
        QCOMPARE(Evaluate(pane(),
                          "getComputedStyle(document.getElementById('title'))"
                          ".backgroundColor"),
                 QStringLiteral("rgb(10, 20, 30)"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(document.getElementById('own').naturalWidth)"),
            QStringLiteral("3"), 5000);

        // Generated pages show pictures copied to the temporary folder by their absolute path;
        // the same form of a path outside both folders shows nothing.
        QString temp = QString::fromStdString(folia::CurrentProject().TempFolder);
        QFile::remove(temp + "/copy.png");
        QVERIFY(QFile::copy(library_ + "/pictures/dot.png", temp + "/copy.png"));
        const QString add = QStringLiteral(
            "(function(){var i=document.createElement('img');i.id='%1';i.src='%2';"
            "document.body.appendChild(i);return true;})()");
        Evaluate(pane(), add.arg("temppic", temp + "/copy.png"));
        Evaluate(pane(), add.arg("elsewhere", outside_ + "/outside.png"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(document.getElementById('temppic').naturalWidth)"),
            QStringLiteral("3"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(document.getElementById('elsewhere').complete)"),
            QStringLiteral("true"), 5000);
        QCOMPARE(Evaluate(pane(), "String(document.getElementById('elsewhere').naturalWidth)"),
                 QStringLiteral("0"));

        // A web address opens outside when the reader follows a link, never when a script
        // sends the page there.
        {
            folia::gui::UrlRecorder recorder;
            QVERIFY(ClickElement(pane(), "web"));
            QTRY_COMPARE_WITH_TIMEOUT(recorder.opened.size(), 1, 10000);
            QCOMPARE(recorder.opened[0], QUrl("https://example.org/clicked"));
            folia::gui::Pause(2500);
            Evaluate(pane(), "location.href='https://example.org/scripted';true");
            folia::gui::Pause(500);
            QCOMPARE(recorder.opened.size(), 1);
            QVERIFY(pane()->url().toString().contains("/hostile.htm?port="));
        }

        // A link between pages.
        QVERIFY(ClickElement(pane(), "back"));
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        QCOMPARE(Evaluate(pane(), "document.getElementById('title').textContent"),
                 QStringLiteral("Welcome"));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ConfinementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "confinement_test.moc"
