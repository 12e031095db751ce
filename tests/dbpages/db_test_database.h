#pragma once
// Small SQLite databases for the database-page tests.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dbpages/ez_sql_query.h"

namespace folia::test {

// Creates (or extends) a SQLite file by running the statements.
inline void MakeSqliteDatabase(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    std::string why = msg ? msg : "";
    sqlite3_free(msg);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot fill " + path + ": " + why);
}

// The agents table used across the tests: 12 rows with text, integer, currency, date and
// yes/no columns, some nulls and values with quotes and wildcards.
inline const char* kAgentsSql = R"SQL(
CREATE TABLE Agents (ID INTEGER PRIMARY KEY, Name TEXT, Town TEXT, PostalCounty TEXT,
  Size INTEGER, Fee CURRENCY, Opened DATETIME, Parking BOOLEAN, Logo TEXT, Notes TEXT);
INSERT INTO Agents VALUES
 (1,'Acme Travel','Leeds','West Yorkshire',4,12.5,'2001-01-02 00:00:00',1,'acme',NULL),
 (2,'O''Brien Tours','Leek','Staffordshire',12,1500,'1999-03-14 00:00:00',0,'obrien','Irish'),
 (3,'Fifty% Off','Bath','Somerset',25,99.99,'2008-08-01 00:00:00',1,NULL,'50% <b>sale</b>'),
 (4,'Under_Score','Bristol','Somerset',7,0,'2001-01-02 13:30:00',0,'missing',NULL),
 (5,'Bath Breaks','Bath','Somerset',3,45,'2010-05-05 00:00:00',1,NULL,NULL),
 (6,'Leeds Lines','Leeds','West Yorkshire',30,250.75,'2011-11-11 00:00:00',0,NULL,NULL),
 (7,'York Ways','York','North Yorkshire',9,10,'2012-12-12 00:00:00',1,NULL,NULL),
 (8,'Hull Holidays','Hull','East Yorkshire',2,5,'2013-01-01 00:00:00',0,NULL,NULL),
 (9,'Derby Days','Derby','Derbyshire',11,60,'2014-02-02 00:00:00',1,NULL,NULL),
 (10,'Ripon Rides','Ripon','North Yorkshire',5,70,'2015-03-03 00:00:00',0,NULL,NULL),
 (11,'Selby Sails','Selby','North Yorkshire',6,80,'2016-04-04 00:00:00',1,NULL,NULL),
 (12,'Wells Walks','Wells','Somerset',8,90,'2017-05-05 00:00:00',0,NULL,NULL);
)SQL";

// A query over a whole table or with a ready WHERE text and its values.
inline ezSqlQuery TableQuery(const std::string& table, const std::string& where = {},
                             std::vector<SqlValue> params = {}) {
    ezSqlQuery q;
    q.table = table;
    q.where = where;
    q.params = std::move(params);
    return q;
}

}  // namespace folia::test
