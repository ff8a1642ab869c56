#include "datalib/DbexWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 24));
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    PutUInt32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

void DbexWriter::Fail(const std::string& error)
{
    if (m_Error.empty())
        m_Error = error;
}

bool DbexWriter::BeginTable(const std::string& name, const std::vector<int32_t>& columnTypes)
{
    if (!m_Tables.empty() && m_Column != 0) {
        Fail("table " + m_Tables.back().Name + ": the last row is unfinished");
        return false;
    }
    for (const Table& table : m_Tables) {
        if (table.Name == name) {
            Fail("table " + name + " is written twice");
            return false;
        }
    }
    for (int32_t type : columnTypes) {
        if (type != DBEX_STRING && type != DBEX_INTEGER && type != DBEX_BOOLEAN && type != DBEX_FLOAT) {
            Fail("table " + name + ": unknown column type code " + std::to_string(type));
            return false;
        }
    }
    m_Tables.push_back(Table{name, columnTypes, {}});
    m_Column = 0;
    return true;
}

bool DbexWriter::NextColumn(int32_t a, int32_t b, const char* what)
{
    if (m_Tables.empty()) {
        Fail(std::string("a ") + what + " value was written before any table");
        return false;
    }
    Table& table = m_Tables.back();
    if (table.ColumnTypes.empty()) {
        Fail("table " + table.Name + " has no columns");
        return false;
    }
    int32_t type = table.ColumnTypes[m_Column];
    if (type != a && type != b) {
        Fail("table " + table.Name + ", column " + std::to_string(m_Column + 1) + ": a " + what +
             " value does not fit type code " + std::to_string(type));
        return false;
    }
    m_Column = (m_Column + 1) % table.ColumnTypes.size();
    return true;
}

bool DbexWriter::WriteInt(int32_t value)
{
    if (!NextColumn(DBEX_INTEGER, DBEX_BOOLEAN, "integer"))
        return false;
    PutUInt32(m_Tables.back().Rows, static_cast<uint32_t>(value));
    return true;
}

bool DbexWriter::WriteBool(bool value)
{
    if (!NextColumn(DBEX_INTEGER, DBEX_BOOLEAN, "boolean"))
        return false;
    PutUInt32(m_Tables.back().Rows, value ? 1u : 0u);
    return true;
}

bool DbexWriter::WriteFloat(float value)
{
    if (!NextColumn(DBEX_FLOAT, DBEX_FLOAT, "float"))
        return false;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutUInt32(m_Tables.back().Rows, bits);
    return true;
}

bool DbexWriter::WriteString(const std::string& value)
{
    if (!NextColumn(DBEX_STRING, DBEX_STRING, "string"))
        return false;
    PutString(m_Tables.back().Rows, value);
    return true;
}

bool DbexWriter::Finish(const std::string& identifier, std::vector<uint8_t>& cache)
{
    if (!m_Tables.empty() && m_Column != 0)
        Fail("table " + m_Tables.back().Name + ": the last row is unfinished");
    if (m_Tables.size() > DBEX_MAX_TABLES)
        Fail("more than " + std::to_string(DBEX_MAX_TABLES) + " tables");
    if (!m_Error.empty())
        return false;

    std::vector<uint8_t> header;
    PutUInt32(header, DBEX_MAGIC);
    PutString(header, identifier);
    PutUInt32(header, DBEX_VERSION);
    PutUInt32(header, static_cast<uint32_t>(m_Tables.size()));

    // The directory's length does not depend on the offsets it holds.
    std::size_t directory = 0;
    for (const Table& table : m_Tables)
        directory += 4 + table.Name.size() + 12 + 4 * table.ColumnTypes.size();
    std::size_t offset = header.size() + directory;

    cache = std::move(header);
    for (const Table& table : m_Tables) {
        if (offset + table.Rows.size() > 0x7fffffffu) {
            Fail("the cache would exceed 2 GiB");
            return false;
        }
        PutString(cache, table.Name);
        PutUInt32(cache, static_cast<uint32_t>(offset));
        PutUInt32(cache, static_cast<uint32_t>(table.Rows.size()));
        PutUInt32(cache, static_cast<uint32_t>(table.ColumnTypes.size()));
        for (int32_t type : table.ColumnTypes)
            PutUInt32(cache, static_cast<uint32_t>(type));
        offset += table.Rows.size();
    }
    for (const Table& table : m_Tables)
        cache.insert(cache.end(), table.Rows.begin(), table.Rows.end());
    return true;
}

bool DbexWriter::WriteFile(const std::string& fileName, const std::string& identifier)
{
    std::vector<uint8_t> cache;
    if (!Finish(identifier, cache))
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "wb"), &std::fclose);
    if (!file) {
        Fail("cannot write " + fileName);
        return false;
    }
    if (!cache.empty() && std::fwrite(cache.data(), 1, cache.size(), file.get()) != cache.size()) {
        Fail("cannot write " + fileName);
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        Fail("cannot write " + fileName);
        return false;
    }
    return true;
}
