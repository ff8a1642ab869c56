#include "datalib/RowSources.h"

#include "datalib/DataTemplateStore.h"

bool CacheRowSource::Begin()
{
    std::string reason;
    if (!m_Reader.SelectTable(m_Table.Name, reason)) {
        SetFailure(reason);
        return false;
    }
    return true;
}

bool CacheRowSource::NextRow()
{
    m_RowStart = m_Reader.Stream.Position();
    return m_Reader.HasRow();
}

bool CacheRowSource::Check(bool read, int column, const char* what)
{
    if (!read) {
        std::string reason = "column " + std::to_string(column);
        if (column >= 1 && column <= m_Table.ColumnCount)
            reason += std::string(" (") + m_Table.ColumnNames[column - 1] + ")";
        SetFailure(reason + " cannot be read as " + what);
    }
    return read;
}

bool CacheRowSource::ReadInt(int column, int32_t& value)
{
    return Check(m_Reader.ReadInt(column, value), column, "an integer");
}

bool CacheRowSource::ReadBool(int column, bool& value)
{
    return Check(m_Reader.ReadBool(column, value), column, "a boolean");
}

bool CacheRowSource::ReadFloat(int column, float& value)
{
    return Check(m_Reader.ReadFloat(column, value), column, "a float");
}

bool CacheRowSource::ReadString(int column, std::string& value)
{
    return Check(m_Reader.ReadString(column, value), column, "a string");
}

bool CacheRowSource::EndRow()
{
    if (m_Reader.Stream.Position() == m_RowStart) {
        SetFailure("the row holds no data");
        return false;
    }
    return true;
}

TransactionOptions DatabaseRowSource::LoadingTransaction()
{
    TransactionOptions options;
    options.Access = TransactionAccess::ReadOnly;
    options.Isolation = TransactionIsolation::Concurrency;
    options.Lock = LockResolution::Wait;
    options.NoAutoUndo = true;
    return options;
}

bool DatabaseRowSource::Begin()
{
    try {
        m_Transaction = m_Database.CreateTransaction(LoadingTransaction());
        if (!m_Transaction)
            throw DatabaseError("the database made no transaction");
        m_Transaction->Start();
        m_Statement = m_Database.CreateStatement(m_Transaction);
        if (!m_Statement)
            throw DatabaseError("the database made no statement");
        m_Statement->Prepare(m_Table.Select);
        m_Statement->Execute();
        return true;
    } catch (const DatabaseError& error) {
        SetFailure(std::string("database error: ") + error.what());
        return false;
    }
}

bool DatabaseRowSource::NextRow()
{
    try {
        return m_Statement->Fetch();
    } catch (const DatabaseError& error) {
        SetFailure(std::string("database error: ") + error.what());
        return false;
    }
}

template <class V> bool DatabaseRowSource::Get(int column, V& value)
{
    try {
        m_Statement->Get(column, value);
        return true;
    } catch (const DatabaseError& error) {
        SetFailure("column " + std::to_string(column) + ": database error: " + error.what());
        return false;
    }
}

bool DatabaseRowSource::ReadInt(int column, int32_t& value)
{
    return Get(column, value);
}

bool DatabaseRowSource::ReadBool(int column, bool& value)
{
    return Get(column, value);
}

bool DatabaseRowSource::ReadFloat(int column, float& value)
{
    double wide = value;
    if (!Get(column, wide))
        return false;
    value = static_cast<float>(wide);
    return true;
}

bool DatabaseRowSource::ReadString(int column, std::string& value)
{
    return Get(column, value);
}

void DatabaseRowSource::End()
{
    m_Statement.reset();
    m_Transaction.reset();
}

RowSourceHolder::RowSourceHolder(const TableInfo& table, DataTemplateStore* store, DbexReader* reader)
{
    if (reader)
        m_pSource = new CacheRowSource(table, *reader);
    else if (store && store->Database)
        m_pSource = new DatabaseRowSource(table, *store->Database);
    else
        m_pSource = new NoRowSource();
}

RowSourceHolder::~RowSourceHolder()
{
    delete m_pSource;
}
