// Full-text search in the reader window: the toolbar's search opens the standard search dialog once
// the index has loaded, a search shows the results page in the default pane, a result opens its
// leaf with the words marked, and the hit buttons step through the results. The quick search box
// searches what is typed, suggests words of the index, and its lists open results and run recent
// searches again.

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "support/debug_log.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"
#include "ui/search/frm_result_list.h"
#include "ui/search/frm_standard_search.h"
#include "ui/search/quick_search_bar.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class FullTextSearchTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* mainPane() { return window()->wbStandard(0); }
    QString BodyText() { return Evaluate(mainPane(), "document.body.innerText"); }
    folia::ui::QuickSearchBar* bar() { return window()->QuickSearch(); }
    // The list row whose text starts with the given text, or -1.
    int Row(const QString& start) {
        QListWidget* list = bar()->ResultList()->lstResults();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(start)) return i;
        }
        return -1;
    }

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
        QTRY_VERIFY_WITH_TIMEOUT(BodyText().contains("Search results: 18 matches on 6 pages"),
                                 20000);
        QVERIFY2(BodyText().contains("Tides and timing (4 Matches)"), qPrintable(BodyText()));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    // The page with most of the word and the word in its title comes first; each result shows
    // its place in the spine and an extract with the word marked. Reading order is one choice
    // away in the dialog.
    void resultsComeBestFirstWithPlacesAndExtracts() {
        QCOMPARE(Evaluate(mainPane(), "document.links[0].textContent"), QStringLiteral("Glossary"));
        QCOMPARE(Evaluate(mainPane(), "document.links[1].textContent"),
                 QStringLiteral("Tides and timing"));
        QVERIFY2(BodyText().contains("Field craft > Tides and timing\nTides and timing The tide "
                                     "decides everything on the marsh"),
                 qPrintable(BodyText()));
        QCOMPARE(Evaluate(mainPane(), "document.querySelectorAll('mark').length").toInt() >= 6,
                 true);
        QCOMPARE(Evaluate(mainPane(),
                          "document.querySelector('.result:nth-of-type(3) mark')"
                          ".textContent"),
                 QStringLiteral("tide"));
        folia::ui::frmStandardSearch* dialog = window()->StandardSearch();
        QCOMPARE(dialog->cboSort()->currentIndex(), 0);
        dialog->cboSort()->setCurrentIndex(1);
        dialog->txtCriteria()->setText(QStringLiteral("tide"));
        dialog->cmdSpindex2()->click();
        QTRY_VERIFY_WITH_TIMEOUT(Evaluate(mainPane(), "document.links[0].textContent") ==
                                     QStringLiteral("Welcome to the marsh"),
                                 20000);
        QCOMPARE(folia::FullTextSearchComponent().FullTextResults.back().LeafReference,
                 std::string("GLOSSARY"));
        dialog->cboSort()->setCurrentIndex(0);
        dialog->cmdSpindex2()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(mainPane(), "document.links[0].textContent") == QStringLiteral("Glossary"),
            20000);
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
        // The hit buttons step to the next page with hits in the order shown, and back.
        window()->RunBuiltInAction("GO_FullText_NextResult");
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf()->key() == "CREEKS", 20000);
        window()->RunBuiltInAction("GO_FullText_PrevResult");
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf()->key() == "TIMING", 20000);
        // The results page comes back through the history.
        window()->RunBuiltInAction("GO_LastResultsPage");
        QTRY_VERIFY_WITH_TIMEOUT(BodyText().contains("Search results: 18 matches on 6 pages"),
                                 20000);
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
            BodyText().contains("Search results:") && !BodyText().contains("18 matches on"), 20000);
        for (const folia::FullTextResult& r : folia::FullTextSearchComponent().FullTextResults) {
            if (r.MatchCount > 0)
                QVERIFY2(r.LeafReference != "AVOCET", "outside the earlier results");
        }
    }

    void quickSearchBoxSearchesWhatIsTyped() {
        QLineEdit* box = bar()->txtQuickSearch();
        QVERIFY(bar()->isVisible());
        QCOMPARE(box->text(), QStringLiteral("quick search..."));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString());
        // Enter with nothing but blanks starts nothing and puts the resting text back.
        QTest::keyClicks(box, QStringLiteral("   "));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("quick search..."));
        QTest::mouseClick(box, Qt::LeftButton);
        // Upper case finds the words in any case.
        QTest::keyClicks(box, QStringLiteral("BILL"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            BodyText().contains("Avocet (") && BodyText().contains("Search results:"), 20000);
        QCOMPARE(folia::FullTextSearchComponent().sFTSlastCriteria, std::string("BILL"));
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void theBoxSuggestsWordsOfTheIndex() {
        QTRY_VERIFY_WITH_TIMEOUT(bar()->SuggestionsReady(), 20000);
        QLineEdit* box = bar()->txtQuickSearch();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("spring ti"));
        QStringList offered;
        QAbstractItemModel* model = bar()->Completer()->model();
        for (int i = 0; i < model->rowCount(); ++i) offered << model->index(i, 0).data().toString();
        QVERIFY2(offered.contains("spring tide"), qPrintable(offered.join(",")));
        for (const QString& s : offered)
            QVERIFY2(s.startsWith("spring ti", Qt::CaseInsensitive), qPrintable(s));
        QTest::keyClick(bar()->Completer()->popup(), Qt::Key_Escape);
        box->clear();
    }

    void aResultFromTheListOpensWithItsWordsMarked() {
        folia::lyBrowserObject* main = window()->DefaultBrowserObject();
        bar()->ShowResultList(false);
        folia::ui::frmResultList* list = bar()->ResultList();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && !list->tmrScroll().isActive(), 5000);
        QCOMPARE(list->Mode(), folia::ResultListMode::Results);
        const auto& results = folia::FullTextSearchComponent().FullTextResults;
        QCOMPARE(list->lstResults()->count(), static_cast<int>(results.size()));
        int avocet = Row("Avocet (");
        QVERIFY(avocet >= 0);
        QTest::mouseClick(
            list->lstResults()->viewport(), Qt::LeftButton, {},
            list->lstResults()->visualItemRect(list->lstResults()->item(avocet)).center());
        QVERIFY(!list->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(main->CurrentLeaf() && main->CurrentLeaf()->key() == "AVOCET",
                                 20000);
        // The caption holds a name in italics and then text: its bill is marked in its own case.
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(mainPane(),
                     "Array.from(document.querySelectorAll('figcaption font'))"
                     ".map(f => f.textContent).join(',')"),
            QStringLiteral("bill"), 20000);
        QCOMPARE(Evaluate(mainPane(), "document.querySelectorAll('font').length").toInt(), 2);
        QCOMPARE(Evaluate(mainPane(), "document.querySelector('figcaption i').textContent"),
                 QStringLiteral("Recurvirostra avosetta"));
        QCOMPARE(main->LastResultIndex(), static_cast<long>(avocet));
        // The hit entries of the menu are offered only where they lead somewhere.
        auto menuEntry = [this](const QString& caption) -> QAction* {
            for (QAction* a : window()->menuBar()->findChildren<QAction*>()) {
                if (a->text() == caption) return a;
            }
            return nullptr;
        };
        QAction* previousHit = menuEntry("Previous Full Text &Hit");
        QAction* nextHit = menuEntry("Next Full Text Hi&t");
        QVERIFY(previousHit && nextHit);
        QCOMPARE(previousHit->isEnabled(), avocet > 0);
        QVERIFY(nextHit->isEnabled());

        // The next hit is the next result's page; then the history leads back to the results.
        const long next = folia::FindFullTextResult(folia::FullTextSearchComponent(), avocet, +1);
        QVERIFY(next > avocet);
        window()->RunBuiltInAction("GO_FullText_NextResult");
        QTRY_VERIFY_WITH_TIMEOUT(
            main->CurrentLeaf()->key() == results[static_cast<size_t>(next)].LeafReference, 20000);
        // The previous page, with its own marks, stays in the pane until the next one is loaded.
        QTRY_VERIFY_WITH_TIMEOUT(
            !mainPane()->Loading() &&
                Evaluate(mainPane(), "document.querySelectorAll('font').length").toInt() > 0,
            20000);
        // The history leads back through the first result opened to the results page.
        const auto& entries = main->History().Entries();
        QVERIFY(entries.size() >= 3);
        QCOMPARE(entries.back().PageType, std::string("LEAF"));
        QCOMPARE(entries[entries.size() - 3].PageType, std::string("FTS"));
        window()->RunBuiltInAction("GO_HistoryBack");
        QTRY_VERIFY_WITH_TIMEOUT(
            main->CurrentLeaf()->key() == results[static_cast<size_t>(avocet)].LeafReference,
            20000);
        window()->RunBuiltInAction("GO_HistoryBack");
        QTRY_VERIFY_WITH_TIMEOUT(
            BodyText().contains("Avocet (") && BodyText().contains("Search results:"), 20000);
    }

    void aRecentSearchRunsAgain() {
        bar()->ShowResultList(true);
        folia::ui::frmResultList* list = bar()->ResultList();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->Mode(), folia::ResultListMode::RecentSearches);
        // Newest first.
        QCOMPARE(list->lstResults()->item(0)->text(), QStringLiteral("BILL"));
        int tide = Row("tide");
        QVERIFY(tide > 0);
        list->lstResults()->setCurrentRow(tide);
        QTest::keyClick(list->lstResults(), Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(BodyText().contains("Search results: 18 matches on 6 pages"),
                                 20000);
        QCOMPARE(folia::FullTextSearchComponent().rs_CritData(
                     folia::FullTextSearchComponent().rs_Length()),
                 std::string("tide"));
    }

    void aSearchThatFindsNothingOffersTheClosestWord() {
        messages_->messages.clear();
        window()->RunBuiltInAction("SHOW_SearchFullTextStandard");
        folia::ui::frmStandardSearch* dialog = window()->StandardSearch();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        dialog->chkFilterOnPrevious()->setChecked(false);
        dialog->txtCriteria()->setText(QStringLiteral("tyde"));
        QTest::mouseClick(dialog->cmdSpindex2(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!messages_->messages.isEmpty(), 10000);
        QVERIFY2(messages_->messages.last().endsWith("No Results Found. Did you mean: tide?"),
                 qPrintable(messages_->messages.join("\n")));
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
