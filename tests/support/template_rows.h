// A template cache written in memory from rows: each table gets its dummy
// row (ID -1) and the rows given, whose named columns take the given
// values; the other columns are zero, and every text is "row". Shared by the
// game's tests and benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"

// Column values by table and row: the columns not named are zero or empty.
using Columns = std::map<std::string, float>;
using Rows = std::map<int, Columns>;

// False (with the writer's error) when the writer refused the rows.
inline bool WriteTemplateRows(const std::map<std::string, Rows>& tables, const char* identifier,
                              std::vector<uint8_t>& cache, std::string* error = nullptr)
{
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        writer.BeginTable(*table);
        Rows rows = {{-1, {}}};
        if (auto it = tables.find(table->Name); it != tables.end())
            rows.insert(it->second.begin(), it->second.end());
        for (const auto& [id, columns] : rows) {
            writer.WriteInt(id);
            for (int column = 1; column < table->ColumnCount; ++column) {
                const auto value = columns.find(table->ColumnNames[column]);
                const float v = value == columns.end() ? 0.0f : value->second;
                switch (table->CacheTypes[column]) {
                case DBEX_STRING:
                    writer.WriteString("row");
                    break;
                case DBEX_FLOAT:
                    writer.WriteFloat(v);
                    break;
                case DBEX_BOOLEAN:
                    writer.WriteBool(v != 0.0f);
                    break;
                default:
                    writer.WriteInt(int32_t(v));
                    break;
                }
            }
        }
    }
    if (writer.Finish(identifier, cache))
        return true;
    if (error)
        *error = writer.Error();
    return false;
}
