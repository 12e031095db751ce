/*
 * Checks that the database seam looked up by name passes each call on to the current project's
 * databases. Calls covered are copying field data, building a query string, running queries and
 * region searches, and replacing words. An unknown field or database ID must raise an Error that
 * names it in quotes.
 */
#include "dbpages/ezdb_seam.h"

#include <gtest/gtest.h>

#include "dbpages/db_project_fixture.h"
#include "dbpages/ez_sqlite_recordset.h"
#include "support/error.h"

namespace folia {
namespace {

TEST(ezdbSeam, ForwardsToTheProjectsDatabases) {
    test::DbProject project;
    ezcDatabaseSeam& seam = RequireDatabaseSeam("test");
    // The last argument becomes the field's SearchData, and the empty fourth argument leaves
    // nothing else set.
    seam.CopyFieldData("1", "Town", "Bath", "", "extra");
    const ezdbField& town = CurrentSources().Databases().item("1")->Fields.item("Town");
    EXPECT_EQ(town.Data, "Bath");
    EXPECT_EQ(town.SearchData, "extra");
    EXPECT_EQ(seam.GetEZDBqueryString("1"),
              "SELECT * FROM [Agents] WHERE ([Agents].[Town]='Bath') ");
    auto rs = seam.RunQuery("1");
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(seam.ColumnText(*rs, "Notes"), "50% <b>sale</b>");
    EXPECT_EQ(seam.SetupRegSearch("1", "West Yorkshire")->RecordCount(), 2);
    // Both words are replaced, so each is looked up separately in the same text.
    EXPECT_EQ(seam.ReplaceWords("Leds colour"), "Leeds color");
    try {
        seam.CopyFieldData("1", "Nope", "x", "", "");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Nope\""), std::string::npos);
    }
    try {
        seam.RunQuery("7");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"7\""), std::string::npos);
    }
}

}  // namespace
}  // namespace folia
