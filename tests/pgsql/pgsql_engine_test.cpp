// The PostgreSQL engine against a real server (the cluster that cluster.sh starts before the
// tests; the reader's side names it through PGHOST, PGUSER and PGDATABASE): the same searches
// give the same records as the SQLite file they were exported from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ezdb.h"
#include "pgsql/pg_conninfo.h"
#include "pgsql/pg_engine.h"
#include "pgsql/pg_export.h"
#include "pgsql/pg_pool.h"
#include "pgsql/pg_recordset.h"
#include "support/error.h"

namespace folia {
namespace {

// Rows beyond ASCII for the case-insensitive matching, and a bigger table for paging: 3,000
// rows with holes in the keys, every third one tagged "hit".
const char* kMoreSql = R"SQL(
INSERT INTO Agents VALUES
 (13,'Ärzte Reisen','Überlingen','Baden',3,20,'2018-06-06 00:00:00',1,NULL,NULL),
 (14,'École Voyages','Évian','Haute-Savoie',4,30,'2019-07-07 00:00:00',0,NULL,'Été'),
 (15,'Москва Тур','Москва','Москва',6,40.25,'2020-08-08 00:00:00',1,NULL,NULL),
 (16,'ΑΘΗΝΑ Travel','Αθήνα','Attica',2,15,'2021-09-09 00:00:00',0,NULL,NULL);
CREATE VIEW AgentsView AS SELECT * FROM Agents;
CREATE TABLE Big (ID INTEGER PRIMARY KEY, N INTEGER, Tag TEXT);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)
INSERT INTO Big SELECT x * 2, x, CASE WHEN x % 3 = 0 THEN 'hit' ELSE 'miss' END FROM c;
)SQL";

// The cluster's folder when its server runs (its socket is there), else empty.
std::string Cluster() {
    static const std::string dir = [] {
        std::string d = FOLIA_PG_CLUSTER;
        if (!std::filesystem::exists(d + "/.s.PGSQL.5432")) return std::string();
        setenv("PGHOST", d.c_str(), 1);
        setenv("PGPORT", "5432", 1);
        setenv("PGUSER", "folia", 1);
        setenv("PGDATABASE", "folia_test", 1);
        return d;
    }();
    return dir;
}

std::vector<pgsql::PgExportField> Fields(std::initializer_list<std::pair<const char*, bool>> l) {
    std::vector<pgsql::PgExportField> list;
    for (const auto& [name, text] : l) list.push_back({name, text});
    return list;
}

class BothEngines : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pgsql::RegisterPgsqlEngine();
        library = new test::TempDir();
        std::string file = *library / "db/ezdb1/agents.sqlite";
        library->Write("db/ezdb1/agents.sqlite", "");
        std::remove(file.c_str());
        test::MakeSqliteDatabase(file, test::kAgentsSql);
        test::MakeSqliteDatabase(file, kMoreSql);
    }
    // Copies both tables to the server (once per test program).
    static void Export() {
        static bool done = false;
        if (done) return;
        auto source = ezDbConnection::OpenSqlite(*library / "db/ezdb1/agents.sqlite");
        auto agents = pgsql::ExportTable(source->Handle(), "Agents",
                                         Fields({{"Name", true},
                                                 {"Town", true},
                                                 {"PostalCounty", true},
                                                 {"Size", false},
                                                 {"Fee", false},
                                                 {"Opened", false},
                                                 {"Parking", false}}),
                                         "");
        EXPECT_EQ(agents.rows, 16);
        EXPECT_EQ(pgsql::ExportTable(source->Handle(), "Big", Fields({{"Tag", true}}), "").rows,
                  3000);
        done = true;
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }

    void SetUp() override {
        if (Cluster().empty()) GTEST_SKIP() << "no PostgreSQL test cluster (run through ctest)";
        ASSERT_NO_THROW(Export());
        ResetDatabaseCancel();
        SetDatabaseTimeLimit(std::chrono::milliseconds(-1));
        dbs.SetLibraryFolder(library->path());
        file = &dbs.Add("1", "Agents", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "Agents",
                        std::nullopt, "agents.sqlite");
        server =
            &dbs.Add("2", "Agents on the server", "dbname=folia_test", "Agents", std::nullopt, "");
        for (ezdb* db : {file, server}) {
            db->Fields.Add("Name", "202");
            db->Fields.Add("Town", "202");
            db->Fields.Add("Size", "3");
            db->Fields.Add("Fee", "6");
            db->Fields.Add("Opened", "7");
            db->Fields.Add("Parking", "11");
        }
    }

    // Every record of the record set, each as its columns' names and values.
    static std::vector<std::string> Records(ezRecordset& rs) {
        std::vector<std::string> rows;
        for (rs.MoveFirst(); !rs.EndOfFile(); rs.MoveNext()) {
            std::string row;
            for (int i = 0; i < rs.ColumnCount(); ++i)
                row += rs.ColumnName(i) + "=" + rs.ColumnValue(i) + "|";
            rows.push_back(row);
        }
        EXPECT_EQ(static_cast<long>(rows.size()), rs.RecordCount());
        return rows;
    }

    inline static test::TempDir* library = nullptr;
    EZDBs dbs;
    ezdb* file = nullptr;
    ezdb* server = nullptr;
};

struct SearchCase {
    std::vector<std::array<const char*, 3>> criteria;  // field, instruction, value
    long count;
};

TEST_F(BothEngines, EverySearchFindsTheSameRecords) {
    const std::vector<SearchCase> cases = {
        {{}, 16},
        {{{"Town", "", "leeds"}}, 2},
        {{{"Town", "Start of Field", "LEE"}}, 3},
        {{{"Town", "End of Field", "s"}}, 3},
        {{{"Name", "Anywhere in Field", "%"}}, 1},
        {{{"Name", "Anywhere in Field", "_"}}, 1},
        {{{"Name", "", "o'brien tours"}}, 1},
        {{{"Town", "", "überlingen"}}, 1},
        {{{"Town", "Start of Field", "év"}}, 1},
        {{{"Town", "", "МОСКВА"}}, 1},
        {{{"Name", "Start of Field", "αθηνα"}}, 1},
        {{{"Size", "Greater Than", "10"}}, 4},
        {{{"Size", "Less Than", "4"}}, 6},
        {{{"Size", "Search In Range", "5-9"}}, 6},
        {{{"Fee", "Equal", "12.5"}}, 1},
        {{{"Fee", "Greater Than", "99.99"}}, 3},
        {{{"Fee", "Search In Range", "40-40.5"}}, 1},
        {{{"Opened", "", "1/2/2001"}}, 1},
        {{{"Opened", "", "2001-01-02 1:30 PM"}}, 1},
        {{{"Parking", "", "True"}}, 8},
        {{{"Parking", "", "False"}}, 16},
        {{{"Town", "Start of Field", "b"}, {"Parking", "", "True"}}, 2},
        {{{"Town", "Anywhere in Field", "e"}, {"Size", "Search In Range", "3-12"}}, 6},
        {{{"Town", "", "nowhere"}}, 0},
    };
    for (const auto& c : cases) {
        std::string label;
        for (ezdb* db : {file, server}) {
            db->ClearFieldData();
            for (const auto& [field, ins, value] : c.criteria) {
                db->Fields.item(field).Data = value;
                db->Fields.item(field).SearchIns = ins;
            }
        }
        for (const auto& [field, ins, value] : c.criteria)
            label += std::string(field) + " " + ins + " " + value + "; ";
        auto fromFile = file->RunQuery();
        auto fromServer = server->RunQuery();
        EXPECT_EQ(fromFile->RecordCount(), c.count) << label;
        EXPECT_EQ(Records(*fromServer), Records(*fromFile)) << label;
    }
    // The registered search and a filter on the results.
    auto county = server->SetupRegSearch("SOMERSET");
    EXPECT_EQ(Records(*county), Records(*file->SetupRegSearch("SOMERSET")));
    EXPECT_EQ(county->RecordCount(), 4);
    county->SetFilter("ID = 5");
    ASSERT_EQ(county->RecordCount(), 1);
    EXPECT_EQ(county->Value("Name"), "Bath Breaks");
    county->ClearFilter();
    EXPECT_EQ(county->RecordCount(), 4);
}

TEST_F(BothEngines, ValuesReadAsOnTheFile) {
    server->Fields.item("Town").Data = "Bristol";
    auto rs = server->RunQuery();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Opened"), "1/2/2001 1:30:00 PM");
    EXPECT_EQ(rs->Value("Parking"), "False");
    EXPECT_EQ(rs->Value("Fee"), "0");
    EXPECT_EQ(rs->Value("notes"), "");  // null, and column names ignore case
    EXPECT_THROW(rs->Value("Missing"), Error);
}

TEST_F(BothEngines, PagesAtAnyDepthFromTheNearestKnownRecord) {
    ezdbField* fields[2];
    ezdb big[2] = {};
    const char* prefixes[2] = {"", "dbname=folia_test"};
    for (int i = 0; i < 2; ++i) {
        big[i].ID = 1;
        big[i].LibraryFolder = library->path();
        big[i].FileName = "agents.sqlite";
        big[i].TableName = "Big";
        big[i].SetConnectionString(prefixes[i]);
        fields[i] = &big[i].Fields.Add("Tag", "202");
        fields[i]->Data = "HIT";
    }
    auto fromFile = big[0].RunQuery();
    auto fromServer = big[1].RunQuery();
    ASSERT_EQ(fromServer->RecordCount(), 1000);
    auto* pg = dynamic_cast<pgsql::PgRecordset*>(fromServer.get());
    ASSERT_NE(pg, nullptr);
    pgsql::PgRecordset::SetCheckpointSpacing(64);
    struct Step {
        long position;
        long maxSkipped;  // records the server may step over to get there
    };
    const Step steps[] = {
        {991, 0},    // the last page: read backwards from the end
        {1000, 0},   // in the block just read
        {51, 0},     // the next block after the first
        {41, 0},     // the previous page: from the records read first
        {500, 500},  // the middle: from the nearest end
        {550, 0},    // the next block after it
        {449, 1},    // the block before it, read backwards
        {1001, 0},   // past the end
    };
    for (const auto& s : steps) {
        fromFile->MoveTo(s.position);
        fromServer->MoveTo(s.position);
        ASSERT_EQ(fromServer->EndOfFile(), fromFile->EndOfFile()) << s.position;
        if (fromFile->EndOfFile()) continue;
        EXPECT_LE(pg->LastSkipped(), s.maxSkipped) << s.position;
        EXPECT_EQ(fromServer->AbsolutePosition(), s.position);
        EXPECT_EQ(fromServer->Value("N"), fromFile->Value("N")) << s.position;
        fromServer->MoveNext();
        fromFile->MoveNext();
        if (!fromFile->EndOfFile()) {
            EXPECT_EQ(fromServer->Value("N"), fromFile->Value("N"));
        }
    }
    fromServer->Move(-3);
    fromFile->Move(-3);
    EXPECT_EQ(fromServer->Value("ID"), fromFile->Value("ID"));
    pgsql::PgRecordset::SetCheckpointSpacing(0);
}

TEST_F(BothEngines, AViewIsReadByOffset) {
    auto made = test::RunCommand(
        "psql -q -c 'CREATE OR REPLACE VIEW \"AgentsView\" AS SELECT * FROM \"Agents\"'");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    struct DropView {
        ~DropView() { test::RunCommand("psql -q -c 'DROP VIEW \"AgentsView\"'"); }
    } drop;
    for (ezdb* db : {file, server}) {
        db->TableName = "AgentsView";
        db->Fields.item("Size").Data = "3-12";
        db->Fields.item("Size").SearchIns = "Search In Range";
    }
    auto fromFile = file->RunQuery();
    auto fromServer = server->RunQuery();
    ASSERT_EQ(fromServer->RecordCount(), 12);
    auto fileRecords = Records(*fromFile), serverRecords = Records(*fromServer);
    std::sort(fileRecords.begin(), fileRecords.end());
    std::sort(serverRecords.begin(), serverRecords.end());
    EXPECT_EQ(serverRecords, fileRecords);
    fromServer->MoveTo(12);
    EXPECT_FALSE(fromServer->EndOfFile());
    fromServer->MoveNext();
    EXPECT_TRUE(fromServer->EndOfFile());
}

TEST(PgConnInfo, CredentialsNeverComeFromThePublication) {
    pgsql::PgConnInfo keywords = pgsql::ReadPgConnInfo(
        "host=/tmp/x port=5433 dbname=shop user=intruder password=secret passfile=/etc/shadow");
    EXPECT_EQ(keywords.ignored, (std::vector<std::string>{"user", "password", "passfile"}));
    EXPECT_EQ(keywords.server, "/tmp/x:5433/shop");
    for (const auto& [k, v] : keywords.options) {
        EXPECT_NE(k, "password");
        EXPECT_NE(v, "intruder");
    }
    pgsql::PgConnInfo uri =
        pgsql::ReadPgConnInfo("postgresql://intruder:secret@db.example.org:6000/shop");
    EXPECT_EQ(uri.ignored, (std::vector<std::string>{"user", "password"}));
    EXPECT_EQ(uri.server, "db.example.org:6000/shop");
    EXPECT_EQ(pgsql::PublishablePgConnInfo("postgresql://a:b@db.example.org/shop?sslmode=require"),
              "dbname=shop host=db.example.org sslmode=require");

    pgsql::PgEngine engine;
    EXPECT_TRUE(engine.Accepts("postgresql://db.example.org/shop"));
    EXPECT_TRUE(engine.Accepts("host=db.example.org dbname=shop"));
    EXPECT_TRUE(engine.Accepts("service=catalogue"));
    EXPECT_FALSE(engine.Accepts("Provider=Microsoft.Jet.OLEDB.4.0;Data Source="));
    EXPECT_FALSE(engine.Accepts(""));
    EXPECT_FALSE(engine.Accepts("dbname"));
}

TEST_F(BothEngines, CredentialsInThePrefixAreIgnored) {
    // The server trusts the reader's own user (PGUSER); the publication's user does not exist.
    server->SetConnectionString("dbname=folia_test user=intruder password=secret");
    server->Fields.item("Town").Data = "Leeds";
    EXPECT_EQ(server->RunQuery()->RecordCount(), 2);
    auto report = server->Engine()->Inspect(server->RawConnectionString(), "Agents");
    EXPECT_TRUE(report.reachable) << report.error;
    EXPECT_EQ(report.notes.size(), 2u);
}

TEST_F(BothEngines, AnUnreachableServerIsNamed) {
    server->SetConnectionString("host=/tmp/folia-no-such-server port=5999 dbname=shop");
    try {
        server->RunQuery();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("database server /tmp/folia-no-such-server:5999/shop "
                                             "cannot be reached"),
                  std::string::npos)
            << e.what();
    }
    auto report = server->Engine()->Inspect(server->RawConnectionString(), "Agents");
    EXPECT_FALSE(report.reachable);
    EXPECT_NE(report.error.find("cannot be reached"), std::string::npos);
}

TEST_F(BothEngines, InspectFindsTheTableAndItsColumns) {
    auto report = server->Engine()->Inspect("dbname=folia_test", "Agents");
    ASSERT_TRUE(report.reachable) << report.error;
    EXPECT_EQ(report.columns.size(), 10u);
    EXPECT_EQ(report.columns[2], "Town");
    EXPECT_TRUE(report.notes.empty());
    auto missing = server->Engine()->Inspect("dbname=folia_test", "Missing");
    EXPECT_TRUE(missing.reachable);
    EXPECT_TRUE(missing.columns.empty());
}

// A view that takes a second per record, so its count outlasts a short time limit.
void MakeSlowView() {
    auto made = test::RunCommand(
        "psql -q -c 'CREATE OR REPLACE VIEW \"Slow\" AS SELECT x AS \"ID\" FROM "
        "generate_series(1, 100) x CROSS JOIN LATERAL pg_sleep(1)'");
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

TEST_F(BothEngines, TheTimeLimitAndCancelStopAStatement) {
    MakeSlowView();
    server->TableName = "Slow";
    SetDatabaseTimeLimit(std::chrono::milliseconds(500));
    auto started = std::chrono::steady_clock::now();
    try {
        server->RunQuery();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("stopped after 0.5 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    SetDatabaseTimeLimit(std::chrono::milliseconds(60000));
    std::thread cancel([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CancelDatabaseWork();
    });
    try {
        server->RunQuery();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("was cancelled"), std::string::npos) << e.what();
    }
    cancel.join();
    ResetDatabaseCancel();
    SetDatabaseTimeLimit(std::chrono::milliseconds(-1));
    // The connection is still good for the next query.
    server->TableName = "Agents";
    EXPECT_EQ(server->RunQuery()->RecordCount(), 16);
}

TEST_F(BothEngines, AServerRestartUnderARunningReaderIsSurvived) {
    server->Fields.item("Parking").Data = "True";
    auto before = server->RunQuery();  // leaves an idle connection in the pool
    ASSERT_EQ(before->RecordCount(), 8);
    auto restart = test::RunCommand("bash " FOLIA_PG_SCRIPT " restart " + Cluster());
    ASSERT_EQ(restart.exitCode, 0) << restart.output;
    // The record set reads on, and a new query runs, on new connections.
    before->SetFilter("ID = 15");
    ASSERT_EQ(before->RecordCount(), 1);
    EXPECT_EQ(before->Value("Name"), "Москва Тур");
    EXPECT_EQ(server->RunQuery()->RecordCount(), 8);
}

}  // namespace
}  // namespace folia
