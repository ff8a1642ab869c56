#include "database/TemplateExport.h"

#include "datalib/DbexWriter.h"
#include "datalib/RowSources.h"
#include "datalib/generated/TemplateLists.h"

namespace tidedb {

namespace {

template <class V> bool Copy(RowSource& source, DbexWriter& writer, int column)
{
    V value{};
    return source.Read(column, value) && writer.Write(value);
}

bool CopyColumn(RowSource& source, DbexWriter& writer, int32_t type, int column)
{
    switch (type) {
    case DBEX_BOOLEAN:
        return Copy<bool>(source, writer, column);
    case DBEX_FLOAT:
        return Copy<float>(source, writer, column);
    case DBEX_STRING:
        return Copy<std::string>(source, writer, column);
    default:
        return Copy<int32_t>(source, writer, column);
    }
}

} // namespace

bool ExportTemplateCache(IDatabase& database, const std::string& identifier, std::vector<uint8_t>& cache,
                         std::string& error, ExportSummary* summary)
{
    DbexWriter writer;
    ExportSummary counted;
    for (const TableInfo* table : TemplateListSet::Tables) {
        if (!writer.BeginTable(*table)) {
            error = std::string("table ") + table->Name + ": " + writer.Error();
            return false;
        }
        DatabaseRowSource source(*table, database);
        std::size_t row = 0;
        bool read = source.Begin();
        while (read && source.NextRow()) {
            ++row;
            for (int column = 1; read && column <= table->ColumnCount; ++column)
                read = CopyColumn(source, writer, table->CacheTypes[column - 1], column);
        }
        source.End();
        if (source.Failed() || !read) {
            error = std::string("table ") + table->Name;
            if (row)
                error += ", row " + std::to_string(row);
            error += ": " + (source.Failed() ? source.Failure() : writer.Error());
            return false;
        }
        counted.Rows += row;
        ++counted.Tables;
    }
    if (!writer.Finish(identifier, cache)) {
        error = writer.Error();
        return false;
    }
    if (summary)
        *summary = counted;
    return true;
}

} // namespace tidedb
