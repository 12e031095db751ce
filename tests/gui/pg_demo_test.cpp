// The demo publication in the reader window with its database on a PostgreSQL server (the test
// cluster of tests/pgsql): the search form finds the records there, the results page through,
// and a result link opens the detail view. The publication carries no database file.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>

#include "browse/ly_browser_object.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ez_result_paging.h"
#include "gui_support.h"
#include "pgsql/pg_engine.h"
#include "pgsql/pg_export.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/text.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::ResultsLine;

class PgDemoTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* searchPane() { return window()->wbStandard(1); }
    folia::lyBrowserObject* searchBrowser() { return window()->BrowserByAssocIndex(1); }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QString root_;

  private slots:
    void initTestCase() {
        const std::string cluster = FOLIA_PG_CLUSTER;
        // The server is reached through its Unix socket file in the cluster folder, and that
        // file's name ends in the port number set below. Without the socket the whole test is
        // skipped rather than failed.
        if (!std::filesystem::exists(cluster + "/.s.PGSQL.5432"))
            QSKIP("no PostgreSQL test cluster (run through ctest)");
        // The reader's side of the server comes from the environment.
        qputenv("PGHOST", QByteArray::fromStdString(cluster));
        qputenv("PGPORT", "5432");
        qputenv("PGUSER", "folia");
        qputenv("PGDATABASE", "folia_test");
        // The engine is registered before the project is opened at the end of this method, so the
        // rewritten source below can be served by it.
        folia::pgsql::RegisterPgsqlEngine();

        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        root_ = folia::gui::CopyDemo();
        const std::string root = root_.toStdString();
        {
            // The braces end the SQLite connection before the db folder that holds its file is
            // deleted below.
            auto birds = folia::ezDbConnection::OpenSqlite(root + "/library/db/ezdb1/birds.sqlite");
            // 24 copied rows is the total that every results line below reports as "of 24".
            auto copied = folia::pgsql::ExportTable(
                birds->Handle(), "Birds", {{"CommonName", true}, {"Resident", false}}, "");
            QCOMPARE(copied.rows, 24L);
        }
        // With the local database folder gone, search results can only come from the server.
        QVERIFY(QDir(root_ + "/library/db").removeRecursively());
        // The Jet provider prefix in the sources file is swapped for "dbname=folia_test", the
        // database named in PGDATABASE above.
        const std::string sources = root + "/config/ezdbsources.ezh";
        folia::WriteFileAtomically(
            sources, folia::ReplaceAll(
                         folia::ffgetFileAsString(sources),
                         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "dbname=folia_test"));

        // The reader starts only after the environment, the server table and the sources file are
        // ready.
        start_ = std::make_unique<folia::ui::ClientStart>();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject(root + "/demo.ezp"));
    }

    void searchPagesAndOpensTheDetailView() {
        QVERIFY(folia::gui::SubmitSearchForm(searchPane()));
        // Server queries finish asynchronously, so each page change is polled for up to 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).startsWith("Showing results 1 to 5"),
                                 20000);
        folia::ezResultPaging& results = searchBrowser()->Results();
        QCOMPARE(ResultsLine(searchPane()), QStringLiteral("Showing results 1 to 5 of 24"));
        // Pages hold five results, so 24 records give pages 1–5, 6–10, 11–15, 16–20 and 21–24. The
        // last page is therefore checked only by its ending.
        QVERIFY(results.resNext5());
        QTRY_VERIFY_WITH_TIMEOUT(
            ResultsLine(searchPane()) == QLatin1String("Showing results 6 to 10 of 24"), 20000);
        QVERIFY(results.resLast5());
        QTRY_VERIFY_WITH_TIMEOUT(ResultsLine(searchPane()).endsWith("to 24 of 24"), 20000);

        // The script takes the first link whose href contains "filter" and gives it the id
        // "fDetail" if it has none. It returns that id so ClickElement can address the link. An
        // empty string means no such link exists.
        QString id = Evaluate(searchPane(),
                              "(function(){var a=document.querySelector('a[href*=\"filter\"]');"
                              "if(!a)return '';a.id=a.id||'fDetail';return a.id;})()");
        QVERIFY2(!id.isEmpty(), "the results page has no detail link");
        QVERIFY(ClickElement(searchPane(), id));
        // The filter flag alone is not enough: the record count is read only after the page has
        // loaded fully and the pane has stopped loading. The detail view then holds exactly one
        // record.
        QTRY_VERIFY_WITH_TIMEOUT(results.DetailFilterActive(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(searchPane(), "document.readyState") == QLatin1String("complete") &&
                !searchPane()->Loading(),
            20000);
        QCOMPARE(results.ResultsRecordset()->RecordCount(), 1L);
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }
};

// Scheme registration comes before QApplication, and AA_ShareOpenGLContexts must be set before the
// application object is constructed.
int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PgDemoTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "pg_demo_test.moc"
