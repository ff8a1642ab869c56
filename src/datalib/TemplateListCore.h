// The work of loading a table that is the same for every record class: the
// rows are read into records through the table's column slots (type and
// byte offset), the records are made in blocks and destroyed through the
// record class's shape, and the ID index is sorted once at the end. The
// typed list CTemplateBaseList<T> (TemplateBase.h) keeps one of these and
// copies the typed views it offers from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datalib/TemplateLayout.h"

class RowSource;

class TemplateListCore {
public:
    explicit TemplateListCore(const RecordShape& shape) : m_Shape(shape) {}
    // Destroys every record still owned and frees the blocks.
    ~TemplateListCore();
    TemplateListCore(const TemplateListCore&) = delete;
    TemplateListCore& operator=(const TemplateListCore&) = delete;

    // Reads the rows of the source; a failed source is reported, and given a
    // dummy record when it asks for one. Then seals the ID index.
    void LoadRows(const TableLayout& table, RowSource& source);

    // The rows in the order read, the dummy row excepted.
    const std::vector<void*>& Records() const { return m_Records; }
    // The record of ID -1, or null.
    void* Dummy() const { return m_Dummy; }
    // The index: (ID, record) sorted by ID, the first row of an ID kept;
    // and, where the IDs lie close together, the records by their distance
    // from the smallest ID (empty otherwise).
    const std::vector<std::pair<int, void*>>& IndexEntries() const { return m_Entries; }
    const std::vector<void*>& DenseIndex() const { return m_Dense; }
    int64_t DenseBase() const { return m_DenseBase; }
    // Frees the index once the typed list has its copy.
    void ReleaseIndex();

private:
    bool ReadRow(void* record, const TableLayout& table, RowSource& source) const;
    void Add(void* record, int32_t id);
    void* NewRecord();
    void DeleteRecord(void* record) const;
    void SealIndex();

    const RecordShape& m_Shape;
    std::vector<void*> m_Records;
    void* m_Dummy = nullptr;
    void* m_FirstDummyRow = nullptr;
    std::vector<std::pair<int, void*>> m_Entries;
    std::vector<void*> m_Dense;
    int64_t m_DenseBase = 0;
    std::vector<void*> m_Blocks;
    std::size_t m_BlockSize = 0;
    std::size_t m_BlockUsed = 0;
};
