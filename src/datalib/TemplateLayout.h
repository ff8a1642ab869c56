// How a record class is laid out, for the code that reads, writes and
// compares records of any table alike: each column's type and byte offset in
// the record, and how records are made and destroyed. The generator writes
// one of each per table next to the typed column list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

enum class ColumnType { Int, Bool, Float, String };

struct TableInfo;

// Size, alignment, and default construction and destruction of a record
// class.
struct RecordShape {
    std::size_t Size;
    std::size_t Align;
    void (*Construct)(void* where);
    void (*Destroy)(void* record);
};

template <class T> void ConstructTemplateRecord(void* where)
{
    new (where) T();
}
template <class T> void DestroyTemplateRecord(void* record)
{
    static_cast<T*>(record)->~T();
}
template <class T> constexpr RecordShape ShapeOfRecord()
{
    return {sizeof(T), alignof(T), &ConstructTemplateRecord<T>, &DestroyTemplateRecord<T>};
}

// One column of a table: its type and where its member lies in the record.
struct ColumnSlot {
    ColumnType Type;
    std::size_t Offset;
};

// A table as the record-independent loader sees it. Columns[0] is the ID.
struct TableLayout {
    const TableInfo& Info;
    const ColumnSlot* Columns;
    std::ptrdiff_t TemplateIdOffset; // -1 where the record has no TemplateId
};

// The member of a column in a record (char-addressed), typed.
inline int32_t& SlotInt(void* record, const ColumnSlot& slot)
{
    return *reinterpret_cast<int32_t*>(static_cast<char*>(record) + slot.Offset);
}
inline bool& SlotBool(void* record, const ColumnSlot& slot)
{
    return *reinterpret_cast<bool*>(static_cast<char*>(record) + slot.Offset);
}
inline float& SlotFloat(void* record, const ColumnSlot& slot)
{
    return *reinterpret_cast<float*>(static_cast<char*>(record) + slot.Offset);
}
inline std::string& SlotString(void* record, const ColumnSlot& slot)
{
    return *reinterpret_cast<std::string*>(static_cast<char*>(record) + slot.Offset);
}
