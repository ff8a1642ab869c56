// What the database tests share: the test server that ctest starts
// (firebird_server.sh), this process's own Firebird folder for the client
// and its in-process engine, running isql-fb over a script, and the SQL that
// fills a database with the full-schema fixture.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FullSchemaFixture.h"

namespace dbtest {

// The state file that firebird_server.sh wrote.
struct ServerState {
    bool Present = false;    // the file was there
    std::string Unavailable; // why Firebird cannot run here (then nothing else is set)
    std::string Root;
    int Port = 0;
    std::string SysdbaPassword;
    std::string TestUser;
    std::string TestPassword;

    // "localhost/PORT:ROOT/data/FILE", a database of the test server.
    std::string Location(const std::string& file) const;
    std::string Path(const std::string& file) const { return Root + "/data/" + file; }
};
const ServerState& Server();

// Why the server tests cannot run, or empty when they can. Under CI a
// missing Firebird is a failure, elsewhere a skip.
std::string ServerMissing();

#define DBTEST_REQUIRE_SERVER()                                                                                     \
    do {                                                                                                            \
        std::string missing_ = ::dbtest::ServerMissing();                                                           \
        if (!missing_.empty()) {                                                                                    \
            if (std::getenv("CI"))                                                                                  \
                FAIL() << missing_;                                                                                 \
            GTEST_SKIP() << missing_;                                                                               \
        }                                                                                                           \
    } while (0)

// This process's Firebird folder: the installed engine's plugins and
// messages, a configuration of its own and a lock folder of its own, named
// in FIREBIRD and FIREBIRD_LOCK before the client library is first loaded.
// isql-fb runs with the same.
void PrepareClientEnvironment();
const std::string& ClientRoot();

// A fresh working folder inside the client's folder, removed with it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Runs isql-fb over `script` with the client's folder, as SYSDBA of the
// test server (whose password goes through the environment); true when it
// exits 0. Its output lands in `output`.
bool RunIsql(const std::string& script, std::string& output);

// Changes to the fixture's database.
struct SqlChanges {
    std::set<std::string> DroppedTables;
    // (table, column) -> SQL type in place of the column's own
    std::map<std::pair<std::string, std::string>, std::string> ColumnTypes;
    // (table, row index in the fixture, column) -> SQL expression
    std::map<std::tuple<std::string, int, std::string>, std::string> Values;
};

// The statements that make the fixture's 88 tables with the generated DDL,
// insert its rows in order, and grant `grantee` SELECT on every table.
std::string FixtureSql(const fullschema::Fixture& fixture, const std::string& grantee,
                       const SqlChanges& changes = {});

// Makes a database of the test server and runs `body` in it; its location
// in `location`. False (with isql's output) on failure.
bool CreateServerDatabase(const std::string& file, const std::string& body, std::string& location,
                          std::string& output);
// Makes a database file at the absolute path `file` in this process's own
// engine folder (no server) and runs `body` in it.
bool CreateEmbeddedDatabase(const std::string& file, const std::string& body, std::string& output);

// Runs a program with the given arguments and environment additions; its
// exit status (or -1), its output in `output`.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               std::string& output);

// A quoted SQL string literal.
std::string SqlText(const std::string& text);

} // namespace dbtest
