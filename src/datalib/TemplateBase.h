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
//                         column holds the referenced row's ID as int32_t).
//                         A column whose name starts with a digit gets a
//                         leading underscore: Shake's "1stPower" is
//                         CShakeTemplate::_1stPower (the query and the cache
//                         keep "1stPower"). Every other column keeps its name
//                         exactly, misspellings included (Weigth,
//                         IsExchageable, SupressLoad, Hoovering, Forsage),
//                         and Item's IsDummy column is CItemTemplate::IsDummy.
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
// false, empty or null. Records have no member functions, so no column name
// can clash with one: IsDummyRecord(record) below tells the dummy record
// (ID -1) from a real one.
//
// Lists are filled once at start-up and only read afterwards; records live
// as long as the store, so pointers to them may be held freely.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "datalib/TemplateLayout.h"
#include "datalib/TemplateListCore.h"

class DataTemplateStore;
class DbexReader;

// True for a list's dummy record (ID -1), which lookups of a missing ID and
// references to "none" yield.
template <class T> bool IsDummyRecord(const T& record)
{
    return record.ID == -1;
}

// How a table is named and read, whatever its record class.
struct TableInfo {
    const char* Name;               // table and cache section name
    const char* RecordClass;        // "CEntityTemplate"
    const char* Select;             // the database query
    const char* Create;             // the database table's DDL
    int ColumnCount;                // columns of the query, ID included
    const char* const* ColumnNames; // in query order
    const int32_t* CacheTypes;      // the cache type code of each column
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

// Calls `use` with the member of `record` (a T or a const T) that the
// column names, and answers what it answers.
template <class T, class R, class F> bool VisitColumn(const ColumnDef<T>& column, R& record, F&& use)
{
    switch (column.Type) {
    case ColumnType::Int:
        return use(record.*column.Int);
    case ColumnType::Bool:
        return use(record.*column.Bool);
    case ColumnType::Float:
        return use(record.*column.Float);
    case ColumnType::String:
        return use(record.*column.Text);
    }
    return false;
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
    bool Read(int column, int32_t& value) { return ReadInt(column, value); }
    bool Read(int column, bool& value) { return ReadBool(column, value); }
    bool Read(int column, float& value) { return ReadFloat(column, value); }
    bool Read(int column, std::string& value) { return ReadString(column, value); }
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

template <class T> class CTemplateBaseList;

// How the generated TemplateSchema<T> (in the generated lists header) names
// a record class's reference columns, back-lists and pairs, for code that
// treats every table alike: member pointers into the record classes and into
// the set of lists (Set, the generated TemplateListSet).

// Reference column Column of T, naming a record of TargetList.
template <class Set, class T, class TargetList> struct ReferenceInfo {
    using Target = typename TargetList::Record;
    const char* Column;
    int32_t T::*Id;                    // the column's value
    Target* T::*Pointer;               // set by the linking pass
    TargetList* Set::*List;            // where the target is looked up
    std::vector<T*> Target::*BackList; // the target's list it fills; null for none
    const char* BackListName;          // null for none
};

// Back-list Member of T, holding records of ElementList.
template <class Set, class T, class ElementList> struct BackListInfo {
    using Element = typename ElementList::Record;
    const char* Member;
    std::vector<Element*> T::*List;
    ElementList* Set::*Elements;
};

// A pair pass of association table T: for each row, the record that
// ColumnB names joins InA of the record that ColumnA names, and the other
// way round.
template <class Set, class T, class ListA, class ListB> struct PairInfo {
    using A = typename ListA::Record;
    using B = typename ListB::Record;
    const char* ColumnA;
    int32_t T::*IdA;
    ListA* Set::*TargetA;
    std::vector<B*> A::*InA;
    const char* InAName;
    const char* ColumnB;
    int32_t T::*IdB;
    ListB* Set::*TargetB;
    std::vector<A*> B::*InB;
    const char* InBName;
};

// An ordered map from ID to record, kept as one array sorted by ID: a
// table's rows are appended while it loads and sorted once at the end, then
// looked up by halving. Iteration yields (ID, record) pairs in ID order.
template <class T> class RecordIndex {
public:
    using value_type = std::pair<int, T*>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator find(int id) const
    {
        auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), id,
                                   [](const value_type& entry, int key) { return entry.first < key; });
        return it != m_Entries.end() && it->first == id ? it : m_Entries.end();
    }
    std::size_t count(int id) const { return find(id) != end() ? 1 : 0; }
    void clear()
    {
        std::vector<value_type>().swap(m_Entries);
        std::vector<T*>().swap(m_Dense);
    }

    // The record of an ID, or null.
    T* Lookup(int id) const
    {
        if (!m_Dense.empty()) {
            int64_t slot = static_cast<int64_t>(id) - m_DenseBase;
            return slot >= 0 && slot < static_cast<int64_t>(m_Dense.size()) ? m_Dense[static_cast<std::size_t>(slot)]
                                                                            : nullptr;
        }
        auto it = find(id);
        return it != end() ? it->second : nullptr;
    }

private:
    friend class CTemplateBaseList<T>;

    // Takes the sealed index of a loaded table.
    void Assign(const TemplateListCore& core)
    {
        const std::vector<std::pair<int, void*>>& entries = core.IndexEntries();
        m_Entries.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            m_Entries[i] = value_type(entries[i].first, static_cast<T*>(entries[i].second));
        const std::vector<void*>& dense = core.DenseIndex();
        m_Dense.resize(dense.size());
        for (std::size_t i = 0; i < dense.size(); ++i)
            m_Dense[i] = static_cast<T*>(dense[i]);
        m_DenseBase = core.DenseBase();
    }

    std::vector<value_type> m_Entries;
    std::vector<T*> m_Dense;
    int64_t m_DenseBase = 0;
};

// The list of one table over its record class T.
template <class T> class CTemplateBaseList {
public:
    using Record = T;

    CTemplateBaseList(const CTemplateBaseList&) = delete;
    CTemplateBaseList& operator=(const CTemplateBaseList&) = delete;

    virtual const char* GetRecordClassName() const = 0;

    // The first record read with this id; for an id that the table lacks,
    // the dummy record (reported as an assertion when there is none, and
    // the result is then null).
    T* GetById(int id) const
    {
        if (T* record = RecordsById.Lookup(id))
            return record;
        if (!Dummy)
            ReportMissingDummy(id);
        return Dummy;
    }
    T* Get(int id) const { return GetById(id); }

    const std::vector<T*>& GetRecords() const { return Records; }

    // The rows in the order read, the dummy row excepted.
    std::vector<T*> Records;
    // Every row read, the dummy row too; the first row of an ID wins.
    RecordIndex<T> RecordsById;
    // The record of ID -1, or null.
    T* Dummy = nullptr;

protected:
    CTemplateBaseList() = default;

    // Deleted through the list's own class only; the records go with the
    // loader that made them.
    ~CTemplateBaseList() = default;

    // Reads the whole table from the source given to the list.
    void Load(const TableLayout& table, DataTemplateStore* store, DbexReader* reader)
    {
        RowSourceHolder holder(table.Info, store, reader);
        LoadRows(table, holder.Get());
    }

    void LoadRows(const TableLayout& table, RowSource& source)
    {
        m_Core.LoadRows(table, source);
        const std::vector<void*>& records = m_Core.Records();
        Records.resize(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            Records[i] = static_cast<T*>(records[i]);
        Dummy = static_cast<T*>(m_Core.Dummy());
        RecordsById.Assign(m_Core);
        m_Core.ReleaseIndex();
    }

private:
    static constexpr RecordShape kShape = ShapeOfRecord<T>();
    TemplateListCore m_Core{kShape};
};
