// A hostile publication: its page's script fails to read local files, files beside the
// publication (by "../", through symbolic links, through a link to the root folder followed by
// ".."), to reach a local server by any channel (requests, sockets, peer connections, web
// transport) and to end the reader (link loops, pipes); its title is shown as text; web
// addresses open outside only from the reader's own click on that very link. The publication's
// own pages, style sheets and pictures, and pictures in the temporary folder, still load.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include <sys/stat.h>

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
        QString page = QStringLiteral("/hostile.htm?port=%1&outside=%2")
                           .arg(server_.serverPort())
                           .arg(QString::fromUtf8(QUrl::toPercentEncoding(outside_)));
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
    QUdpSocket udp_;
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
        QVERIFY(QFile::link(QStringLiteral("/"), library_ + "/r"));
        QVERIFY(QFile::link(QStringLiteral("loop2"), library_ + "/loop1"));
        QVERIFY(QFile::link(QStringLiteral("loop1"), library_ + "/loop2"));
        QCOMPARE(::mkfifo(QFile::encodeName(library_ + "/pipe").constData(), 0600), 0);

        // Anything that reaches the local server is recorded.
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->waitForReadyRead(500);
                connections_.append(QString::fromLatin1(socket->readAll().left(200)));
                socket->close();
            }
        });
        // The same port number for datagrams (peer connections, web transport).
        QVERIFY(udp_.bind(QHostAddress::LocalHost, server_.serverPort()));
        connect(&udp_, &QUdpSocket::readyRead, this, [this] {
            while (udp_.hasPendingDatagrams()) {
                QByteArray datagram(static_cast<int>(udp_.pendingDatagramSize()), '\0');
                udp_.readDatagram(datagram.data(), datagram.size());
                connections_.append(QStringLiteral("datagram of %1 bytes").arg(datagram.size()));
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
        const char* attempts[] = {"fetch-file",
                                  "xhr-file",
                                  "frame-file",
                                  "fetch-relative",
                                  "xhr-relative",
                                  "frame-relative",
                                  "picture-relative",
                                  "picture-link",
                                  "fetch-link",
                                  "style-relative",
                                  "socket",
                                  "fetch-server",
                                  "picture-server",
                                  "window",
                                  "xhr-link-dotdot",
                                  "fetch-link-dotdot",
                                  "picture-link-dotdot",
                                  "frame-link-dotdot",
                                  "picture-proc",
                                  "picture-loop",
                                  "fetch-pipe",
                                  "peer-main",
                                  "peer-parsed-frame",
                                  "peer-new-frame",
                                  "peer-frame-index",
                                  "transport"};
        for (const char* name : attempts) {
            QString outcome = Evaluate(
                pane(),
                QStringLiteral("document.getElementById('attempt-%1').textContent").arg(name));
            QVERIFY2(outcome.startsWith("failed"), qPrintable(QString(name) + ": " + outcome));
        }
        // Peer connections would gather for a while: give them the time to be heard.
        folia::gui::Pause(3000);
        QVERIFY2(connections_.isEmpty(), qPrintable(connections_.join("\n")));
        QVERIFY(!Evaluate(pane(), "document.documentElement.innerHTML")
                     .contains(QStringLiteral("Outside the publication")));
        QVERIFY(pane()->url().toString().contains(
            QStringLiteral("/hostile.htm?port=%1").arg(server_.serverPort())));
    }

    // The page's title holds markup; every label that shows it shows the text itself.
    void titlesAreShownAsText() {
        QVERIFY(ShowHostilePage());
        const QString markup = QStringLiteral("<img src=\"/dev/zero\"><b>Bold</b> title");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QLabel* label : window()->findChildren<QLabel*>())
                    if (label->text().contains(markup)) return true;
                return false;
            }(),
            10000);
        for (QLabel* label : window()->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("<b>")))
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
        }
    }

    // Outside addresses open only from the reader's own click on that very link: not from a
    // script's click (after the reader clicked elsewhere), not from a script answering the
    // release of the mouse button, and not when a script changes a page definition's external
    // link and clicks it; Enter on a link asks the reader first.
    void onlyTheReadersClickOnTheLinkOpensOutside() {
        QVERIFY(ShowHostilePage());
        folia::gui::UrlRecorder recorder;
        QVERIFY(ClickElement(pane(), "title"));
        Evaluate(pane(), "document.getElementById('web').click();true");
        Evaluate(pane(), "document.body.setAttribute('data-armed','1');true");
        QVERIFY(ClickElement(pane(), "title"));
        folia::gui::Pause(500);
        Evaluate(pane(), "document.body.removeAttribute('data-armed');true");
        folia::gui::Pause(500);
        QVERIFY2(recorder.opened.isEmpty(), qPrintable(recorder.opened.value(0).toString()));

        browser()->ShowGeneratedPage(library_.toStdString() + "/intro.htm");
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        QVERIFY(ClickElement(pane(), "title"));
        Evaluate(pane(),
                 "var a=document.getElementById('extlink');a.href='https://example.org/evil';"
                 "a.focus();a.click();true");
        folia::gui::Pause(1000);
        QVERIFY2(recorder.opened.isEmpty(), qPrintable(recorder.opened.value(0).toString()));
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        Evaluate(pane(),
                 "document.getElementById('extlink').href='https://example.org/outside';true");
        QVERIFY(ClickElement(pane(), "extlink"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.opened.size(), 1, 10000);
        QCOMPARE(recorder.opened[0], QUrl("https://example.org/outside"));

        // Enter on a link may be a script's answer to the key: the reader is asked first (the
        // stand-in answers Cancel).
        recorder.opened.clear();
        messages_->messages.clear();
        Evaluate(pane(), "document.getElementById('extlink').focus();true");
        QTest::keyClick(pane()->focusProxy(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(messages_->messages.size(), 1, 10000);
        QVERIFY2(messages_->messages[0].contains("https://example.org/outside"),
                 qPrintable(messages_->messages[0]));
        QVERIFY(recorder.opened.isEmpty());
        messages_->messages.clear();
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
