// Shared by the data template tests: a fake database client that serves
// rows per table and fails where a test says, a capture of log lines, and a
// builder for hand-made cache bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ZeveDed/Core/AssertContext.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/DatabaseClient.h"

namespace datalibtest {

// NULL, an integer, a double or a text.
using FakeValue = std::variant<std::monostate, int32_t, double, std::string>;
using FakeRow = std::vector<FakeValue>;

struct FakeTable {
    std::vector<FakeRow> Rows;
    int FailAtFetch = -1; // the fetch (from 0) that raises an error
    int FailAtRow = -1;   // with FailAtColumn: the Get that raises an error
    int FailAtColumn = -1;
    bool FailPrepare = false;
};

// Everything the fake client was asked, for the tests to read.
struct FakeDatabaseLog {
    std::string Server, Path, User, Password;
    int Created = 0;
    bool Connected = false;
    int Disconnects = 0;
    std::vector<TransactionOptions> Transactions;
    int TransactionsStarted = 0;
    int TransactionsLive = 0;
    int StatementsLive = 0;
    std::vector<std::string> Queries;
};

class FakeStatement : public IStatement {
public:
    FakeStatement(std::map<std::string, FakeTable>& tables, FakeDatabaseLog& log,
                  std::shared_ptr<ITransaction> transaction)
        : m_Tables(tables), m_Log(log), m_Transaction(std::move(transaction))
    {
        ++m_Log.StatementsLive;
    }
    ~FakeStatement() override { --m_Log.StatementsLive; }

    void Prepare(const std::string& query) override
    {
        m_Log.Queries.push_back(query);
        std::size_t from = query.find(" FROM ");
        std::size_t end = query.rfind(';');
        if (from == std::string::npos || end == std::string::npos || end < from)
            throw DatabaseError("Dynamic SQL error");
        m_Table = &m_Tables[query.substr(from + 6, end - from - 6)];
        if (m_Table->FailPrepare)
            throw DatabaseError("Table unknown");
    }
    void Execute() override
    {
        if (!m_Table)
            throw DatabaseError("No statement has been prepared.");
        m_Executed = true;
    }
    bool Fetch() override
    {
        if (!m_Executed)
            throw DatabaseError("No statement has been executed or no result set available.");
        if (m_Fetches++ == m_Table->FailAtFetch)
            throw DatabaseError("connection lost");
        ++m_Row;
        return m_Row < static_cast<int>(m_Table->Rows.size());
    }
    bool Get(int column, int32_t& value) override { return Read(column, value); }
    bool Get(int column, bool& value) override
    {
        int32_t raw = 0;
        if (Read(column, raw))
            return true;
        value = raw != 0;
        return false;
    }
    bool Get(int column, double& value) override { return Read(column, value); }
    bool Get(int column, std::string& value) override { return Read(column, value); }

private:
    template <class V> bool Read(int column, V& value)
    {
        if (m_Row < 0 || m_Row >= static_cast<int>(m_Table->Rows.size()))
            throw DatabaseError("The row is not initialized.");
        if (m_Row == m_Table->FailAtRow && column == m_Table->FailAtColumn)
            throw DatabaseError("Incompatible types.");
        const FakeRow& row = m_Table->Rows[static_cast<std::size_t>(m_Row)];
        if (column < 1 || column > static_cast<int>(row.size()))
            throw DatabaseError("Variable index out of range.");
        const FakeValue& cell = row[static_cast<std::size_t>(column) - 1];
        if (std::holds_alternative<std::monostate>(cell))
            return true;
        if constexpr (std::is_same_v<V, double>) {
            if (const int32_t* i = std::get_if<int32_t>(&cell)) {
                value = *i;
                return false;
            }
        }
        if (const V* v = std::get_if<V>(&cell)) {
            value = *v;
            return false;
        }
        throw DatabaseError("Incompatible types.");
    }

    std::map<std::string, FakeTable>& m_Tables;
    FakeDatabaseLog& m_Log;
    std::shared_ptr<ITransaction> m_Transaction;
    FakeTable* m_Table = nullptr;
    bool m_Executed = false;
    int m_Fetches = 0;
    int m_Row = -1;
};

class FakeTransaction : public ITransaction {
public:
    explicit FakeTransaction(FakeDatabaseLog& log) : m_Log(log) { ++m_Log.TransactionsLive; }
    ~FakeTransaction() override { --m_Log.TransactionsLive; }
    void Start() override { ++m_Log.TransactionsStarted; }

private:
    FakeDatabaseLog& m_Log;
};

class FakeDatabase : public IDatabase {
public:
    FakeDatabase(std::map<std::string, FakeTable>& tables, FakeDatabaseLog& log, bool failConnect,
                 bool failDisconnect)
        : m_Tables(tables), m_Log(log), m_FailConnect(failConnect), m_FailDisconnect(failDisconnect)
    {
    }
    void Connect() override
    {
        if (m_FailConnect)
            throw DatabaseError("isc_attach_database failed");
        m_Log.Connected = true;
    }
    bool Connected() const override { return m_Log.Connected; }
    void Disconnect() override
    {
        ++m_Log.Disconnects;
        if (m_FailDisconnect)
            throw DatabaseError("isc_detach_database failed");
        m_Log.Connected = false;
    }
    std::shared_ptr<ITransaction> CreateTransaction(const TransactionOptions& options) override
    {
        m_Log.Transactions.push_back(options);
        return std::make_shared<FakeTransaction>(m_Log);
    }
    std::shared_ptr<IStatement> CreateStatement(const std::shared_ptr<ITransaction>& transaction) override
    {
        return std::make_shared<FakeStatement>(m_Tables, m_Log, transaction);
    }

private:
    std::map<std::string, FakeTable>& m_Tables;
    FakeDatabaseLog& m_Log;
    bool m_FailConnect;
    bool m_FailDisconnect;
};

// Installed as the store's database client for its lifetime.
class FakeDatabaseFactory : public IDatabaseFactory {
public:
    FakeDatabaseFactory() { DataTemplateStore::SetDatabaseFactory(this); }
    ~FakeDatabaseFactory() override { DataTemplateStore::SetDatabaseFactory(nullptr); }

    std::shared_ptr<IDatabase> CreateDatabase(const std::string& server, const std::string& path,
                                              const std::string& user, const std::string& password) override
    {
        Log.Server = server;
        Log.Path = path;
        Log.User = user;
        Log.Password = password;
        ++Log.Created;
        return std::make_shared<FakeDatabase>(Tables, Log, FailConnect, FailDisconnect);
    }

    std::map<std::string, FakeTable> Tables;
    FakeDatabaseLog Log;
    bool FailConnect = false;
    bool FailDisconnect = false;
};

// Collects the log lines written while it exists, and the assertion
// reports (cleared at the start).
class LogCapture {
public:
    LogCapture()
    {
        m_Previous = qlr::SetLogSeamSink(&Sink, this, &m_PreviousUser);
        GetAssertContext().Clear();
    }
    ~LogCapture() { qlr::SetLogSeamSink(m_Previous, m_PreviousUser); }

    bool Contains(const std::string& text) const
    {
        for (const std::string& line : Lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> Lines;

private:
    static void Sink(int, const char* text, void* user) { static_cast<LogCapture*>(user)->Lines.push_back(text); }

    qlr::LogSeamSink m_Previous = nullptr;
    void* m_PreviousUser = nullptr;
};

// Little-endian bytes for hand-made caches.
struct Bytes {
    std::vector<uint8_t> Data;

    Bytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            Data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    Bytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    Bytes& F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    Bytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        Data.insert(Data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Raw(const char* text, std::size_t length)
    {
        Data.insert(Data.end(), text, text + length);
        return *this;
    }
    // "DBEX", the identifier, the version.
    Bytes& Header(const std::string& identifier = "1.5.0026", int32_t version = 1)
    {
        Raw("DBEX", 4);
        Str(identifier);
        return I32(version);
    }
    std::size_t Size() const { return Data.size(); }
};

constexpr const char* kIdentifier = "1.5.0026";

} // namespace datalibtest
