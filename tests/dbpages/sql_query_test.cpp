/*
 * Checks how search fields become query criteria and whole SELECT statements, then runs the
 * statements on a real SQLite copy of the agents table. BuildFieldCriterion builds one
 * ezSqlCriterion from an ezdbField's name, type code, Data and SearchIns; it gives display text
 * plus an error when the value does not suit the field. BuildSelectQuery joins criteria into a
 * statement. The QueryRun fixture creates the database in a temp folder and registers it with
 * EZDBs under six fields. Its Names helper sets field values, calls RunQuery and collects the Name
 * column of every returned row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/test_support.h"
#include "dbpages/db_test_database.h"
#include "dbpages/ez_sql_query.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "dbpages/ezdb.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_folders.h"

namespace folia {
namespace {

// Builds a search field; an empty ins leaves SearchIns blank, which the cases treat as a plain
// equality test.
ezdbField Field(const std::string& name, const std::string& type, const std::string& data,
                const std::string& ins = "") {
    ezdbField f;
    f.Name = name;
    f.FieldType = type;
    f.Data = data;
    f.SearchIns = ins;
    return f;
}

// As the cases show, "202" compares as quoted text, "3" and "6" as bare numbers, "7" as a
// #-delimited date and "11" only as True. A quote in text is doubled, "Greater Than" and "Less
// Than" emit >= and <=, and a search option that does not fit the type places the value right
// after the column. Empty text, False, and a range with no hyphen produce no criterion, so "10-20"
// splits into two bounds while "1020" gives an empty text.
TEST(QueryCriteria, DefinedTextForEveryCase) {
    struct Case {
        ezdbField field;
        const char* text;
    } cases[] = {
        {Field("Town", "202", "Lee", "Start of Field"), "([Agents].[Town] LIKE 'Lee%') "},
        {Field("Town", "202", "ds", "End of Field"), "([Agents].[Town] LIKE '%ds') "},
        {Field("Town", "202", "ee", "Anywhere in Field"), "([Agents].[Town] LIKE '%ee%') "},
        {Field("Town", "202", "Leeds"), "([Agents].[Town]='Leeds') "},
        {Field("Town", "202", "O'Brien"), "([Agents].[Town]='O''Brien') "},
        {Field("Town", "202", "Lee", "Less Than"), "([Agents].[Town]Lee) "},
        {Field("Size", "3", "10", "Greater Than"), "([Agents].[Size]>=10) "},
        {Field("Size", "3", "10", "Less Than"), "([Agents].[Size]<=10) "},
        {Field("Fee", "6", "12.5", "Equal"), "([Agents].[Fee]=12.5) "},
        {Field("Size", "3", "10-20", "Search In Range"),
         "([Agents].[Size] >= 10) AND ([Agents].[Size] <= 20)"},
        {Field("Size", "3", "1020", "Search In Range"), ""},
        {Field("Opened", "7", "1/2/2001"), "([Agents].[Opened]=#1/2/2001#) "},
        {Field("Parking", "11", "True"), "([Agents].[Parking]=True) "},
        {Field("Parking", "11", "False"), ""},
        {Field("Town", "202", "False"), ""},
        {Field("Town", "202", ""), ""},
        {Field("Blob", "205", "x"), "([Agents].[Blob]x) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFieldCriterion(c.field, "Agents").text, c.text) << c.field.Data;
}

// Even when the value is rejected the display text is still built, with the bad value quoted as
// text, and the error must name the field inside double quotes.
TEST(QueryCriteria, ValuesThatDoNotSuitTheFieldAreErrorsNamingIt) {
    struct Case {
        ezdbField field;
        const char* shown;
    } cases[] = {
        {Field("Size", "3", "ten", "Equal"), "([Agents].[Size]='ten') "},
        {Field("Size", "3", "1; DROP TABLE x", "Equal"), "([Agents].[Size]='1; DROP TABLE x') "},
        {Field("Size", "3", "1-x", "Search In Range"),
         "([Agents].[Size] >= '1') AND ([Agents].[Size] <= 'x')"},
        {Field("Opened", "7", "2/30/2001"), "([Agents].[Opened]=#'2/30/2001'#) "},
        {Field("Opened", "7", "#1/1/2001#"), "([Agents].[Opened]=#'#1/1/2001#'#) "},
        {Field("Town", "202", "Lee", "Less Than"), "([Agents].[Town]Lee) "},
        {Field("Size", "3", "4", "Start of Field"), "([Agents].[Size]4) "},
        {Field("Parking", "11", "maybe"), "([Agents].[Parking]='maybe') "},
    };
    for (const auto& c : cases) {
        ezSqlCriterion crit = BuildFieldCriterion(c.field, "Agents");
        EXPECT_EQ(crit.text, c.shown);
        EXPECT_NE(crit.error.find("\"" + c.field.Name + "\""), std::string::npos) << crit.error;
    }
}

// With no criteria there is no WHERE clause. Criteria are joined with AND, and because a range
// criterion ends without a space, the next AND follows its ")" directly.
TEST(QueryCriteria, StatementJoinsCriteriaAsDefined) {
    std::vector<ezSqlCriterion> none;
    EXPECT_EQ(BuildSelectQuery("T", none).text, "SELECT * FROM [T] ");
    std::vector<ezSqlCriterion> two = {BuildFieldCriterion(Field("A", "202", "x"), "T"),
                                       BuildFieldCriterion(Field("B", "3", "3", "Equal"), "T")};
    EXPECT_EQ(BuildSelectQuery("T", two).text,
              "SELECT * FROM [T] WHERE ([T].[A]='x') AND ([T].[B]=3) ");
    std::vector<ezSqlCriterion> range = {
        BuildFieldCriterion(Field("A", "3", "10-20", "Search In Range"), "T"),
        BuildFieldCriterion(Field("B", "202", "x"), "T")};
    EXPECT_EQ(BuildSelectQuery("T", range).text,
              "SELECT * FROM [T] WHERE ([T].[A] >= 10) AND ([T].[A] <= 20)AND ([T].[B]='x') ");
    // The registered search compares the PostalCounty column with the value and doubles its
    // quotes.
    EXPECT_EQ(BuildRegisteredSearchQuery("T", "O'Neil").text,
              "SELECT * FROM [T] WHERE PostalCounty = 'O''Neil'");
}

// ParseDateValue accepts month/day/year with a two- or four-digit year, ISO year-month-day, and an
// optional 12-hour time with AM or PM, writing "YYYY-MM-DD HH:MM:SS", so "1/2/2001 1:30 PM" gives
// 13:30:00. Impossible days, month 13, hour 25, words and incomplete dates fail.
TEST(QueryCriteria, DatesInTheAcceptedForms) {
    struct Case {
        const char* text;
        const char* iso;
    } cases[] = {
        {"1/2/2001", "2001-01-02 00:00:00"},
        {"12/31/99", "1999-12-31 00:00:00"},
        {"2/29/2000", "2000-02-29 00:00:00"},
        {"2001-01-02", "2001-01-02 00:00:00"},
        {"1/2/2001 1:30 PM", "2001-01-02 13:30:00"},
        {"1/2/2001 12:05:09 AM", "2001-01-02 00:05:09"},
        {"2/29/2001", nullptr},
        {"13/1/2001", nullptr},
        {"1/2/2001 25:00", nullptr},
        {"today", nullptr},
        {"1/2", nullptr},
    };
    for (const auto& c : cases) {
        std::string iso;
        bool ok = ParseDateValue(c.text, iso);
        EXPECT_EQ(ok, c.iso != nullptr) << c.text;
        // The output string is compared only for dates that are accepted.
        if (ok && c.iso) {
            EXPECT_EQ(iso, c.iso) << c.text;
        }
    }
}

// The statements run on a real SQLite database with the same meaning as the Jet text.
class QueryRun : public ::testing::Test {
  protected:
    // The database file is written into db/ezdb1 under the library folder that dbs is then pointed
    // at, before the entry and its six searchable fields are added.
    void SetUp() override {
        std::filesystem::create_directories(dir / "library/db/ezdb1");
        test::MakeSqliteDatabase(dir / "library/db/ezdb1/agents.sqlite", test::kAgentsSql);
        dbs.SetLibraryFolder(dir / "library");
        db = &dbs.Add("1", "Agents", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", "Agents",
                      std::nullopt, "agents.sqlite");
        for (auto [n, t] : {std::pair{"Name", "202"},
                            {"Town", "202"},
                            {"Size", "3"},
                            {"Fee", "6"},
                            {"Opened", "7"},
                            {"Parking", "11"}})
            db->Fields.Add(n, t);
    }
    // Clears Data and SearchIns on every field first so that criteria from an earlier call cannot
    // carry over, then applies the map, where each value pair is Data followed by SearchIns.
    std::vector<std::string> Names(
        const std::map<std::string, std::pair<std::string, std::string>>& data) {
        for (auto& f : db->Fields) f->Data.clear(), f->SearchIns.clear();
        for (auto& [name, v] : data) {
            db->Fields.item(name).Data = v.first;
            db->Fields.item(name).SearchIns = v.second;
        }
        auto rs = db->RunQuery();
        std::vector<std::string> names;
        for (rs->MoveFirst(); !rs->EndOfFile(); rs->MoveNext()) names.push_back(rs->Value("Name"));
        // The row count the recordset reports must match the rows actually walked.
        EXPECT_EQ(static_cast<long>(names.size()), rs->RecordCount());
        return names;
    }
    test::TempDir dir;
    EZDBs dbs;
    ezdb* db = nullptr;
};

// Names are compared in the order the rows come back. Text equality ignores case ("LEEDS" finds
// Leeds), Greater Than includes its bound (25 is in), 9-11 keeps both ends, two fields must both
// match, and Parking False adds no criterion, so all 12 rows return.
TEST_F(QueryRun, CriteriaFindTheRecordsTheJetTextMeans) {
    using V = std::vector<std::string>;
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Names({}).size(), 12u);
    EXPECT_EQ(Names({{"Town", P{"lee", "Start of Field"}}}),
              (V{"Acme Travel", "O'Brien Tours", "Leeds Lines"}));
    EXPECT_EQ(Names({{"Town", P{"LEEDS", ""}}}), (V{"Acme Travel", "Leeds Lines"}));
    EXPECT_EQ(Names({{"Town", P{"th", "End of Field"}}}), (V{"Fifty% Off", "Bath Breaks"}));
    EXPECT_EQ(Names({{"Size", P{"25", "Greater Than"}}}), (V{"Fifty% Off", "Leeds Lines"}));
    EXPECT_EQ(Names({{"Size", P{"3", "Less Than"}}}), (V{"Bath Breaks", "Hull Holidays"}));
    EXPECT_EQ(Names({{"Size", P{"9-11", "Search In Range"}}}), (V{"York Ways", "Derby Days"}));
    EXPECT_EQ(Names({{"Fee", P{"12.50", "Equal"}}}), (V{"Acme Travel"}));
    EXPECT_EQ(Names({{"Opened", P{"1/2/2001", ""}}}), (V{"Acme Travel"}));
    EXPECT_EQ(Names({{"Parking", P{"True", ""}}, {"Town", P{"Bath", ""}}}),
              (V{"Fifty% Off", "Bath Breaks"}));
    EXPECT_EQ(Names({{"Parking", P{"False", ""}}}).size(), 12u);
}

// Rows added with German and Cyrillic text show that case is folded for non-ASCII letters in
// equality and in every LIKE form, while ASCII matching keeps working.
TEST_F(QueryRun, CaseIsIgnoredBeyondAscii) {
    using V = std::vector<std::string>;
    using P = std::pair<std::string, std::string>;
    test::MakeSqliteDatabase(dir / "library/db/ezdb1/agents.sqlite",
                             "INSERT INTO Agents (ID, Name, Town) VALUES "
                             "(13, 'Grüne Reisen', 'Köln'), (14, 'Мир Тур', 'Мурманск');");
    struct Case {
        const char* field;
        P value;
        V names;
    } cases[] = {
        {"Name", P{"GRÜNE", "Start of Field"}, V{"Grüne Reisen"}},
        {"Name", P{"grüne reisen", ""}, V{"Grüne Reisen"}},
        {"Town", P{"KÖLN", ""}, V{"Grüne Reisen"}},
        {"Town", P{"ÖLN", "End of Field"}, V{"Grüne Reisen"}},
        {"Name", P{"мир", "Anywhere in Field"}, V{"Мир Тур"}},
        {"Town", P{"МУРМАНСК", ""}, V{"Мир Тур"}},
        {"Town", P{"LEEDS", ""}, V{"Acme Travel", "Leeds Lines"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names({{c.field, c.value}}), c.names) << c.value.first;
    // The registered search still finds the four somerset rows after the inserts.
    EXPECT_EQ(db->SetupRegSearch("somerset")->RecordCount(), 4);
}

// A quote, "%" or "_" in the value is matched as that very character, so "%" finds only the name
// holding a percent sign, and the quoted OR clause matches nothing.
TEST_F(QueryRun, QuotesAndWildcardsInValuesAreLiteral) {
    using V = std::vector<std::string>;
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Names({{"Name", P{"O'Brien", "Start of Field"}}}), (V{"O'Brien Tours"}));
    EXPECT_EQ(Names({{"Name", P{"O'Brien Tours", ""}}}), (V{"O'Brien Tours"}));
    EXPECT_EQ(Names({{"Name", P{"%", "Anywhere in Field"}}}), (V{"Fifty% Off"}));
    EXPECT_EQ(Names({{"Name", P{"_", "Anywhere in Field"}}}), (V{"Under_Score"}));
    EXPECT_EQ(Names({{"Name", P{"' OR '1'='1", ""}}}), V{});
}

// RunQuery writes the statement text to the debug log and to qstring.txt in the user state folder;
// more may follow the statement in that file, so only its start is compared.
TEST_F(QueryRun, RunQueryLogsAndWritesTheLastQuery) {
    InitDebugLogCapture();
    db->Fields.item("Name").Data = "O'Brien";
    db->Fields.item("Name").SearchIns = "Start of Field";
    db->RunQuery();
    const std::string text = "SELECT * FROM [Agents] WHERE ([Agents].[Name] LIKE 'O''Brien%') ";
    EXPECT_NE(CapturedDebugLog().find("Query String:  " + text), std::string::npos);
    std::string last = test::ReadFile(UserFolders::FromEnvironment().state + "/qstring.txt");
    EXPECT_EQ(last.substr(0, text.size()), text);
    EXPECT_EQ(CapturedDebugLog().find("rbkmo"), std::string::npos);
}

// A value that does not suit its field aborts RunQuery with an Error naming the field, a missing
// database file gives an Error naming the file, and an unknown table also throws.
TEST_F(QueryRun, BadValuesAndBadDatabasesAreClearErrors) {
    db->Fields.item("Size").Data = "ten";
    db->Fields.item("Size").SearchIns = "Equal";
    try {
        db->RunQuery();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Size\""), std::string::npos);
    }
    // Cleared so that the next failure comes only from the file name.
    db->Fields.item("Size").Data.clear();
    db->FileName = "missing.sqlite";
    try {
        db->RunQuery();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.sqlite"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("rbkmo"), std::string::npos);
    }
    db->FileName = "agents.sqlite";
    db->TableName = "NoSuchTable";
    EXPECT_THROW(db->RunQuery(), Error);
}

TEST_F(QueryRun, RegisteredSearchOnPostalCounty) {
    auto rs = db->SetupRegSearch("somerset");
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(db->SetupRegSearch("x' OR '1'='1")->RecordCount(), 0);
}

}  // namespace
}  // namespace folia
