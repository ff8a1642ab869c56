// The two sources a table's rows come from: a section of the template cache
// and a query on the development database.
#pragma once

#include <memory>
#include <string>

#include "datalib/DatabaseClient.h"
#include "datalib/DbexReader.h"
#include "datalib/TemplateBase.h"

// Reads the table's section of an open cache. A row whose reads fail, or
// that consumes no bytes, fails the source: the loader drops the row and
// stops the table.
class CacheRowSource : public RowSource {
public:
    CacheRowSource(const TableInfo& table, DbexReader& reader) : m_Table(table), m_Reader(reader) {}

    bool Begin() override;
    bool NextRow() override;
    bool ReadInt(int column, int32_t& value) override;
    bool ReadBool(int column, bool& value) override;
    bool ReadFloat(int column, float& value) override;
    bool ReadString(int column, std::string& value) override;
    bool EndRow() override;
    void End() override {}
    bool DummyOnFailure() const override { return false; }

private:
    bool Check(bool read, int column, const char* what);

    const TableInfo& m_Table;
    DbexReader& m_Reader;
    std::size_t m_RowStart = 0;
};

// Runs the table's SELECT in a read-only transaction. Any DatabaseError
// fails the source; the loader keeps the whole rows read so far and gives
// the list a default dummy record.
class DatabaseRowSource : public RowSource {
public:
    DatabaseRowSource(const TableInfo& table, IDatabase& database) : m_Table(table), m_Database(database) {}
    ~DatabaseRowSource() override { End(); }

    bool Begin() override;
    bool NextRow() override;
    bool ReadInt(int column, int32_t& value) override;
    bool ReadBool(int column, bool& value) override;
    bool ReadFloat(int column, float& value) override;
    bool ReadString(int column, std::string& value) override;
    bool EndRow() override { return !Failed(); }
    // Releases the statement, then the transaction, which is never
    // committed: ending it rolls it back.
    void End() override;
    bool DummyOnFailure() const override { return true; }

    // The options of every loading transaction: read-only.
    static TransactionOptions LoadingTransaction();

private:
    template <class V> bool Get(int column, V& value);

    const TableInfo& m_Table;
    IDatabase& m_Database;
    std::shared_ptr<ITransaction> m_Transaction;
    std::shared_ptr<IStatement> m_Statement;
};

// A list constructed with neither a cache nor a database stays empty.
class NoRowSource : public RowSource {
public:
    bool Begin() override
    {
        SetFailure("there is neither a template cache nor a database connection");
        return false;
    }
    bool NextRow() override { return false; }
    bool ReadInt(int, int32_t&) override { return false; }
    bool ReadBool(int, bool&) override { return false; }
    bool ReadFloat(int, float&) override { return false; }
    bool ReadString(int, std::string&) override { return false; }
    bool EndRow() override { return false; }
    void End() override {}
    bool DummyOnFailure() const override { return false; }
};
