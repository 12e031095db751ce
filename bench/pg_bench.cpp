// Timed program: pg_bench [ROWS]
// Starts a throwaway PostgreSQL cluster (tests/pgsql/cluster.sh) unless PGHOST names a running
// one, fills a table of ROWS rows (default 1,000,000) with the indexes `folia-tool db export`
// makes, then measures a submission plus the first page rendered against psql running the same
// count and first five rows, and the window at the last records against the first window.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbpages/ez_result.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezdb.h"
#include "dbpages/ezdb_seam.h"
#include "pgsql/pg_dialect.h"
#include "pgsql/pg_engine.h"
#include "support/files.h"

#include "bench_timing.h"
#include "db_results_page.h"

using namespace folia;
using folia::bench::Clock;
using folia::bench::Ms;
using folia::bench::RenderWindow;

namespace {

// Returns std::system's status, which is nonzero when the command fails or cannot be run.
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

void Fill(long rows) {
    std::string folded = pgsql::FoldedColumn("\"Town\"");
    // Drops and rebuilds the table on each run, with the same values as the SQLite benchmark: Town
    // from x % 4, and Parking true for odd x, so every Leeds row (x divisible by 4) has Parking
    // false. The index is on the FoldedColumn expression that the cases query, and
    // text_pattern_ops lets PostgreSQL use it for LIKE with a fixed prefix. VACUUM ANALYZE gives
    // the planner statistics for the new rows.
    std::string sql =
        "SET client_min_messages = warning; DROP TABLE IF EXISTS \"Agents\";"
        "CREATE TABLE \"Agents\" (\"ID\" bigint PRIMARY KEY, \"Name\" text, \"Town\" text,"
        " \"PostalCounty\" text, \"Size\" bigint, \"Fee\" double precision, \"Opened\" timestamp,"
        " \"Parking\" boolean);"
        "INSERT INTO \"Agents\" SELECT x, 'Agent ' || x,"
        " CASE x % 4 WHEN 0 THEN 'Leeds' WHEN 1 THEN 'Leek' WHEN 2 THEN 'Bath' ELSE 'York' END,"
        " 'County ' || (x % 50), x % 100, (x % 1000) / 4.0,"
        " timestamp '2000-01-01' + (x % 7000) * interval '1 day', x % 2 = 1"
        " FROM generate_series(1, " +
        std::to_string(rows) +
        ") x;"
        "CREATE INDEX ON \"Agents\" ((" +
        folded +
        ") text_pattern_ops);"
        "CREATE INDEX ON \"Agents\" (\"Parking\");"
        "VACUUM ANALYZE \"Agents\";";
    std::string file = std::filesystem::temp_directory_path().string() + "/folia-pg-bench.sql";
    WriteFileAtomically(file, sql);
    // The script goes through a file to psql -f with ON_ERROR_STOP, so any failing statement gives
    // a nonzero exit and the program stops.
    if (Shell("psql -q -v ON_ERROR_STOP=1 -f '" + file + "' > /dev/null") != 0) {
        std::fprintf(stderr, "cannot fill the table\n");
        std::exit(1);
    }
    std::filesystem::remove(file);
}

// Times psql running the same count and first five rows by ID, as the best of three runs, each
// including psql's start-up. -X skips the user's psql startup file so it cannot change the result.
double PsqlMs(const std::string& where) {
    std::string sql = "SELECT count(*) FROM \"Agents\" WHERE " + where +
                      "; SELECT * FROM \"Agents\" WHERE " + where + " ORDER BY \"ID\" LIMIT 5;";
    std::string file = std::filesystem::temp_directory_path().string() + "/folia-pg-bench-q.sql";
    WriteFileAtomically(file, sql);
    std::string cmd = "psql -X -q -v ON_ERROR_STOP=1 -f '" + file + "' > /dev/null";
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock::now();
        // A failing run is reported but still timed.
        if (Shell(cmd) != 0) std::fprintf(stderr, "psql failed\n");
        best = std::min(best, Ms(a, Clock::now()));
    }
    std::filesystem::remove(file);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // std::atol gives 0 for an argument that is not a number.
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string lib = std::filesystem::temp_directory_path().string() + "/folia-pg-bench";
    std::filesystem::create_directories(lib + "/temp");
    std::string cluster;
    // Without PGHOST, a cluster is started in the temporary folder, and PGHOST, PGUSER and
    // PGDATABASE are set in this process so the psql commands run later reach it. A failed start
    // ends the program with 1.
    if (!std::getenv("PGHOST")) {
        cluster = lib + "/cluster";
        if (Shell("bash " FOLIA_PG_SCRIPT " start '" + cluster + "' > /dev/null") != 0) return 1;
        setenv("PGHOST", cluster.c_str(), 1);
        setenv("PGUSER", "folia", 1);
        setenv("PGDATABASE", "folia_test", 1);
    }
    auto g0 = Clock::now();
    Fill(rows);
    std::printf("table of %ld rows ready in %.0f ms\n", rows, Ms(g0, Clock::now()));

    pgsql::RegisterPgsqlEngine();
    auto definition = folia::bench::ResultsDefinition(lib);
    InstallDatabaseSeam();
    ezResult renderer;
    EZDBs dbs;
    dbs.SetLibraryFolder(lib);
    ezdb& db = dbs.Add("1", "Agents", "postgresql:///", "Agents", std::nullopt, "");
    db.Fields.Add("Town", "202");
    db.Fields.Add("Parking", "11");

    // The cases compare the folded Town with lower-case literals, the same expression the index
    // was built on, so "Lee" becomes LIKE 'lee%'.
    const std::string town = pgsql::FoldedColumn("\"Town\"");
    struct Case {
        const char* name;
        const char* town;
        const char* ins;
        const char* parking;
        std::string where;
    } cases[] = {
        {"few (Town = Leeds AND Parking, 0 rows)", "Leeds", "", "True",
         town + " = 'leeds' AND \"Parking\""},
        {"many (Town starts with Lee, 50%)", "Lee", "Start of Field", "", town + " LIKE 'lee%'"},
        {"one town (Town = York, 25%)", "York", "", "", town + " = 'york'"},
        {"all (no criterion)", "", "", "", "true"},
    };
    for (const auto& c : cases) {
        db.Fields.item("Town").Data = c.town;
        db.Fields.item("Town").SearchIns = c.ins;
        db.Fields.item("Parking").Data = c.parking;
        double psql = PsqlMs(c.where);
        std::shared_ptr<ezRecordset> rs;
        double best = folia::bench::SubmitAndShowFirstPage(db, renderer, definition, rs);
        std::printf(
            "%s: %ld matches; submission + first page rendered %.1f ms, psql count + 5 rows "
            "%.1f ms, ratio %.2f\n",
            c.name, rs->RecordCount(), best, psql, best / psql);
        // Under 20 matches there are no late windows to time, and the case ends here.
        if (rs->RecordCount() < 20) continue;
        // The window at the last records against the first: each on a fresh record set,
        // submission included (the count is the same for both), and the window alone read
        // from the server (the one at record 51 is the first that is not read with the count).
        const long late = rs->RecordCount() - 10;
        // Each of the five runs submits afresh, so every window is a first visit. With
        // withSubmission false, the clock restarts after Initialize and times the window's
        // rendering alone. The best of the five is returned.
        auto visit = [&](long first, bool withSubmission) {
            double b = 1e18;
            for (int i = 0; i < 5; ++i) {
                auto a = Clock::now();
                rs = db.RunQuery();
                renderer.Initialize(definition, rs);
                if (!withSubmission) a = Clock::now();
                RenderWindow(renderer, first);
                b = std::min(b, Ms(a, Clock::now()));
            }
            return b;
        };
        double lateAll = visit(late, true), firstAll = visit(1, true);
        double lateAlone = visit(late, false), nextAlone = visit(51, false);
        std::printf(
            "  submission + window at record %ld vs submission + first window: %.2f / %.2f ms, "
            "ratio %.2f\n  window at record %ld alone vs window at record 51 alone: %.2f / %.2f "
            "ms, ratio %.2f\n",
            late, lateAll, firstAll, lateAll / firstAll, late, lateAlone, nextAlone,
            lateAlone / nextAlone);
        // The middle window is read on the record set left by the last visit and is timed once.
        auto a = Clock::now();
        RenderWindow(renderer, rs->RecordCount() / 2);
        std::printf("  window in the middle (record %ld): %.1f ms\n", rs->RecordCount() / 2,
                    Ms(a, Clock::now()));
    }
    // Only a cluster this program started is stopped.
    if (!cluster.empty()) Shell("bash " FOLIA_PG_SCRIPT " stop '" + cluster + "'");
    return 0;
}
