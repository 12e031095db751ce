/*
 * Exercises ezSqliteRecordset against a temporary SQLite database built once per test. The
 * database holds the agents table, a 90,000-row table Big with even row ids, a view over Big, and
 * an endless recursive view. The tests move through results by absolute and relative position and
 * read formatted values. They filter by ID, follow the progress reports and row-id storage of the
 * counting pass, and stop queries by time limit or cancellation. The progress callback, memory id
 * limit, time limit and cancel flag are process-wide, and each test that changes one sets it back
 * before it ends.
 */
#include "dbpages/ez_sqlite_recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "support/error.h"

namespace folia {
namespace {

class Recordset : public ::testing::Test {
  protected:
    // Both scripts run against the same file, so Big is added next to the agents table. In Big,
    // row id is 2x and N is x, and Tag is "hit" when x is divisible by 3. That gives 30,000 hits,
    // and hit k has N = 3k and row id 6k.
    void SetUp() override {
        path = dir / "agents.sqlite";
        test::MakeSqliteDatabase(path, test::kAgentsSql);
        // A bigger table: 90,000 rows with every third one matching, and holes in the row ids.
        test::MakeSqliteDatabase(path, R"SQL(
CREATE TABLE Big (ID INTEGER PRIMARY KEY, N INTEGER, Tag TEXT);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 90000)
INSERT INTO Big SELECT x * 2, x, CASE WHEN x % 3 = 0 THEN 'hit' ELSE 'miss' END FROM c;
CREATE VIEW BigView AS SELECT * FROM Big;
CREATE VIEW Endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)
SELECT x AS ID, 'row ' || x AS Tag FROM c;
)SQL");
        // Opened only after both scripts have run, so the connection sees every table and view.
        connection = ezDbConnection::OpenSqlite(path);
    }
    test::TempDir dir;
    std::string path;
    std::shared_ptr<ezDbConnection> connection;
};

TEST_F(Recordset, MovesAndReadsColumnsWithNullAsEmpty) {
    ezSqliteRecordset rs(connection, test::TableQuery("Agents"));
    EXPECT_EQ(rs.RecordCount(), 12);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.Value("Name"), "Acme Travel");
    EXPECT_EQ(rs.Value("notes"), "");        // null; names compare without case
    EXPECT_EQ(rs.Value("Parking"), "True");  // yes/no reads as True/False
    EXPECT_EQ(rs.Value("Fee"), "12.5");
    EXPECT_EQ(rs.Value("Opened"), "1/2/2001");  // dates as the format shows them
    // Positions count from 1, so MoveTo(4) reads the fourth agent, whose date carries a time.
    rs.MoveTo(4);
    EXPECT_EQ(rs.Value("Opened"), "1/2/2001 1:30:00 PM");
    rs.MoveFirst();
    EXPECT_THROW(rs.Value("Nope"), Error);
    // Move is relative: 1 + 5 = 6, later 7 - 5 = 2 and 2 + 10 = 12.
    rs.Move(5);
    EXPECT_EQ(rs.AbsolutePosition(), 6);
    EXPECT_EQ(rs.Value("ID"), "6");
    EXPECT_EQ(rs.Value("Parking"), "False");
    rs.MoveNext();
    EXPECT_EQ(rs.Value("ID"), "7");
    rs.Move(-5);
    EXPECT_EQ(rs.Value("ID"), "2");
    rs.Move(10);
    EXPECT_EQ(rs.AbsolutePosition(), 12);
    // Stepping past the last record sets end of file, and reading a value there throws. MoveFirst
    // clears end of file again.
    rs.MoveNext();
    EXPECT_TRUE(rs.EndOfFile());
    EXPECT_THROW(rs.Value("ID"), Error);
    rs.MoveFirst();
    EXPECT_FALSE(rs.EndOfFile());
    EXPECT_EQ(rs.ColumnCount(), 10);
    EXPECT_EQ(rs.ColumnName(1), "Name");
}

// SetFilter narrows within the query's own rows and accepts only "ID = value". ID 1 is not a Bath
// agent, so it gives 0 records, and the quoted '3' matches like 3. ClearFilter restores both Bath
// records and goes back to the first of them, ID 3. Everything after "=" is one value, so the OR
// text matches nothing.
TEST_F(Recordset, FilterByIdAndClearingItRestoresTheWindow) {
    ezSqliteRecordset rs(connection,
                         test::TableQuery("Agents", "\"Town\" = ?", {SqlValue::Str("Bath")}));
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.SetFilter("ID = 5");
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Value("Name"), "Bath Breaks");
    rs.SetFilter("ID = 1");  // outside the query: nothing
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.EndOfFile());
    rs.SetFilter("ID = '3'");
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.ClearFilter();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Value("ID"), "3");
    EXPECT_THROW(rs.SetFilter("Missing = 1"), Error);
    EXPECT_THROW(rs.SetFilter("ID"), Error);
    rs.SetFilter("ID = 1 OR 1=1");  // a value, never SQL
    EXPECT_EQ(rs.RecordCount(), 0);
}

// Positions are visited out of order so that each jump starts from an unrelated place. The table
// and the view must give the same records.
TEST_F(Recordset, EveryPositionOfALargeResultIsTheRightRecord) {
    for (const char* table : {"Big", "BigView"}) {
        ezSqliteRecordset rs(connection,
                             test::TableQuery(table, "\"Tag\" = ?", {SqlValue::Str("hit")}));
        ASSERT_EQ(rs.RecordCount(), 30000) << table;
        // Record k of the matches is N = 3k.
        for (long k : {30000L, 1L, 25000L, 257L, 256L, 20001L, 2L, 29999L, 513L, 12345L}) {
            rs.MoveTo(k);
            ASSERT_EQ(rs.AbsolutePosition(), k);
            EXPECT_EQ(rs.Value("N"), std::to_string(3 * k)) << table << " " << k;
        }
        // 1000 + 300 steps land on match 1300, which has N = 3900.
        rs.MoveTo(1000);
        for (int i = 0; i < 300; ++i) rs.MoveNext();
        EXPECT_EQ(rs.Value("N"), std::to_string(3 * 1300));
        // A small result (a plain offset) gives the same records.
        ezSqliteRecordset small(connection,
                                test::TableQuery(table, "\"Tag\" = ? AND \"N\" < ?",
                                                 {SqlValue::Str("hit"), SqlValue::Int(3000)}));
        // The hits below N = 3000 are N = 3, 6, ..., 2997, which is 999 records; the 700th has N =
        // 2100.
        ASSERT_EQ(small.RecordCount(), 999);
        small.MoveTo(700);
        EXPECT_EQ(small.Value("N"), "2100");
        rs.MoveTo(30001);
        EXPECT_TRUE(rs.EndOfFile());
    }
}

// The callback is set only while the recordset is built, because construction runs the counting
// pass that reports progress.
TEST_F(Recordset, CountingALargeTableReportsItsProgress) {
    std::vector<DatabaseProgress> reports;
    SetDatabaseProgressCallback([&reports](const DatabaseProgress& p) { reports.push_back(p); });
    ezSqliteRecordset rs(connection,
                         test::TableQuery("Big", "\"Tag\" = ?", {SqlValue::Str("hit")}));
    SetDatabaseProgressCallback({});
    ASSERT_EQ(rs.RecordCount(), 30000);
    ASSERT_FALSE(reports.empty());
    long counted = 0;
    long long steps = 0;
    // Reports with a negative record count are skipped. For the others, records must never fall
    // and never pass 30,000, and steps must rise with every report.
    for (const DatabaseProgress& p : reports) {
        if (p.records < 0) continue;
        EXPECT_GE(p.records, counted);
        EXPECT_LE(p.records, 30000);
        EXPECT_GT(p.steps, steps);
        counted = p.records;
        steps = p.steps;
    }
    EXPECT_GT(counted, 0);
    // Without a callback nothing is reported.
    reports.clear();
    // With the callback cleared, no report arrives at all.
    ezSqliteRecordset again(connection,
                            test::TableQuery("Big", "\"Tag\" = ?", {SqlValue::Str("hit")}));
    EXPECT_TRUE(reports.empty());
}

// The 4 << 20 limit (4,194,304) keeps row ids in memory, while 1000 is too small for 90,000 ids
// and forces a temporary table. "Tag >= 'a'" matches both "hit" and "miss", so every row is a
// result. The index scan returns ids grouped by tag, yet record k must still be N = k. The third
// case reads the whole table, whose ids have gaps.
TEST_F(Recordset, RecordsComeInRowIdOrderWhereverTheIdsAreKept) {
    // An index on the tag makes a scan give the ids in one run per tag value.
    test::MakeSqliteDatabase(path, "CREATE INDEX BigTag ON Big (Tag);");
    connection = ezDbConnection::OpenSqlite(path);
    struct Case {
        const char* name;
        size_t limit;
        const char* where;
        bool inTable;
    } cases[] = {
        {"index scan", size_t{4} << 20, "\"Tag\" >= 'a'", false},
        {"temporary table", 1000, "\"Tag\" >= 'a'", true},
        {"whole table with gaps in the ids", size_t{4} << 20, "", false},
    };
    for (const auto& c : cases) {
        ezSqliteRecordset::SetMemoryIdLimit(c.limit);
        ezSqliteRecordset rs(connection, test::TableQuery("Big", c.where));
        ASSERT_EQ(rs.RecordCount(), 90000) << c.name;
        EXPECT_EQ(rs.IdsInTemporaryTable(), c.inTable) << c.name;
        // Record k is N = k (row id 2k).
        for (long k : {90000L, 1L, 45000L, 2L, 777L, 89999L}) {
            rs.MoveTo(k);
            EXPECT_EQ(rs.Value("N"), std::to_string(k)) << c.name << " " << k;
        }
        rs.MoveTo(100);
        for (int i = 0; i < 10; ++i) rs.MoveNext();
        EXPECT_EQ(rs.Value("N"), "110") << c.name;
        // Row id 20 is x = 10, so its N is 10.
        rs.SetFilter("ID = 20");
        EXPECT_EQ(rs.RecordCount(), 1) << c.name;
        EXPECT_EQ(rs.Value("N"), "10") << c.name;
        rs.ClearFilter();
        EXPECT_EQ(rs.RecordCount(), 90000) << c.name;
        rs.MoveTo(89990);
        EXPECT_EQ(rs.Value("N"), "89990") << c.name;
    }
    // Sets the limit back to 4 << 20 so later recordsets keep their ids in memory again.
    ezSqliteRecordset::SetMemoryIdLimit(size_t{4} << 20);
    // A whole table without gaps in its ids: record k has the k-th id.
    ezSqliteRecordset agents(connection, test::TableQuery("Agents"));
    ASSERT_EQ(agents.RecordCount(), 12);
    agents.MoveTo(12);
    EXPECT_EQ(agents.Value("Name"), "Wells Walks");
    agents.MoveNext();
    EXPECT_TRUE(agents.EndOfFile());
}

// Calling folia_row_ids from a statement the recordset did not prepare must fail with "no sink".
// That failure must not disturb a later counting pass on the same connection.
TEST_F(Recordset, RowIdCollectorAnswersOnlyTheCountingPass) {
    // A statement of its own (a publication's SQL, say) finds no place to put row ids.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(connection->Handle(), "SELECT folia_row_ids(rowid) FROM Agents",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ERROR);
    EXPECT_NE(std::string(sqlite3_errmsg(connection->Handle())).find("no sink"), std::string::npos);
    sqlite3_finalize(stmt);
    // The counting pass itself still keeps them.
    ezSqliteRecordset rs(connection,
                         test::TableQuery("Big", "\"Tag\" = ?", {SqlValue::Str("hit")}));
    EXPECT_EQ(rs.RecordCount(), 30000);
    rs.MoveTo(30000);
    EXPECT_EQ(rs.Value("N"), "90000");
}

// Constructing over a table that does not exist throws, and the message names the table.
TEST_F(Recordset, RejectedStatementIsAnErrorNamingTheTable) {
    try {
        ezSqliteRecordset rs(connection, test::TableQuery("Missing"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos);
    }
}

// One case stops the endless view with a 200 ms limit. The other cancels it from a second thread
// after 100 ms, under a 60 s limit. ResetDatabaseCancel runs before each case so an earlier cancel
// cannot end it early. The error must name the view, the database path and the reason.
TEST_F(Recordset, EndlessViewStopsAtTheTimeLimitOrWhenCancelled) {
    struct Case {
        const char* name;
        std::chrono::milliseconds limit;
        bool cancel;
        const char* needle;
    } cases[] = {
        {"time limit", std::chrono::milliseconds(200), false, "stopped after 0.2 s"},
        {"cancel", std::chrono::milliseconds(60000), true, "was cancelled"},
    };
    for (const auto& c : cases) {
        SetDatabaseTimeLimit(c.limit);
        ResetDatabaseCancel();
        std::thread canceller([&] {
            if (!c.cancel) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            CancelDatabaseWork();
        });
        auto start = std::chrono::steady_clock::now();
        try {
            ezSqliteRecordset rs(connection, test::TableQuery("Endless"));
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("\"Endless\""), std::string::npos) << what;
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(c.needle), std::string::npos) << what;
        }
        // The join comes before the timing check, so the canceller thread has always finished
        // before the next case resets the flag.
        canceller.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
    }
    // Later work on the same connection runs again.
    ResetDatabaseCancel();
    EXPECT_EQ(ezSqliteRecordset(connection, test::TableQuery("Agents")).RecordCount(), 12);
    // Replaces the 60 s limit of the cancel case with -1 before the test ends.
    SetDatabaseTimeLimit(std::chrono::milliseconds(-1));
}

}  // namespace
}  // namespace folia
