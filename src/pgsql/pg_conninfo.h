#pragma once
// The connection settings of a PostgreSQL source. The stored prefix of a publication may name
// the server (a postgresql:// address or a libpq keyword string), never the credentials: the
// user name and password come from the reader's own settings ([Database] ServerUser and
// ServerPassword), the environment (PGUSER, PGPASSWORD) or libpq's service and password files.

#include <string>
#include <utility>
#include <vector>

namespace folia::pgsql {

struct PgConnInfo {
    // The keywords and values handed to libpq.
    std::vector<std::pair<std::string, std::string>> options;
    // Keywords of the publication that were left out (credentials, files of the reader).
    std::vector<std::string> ignored;
    // "host:port/dbname" for messages.
    std::string server;
    // The options as one text, the key of the connection pool.
    std::string Key() const;
};

// True when the prefix is a postgresql:// (or postgres://) address or a keyword string that
// libpq reads (host=..., dbname=..., service=...).
bool IsPgConnInfo(const std::string& rawPrefix);

// The settings libpq is given for the prefix. Throws folia::Error when libpq cannot read it
// (the message does not repeat the prefix, which may hold a password).
PgConnInfo ReadPgConnInfo(const std::string& rawPrefix);

// The prefix to store in a publication's sources file for a server: the keyword string of the
// settings without credentials and without the reader's own files ("host=... dbname=...").
// Throws folia::Error when libpq cannot read the settings.
std::string PublishablePgConnInfo(const std::string& conninfo);

}  // namespace folia::pgsql
