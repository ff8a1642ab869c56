// Writes the game data root's template cache: every table of the store with
// its dummy row (ID -1, named "<table>_NONE"), followed by the rows listed in the rows file, one
// per line as "<table> <id> <name>" (lines starting with '#' are comments),
// optionally followed by "<column>=<value>" fields that set other columns of
// the row by their names (a text without spaces, or a number).
// Usage: tide_dataroot <rows file> <cache file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datalib/DbexReader.h"
#include "datalib/DbexWriter.h"
#include "datalib/generated/TemplateLists.h"

namespace {

struct Row {
    int32_t id = 0;
    std::string name;
    std::map<std::string, std::string> values; // by column name
};

bool WriteRow(DbexWriter& writer, const TableInfo& table, const Row& row)
{
    bool named = false;
    for (int c = 0; c < table.ColumnCount; ++c) {
        const int32_t type = table.CacheTypes[c];
        const auto given = row.values.find(table.ColumnNames[c]);
        const char* value = given == row.values.end() ? nullptr : given->second.c_str();
        bool ok = true;
        if (c == 0)
            ok = writer.WriteInt(row.id);
        else if (type == DBEX_FLOAT)
            ok = writer.WriteFloat(value ? std::strtof(value, nullptr) : 0.0f);
        else if (type == DBEX_BOOLEAN)
            ok = writer.WriteBool(value && std::strcmp(value, "0") != 0);
        else if (type == DBEX_INTEGER)
            ok = writer.WriteInt(value ? int32_t(std::strtol(value, nullptr, 10)) : -1);
        else if (value)
            ok = writer.WriteString(value);
        else {
            ok = writer.WriteString(named ? "" : row.name);
            named = true;
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tide_dataroot <rows file> <cache file>\n");
        return 2;
    }
    std::map<std::string, std::vector<Row>> rows;
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "tide_dataroot: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string table, field;
        Row row;
        if (!(fields >> table >> row.id >> row.name)) {
            std::fprintf(stderr, "tide_dataroot: bad row: %s\n", line.c_str());
            return 1;
        }
        while (fields >> field) {
            const size_t equals = field.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fprintf(stderr, "tide_dataroot: bad field %s in row: %s\n", field.c_str(), line.c_str());
                return 1;
            }
            row.values[field.substr(0, equals)] = field.substr(equals + 1);
        }
        rows[table].push_back(std::move(row));
    }
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        // The dummy row is named after its table ("Item_NONE").
        Row dummy;
        dummy.id = -1;
        dummy.name = std::string(table->Name) + "_NONE";
        if (!writer.BeginTable(*table) || !WriteRow(writer, *table, dummy)) {
            std::fprintf(stderr, "tide_dataroot: %s\n", writer.Error().c_str());
            return 1;
        }
        for (const Row& row : rows[table->Name]) {
            // A column the table lacks is a fault of the rows file.
            for (const auto& [column, value] : row.values) {
                bool known = false;
                for (int c = 0; c < table->ColumnCount; ++c)
                    known = known || column == table->ColumnNames[c];
                if (!known) {
                    std::fprintf(stderr, "tide_dataroot: table %s has no column %s\n", table->Name, column.c_str());
                    return 1;
                }
            }
            if (!WriteRow(writer, *table, row)) {
                std::fprintf(stderr, "tide_dataroot: %s\n", writer.Error().c_str());
                return 1;
            }
        }
        rows.erase(table->Name);
    }
    if (!rows.empty()) {
        std::fprintf(stderr, "tide_dataroot: no table %s\n", rows.begin()->first.c_str());
        return 1;
    }
    if (!writer.WriteFile(argv[2], "1.5.0026")) {
        std::fprintf(stderr, "tide_dataroot: %s\n", writer.Error().c_str());
        return 1;
    }
    return 0;
}
