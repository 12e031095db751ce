/*
 * Tests the import of MDB database files into SQLite copies. CachedMdbCopy writes a copy into a
 * cache folder, indexing any listed fields, and reuses it until the source changes. The copy is
 * then read through ezSqliteRecordset or raw SQLite calls. Fixtures of several file generations
 * check scalar values, the text forms of dates, currency and booleans, Unicode, wide and empty
 * tables, and case-insensitive matching beyond ASCII through ezdb definitions. A file that is not
 * a database must fail with an Error.
 */
#include "dbpages/ez_mdb_import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ezdb.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Path of a named file in the fixtures' mdb folder.
std::string Mdb(const std::string& name) {
    return std::string(FOLIA_FIXTURES) + "/mdb/" + name;
}

struct Fixture {
    test::TempDir dir;
    // Each import goes to this fixture's own temporary folder, so tests share no cache.
    std::shared_ptr<ezDbConnection> Import(const std::string& name,
                                           const std::vector<ezIndexedField>& ix = {}) {
        std::string copy = CachedMdbCopy(Mdb(name), dir.path(), ix);
        return ezDbConnection::OpenSqlite(copy);
    }
};

// Reads every column of the current row as text, in column order.
std::vector<std::string> Row(ezRecordset& rs) {
    std::vector<std::string> values;
    for (int i = 0; i < rs.ColumnCount(); ++i) values.push_back(rs.ColumnValue(i));
    return values;
}

TEST(MdbImport, EveryScalarTypeOfAJet4File) {
    Fixture f;
    auto c = f.Import("bioformats-test.mdb");
    ezSqliteRecordset rs(c, test::TableQuery("test table"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Value("text column"), "row 1, column 1");
    EXPECT_EQ(rs.Value("number column"), "1");
    // Dates come out as month/day/year without leading zeros, and booleans as True or False.
    EXPECT_EQ(rs.Value("date column"), "3/14/1999");
    EXPECT_EQ(rs.Value("currency column"), "6.66");
    EXPECT_EQ(rs.Value("boolean column"), "True");
    EXPECT_EQ(rs.Value("memo column"), "foo");
    rs.MoveNext();
    EXPECT_EQ(rs.Value("currency column"), "0.37");
    EXPECT_EQ(rs.Value("boolean column"), "False");
    EXPECT_EQ(rs.Value("date column"), "8/1/2008");
    rs.MoveNext();
    // Currency carries no trailing zeros, decimals or separators: 6.66, 0.37 and 1000000.
    EXPECT_EQ(rs.Value("currency column"), "1000000");
    // OLE data is copied whole.
    sqlite3_stmt* st = nullptr;
    // length of the object column counts bytes. The first and third rows hold objects of the same
    // size.
    sqlite3_prepare_v2(c->Handle(), "SELECT length(\"OLE column\") FROM \"test table\"", -1, &st,
                       nullptr);
    std::vector<long> sizes;
    while (sqlite3_step(st) == SQLITE_ROW) sizes.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    EXPECT_EQ(sizes, (std::vector<long>{94317, 4006, 94317}));
}

TEST(MdbImport, Jet3FileWithEveryBasicType) {
    Fixture f;
    auto c = f.Import("jackcess-testV1997.mdb");
    // The value is bound as a parameter rather than inlined into the SQL.
    ezSqliteRecordset rs(c, test::TableQuery("Table1", "\"A\" = ?", {SqlValue::Str("abcdefg")}));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(Row(rs), (std::vector<std::string>{"abcdefg", "hijklmnop", "2", "222", "333333333",
                                                 "444.555", "9/21/1974", "3.5", "True"}));
    // Empty tables still import and can be queried.
    EXPECT_EQ(ezSqliteRecordset(c, test::TableQuery("Table2")).RecordCount(), 0);
    EXPECT_EQ(ezSqliteRecordset(c, test::TableQuery("Table4")).RecordCount(), 0);
}

TEST(MdbImport, UnicodeWideAndEmptyTables) {
    Fixture f;
    auto uni = f.Import("jackcess-testUnicodeCompV2003.mdb");
    ezSqliteRecordset all(uni, test::TableQuery("Table"));
    EXPECT_EQ(all.RecordCount(), 8);
    EXPECT_EQ(
        ezSqliteRecordset(uni, test::TableQuery("Table", "\"Unicode\" = ?", {SqlValue::Str("Мир")}))
            .RecordCount(),
        1);
    auto wide = f.Import("jackcess-test2V2000.mdb");
    ezSqliteRecordset ms(wide, test::TableQuery("MSP_PROJECTS"));
    EXPECT_EQ(ms.RecordCount(), 1);
    // A table with 74 columns comes through whole.
    EXPECT_EQ(ms.ColumnCount(), 74);
    for (const char* name : {"cph-mdb-Example2000.mdb", "cph-mdb-Example2003.mdb"}) {
        auto ex = f.Import(name);
        EXPECT_EQ(ezSqliteRecordset(ex, test::TableQuery("Actors")).RecordCount(), 5) << name;
        EXPECT_EQ(ezSqliteRecordset(ex, test::TableQuery("Movies")).RecordCount(), 7) << name;
        EXPECT_EQ(ezSqliteRecordset(ex, test::TableQuery("EmptyTable")).RecordCount(), 0) << name;
        ezSqliteRecordset first(ex, test::TableQuery("Actors", "\"ID\" = ?", {SqlValue::Int(1)}));
        EXPECT_EQ(first.Value("LastName"), "Evans");
        EXPECT_EQ(first.Value("Birthdate"), "6/13/1981");
        ezSqliteRecordset fifth(ex, test::TableQuery("Actors", "\"ID\" = ?", {SqlValue::Int(5)}));
        // Non-ASCII text survives the import.
        EXPECT_EQ(fifth.Value("LastName"), "Skarsgård");
    }
}

TEST(MdbImport, CopyIsIndexedReusedAndRefreshed) {
    Fixture f;
    std::string source = f.dir / "agents.mdb";
    ASSERT_TRUE(CopyFile(Mdb("cph-mdb-Example2000.mdb"), source, true));
    // Fields to index for each table. LastName, listed with true, is the text field whose
    // case-insensitive index is checked below.
    std::vector<ezIndexedField> ix = {{"Actors", "LastName", true}, {"Actors", "ID", false}};
    std::string copy = CachedMdbCopy(source, f.dir / "cache", ix);
    auto c = ezDbConnection::OpenSqlite(copy);
    // Equality and prefix criteria on a listed text field use the case-insensitive index.
    for (const char* where : {"\"LastName\" = ? COLLATE NOCASE", "\"LastName\" LIKE ?"}) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("EXPLAIN QUERY PLAN SELECT * FROM \"Actors\" WHERE ") + where;
        ASSERT_EQ(sqlite3_prepare_v2(c->Handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        // Binding ev% makes the LIKE a prefix pattern. Column 3 of each plan row is SQLite's
        // detail text, which must mention the index.
        sqlite3_bind_text(st, 1, "ev%", -1, SQLITE_STATIC);
        std::string plan;
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        sqlite3_finalize(st);
        EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << where << ": " << plan;
    }
    ezSqliteRecordset evans(
        c, test::TableQuery("Actors", "\"LastName\" = ? COLLATE NOCASE", {SqlValue::Str("EVANS")}));
    EXPECT_EQ(evans.RecordCount(), 1);

    FileTime before;
    // Records the copy's time before asking for it again.
    ASSERT_TRUE(FileDateModified(copy, before));
    EXPECT_EQ(CachedMdbCopy(source, f.dir / "cache", ix), copy);
    FileTime same;
    FileDateModified(copy, same);
    EXPECT_EQ(before, same);  // unchanged source: the copy is reused
    // A changed source is imported again.
    ASSERT_TRUE(CopyFile(Mdb("jackcess-testV1997.mdb"), source, true));
    // Changes both the contents and the modification time of the source before asking for the copy
    // again.
    std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now());
    auto c2 = ezDbConnection::OpenSqlite(CachedMdbCopy(source, f.dir / "cache", ix));
    // Table1 of the other file holds 2 rows, which shows the copy was rebuilt from the new source.
    EXPECT_EQ(ezSqliteRecordset(c2, test::TableQuery("Table1")).RecordCount(), 2);
}

TEST(MdbImport, ConnectionStringOpensAJetFileThroughTheCache) {
    test::TempDir dir;
    EZDBs dbs;
    dbs.SetLibraryFolder(dir.path());
    std::filesystem::create_directories(dir / "db/ezdb3");
    ASSERT_TRUE(CopyFile(Mdb("cph-mdb-Example2003.mdb"), dir / "db/ezdb3/Movies.mdb", true));
    // The mdb file sits under db/ezdb3 of the library, as the ID 3 requires, and RunQuery reaches
    // it through the cache.
    ezdb& db = dbs.Add("3", "Movies", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "Movies",
                       std::nullopt, "Movies.mdb");
    db.Fields.Add("Title", "202");
    db.Fields.Add("Year", "3");
    db.Fields.item("Title").Data = "iron";
    // Start of Field makes iron match a title beginning with it, case ignored, such as Iron Man.
    db.Fields.item("Title").SearchIns = "Start of Field";
    auto rs = db.RunQuery();
    EXPECT_GE(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Title").substr(0, 8), "Iron Man");
    EXPECT_EQ(rs->Value("Year"), "2008");
}

TEST(MdbImport, CaseIsIgnoredBeyondAsciiInJetFiles) {
    test::TempDir dir;
    EZDBs dbs;
    dbs.SetLibraryFolder(dir.path());
    std::filesystem::create_directories(dir / "db/ezdb1");
    std::filesystem::create_directories(dir / "db/ezdb2");
    ASSERT_TRUE(CopyFile(Mdb("jackcess-testUnicodeCompV2003.mdb"), dir / "db/ezdb1/u.mdb", true));
    ASSERT_TRUE(CopyFile(Mdb("cph-mdb-Example2003.mdb"), dir / "db/ezdb2/m.mdb", true));
    ezdb& uni = dbs.Add("1", "Unicode", "Data Source=", "Table", std::nullopt, "u.mdb");
    uni.Fields.Add("Unicode", "202");
    ezdb& movies = dbs.Add("2", "Movies", "Data Source=", "Actors", std::nullopt, "m.mdb");
    movies.Fields.Add("LastName", "202");
    // Upper-case search values against stored lower- or mixed-case text. An empty instruction
    // matches the whole value, as ÄÄKKÖSIÄ matches ääkkösiä, and Start or End of Field match a
    // prefix or suffix.
    struct Case {
        ezdb* db;
        const char* value;
        const char* ins;
        const char* id;  // the ID of the one record found
    } cases[] = {
        {&uni, "ÄÄKKÖSIÄ", "", "2"},             // ääkkösiä
        {&uni, "мир", "", "3"},                  // Мир
        {&uni, "ÜML", "Start of Field", "7"},    // ümlaut
        {&uni, "ΚΎΚΛΩΠΑ", "End of Field", "4"},  // ...Κύϰλωπα
        {&uni, "ONLY ASCII", "Start of Field", "1"},
        {&movies, "SKARSGÅRD", "", "5"},  // Skarsgård
        {&movies, "gård", "End of Field", "5"},
    };
    for (const auto& c : cases) {
        // Each definition here has one field, so the first field is the one searched.
        ezdbField& field = *c.db->Fields.begin()->get();
        field.Data = c.value;
        field.SearchIns = c.ins;
        auto rs = c.db->RunQuery();
        ASSERT_EQ(rs->RecordCount(), 1) << c.value;
        EXPECT_EQ(rs->Value("ID"), c.id) << c.value;
    }
}

TEST(MdbImport, NotADatabaseIsAClearError) {
    test::TempDir dir;
    std::string junk = dir.Write("junk.mdb", std::string(4096, 'x'));
    // 4096 bytes of one letter must make the open throw an Error rather than yield a database.
    EXPECT_THROW(ezDbConnection::Open("Data Source=" + junk), Error);
}

}  // namespace
}  // namespace folia
