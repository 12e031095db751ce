/*
 * Turns a publication's stored prefix into the option list handed to libpq. Every entry point
 * parses the text with PQconninfoParse through Parse, walks the returned option array up to its
 * null keyword, and looks only at keywords that were given a non-empty value. ReadPgConnInfo drops
 * the keywords in kRefused, adds the reader's own credentials, a bounded connect_timeout and fixed
 * application settings, and builds the server label used in messages. PublishablePgConnInfo goes
 * the other way and writes a keyword string with the refused keywords removed.
 */
#include "pgsql/pg_conninfo.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "dbpages/ez_db_connection.h"
#include "support/error.h"
#include "support/reader_settings.h"
#include "support/text.h"
#include "support/xml_document.h"

namespace folia::pgsql {

namespace {

// Settings that identify or authenticate the reader, or name files of the reader's machine:
// a publication may not choose them.
const char* const kRefused[] = {"user",        "password",   "passfile", "sslpassword",
                                "sslkey",      "sslcert",    "sslcrl",   "sslcrldir",
                                "sslrootcert", "krbsrvname", "gsslib",   "requirepeer"};

// Exact, case-sensitive match against kRefused.
bool Refused(const std::string& keyword) {
    return std::find(std::begin(kRefused), std::end(kRefused), keyword) != std::end(kRefused);
}

struct OptionsDeleter {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

// Returns null when libpq cannot read the text. The trimmed message goes to error only when error
// is given, and libpq's message buffer is freed either way.
Options Parse(const std::string& text, std::string* error) {
    char* message = nullptr;
    Options parsed(PQconninfoParse(text.c_str(), &message));
    if (message) {
        if (error) *error = TrimBlanks(message);
        PQfreemem(message);
    }
    return parsed;
}

// A value given in the options wins over the environment variable. With neither, or with a null
// env, the result is empty.
std::string Setting(const PgConnInfo& info, const std::string& keyword, const char* env) {
    for (const auto& [k, v] : info.options)
        if (k == keyword) return v;
    const char* value = env ? std::getenv(env) : nullptr;
    return value ? value : "";
}

}  // namespace

// Each pair becomes "keyword=value\n" in list order, so two lists with the same settings in
// another order give different keys and separate pool entries.
std::string PgConnInfo::Key() const {
    std::string key;
    for (const auto& [k, v] : options) key += k + "=" + v + "\n";
    return key;
}

bool IsPgConnInfo(const std::string& rawPrefix) {
    std::string text = TrimBlanks(rawPrefix);
    std::string lower = ToLowerAscii(text);
    if (lower.rfind("postgresql://", 0) == 0 || lower.rfind("postgres://", 0) == 0) return true;
    // A keyword string: libpq reads it and it sets at least one keyword. A file provider's
    // clause ("Provider=...;Data Source=") is not one: libpq refuses its keywords.
    if (text.empty() || text.find('=') == std::string::npos) return false;
    Options parsed = Parse(text, nullptr);
    if (!parsed) return false;
    // PQconninfoParse returns every keyword libpq knows, ending at a null keyword. Only the ones
    // the text set carry a value.
    for (PQconninfoOption* o = parsed.get(); o->keyword; ++o)
        if (o->val && *o->val) return true;
    return false;
}

PgConnInfo ReadPgConnInfo(const std::string& rawPrefix) {
    std::string error;
    Options parsed = Parse(TrimBlanks(rawPrefix), &error);
    if (!parsed)
        throw Error("The PostgreSQL connection settings of the database cannot be read: " + error);
    PgConnInfo info;
    for (PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        // Keywords the text did not set come back with no value or an empty one and are skipped.
        if (!o->val || !*o->val) continue;
        std::string keyword = o->keyword;
        if (Refused(keyword)) {
            info.ignored.push_back(keyword);
            continue;
        }
        info.options.emplace_back(keyword, o->val);
    }
    // The reader's own credentials; otherwise libpq's environment, service and password files.
    ReaderSettings& settings = ReaderSettings::Instance();
    std::string user = settings.Get("Database", "ServerUser", "");
    std::string password = settings.Get("Database", "ServerPassword", "");
    // These follow the publication's options, whose own user and password were already refused, so
    // at most one of each is added here.
    if (!user.empty()) info.options.emplace_back("user", user);
    if (!password.empty()) info.options.emplace_back("password", password);
    // An unreachable server is reported within the time limit for database work (libpq's
    // smallest connect timeout is 2 s).
    auto limit = DatabaseTimeLimit();
    // Rounds the limit up to whole seconds with a floor of 2: 4500 gives 5, and 800 gives 1, which
    // is raised to 2.
    long seconds = std::max<long>(2, static_cast<long>((limit.count() + 999) / 1000));
    bool hasTimeout = false;
    for (auto& [k, v] : info.options)
        if (k == "connect_timeout") {
            hasTimeout = true;
            auto given = ParseLong(v);
            // A given timeout stays only when it is a positive number no larger than the limit.
            // With a 5 s limit, "3" stays, while "10", "0" or "abc" become "5".
            if (!given || *given <= 0 || *given > seconds) v = std::to_string(seconds);
        }
    if (!hasTimeout) info.options.emplace_back("connect_timeout", std::to_string(seconds));
    info.options.emplace_back("application_name", "folia");
    info.options.emplace_back("client_encoding", "UTF8");

    // Falls back to libpq's environment variables, so a prefix that relies on PGHOST and the like
    // still gets a label such as "db1:5432/books (service shop)".
    std::string host = Setting(info, "host", "PGHOST");
    if (host.empty()) host = Setting(info, "hostaddr", "PGHOSTADDR");
    if (host.empty()) host = "local socket";
    std::string port = Setting(info, "port", "PGPORT");
    std::string db = Setting(info, "dbname", "PGDATABASE");
    std::string service = Setting(info, "service", "PGSERVICE");
    info.server = host + (port.empty() ? "" : ":" + port) + (db.empty() ? "" : "/" + db);
    if (!service.empty()) info.server += " (service " + service + ")";
    return info;
}

std::string PublishablePgConnInfo(const std::string& conninfo) {
    std::string error;
    Options parsed = Parse(TrimBlanks(conninfo), &error);
    if (!parsed) throw Error("The PostgreSQL connection settings cannot be read: " + error);
    std::string out;
    for (PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        if (!o->val || !*o->val || Refused(o->keyword)) continue;
        std::string value = o->val;
        // A value with a blank, quote, backslash, tab or newline is quoted: my db becomes 'my db'
        // and it's becomes 'it\'s'. Backslashes are doubled first so the added ones are not
        // doubled again.
        bool plain = !value.empty() && value.find_first_of(" '\\\t\n") == std::string::npos;
        if (!plain) value = "'" + ReplaceAll(ReplaceAll(value, "\\", "\\\\"), "'", "\\'") + "'";
        out += (out.empty() ? "" : " ") + std::string(o->keyword) + "=" + value;
    }
    return out;
}

}  // namespace folia::pgsql
