// Loading and linking every template list of a large generated data set:
// from the template cache in memory, and from an in-memory SQLite database
// holding the same rows, read with the same prepared SELECTs into the same
// records through the store's database path. After the runs our time / the
// peer's time (cache / SQLite, medians of the repetitions) is printed.
#include <benchmark/benchmark.h>

#include "bench_templatestore.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"

namespace {

constexpr const char* kIdentifier = "1.5.0026";
constexpr int kRowsPerTable = 2300; // the dummy row included: 202,400 rows in the 88 tables

// The same rows as cache rows and as SQLite rows.
struct DataSet {
    std::vector<uint8_t> Cache;
    sqlite3* Database = nullptr;
    long Rows = 0;

    DataSet()
    {
        DbexWriter writer;
        sqlite3_open(":memory:", &Database);
        Exec("BEGIN");
        for (const TableInfo* table : TemplateListSet::Tables) {
            Exec(table->Create);
            std::string insert = std::string("INSERT INTO ") + table->Name + " VALUES (";
            for (int c = 0; c < table->ColumnCount; ++c)
                insert += c ? ", ?" : "?";
            insert += ")";
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(Database, insert.c_str(), -1, &statement, nullptr);

            writer.BeginTable(*table);
            for (int row = 0; row < kRowsPerTable; ++row) {
                int id = row == 0 ? -1 : row;
                for (int c = 0; c < table->ColumnCount; ++c) {
                    // Integers (references among them) spread over the
                    // tables' IDs, some missing.
                    int value = c == 0 ? id : (row * 7 + c * 13) % (kRowsPerTable + 50);
                    if (table->CacheTypes[c] == DBEX_STRING) {
                        std::string text = std::string(table->Name) + "_" + std::to_string(id);
                        writer.WriteString(text);
                        sqlite3_bind_text(statement, c + 1, text.c_str(), -1, SQLITE_TRANSIENT);
                    } else if (table->CacheTypes[c] == DBEX_FLOAT) {
                        float number = static_cast<float>(value) / 4.0f;
                        writer.WriteFloat(number);
                        sqlite3_bind_double(statement, c + 1, number);
                    } else {
                        writer.WriteInt(value);
                        sqlite3_bind_int(statement, c + 1, value);
                    }
                }
                sqlite3_step(statement);
                sqlite3_reset(statement);
                ++Rows;
            }
            sqlite3_finalize(statement);
        }
        Exec("COMMIT");
        if (!writer.Finish(kIdentifier, Cache))
            std::fprintf(stderr, "the cache cannot be written: %s\n", writer.Error().c_str());
    }
    ~DataSet() { sqlite3_close(Database); }

    void Exec(const char* sql) { sqlite3_exec(Database, sql, nullptr, nullptr, nullptr); }
};

const DataSet& Data()
{
    static const DataSet data;
    return data;
}

// The database client's interfaces over one SQLite connection.
class SqliteStatement : public IStatement {
public:
    explicit SqliteStatement(sqlite3* database) : m_Database(database) {}
    ~SqliteStatement() override { sqlite3_finalize(m_Statement); }

    void Prepare(const std::string& query) override
    {
        if (sqlite3_prepare_v2(m_Database, query.c_str(), -1, &m_Statement, nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(m_Database));
    }
    void Execute() override {}
    bool Fetch() override
    {
        int rc = sqlite3_step(m_Statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DatabaseError(sqlite3_errmsg(m_Database));
        return false;
    }
    bool Get(int column, int32_t& value) override
    {
        if (sqlite3_column_type(m_Statement, column - 1) == SQLITE_NULL)
            return true;
        value = sqlite3_column_int(m_Statement, column - 1);
        return false;
    }
    bool Get(int column, bool& value) override
    {
        int32_t raw = 0;
        if (Get(column, raw))
            return true;
        value = raw != 0;
        return false;
    }
    bool Get(int column, double& value) override
    {
        if (sqlite3_column_type(m_Statement, column - 1) == SQLITE_NULL)
            return true;
        value = sqlite3_column_double(m_Statement, column - 1);
        return false;
    }
    bool Get(int column, std::string& value) override
    {
        if (sqlite3_column_type(m_Statement, column - 1) == SQLITE_NULL)
            return true;
        const unsigned char* text = sqlite3_column_text(m_Statement, column - 1);
        value.assign(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(m_Statement, column - 1)));
        return false;
    }

private:
    sqlite3* m_Database;
    sqlite3_stmt* m_Statement = nullptr;
};

// Read-only: begun on Start, rolled back when the last reference goes.
class SqliteTransaction : public ITransaction {
public:
    explicit SqliteTransaction(sqlite3* database) : m_Database(database) {}
    ~SqliteTransaction() override
    {
        if (m_Started)
            sqlite3_exec(m_Database, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Start() override
    {
        if (sqlite3_exec(m_Database, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(m_Database));
        m_Started = true;
    }

private:
    sqlite3* m_Database;
    bool m_Started = false;
};

class SqliteDatabase : public IDatabase {
public:
    explicit SqliteDatabase(sqlite3* database) : m_Database(database) {}
    void Connect() override { m_Connected = true; }
    bool Connected() const override { return m_Connected; }
    void Disconnect() override { m_Connected = false; }
    std::shared_ptr<ITransaction> CreateTransaction(const TransactionOptions&) override
    {
        return std::make_shared<SqliteTransaction>(m_Database);
    }
    std::shared_ptr<IStatement> CreateStatement(const std::shared_ptr<ITransaction>&) override
    {
        return std::make_shared<SqliteStatement>(m_Database);
    }

private:
    sqlite3* m_Database;
    bool m_Connected = false;
};

class SqliteFactory : public IDatabaseFactory {
public:
    std::shared_ptr<IDatabase> CreateDatabase(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override
    {
        return std::make_shared<SqliteDatabase>(Data().Database);
    }
};

void Load(benchmark::State& state, bool cache)
{
    SqliteFactory factory;
    DataTemplateStore::SetDatabaseFactory(&factory);
    bench_templates::TimeLoads(state, cache, Data().Cache, kIdentifier, kRowsPerTable - 1, Data().Rows);
    DataTemplateStore::SetDatabaseFactory(nullptr);
}

void BM_Load_Cache(benchmark::State& state)
{
    Load(state, true);
}

void BM_Load_Sqlite(benchmark::State& state)
{
    Load(state, false);
}

BENCHMARK(BM_Load_Cache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Sqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench_templates::Prepare();
    SqliteFactory factory;
    DataTemplateStore::SetDatabaseFactory(&factory);
    const bool same = bench_templates::SameStores(Data().Cache, kIdentifier, "SQLite");
    DataTemplateStore::SetDatabaseFactory(nullptr);
    if (!same)
        return 1;
    const std::vector<RatioPair> pairs = {
        {"load and link, cache / SQLite", "BM_Load_Cache", "BM_Load_Sqlite"},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    bench_templates::PrintDataSet(Data().Rows, Data().Cache.size());
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
