// Writes the game data root's template cache: every table of the store with
// its dummy row (ID -1, named "<table>_NONE"), followed by the rows listed in the rows file, one
// per line as "<table> <id> <name>" (lines starting with '#' are comments).
// Usage: tide_dataroot <rows file> <cache file>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datalib/DbexReader.h"
#include "datalib/DbexWriter.h"
#include "datalib/generated/TemplateLists.h"

namespace {

bool WriteRow(DbexWriter& writer, const TableInfo& table, int32_t id, const std::string& name)
{
    bool named = false;
    for (int c = 0; c < table.ColumnCount; ++c) {
        const int32_t type = table.CacheTypes[c];
        bool ok = true;
        if (c == 0)
            ok = writer.WriteInt(id);
        else if (type == DBEX_FLOAT)
            ok = writer.WriteFloat(0.0f);
        else if (type == DBEX_BOOLEAN)
            ok = writer.WriteBool(false);
        else if (type == DBEX_INTEGER)
            ok = writer.WriteInt(-1);
        else {
            ok = writer.WriteString(named ? "" : name);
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
    std::map<std::string, std::vector<std::pair<int32_t, std::string>>> rows;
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
        std::string table, name;
        int32_t id = 0;
        if (!(fields >> table >> id >> name)) {
            std::fprintf(stderr, "tide_dataroot: bad row: %s\n", line.c_str());
            return 1;
        }
        rows[table].emplace_back(id, name);
    }
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        // The dummy row is named after its table ("Item_NONE").
        if (!writer.BeginTable(*table) || !WriteRow(writer, *table, -1, std::string(table->Name) + "_NONE")) {
            std::fprintf(stderr, "tide_dataroot: %s\n", writer.Error().c_str());
            return 1;
        }
        for (const auto& [id, name] : rows[table->Name]) {
            if (!WriteRow(writer, *table, id, name)) {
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
