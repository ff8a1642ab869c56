// Loading and linking every template list of a large generated data set
// from an embedded Firebird database file through our client (the game's
// local "db/VHNew.fdb", attached by its path inside this process), against
// loading them from the template cache holding the same rows. Our client's
// fetch loop alone (every row of every table, every column read, no records
// made) is measured too. After the runs our time / the peer's time is
// printed for each pair (medians of the repetitions).
//
// The database is made once per run with isql-fb in a folder of its own
// (memory-backed where the machine has one), with the engine's own
// configuration and lock folder there.
#include <benchmark/benchmark.h>

#include "bench_templatestore.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/Client.h"
#include "database/Exceptions.h"
#include "database/TemplateDatabase.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerTable = 600; // the dummy row included: 52,800 rows in the 88 tables
constexpr const char* kFirebirdHome = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kIsql = "/usr/bin/isql-fb";

std::string SqlValue(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The same rows as a cache and as an embedded database file.
struct DataSet {
    std::string Root;
    std::vector<uint8_t> Cache;
    long Rows = 0;
    std::string Error;

    DataSet()
    {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        Root = base + "/tidedb-bench.XXXXXX";
        if (!::mkdtemp(Root.data())) {
            Error = "cannot make a folder in " + base;
            return;
        }
        fs::path root(Root);
        for (const char* entry : {"plugins", "intl", "lib", "firebird.msg"})
            fs::create_symlink(fs::path(kFirebirdHome) / entry, root / entry);
        fs::create_directories(root / "lock");
        fs::create_directories(root / "work/db");
        std::ofstream(root / "firebird.conf") << "SecurityDatabase = " << Root << "/security3.fdb\n";
        std::ofstream(root / "plugins.conf") << "";
        std::ofstream(root / "databases.conf") << "";
        setenv("FIREBIRD", Root.c_str(), 1);
        setenv("FIREBIRD_LOCK", (Root + "/lock").c_str(), 1);

        DbexWriter writer;
        std::string sql = "CREATE DATABASE " + SqlValue(Root + "/work/" + kLocalDatabasePath) +
                          " USER 'SYSDBA';\nSET AUTODDL OFF;\n";
        for (const TableInfo* table : TemplateListSet::Tables)
            sql += std::string(table->Create) + "\n";
        sql += "COMMIT;\n";
        for (const TableInfo* table : TemplateListSet::Tables) {
            writer.BeginTable(*table);
            for (int row = 0; row < kRowsPerTable; ++row) {
                int id = row == 0 ? -1 : row;
                sql += std::string("INSERT INTO ") + table->Name + " VALUES (";
                for (int c = 0; c < table->ColumnCount; ++c) {
                    sql += c ? ", " : "";
                    // Integers (references among them) spread over the
                    // tables' IDs, some missing.
                    int value = c == 0 ? id : (row * 7 + c * 13) % (kRowsPerTable + 50);
                    if (table->CacheTypes[c] == DBEX_STRING) {
                        std::string text = std::string(table->Name) + "_" + std::to_string(id);
                        writer.WriteString(text);
                        sql += SqlValue(text);
                    } else if (table->CacheTypes[c] == DBEX_FLOAT) {
                        float number = static_cast<float>(value) / 4.0f;
                        writer.WriteFloat(number);
                        char text[32];
                        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
                        sql += text;
                    } else if (table->CacheTypes[c] == DBEX_BOOLEAN) {
                        writer.WriteBool(value & 1);
                        sql += std::to_string(value & 1);
                    } else {
                        writer.WriteInt(value);
                        sql += std::to_string(value);
                    }
                }
                sql += ");\n";
                ++Rows;
            }
            sql += std::string("GRANT SELECT ON ") + table->Name + " TO " + kDefaultDatabaseUser + ";\n";
        }
        sql += "COMMIT;\n";
        if (!writer.Finish(kTemplateCacheIdentifier, Cache)) {
            Error = "the cache cannot be written: " + writer.Error();
            return;
        }
        std::string script = Root + "/fill.sql";
        std::ofstream(script) << sql;
        if (!RunIsql(script))
            return;
        fs::current_path(root / "work");
    }
    ~DataSet()
    {
        std::error_code ec;
        if (Root.size() > 5)
            fs::remove_all(Root, ec);
    }

    bool RunIsql(const std::string& script)
    {
        std::string output = Root + "/isql.out";
        std::vector<std::string> args = {kIsql, "-q", "-b", "-i", script};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        int status = 0;
        bool ran = posix_spawn(&pid, kIsql, &actions, nullptr, argv.data(), environ) == 0 &&
                   ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ran) {
            std::ifstream in(output);
            Error = "isql-fb could not fill the database: " +
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return ran;
    }
};

const DataSet& Data()
{
    static const DataSet data;
    return data;
}

void Load(benchmark::State& state, bool cache)
{
    bench_templates::TimeLoads(state, cache, Data().Cache, kTemplateCacheIdentifier, kRowsPerTable - 1, Data().Rows);
}

void BM_Load_Cache(benchmark::State& state)
{
    Load(state, true);
}

void BM_Load_Embedded(benchmark::State& state)
{
    Load(state, false);
}

// Our client alone: every table's query, every row fetched, every column
// read into a scratch value of its type.
void BM_Fetch_Embedded(benchmark::State& state)
{
    long rows = 0;
    for (auto _ : state) {
        try {
            tidedb::Ref<tidedb::Database> database =
                tidedb::CreateDatabase("", kLocalDatabasePath, kDefaultDatabaseUser, "");
            database->Connect();
            for (const TableInfo* table : TemplateListSet::Tables) {
                tidedb::Ref<tidedb::Transaction> transaction =
                    tidedb::CreateTransaction(database, tidedb::Access::Read);
                transaction->Start();
                tidedb::Ref<tidedb::Statement> statement = tidedb::CreateStatement(database, transaction);
                statement->Prepare(table->Select);
                statement->Execute();
                int32_t number = 0;
                bool flag = false;
                double real = 0;
                std::string text;
                while (statement->Fetch()) {
                    for (int c = 1; c <= table->ColumnCount; ++c) {
                        switch (table->CacheTypes[c - 1]) {
                        case DBEX_STRING:
                            statement->Get(c, text);
                            break;
                        case DBEX_FLOAT:
                            statement->Get(c, real);
                            break;
                        case DBEX_BOOLEAN:
                            statement->Get(c, flag);
                            break;
                        default:
                            statement->Get(c, number);
                        }
                    }
                    ++rows;
                }
                benchmark::DoNotOptimize(number + flag + real + text.size());
            }
        } catch (const tidedb::Exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.SetItemsProcessed(rows);
}

BENCHMARK(BM_Load_Cache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Embedded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fetch_Embedded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench_templates::Prepare();
    if (!Data().Error.empty()) {
        std::fprintf(stderr, "%s\n", Data().Error.c_str());
        return 1;
    }
    DataTemplateStore::SetDatabaseFactory(&tidedb::GetTemplateDatabaseFactory());
    DataTemplateStore::SetDatabaseCredentials(DatabaseCredentials{});
    if (!bench_templates::SameStores(Data().Cache, kTemplateCacheIdentifier, "the database"))
        return 1;
    const std::vector<RatioPair> pairs = {
        {"load and link, cache / embedded database", "BM_Load_Cache", "BM_Load_Embedded"},
        {"our fetch loop alone / embedded database load", "BM_Fetch_Embedded", "BM_Load_Embedded"},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    bench_templates::PrintDataSet(Data().Rows, Data().Cache.size());
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    DataTemplateStore::SetDatabaseFactory(nullptr);
    benchmark::Shutdown();
    return 0;
}
