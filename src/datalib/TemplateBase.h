// The game's static data: one list per table, one record per row.
//
// The record and list classes are generated from the table description
// (src/datalib/tables.desc) into datalib/generated/. Game code reads the
// records' members directly; they are named by one scheme:
//
//   Table T               record class CTTemplate, list class CTTemplateList
//                         (derived from CTemplateBaseList<CTTemplate>),
//                         accessor DataTemplateStore::GetTList()
//   ID                    int32_t, the row's key; -1 marks the dummy row
//   Name                  std::string, where the table has a Name column
//   TemplateId            int32_t, a copy of ID, where the table has one
//   column C              the column's value under the column's own name:
//                         int32_t, bool, float or std::string (a reference
//                         column holds the referenced row's ID as int32_t)
//   reference column C    also CRef: pointer to the referenced record, set
//                         by the linking pass (the target's dummy when the
//                         ID is missing; null when the target has no dummy)
//   back-reference list   std::vector of pointers to the records of table S
//                         whose reference column C names this record:
//                         SByC (Entity's DefaultStyle fills EntityStyle's
//                         EntityByDefaultStyle)
//   pair list             the records that an association table A pairs
//                         with this one, one entry per row of A: XViaA (the
//                         mount points that EntityMountPoint pairs with an
//                         entity are CEntityTemplate::MountPointViaEntityMountPoint)
//
// Members stand in this order: ID, Name, TemplateId, the reference pointers
// (column order), the back-reference and pair lists, then the column values
// in the order of the table's SELECT text. Every member starts out zero,
// false, empty or null. IsDummy() is true for the record with ID -1.
//
// Lists are filled once at start-up and only read afterwards; records live
// as long as the store, so pointers to them may be held freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DataTemplateStore;
class DbexReader;

enum class ColumnType { Int, Bool, Float, String };

// How a table is named and read, whatever its record class.
struct TableInfo {
    const char* Name;                // table and cache section name
    const char* RecordClass;         // "CEntityTemplate"
    const char* Select;              // the database query
    const char* Create;              // the database table's DDL
    int ColumnCount;                 // columns of the query, ID included
    const char* const* ColumnNames;  // in query order
    const int32_t* CacheTypes;       // the cache type code of each column
};

// One column of a table: its type and the record member it is read into.
template <class T> struct ColumnDef {
    ColumnType Type;
    int32_t T::*Int;
    bool T::*Bool;
    float T::*Float;
    std::string T::*Text;
};

template <class T> constexpr ColumnDef<T> Column(int32_t T::*member)
{
    return {ColumnType::Int, member, nullptr, nullptr, nullptr};
}
template <class T> constexpr ColumnDef<T> Column(bool T::*member)
{
    return {ColumnType::Bool, nullptr, member, nullptr, nullptr};
}
template <class T> constexpr ColumnDef<T> Column(float T::*member)
{
    return {ColumnType::Float, nullptr, nullptr, member, nullptr};
}
template <class T> constexpr ColumnDef<T> Column(std::string T::*member)
{
    return {ColumnType::String, nullptr, nullptr, nullptr, member};
}

// A table's column list for its record class; TemplateId is null where the
// record has none.
template <class T> struct TableDef {
    const TableInfo& Info;
    const ColumnDef<T>* Columns;
    int32_t T::*TemplateId;
};

// The rows of one table, from the template cache or from the database.
// Columns are numbered from 1 in the order of the table's query. A source
// that fails records why; the loader then stops the table.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Prepares the table's rows; false when the table cannot be read.
    virtual bool Begin() = 0;
    // Moves to the next row; false at the end or on a failure.
    virtual bool NextRow() = 0;
    virtual bool ReadInt(int column, int32_t& value) = 0;
    virtual bool ReadBool(int column, bool& value) = 0;
    virtual bool ReadFloat(int column, float& value) = 0;
    virtual bool ReadString(int column, std::string& value) = 0;
    // After a row's reads: false (and failed) when the row consumed nothing,
    // since a row that does not move the source on would repeat without end.
    virtual bool EndRow() = 0;
    // Ends the use of the source.
    virtual void End() = 0;

    bool Failed() const { return m_Failed; }
    const std::string& Failure() const { return m_Failure; }
    // A table whose source failed gets a default dummy record (ID -1), so
    // that lookups in it keep finding a record; the database source says so.
    virtual bool DummyOnFailure() const = 0;

protected:
    void SetFailure(const std::string& reason)
    {
        if (!m_Failed) {
            m_Failed = true;
            m_Failure = reason;
        }
    }

private:
    bool m_Failed = false;
    std::string m_Failure;
};

// The source of a table for a list's loader: the cache when a reader is
// given, else the store's database.
class RowSourceHolder {
public:
    RowSourceHolder(const TableInfo& table, DataTemplateStore* store, DbexReader* reader);
    ~RowSourceHolder();
    RowSourceHolder(const RowSourceHolder&) = delete;
    RowSourceHolder& operator=(const RowSourceHolder&) = delete;
    RowSource& Get() { return *m_pSource; }

private:
    RowSource* m_pSource;
};

// Reports a failed lookup in a list without a dummy record through the
// game's assertion report.
void ReportMissingDummy(int id);
// The loader's log line for a table whose source failed: at row `row`
// (counted from 1), or before any row when `row` is 0.
void ReportTableFailure(const char* table, int row, const std::string& reason, std::size_t kept, bool dummyAdded);

// The list of one table over its record class T.
template <class T> class CTemplateBaseList {
public:
    CTemplateBaseList(const CTemplateBaseList&) = delete;
    CTemplateBaseList& operator=(const CTemplateBaseList&) = delete;

    virtual const char* GetRecordClassName() const = 0;

    // The first record read with this id; for an id that the table lacks,
    // the dummy record (reported as an assertion when there is none, and
    // the result is then null).
    T* GetById(int id) const
    {
        auto it = RecordsById.find(id);
        if (it != RecordsById.end())
            return it->second;
        if (!Dummy)
            ReportMissingDummy(id);
        return Dummy;
    }
    T* Get(int id) const { return GetById(id); }

    const std::vector<T*>& GetRecords() const { return Records; }

    // The rows in the order read, the dummy row excepted.
    std::vector<T*> Records;
    // Every row read, the dummy row too; the first row of an ID wins.
    std::map<int, T*> RecordsById;
    // The record of ID -1, or null.
    T* Dummy = nullptr;

protected:
    CTemplateBaseList() = default;

    // Deleted through the list's own class only.
    ~CTemplateBaseList()
    {
        for (T* record : Records)
            delete record;
        auto first = RecordsById.find(-1);
        if (first != RecordsById.end() && first->second != Dummy)
            delete first->second;
        delete Dummy;
        RecordsById.clear();
    }

    // Reads the whole table from the source given to the list.
    void Load(const TableDef<T>& table, DataTemplateStore* store, DbexReader* reader)
    {
        RowSourceHolder holder(table.Info, store, reader);
        LoadRows(table, holder.Get());
    }

    void LoadRows(const TableDef<T>& table, RowSource& source)
    {
        int row = 0;
        if (source.Begin()) {
            for (row = 1; source.NextRow(); ++row) {
                T* record = new T();
                if (!ReadRow(*record, table, source)) {
                    delete record;
                    break;
                }
                if (table.TemplateId)
                    record->*table.TemplateId = record->ID;
                Add(record);
            }
        }
        source.End();
        if (source.Failed()) {
            bool dummy = source.DummyOnFailure();
            ReportTableFailure(table.Info.Name, row, source.Failure(), Records.size(), dummy);
            if (dummy) {
                T* record = new T();
                record->ID = -1;
                if (table.TemplateId)
                    record->*table.TemplateId = -1;
                Add(record);
            }
        }
    }

private:
    static bool ReadRow(T& record, const TableDef<T>& table, RowSource& source)
    {
        for (int i = 0; i < table.Info.ColumnCount; ++i) {
            const ColumnDef<T>& column = table.Columns[i];
            bool read = false;
            switch (column.Type) {
            case ColumnType::Int:
                read = source.ReadInt(i + 1, record.*column.Int);
                break;
            case ColumnType::Bool:
                read = source.ReadBool(i + 1, record.*column.Bool);
                break;
            case ColumnType::Float:
                read = source.ReadFloat(i + 1, record.*column.Float);
                break;
            case ColumnType::String:
                read = source.ReadString(i + 1, record.*column.Text);
                break;
            }
            if (!read)
                return false;
        }
        return source.EndRow();
    }

    void Add(T* record)
    {
        if (record->ID == -1) {
            // A dummy replaced by a later one is unreachable unless it is
            // the one that lookups of -1 find: then the map keeps it.
            auto first = RecordsById.find(-1);
            if (Dummy && (first == RecordsById.end() || first->second != Dummy))
                delete Dummy;
            Dummy = record;
        } else {
            Records.push_back(record);
        }
        RecordsById.emplace(record->ID, record);
    }
};
