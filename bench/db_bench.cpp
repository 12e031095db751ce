// Timed program: db_bench [FOLDER] [ROWS]
// Generates a table of ROWS rows (default 1,000,000) in FOLDER (default the system temporary
// folder), then measures a submission that matches many rows plus the first page, later
// windows, and peak memory, against the sqlite3 shell running the same count and first rows.

#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbpages/ez_result.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezdb.h"
#include "dbpages/ezdb_seam.h"
#include "support/files.h"

#include "bench_timing.h"
#include "db_results_page.h"

using namespace folia;
using folia::bench::Clock;
using folia::bench::RenderWindow;

namespace {

using folia::bench::Ms;
using folia::bench::PeakRssKb;

// Builds the table only when the file is absent, so later runs with the same row count reuse it.
// Rows go into a ".part" file that is renamed once complete, so a run stopped during generation
// leaves no file that the next run would take as finished.
void Generate(const std::string& path, long rows) {
    if (FileExists(path)) return;
    std::string temp = path + ".part";
    // A part file left by a stopped run is discarded so generation starts afresh.
    std::filesystem::remove(temp);
    sqlite3* db = nullptr;
    sqlite3_open(temp.c_str(), &db);
    // The recursive CTE counts x from 1 to rows. Town cycles on x % 4 (0 Leeds, 1 Leek, 2 Bath, 3
    // York) and Parking is x % 2, so every Leeds row is even and has Parking 0. "Leeds and
    // Parking" therefore matches nothing, "Lee…" matches half the rows and York a quarter. With
    // the journal and sync off, the insert skips durability writes.
    std::string sql =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
        "CREATE TABLE Agents (ID INTEGER PRIMARY KEY, Name TEXT, Town TEXT, PostalCounty TEXT,"
        " Size INTEGER, Fee CURRENCY, Opened DATETIME, Parking BOOLEAN);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        std::to_string(rows) +
        ") INSERT INTO Agents SELECT x, 'Agent ' || x,"
        " CASE x % 4 WHEN 0 THEN 'Leeds' WHEN 1 THEN 'Leek' WHEN 2 THEN 'Bath' ELSE 'York' END,"
        " 'County ' || (x % 50), x % 100, (x % 1000) / 4.0,"
        " date('2000-01-01', '+' || (x % 7000) || ' days') || ' 00:00:00', x % 2 FROM c;"
        // The shape of a Jet file's cached copy: a case-insensitive index on a listed text field.
        "CREATE INDEX AgentsTown ON Agents (Town COLLATE NOCASE);";
    char* msg = nullptr;
    // Any failing statement ends the program with sqlite's message; the part file stays until the
    // next run removes it.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "cannot generate: %s\n", msg);
        std::exit(1);
    }
    sqlite3_close(db);
    std::filesystem::rename(temp, path);
}

// Times the sqlite3 shell running the same count and first five rows as a submission, as the best
// of three runs, each including the shell's start-up. The path sits in single quotes and the SQL
// in double quotes, so the where clauses use single quotes only.
double ShellMs(const std::string& path, const std::string& where) {
    std::string sql = "SELECT COUNT(*) FROM Agents WHERE " + where +
                      "; SELECT * FROM Agents WHERE " + where + " LIMIT 5;";
    std::string cmd = "sqlite3 -readonly '" + path + "' \"" + sql + "\" > /dev/null";
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock::now();
        // A failing run is reported but still timed, so its time can become the best.
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
        best = std::min(best, Ms(a, Clock::now()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    // std::atol gives 0 for an argument that is not a number.
    long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    std::string lib = folder + "/folia-db-bench";
    std::filesystem::create_directories(lib + "/db/ezdb1");
    // The row count is part of the file name, so tables of different sizes sit side by side: 1000
    // rows gives agents1000i.sqlite.
    std::string file = lib + "/db/ezdb1/agents" + std::to_string(rows) + "i.sqlite";
    auto g0 = Clock::now();
    Generate(file, rows);
    // When the file already existed, this time covers only the existence check.
    std::printf("table of %ld rows ready in %.0f ms\n", rows, Ms(g0, Clock::now()));
    auto definition = folia::bench::ResultsDefinition(lib);
    InstallDatabaseSeam();
    ezResult renderer;

    EZDBs dbs;
    dbs.SetLibraryFolder(lib);
    // Only the file name is passed; the file itself was placed under the library folder's db/ezdb1
    // folder above.
    ezdb& db = dbs.Add("1", "Agents", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "Agents",
                       std::nullopt, GetFileName(file));
    // Town and Parking are the search fields; the Data and SearchIns each case sets on them form
    // the submission's criteria.
    db.Fields.Add("Town", "202");
    db.Fields.Add("Parking", "11");

    // Each case pairs the values a reader would enter with an equivalent WHERE clause for the
    // shell, so both sides count the same rows.
    struct Case {
        const char* name;
        const char* town;
        const char* ins;
        const char* parking;
        const char* where;
    } cases[] = {
        {"few (Town = Leeds AND Parking, 0 rows)", "Leeds", "", "True",
         "Town = 'Leeds' COLLATE NOCASE AND (Parking <> 0) = 1"},
        {"many (Town starts with Lee, 50%)", "Lee", "Start of Field", "", "Town LIKE 'Lee%'"},
        {"one town (Town = York, 25%)", "York", "", "", "Town = 'York' COLLATE NOCASE"},
        {"all (no criterion)", "", "", "", "1"},
    };
    // Peak resident size only grows, so each case reports the highest figure so far in the run,
    // set against this value taken after generation and setup.
    long rssBefore = PeakRssKb();
    for (const auto& c : cases) {
        db.Fields.item("Town").Data = c.town;
        db.Fields.item("Town").SearchIns = c.ins;
        db.Fields.item("Parking").Data = c.parking;
        double shell = ShellMs(file, c.where);
        std::shared_ptr<ezRecordset> rs;
        double best = folia::bench::SubmitAndShowFirstPage(db, renderer, definition, rs);
        std::printf(
            "%s: %ld matches; submission + first page rendered %.1f ms, sqlite3 count + 5 rows "
            "%.1f ms, "
            "ratio %.2f\n",
            c.name, rs->RecordCount(), best, shell, best / shell);
        // A late window against the first one: the first visit and the best of five.
        if (rs->RecordCount() >= 20) {
            // Renders the window five times; once receives the first visit's time and the return
            // value is the best of the five.
            auto bestOf = [&](long first, double& once) {
                double b = 1e18;
                for (int i = 0; i < 5; ++i) {
                    auto a = Clock::now();
                    RenderWindow(renderer, first);
                    double t = Ms(a, Clock::now());
                    if (i == 0) once = t;
                    b = std::min(b, t);
                }
                return b;
            };
            // A fresh record set and renderer, so the late window's first visit gets no help from
            // windows already read while timing the submission.
            rs = db.RunQuery();
            renderer.Initialize(definition, rs);
            // Ten records from the end: with 500,000 matches the window starts at 499,990.
            const long late = rs->RecordCount() - 10;
            double lateOnce = 0, firstOnce = 0;
            double lateBest = bestOf(late, lateOnce);
            double firstBest = bestOf(1, firstOnce);
            std::printf(
                "  window at record %ld vs the first window: first visit %.2f / %.2f ms, ratio "
                "%.2f; best of five %.2f / %.2f ms, ratio %.2f\n",
                late, lateOnce, firstOnce, lateOnce / firstOnce, lateBest, firstBest,
                lateBest / firstBest);
        }
        // Windows at record 6, the middle, nine tenths in and four from the end, each rendered
        // twice for a first and a repeat visit. With 1,000 matches these start at 6, 500, 900 and
        // 996.
        for (long first :
             {6L, rs->RecordCount() / 2, rs->RecordCount() * 9 / 10, rs->RecordCount() - 4}) {
            // Skips windows that would start before record 1, as with 0 matches, where the middle
            // is 0 and the last is -4.
            if (first < 1) continue;
            auto a = Clock::now();
            RenderWindow(renderer, first);
            double cold = Ms(a, Clock::now());
            a = Clock::now();
            RenderWindow(renderer, first);
            double warm = Ms(a, Clock::now());
            std::printf("  page at record %ld: first visit %.2f ms, again %.3f ms\n", first, cold,
                        warm);
        }
        std::printf("  peak memory %ld KiB (before the queries %ld KiB)\n", PeakRssKb(), rssBefore);
    }
    return 0;
}
