/*
 * Tests how ezdbSources reads a project's database definition file into databases, fields and
 * image sets, and how a database composes its connection string and file path from the library
 * folder. Malformed files must be rejected with the file name in the error, and a save after a
 * load must round-trip. One sample file drives most tests. It mixes unknown elements, an entry
 * that is not a field, and image sets with and without IDs, exercising what is skipped, kept and
 * numbered automatically.
 */
#include "dbpages/ezdb_sources.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "support/error.h"
#include "support/reader_settings.h"

namespace folia {
namespace {

const char* kSources = R"(<?xml version="1.0"?>
<ezdbSources>
  <initNode/>
  <other>skipped</other>
  <ezdb>
    <ezdbID>12</ezdbID>
    <ezdbName>Agents</ezdbName>
    <ezdbConnectionString>Provider=Microsoft.Jet.OLEDB.4.0;Data Source=</ezdbConnectionString>
    <ezdbTableName>Agents</ezdbTableName>
    <ezdbFileName>dir.mdb</ezdbFileName>
    <ezdbFields>
      <ezdbField><ezdbfName>Town</ezdbfName><ezdbfType>202</ezdbfType><ezdbfDescription>Town name</ezdbfDescription></ezdbField>
      <ezdbField><ezdbfName>Size</ezdbfName><ezdbfType>3</ezdbfType></ezdbField>
      <notAField/>
    </ezdbFields>
    <ezdbImageSets>
      <ezdbImageSet><isID>3</isID><isAssocField>Logo</isAssocField><isRelativePath>\logos</isRelativePath>
        <isFilePrefix>p</isFilePrefix><isFileSuffix>.gif</isFileSuffix><isUseDummyImage>true</isUseDummyImage></ezdbImageSet>
      <ezdbImageSet><isID>7</isID><isAssocField>Logo</isAssocField></ezdbImageSet>
      <ezdbImageSet><isAssocField>Photo</isAssocField></ezdbImageSet>
    </ezdbImageSets>
  </ezdb>
  <ezdb>
    <ezdbID>2</ezdbID>
    <ezdbName>Second</ezdbName>
    <ezdbFields/>
  </ezdb>
</ezdbSources>
)";

TEST(ezdbSources, LoadsDatabasesFieldsAndImageSets) {
    test::TempDir dir;
    dir.Write("config/ezdbsources.ezh", kSources);
    ezdbSources sources;
    // The third argument says whether the project has databases. Passed as false, nothing is
    // loaded even from a valid file.
    sources.OpenCurrentSources(dir / "config", "/pub/library", true, nullptr);
    EZDBs& dbs = sources.Databases();
    ASSERT_EQ(dbs.Count(), 2);
    // Lookups by an empty or unknown ID give null, unlike Fields.item, which throws.
    EXPECT_EQ(dbs.item(""), nullptr);
    EXPECT_EQ(dbs.item("99"), nullptr);
    ezdb* db = dbs.item("12");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->ID, 12);
    EXPECT_EQ(db->Description, "");  // read as empty text, so the name is not substituted
    ASSERT_EQ(db->Fields.Count(), 2);
    EXPECT_EQ(db->Fields.item("Town").Description, "Town name");
    EXPECT_EQ(db->Fields.item("Size").Description, "");
    EXPECT_TRUE(db->Fields.FieldExists("Town"));
    // Field names match case-sensitively.
    EXPECT_FALSE(db->Fields.FieldExists("town"));
    EXPECT_THROW(db->Fields.item("Nope"), Error);
    // A set without isID after IDs 3 and 7 gets 8.
    ASSERT_EQ(db->ImageSets.Count(), 3);
    EXPECT_NE(db->ImageSets.item("8"), nullptr);
    EXPECT_TRUE(db->ImageSets.item("3")->UseDummyImage);
    EXPECT_FALSE(db->ImageSets.item("7")->UseDummyImage);
    // The backslash is kept as it was read.
    EXPECT_EQ(db->ImageSets.item("3")->relativePath, "\\logos");

    // Fields enumerate in file order.
    std::vector<std::string> names;
    for (const auto& f : db->Fields) names.push_back(f->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Town", "Size"}));
}

TEST(ezdbSources, NoDatabasesWhenTheProjectHasNone) {
    test::TempDir dir;
    dir.Write("config/ezdbsources.ezh", kSources);
    ezdbSources sources;
    sources.OpenCurrentSources(dir / "config", "/pub/library", false, nullptr);
    EXPECT_EQ(sources.Databases().Count(), 0);
    sources.OpenCurrentSources(dir / "missing", "/pub/library", true, nullptr);
    EXPECT_EQ(sources.Databases().Count(), 0);
}

TEST(ezdbSources, FirstAutomaticImageSetIdIsTwo) {
    ezdbImageSets sets;
    // In an empty collection, automatic IDs start at 2 and count up.
    EXPECT_EQ(sets.Add("F", "", "", "", "").ID, "2");
    EXPECT_EQ(sets.Add("F", "", "", "", "").ID, "3");
    // After an ID at or beyond the largest number, the smallest free one from 2 up.
    sets.Add("F", "", "", "", "99999999999999999999");
    // The 20-digit ID is past any number the counter can hold, so the next ID is the smallest free
    // one. 2 and 3 are taken, giving 4 and then 5.
    EXPECT_EQ(sets.Add("F", "", "", "", "").ID, "4");
    EXPECT_EQ(sets.Add("F", "", "", "", "").ID, "5");
}

TEST(ezdbSources, ComposedConnectionStringKeepsTheDefinedText) {
    EZDBs dbs;
    dbs.SetLibraryFolder("/pub/library");
    // With nullopt as the description, the name is used. Contrast the file's empty text, which
    // stays empty.
    ezdb& db = dbs.Add("12", "Agents", "P", "Agents", std::nullopt, "dir.mdb");
    EXPECT_EQ(db.Description, "Agents");
    EXPECT_EQ(db.RawConnectionString(), "P");
    EXPECT_EQ(db.ConnectionString(),
              "P/pub/library\\db\\ezdb12\\dir.mdb;Persist Security Info=True;"
              "Jet OLEDB:Database Password=rbkmo");
    // The password is a reader setting whose default is the defined value.
    ReaderSettings::Instance().Set("Database", "Password", "other");
    EXPECT_TRUE(db.ConnectionString().ends_with("Password=other"));
    // Restores the setting so later tests see the default.
    ReaderSettings::Instance().Set("Database", "Password", "rbkmo");
    EXPECT_EQ(db.DatabaseFilePath(), "/pub/library/db/ezdb12/dir.mdb");
    // The file name may not lead outside the library folder.
    struct Case {
        const char* name;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"sub\\..\\dir.mdb", "/pub/library/db/ezdb12/dir.mdb"},
        {"..\\ezdb3\\x.mdb", "/pub/library/db/ezdb3/x.mdb"},
        {"..\\..\\..\\secret.mdb", nullptr},
        {"../../../../etc/x.sqlite", nullptr},
    };
    for (const auto& c : cases) {
        db.FileName = c.name;
        if (c.path) {
            EXPECT_EQ(db.DatabaseFilePath(), c.path) << c.name;
            continue;
        }
        try {
            db.DatabaseFilePath();
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            // The refusal names the database ID in quotes, its name in parentheses, and the
            // offending file name.
            EXPECT_NE(std::string(e.what()).find("\"12\" (Agents)"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
}

TEST(ezdbSources, BadFilesReportTheFileAndDatabase) {
    // Each body breaks one rule: a non-numeric ID, a database without a fields element, or a
    // duplicate database, field or image set ID.
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"bad id", "<r><ezdb><ezdbID>x1</ezdbID><ezdbFields/></ezdb></r>"},
        {"no fields", "<r><ezdb><ezdbID>1</ezdbID></ezdb></r>"},
        {"duplicate id",
         "<r><ezdb><ezdbID>1</ezdbID><ezdbFields/></ezdb><ezdb><ezdbID>1</ezdbID><ezdbFields/>"
         "</ezdb></r>"},
        {"duplicate field",
         "<r><ezdb><ezdbID>1</ezdbID><ezdbFields><ezdbField><ezdbfName>A</ezdbfName></ezdbField>"
         "<ezdbField><ezdbfName>A</ezdbfName></ezdbField></ezdbFields></ezdb></r>"},
        {"duplicate image set",
         "<r><ezdb><ezdbID>1</ezdbID><ezdbFields/><ezdbImageSets><ezdbImageSet><isID>4</isID>"
         "</ezdbImageSet><ezdbImageSet><isID>4</isID></ezdbImageSet></ezdbImageSets></ezdb></r>"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.Write("config/ezdbsources.ezh", c.body);
        ezdbSources sources;
        try {
            sources.OpenCurrentSources(dir / "config", "/lib", true, nullptr);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const Error& e) {
            // Only the file name is required in the message.
            EXPECT_NE(std::string(e.what()).find("ezdbsources.ezh"), std::string::npos) << c.name;
        }
    }
}

TEST(ezdbSources, SaveAfterLoadIsClosed) {
    test::TempDir dir;
    dir.Write("config/ezdbsources.ezh", kSources);
    ezdbSources first;
    first.OpenCurrentSources(dir / "config", "/pub/library", true, nullptr);
    first.SaveCurrentSources(dir / "saved.ezh");
    std::string saved = test::ReadFile(dir / "saved.ezh");
    // The connection string is saved as defined, not composed.
    EXPECT_NE(saved.find("<ezdbConnectionString>Provider=Microsoft.Jet.OLEDB.4.0;Data "
                         "Source=</ezdbConnectionString>"),
              std::string::npos);
    // The composed password must not be written, while unknown elements are kept.
    EXPECT_EQ(saved.find("rbkmo"), std::string::npos);
    EXPECT_NE(saved.find("<other>skipped</other>"), std::string::npos);

    ezdbSources second;
    dir.Write("again/ezdbsources.ezh", saved);
    second.OpenCurrentSources(dir / "again", "/pub/library", true, nullptr);
    ASSERT_EQ(second.Databases().Count(), 2);
    const ezdb* a = first.Databases().item("12");
    const ezdb* b = second.Databases().item("12");
    ASSERT_NE(b, nullptr);
    // The composed connection strings agree, so nothing they depend on was lost in the round trip.
    EXPECT_EQ(a->ConnectionString(), b->ConnectionString());
    EXPECT_EQ(b->Fields.Count(), 2);
    EXPECT_EQ(b->Fields.item("Town").FieldType, "202");
    EXPECT_EQ(b->ImageSets.Count(), 3);
    EXPECT_EQ(b->ImageSets.item("3")->fileSuffix, ".gif");
    EXPECT_EQ(b->ImageSets.item("3")->filePrefix, "p");
    EXPECT_TRUE(b->ImageSets.item("3")->UseDummyImage);
    // A second save of the reloaded sources gives the same file.
    second.SaveCurrentSources(dir / "saved2.ezh");
    EXPECT_EQ(test::ReadFile(dir / "saved2.ezh"), saved);
}

}  // namespace
}  // namespace folia
