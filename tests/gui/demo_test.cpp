// The demo publication in the reader window: the default leaf, the database search page with its
// results, detail views and paging, a page that lacks a form element, and closing.

#include <QApplication>
#include <QFile>
#include <QTest>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "dbpages/ez_result_paging.h"
#include "gui_support.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::ResultsLine;
using folia::gui::WaitForPage;

// The slots run in declaration order on one window opened in initTestCase. Each starts from the
// state the previous one left, and the last one closes the window.
class DemoTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* mainPane() { return window()->wbStandard(0); }
    // The demo has two standard panes: index 0 reads, index 1 holds the search page.
    folia::ui::WebEnginePane* searchPane() { return window()->wbStandard(1); }
    // The browser object tied to the search pane. Its Results() holds the paging checked below.
    folia::lyBrowserObject* searchBrowser() { return window()->BrowserByAssocIndex(1); }

    // Submits the search pane's form. The toolbar test instead submits the form in the reading
    // pane directly.
    bool SubmitSearch() { return folia::gui::SubmitSearchForm(searchPane()); }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    // The demo copy's folder. The signature written when the window closes lands in this copy.
    QString root_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        // A copy, because the last test deletes and rewrites a file of the publication.
        root_ = folia::gui::CopyDemo();
        start_ = std::make_unique<folia::ui::ClientStart>();
        // The log goes to this ClientStart's state folder, so ClientStart is made before the log
        // and before OpenProject.
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((root_ + "/demo.ezp").toStdString()));
    }

    void opensOnTheDefaultLeaf() {
        QVERIFY(window()->isVisible());
        QVERIFY(WaitForPage(mainPane(), "/welcome.htm"));
        folia::lyBrowserObject* main = window()->DefaultBrowserObject();
        // The spine has a current node, and the leaf shown is the one marked as default.
        QVERIFY(main->SpineCurrent() != nullptr);
        QVERIFY(main->CurrentLeaf()->DefaultLeaf());
        QVERIFY(window()->tvSpine()->isVisible());
        // The spine tree's first item has children, so the tree was filled, not only shown.
        QVERIFY(window()->tvSpine()->topLevelItem(0)->childCount() > 0);
        QCOMPARE(window()->windowTitle(), QStringLiteral("Salt Marsh Birds - a field guide"));
        QVERIFY(WaitForPage(searchPane(), "/db_search.htm"));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
        // The toolbar's buttons follow the states of their actions: no result list to page yet.
        QAction* nextResults = nullptr;
        QAction* print = nullptr;
        // Actions are found by tooltip text. A changed tooltip leaves the pointer null and fails
        // the check below.
        for (QAction* a : window()->Toolbar()->actions()) {
            if (a->toolTip() == QLatin1String("Next five results")) nextResults = a;
            if (a->toolTip() == QLatin1String("Print the page shown")) print = a;
        }
        QVERIFY(nextResults && print);
        // Next five is off while there are no results; Print is on from the start.
        QVERIFY(!nextResults->isEnabled());
        QVERIFY(print->isEnabled());
        folia::gui::SaveScreenshot(window(), "demo_default_leaf");
    }

    void searchShowsResultsAndPages() {
        QVERIFY(SubmitSearch());
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        folia::ezResultPaging& results = searchBrowser()->Results();
        // count comes from the paging object and must exceed 5 so a second page exists. With 12
        // results, for instance, the line must read Showing results 1 to 5 of 12.
        const int count = results.ResultCount();
        QVERIFY(count > 5);
        QCOMPARE(ResultsLine(searchPane()),
                 QStringLiteral("Showing results 1 to 5 of %1").arg(count));
        QVERIFY(searchBrowser()->ResultsActive());
        folia::gui::SaveScreenshot(window(), "demo_results");

        // resNext5 moves by five, so the first shown goes from 1 to 6. resFirst5 then returns to
        // 1.
        QVERIFY(results.resNext5());
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).startsWith("Showing results 6 to"),
                                 20000);
        QCOMPARE(results.FirstShown(), 6);
        QVERIFY(results.resFirst5());
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void toolbarPagesTheResultsOfTheReadingPane() {
        // The toolbar's Search opens the search page in the reading pane; its results there are
        // paged with the toolbar's buttons.
        QAction* search = nullptr;
        QAction* next = nullptr;
        QAction* previous = nullptr;
        for (QAction* a : window()->Toolbar()->actions()) {
            if (a->toolTip() == QLatin1String("Open the search page")) search = a;
            if (a->toolTip() == QLatin1String("Next five results")) next = a;
            if (a->toolTip() == QLatin1String("Previous five results")) previous = a;
        }
        // Triggering Search loads the search page into the reading pane, whose form is then
        // submitted there.
        QVERIFY(search && next && previous);
        search->trigger();
        QVERIFY(folia::gui::SubmitSearchForm(mainPane()));
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(mainPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        // next is polled since its state follows the results as they arrive. previous stays off on
        // the first page and turns on once results 6 onward show.
        QTRY_VERIFY(next->isEnabled());
        QVERIFY(!previous->isEnabled());
        next->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(mainPane()).startsWith("Showing results 6 to"), 20000);
        QTRY_VERIFY(previous->isEnabled());
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void missingFormElementGivesAMessage() {
        // The page loses an element its definition binds: the submission ends with a message.
        searchBrowser()->Results().SetFormWaitLimit(std::chrono::milliseconds(1500));
        // The form wait limit set just before is 1500 ms, so the message comes well inside the 30
        // s wait below. The element is removed from the freshly loaded page.
        searchBrowser()->GoSearch();
        QVERIFY(WaitForPage(searchPane(), "/db_search.htm"));
        Evaluate(searchPane(), "document.getElementById('dbHabitat').remove()");
        messages_->messages.clear();
        QVERIFY(SubmitSearch());
        // Exactly one message, and it names the missing element.
        QTRY_COMPARE_WITH_TIMEOUT(messages_->messages.size(), 1, 30000);
        QVERIFY2(messages_->messages[0].contains("dbHabitat"), qPrintable(messages_->messages[0]));
        // Cleared so the next test's empty check starts from no messages.
        messages_->messages.clear();
    }

    void resultLinkOpensTheDetailView() {
        // GoSearch loads the page afresh, so the dbHabitat element removed by the previous test is
        // back.
        searchBrowser()->GoSearch();
        QVERIFY(SubmitSearch());
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        // Finds the first link whose href holds filter and gives it the id fDetail if it has none,
        // so ClickElement can find it by id. Returns that id, or an empty string if no such link
        // exists.
        QString id = Evaluate(searchPane(),
                              "(function(){var a=document.querySelector('a[href*=\"filter\"]');"
                              "if(!a)return '';a.id=a.id||'fDetail';return a.id;})()");
        QVERIFY2(!id.isEmpty(), "the results page has no detail link");
        QVERIFY(ClickElement(searchPane(), id));
        // The paging object's detail filter turning on shows the link was handled as a detail
        // request. The page must then finish loading.
        QTRY_VERIFY_WITH_TIMEOUT(searchBrowser()->Results().DetailFilterActive(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(searchPane(), "document.readyState") == QLatin1String("complete") &&
                !searchPane()->Loading(),
            20000);
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void closingSavesTheUserSignature() {
        // The publication's own file; a change not yet saved is written when the window closes.
        const std::string signature = folia::CurrentUserSignature()->FileName();
        // Deleted first, so the file can only exist afterwards if closing wrote it.
        folia::DeleteFile(signature, true);
        // An unsaved change: a note on welcome.htm.
        folia::CurrentUserSignature()->Notes().Add("welcome.htm", "", {}, 1, true, "all", 0);
        window()->close();
        // Visibility is polled for up to 5 s before the file is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), 5000);
        QVERIFY(folia::FileExists(signature));
    }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    // The attribute is set before the QApplication is constructed, since Qt reads it at
    // construction. Scheme registration also comes before that point.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    DemoTest test;
    // qExec runs the slots in declaration order and returns non-zero when any test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "demo_test.moc"
