// Full-text search in the reader window: the toolbar's search opens the standard search dialog once
// the index has loaded, a search shows the results page in the default pane, a result opens its
// leaf with the words marked, and the hit buttons step through the results.

#include <QApplication>
#include <QTest>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "search/full_text_search.h"
#include "support/debug_log.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"
#include "ui/search/frm_standard_search.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class FullTextSearchTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* mainPane() { return window()->wbStandard(0); }
    QString BodyText() { return Evaluate(mainPane(), "document.body.innerText"); }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        QString root = folia::gui::CopyDemo();
        start_ = std::make_unique<folia::ui::ClientStart>();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((root + "/demo.ezp").toStdString()));
        QVERIFY(WaitForPage(mainPane(), "/welcome.htm"));
        // The index of the spine loads from the start of the project.
        QVERIFY(folia::FullTextSearchComponent().SearchInitialised);
    }

    void dialogOpensWhenTheIndexHasLoaded() {
        window()->RunBuiltInAction("SHOW_SearchFullTextStandard");
        QTRY_VERIFY_WITH_TIMEOUT(
            window()->StandardSearch() && window()->StandardSearch()->isVisible(), 60000);
        folia::ui::frmStandardSearch* dialog = window()->StandardSearch();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Search..."));
        QVERIFY(dialog->lstWords()->count() > 0);
        for (int i = 0; i < dialog->lstWords()->count(); ++i) {
            QString word = dialog->lstWords()->item(i)->text();
            QVERIFY2(!word.isEmpty() && !word.at(0).isDigit(), qPrintable(word));
        }
        // One option of each group is chosen at first.
        QVERIFY(dialog->optType(folia::WordMatch::WholeWord)->isChecked());
        QVERIFY(dialog->optCombination(folia::CriteriaCombination::AllWords)->isChecked());
        // "Search in previous results" is offered only from the second opening.
        QVERIFY(!dialog->chkFilterOnPrevious()->isEnabled());
        QVERIFY(dialog->txtCriteria()->hasFocus() || !QApplication::focusWidget());
    }

    void searchShowsTheResultsPage() {
        folia::ui::frmStandardSearch* dialog = window()->StandardSearch();
        dialog->txtCriteria()->setText(QStringLiteral("tide"));
        QTest::mouseClick(dialog->cmdSpindex2(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(WaitForPage(mainPane(), ".ezt"));
        QTRY_VERIFY_WITH_TIMEOUT(BodyText().contains("18 matches found on 6 page(s)"), 20000);
        QVERIFY2(BodyText().contains("Tides and timing (4 Matches)"), qPrintable(BodyText()));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void aResultOpensItsLeafWithTheWordsMarked() {
        folia::lyBrowserObject* main = window()->DefaultBrowserObject();
        QString id = Evaluate(mainPane(),
                              "Array.from(document.links).find(a => "
                              "a.textContent.startsWith('Tides and timing')).id");
        QVERIFY2(id.endsWith("ezHLE"), qPrintable(id));
        QVERIFY(ClickElement(mainPane(), id));
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf() && main->CurrentLeaf()->key() == "TIMING",
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(mainPane(), "document.querySelectorAll('font[style]').length").toInt() > 0,
            20000);
        // The hit buttons step to the next page with hits, and back.
        window()->RunBuiltInAction("GO_FullText_NextResult");
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf()->key() == "RECORDING", 20000);
        window()->RunBuiltInAction("GO_FullText_PrevResult");
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf()->key() == "TIMING", 20000);
        // The results page comes back through the history.
        window()->RunBuiltInAction("GO_LastResultsPage");
        QTRY_VERIFY_WITH_TIMEOUT(BodyText().contains("18 matches found on 6 page(s)"), 20000);
    }

    void laterOpeningsOfferThePreviousResults() {
        window()->RunBuiltInAction("SHOW_SearchFullTextStandard");
        folia::ui::frmStandardSearch* dialog = window()->StandardSearch();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        QVERIFY(dialog->chkFilterOnPrevious()->isEnabled());
        QVERIFY(!dialog->chkFilterOnPrevious()->isChecked());
        dialog->txtCriteria()->setText(QStringLiteral("marsh"));
        dialog->chkFilterOnPrevious()->setChecked(true);
        QTest::mouseClick(dialog->cmdSpindex2(), Qt::LeftButton);
        // Only pages of the earlier results are searched.
        QTRY_VERIFY_WITH_TIMEOUT(
            BodyText().contains("found on") && !BodyText().contains("18 matches found"), 20000);
        for (const folia::FullTextResult& r : folia::FullTextSearchComponent().FullTextResults) {
            if (r.MatchCount > 0)
                QVERIFY2(r.LeafReference != "AVOCET", "outside the earlier results");
        }
    }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    FullTextSearchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "full_text_search_test.moc"
