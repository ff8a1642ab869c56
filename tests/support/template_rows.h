// A template cache written in memory from rows: each table gets its dummy
// row (ID -1) and the rows given, whose named columns take the given
// values; the other columns are zero, and every text is "row" unless the
// texts name it. Shared by the game's tests and benchmarks.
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
// Texts by table, row and column, in place of "row".
using TextColumns = std::map<std::string, std::string>;
using Texts = std::map<std::string, std::map<int, TextColumns>>;

// False (with the writer's error) when the writer refused the rows.
inline bool WriteTemplateRows(const std::map<std::string, Rows>& tables, const char* identifier,
                              std::vector<uint8_t>& cache, std::string* error = nullptr, const Texts& texts = {})
{
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        writer.BeginTable(*table);
        Rows rows = {{-1, {}}};
        if (auto it = tables.find(table->Name); it != tables.end())
            rows.insert(it->second.begin(), it->second.end());
        const auto tableTexts = texts.find(table->Name);
        for (const auto& [id, columns] : rows) {
            writer.WriteInt(id);
            const TextColumns* rowTexts = nullptr;
            if (tableTexts != texts.end())
                if (const auto row = tableTexts->second.find(id); row != tableTexts->second.end())
                    rowTexts = &row->second;
            for (int column = 1; column < table->ColumnCount; ++column) {
                const auto value = columns.find(table->ColumnNames[column]);
                const float v = value == columns.end() ? 0.0f : value->second;
                switch (table->CacheTypes[column]) {
                case DBEX_STRING: {
                    const auto text = rowTexts ? rowTexts->find(table->ColumnNames[column]) : TextColumns::const_iterator();
                    writer.WriteString(rowTexts && text != rowTexts->end() ? text->second.c_str() : "row");
                    break;
                }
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
