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

Identity Locate(const Places& places, const void* record, int32_t id, const void* dummy, const void* firstMinusOne)
{
    Identity identity;
    identity.Id = id;
    if (record == dummy) {
        identity.Where = Identity::Dummy;
    } else if (auto place = places.find(record); place != places.end()) {
        identity.Where = Identity::Record;
        identity.Index = place->second;
    } else if (id == -1 && firstMinusOne == record) {
        identity.Where = Identity::FirstDummyRow;
    } else {
        identity.Where = Identity::Foreign;
    }
    return identity;
}

std::string ShapeCountText(std::size_t a, std::size_t b)
{
    return std::to_string(a) + " records against " + std::to_string(b);
}

std::string ShapeDummyText(bool firstHasIt)
{
    return std::string("only the ") + (firstHasIt ? "first" : "second") + " list has a dummy";
}

std::string ShapeIndexSizeText(std::size_t a, std::size_t b)
{
    return "the ID index holds " + std::to_string(a) + " IDs against " + std::to_string(b);
}

std::string ShapeIndexText(const Identity& found, int32_t id, const Identity& other, int32_t otherId)
{
    return "the ID index finds " + found.Text() + " under ID " + std::to_string(id) + " against " + other.Text() +
           " under ID " + std::to_string(otherId);
}

std::string ReferenceText(const char* column, const Identity& x, const Identity& y)
{
    return std::string("reference ") + column + ": " + x.Text() + " against " + y.Text();
}

std::string BackListSizeText(const char* member, std::size_t x, std::size_t y)
{
    return std::string("back-list ") + member + ": " + std::to_string(x) + " entries against " + std::to_string(y);
}

std::string BackListEntryText(const char* member, std::size_t entry, const Identity& p, const Identity& q)
{
    return std::string("back-list ") + member + ", entry " + std::to_string(entry) + ": " + p.Text() + " against " +
           q.Text();
}

} // namespace storecompare
