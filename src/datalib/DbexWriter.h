// Writes template caches that DbexReader reads: tables are added one after
// the other, each with its column type codes, and rows are written column by
// column in that order. Every value is checked against the type code of the
// column it lands in; a mismatch or an unfinished row makes Finish fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalib/DbexReader.h"
#include "datalib/TemplateBase.h"

class DbexWriter {
public:
    // Starts a table's section. The name must be unique within the cache.
    bool BeginTable(const std::string& name, const std::vector<int32_t>& columnTypes);
    // Starts the section of a generated table, with its column types.
    bool BeginTable(const TableInfo& table)
    {
        return BeginTable(table.Name, std::vector<int32_t>(table.CacheTypes, table.CacheTypes + table.ColumnCount));
    }

    bool WriteInt(int32_t value);
    bool WriteBool(bool value);
    bool WriteFloat(float value);
    bool WriteString(const std::string& value);
    bool Write(int32_t value) { return WriteInt(value); }
    bool Write(bool value) { return WriteBool(value); }
    bool Write(float value) { return WriteFloat(value); }
    bool Write(const std::string& value) { return WriteString(value); }

    // The whole cache: header with the identifier, directory, sections.
    // False (with Error set) when a value did not fit its column, a row is
    // unfinished, a table name repeats, or there are too many tables.
    bool Finish(const std::string& identifier, std::vector<uint8_t>& cache);
    bool WriteFile(const std::string& fileName, const std::string& identifier);

    const std::string& Error() const { return m_Error; }

private:
    struct Table {
        std::string Name;
        std::vector<int32_t> ColumnTypes;
        std::vector<uint8_t> Rows;
    };

    // The table and column the next value goes to; false (Error set) when
    // its code is neither `a` nor `b`.
    bool NextColumn(int32_t a, int32_t b, const char* what);
    void Fail(const std::string& error);

    std::vector<Table> m_Tables;
    std::size_t m_Column = 0;
    std::string m_Error;
};

// Writes one record of a generated table as a row of the current section,
// its columns taken through the table's column list.
template <class T> bool WriteRecord(DbexWriter& writer, const TableDef<T>& table, const T& record)
{
    for (int i = 0; i < table.Info.ColumnCount; ++i) {
        bool written = VisitColumn(table.Columns[i], record, [&](const auto& field) { return writer.Write(field); });
        if (!written)
            return false;
    }
    return true;
}
