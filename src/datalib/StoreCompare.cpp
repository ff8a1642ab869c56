#include "datalib/StoreCompare.h"

#include "datalib/DataTemplateStore.h"

bool EqualStores(const DataTemplateStore& a, const DataTemplateStore& b, std::string* difference)
{
    return EqualListSets<TemplateListSet>(a, b, difference);
}

namespace storecompare {

namespace {

template <class V> const V& StoreCompareValueAt(const void* record, std::size_t offset)
{
    return *reinterpret_cast<const V*>(static_cast<const char*>(record) + offset);
}

// Empty when the two records agree in the value at `offset`, else "x against y".
template <class V> std::string StoreCompareValues(const void* a, const void* b, std::size_t offset)
{
    const V& x = StoreCompareValueAt<V>(a, offset);
    const V& y = StoreCompareValueAt<V>(b, offset);
    return SameValue(x, y) ? std::string() : ValueText(x) + " against " + ValueText(y);
}

} // namespace

std::string ColumnDifference(const TableLayout& table, const void* a, const void* b)
{
    for (int i = 0; i < table.Info.ColumnCount; ++i) {
        const ColumnSlot& slot = table.Columns[i];
        std::string values;
        switch (slot.Type) {
        case ColumnType::Int:
            values = StoreCompareValues<int32_t>(a, b, slot.Offset);
            break;
        case ColumnType::Bool:
            values = StoreCompareValues<bool>(a, b, slot.Offset);
            break;
        case ColumnType::Float:
            values = StoreCompareValues<float>(a, b, slot.Offset);
            break;
        case ColumnType::String:
            values = StoreCompareValues<std::string>(a, b, slot.Offset);
            break;
        }
        if (!values.empty())
            return std::string("column ") + table.Info.ColumnNames[i] + ": " + values;
    }
    if (table.TemplateIdOffset >= 0) {
        std::string values = StoreCompareValues<int32_t>(a, b, static_cast<std::size_t>(table.TemplateIdOffset));
        if (!values.empty())
            return "TemplateId: " + values;
    }
    return std::string();
}

} // namespace storecompare
