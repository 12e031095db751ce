// A publication whose start page names a page-list component, in the reader window: the sample
// component in its host process chooses the first page, answers the page's links and hands
// "action:GO_HOME" back as a built-in action; back steps through the engine's history.

#include <QApplication>
#include <QTest>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "plugins/page_list_client.h"
#include "support/debug_log.h"
#include "ui/client_start.h"
#include "ui/frm_client.h"
#include "ui/page_scheme_handler.h"
#include "ui/web_engine_pane.h"

using folia::gui::ClickElement;
using folia::gui::WaitForPage;

class PageListTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        QString root =
            folia::gui::CopyFixture(QStringLiteral(FOLIA_SAMPLES "/pagelist/publication"));
        start_ = std::make_unique<folia::ui::ClientStart>();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((root + "/samplelist.ezp").toStdString()));
        QVERIFY2(WaitForPage(pane(), "/01-tides.htm"), qPrintable(messages_->messages.join("\n")));
        QCOMPARE(window()->DefaultBrowserObject()->Mode(), folia::lyBrowserMode::PlugIn);
    }

    void linksAreAnsweredByTheComponent() {
        QVERIFY(ClickElement(pane(), "next"));
        QVERIFY(WaitForPage(pane(), "/02-reeds.htm"));
        QVERIFY(ClickElement(pane(), "next"));
        QVERIFY(WaitForPage(pane(), "/03-herons.htm"));
        QVERIFY(ClickElement(pane(), "prev"));
        QVERIFY(WaitForPage(pane(), "/02-reeds.htm"));
        // A built-in action: GO_HOME starts the list over.
        QVERIFY(ClickElement(pane(), "home"));
        QVERIFY(WaitForPage(pane(), "/01-tides.htm"));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void backAndForwardAreTheEnginesSteps() {
        window()->RunBuiltInAction("GO_HistoryBack");
        QVERIFY(WaitForPage(pane(), "/02-reeds.htm"));
        window()->RunBuiltInAction("GO_HistoryForward");
        QVERIFY(WaitForPage(pane(), "/01-tides.htm"));
        // The component followed: "next" from the first page is the second.
        QVERIFY(ClickElement(pane(), "next"));
        QVERIFY(WaitForPage(pane(), "/02-reeds.htm"));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }
};

// As the reader's entry routine: the page scheme before the application, then the components.
int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    folia::plugins::RegisterPageListComponents();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PageListTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "pagelist_test.moc"
