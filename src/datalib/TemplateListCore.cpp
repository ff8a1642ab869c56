#include "datalib/TemplateListCore.h"

#include <algorithm>

#include "datalib/TemplateBase.h"

namespace {

int32_t* TemplateIdOf(void* record, const TableLayout& table)
{
    return reinterpret_cast<int32_t*>(static_cast<char*>(record) + table.TemplateIdOffset);
}

} // namespace

TemplateListCore::~TemplateListCore()
{
    for (void* record : m_Records)
        DeleteRecord(record);
    if (m_FirstDummyRow != m_Dummy)
        DeleteRecord(m_FirstDummyRow);
    DeleteRecord(m_Dummy);
    for (void* block : m_Blocks)
        ::operator delete(block, std::align_val_t(m_Shape.Align));
}

void TemplateListCore::LoadRows(const TableLayout& table, RowSource& source)
{
    const ColumnSlot& idSlot = table.Columns[0];
    int row = 0;
    if (source.Begin()) {
        for (row = 1; source.NextRow(); ++row) {
            void* record = NewRecord();
            if (!ReadRow(record, table, source)) {
                DeleteRecord(record);
                break;
            }
            int32_t id = SlotInt(record, idSlot);
            if (table.TemplateIdOffset >= 0)
                *TemplateIdOf(record, table) = id;
            Add(record, id);
        }
    }
    source.End();
    if (source.Failed()) {
        bool dummy = source.DummyOnFailure();
        ReportTableFailure(table.Info.Name, row, source.Failure(), m_Records.size(), dummy);
        if (dummy) {
            void* record = NewRecord();
            SlotInt(record, idSlot) = -1;
            if (table.TemplateIdOffset >= 0)
                *TemplateIdOf(record, table) = -1;
            Add(record, -1);
        }
    }
    SealIndex();
}

void TemplateListCore::ReleaseIndex()
{
    std::vector<std::pair<int, void*>>().swap(m_Entries);
    std::vector<void*>().swap(m_Dense);
}

bool TemplateListCore::ReadRow(void* record, const TableLayout& table, RowSource& source) const
{
    for (int i = 0; i < table.Info.ColumnCount; ++i) {
        const ColumnSlot& slot = table.Columns[i];
        bool read = false;
        switch (slot.Type) {
        case ColumnType::Int:
            read = source.ReadInt(i + 1, SlotInt(record, slot));
            break;
        case ColumnType::Bool:
            read = source.ReadBool(i + 1, SlotBool(record, slot));
            break;
        case ColumnType::Float:
            read = source.ReadFloat(i + 1, SlotFloat(record, slot));
            break;
        case ColumnType::String:
            read = source.ReadString(i + 1, SlotString(record, slot));
            break;
        }
        if (!read)
            return false;
    }
    return source.EndRow();
}

void TemplateListCore::Add(void* record, int32_t id)
{
    if (id == -1) {
        // A dummy replaced by a later one is unreachable unless it is the
        // first row of ID -1, which lookups of -1 keep finding.
        if (m_Dummy != m_FirstDummyRow)
            DeleteRecord(m_Dummy);
        m_Dummy = record;
        if (m_FirstDummyRow)
            return;
        m_FirstDummyRow = record;
    } else {
        m_Records.push_back(record);
    }
    m_Entries.emplace_back(id, record);
}

// Records are made in blocks that the list owns, many rows to one
// allocation; each record is destroyed exactly once, and the blocks go with
// the list.
void* TemplateListCore::NewRecord()
{
    if (m_BlockUsed == m_BlockSize) {
        std::size_t size = m_BlockSize ? std::min<std::size_t>(m_BlockSize * 2, 4096) : 16;
        if (m_Blocks.size() == m_Blocks.capacity())
            m_Blocks.reserve(m_Blocks.size() * 2 + 4); // push_back below cannot throw
        m_Blocks.push_back(::operator new(m_Shape.Size * size, std::align_val_t(m_Shape.Align)));
        m_BlockSize = size;
        m_BlockUsed = 0;
    }
    void* where = static_cast<char*>(m_Blocks.back()) + m_Shape.Size * m_BlockUsed++;
    m_Shape.Construct(where);
    return where;
}

void TemplateListCore::DeleteRecord(void* record) const
{
    if (record)
        m_Shape.Destroy(record);
}

// Sorts by ID; of several entries with one ID the first appended stays.
void TemplateListCore::SealIndex()
{
    using Entry = std::pair<int, void*>;
    auto byId = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (!std::is_sorted(m_Entries.begin(), m_Entries.end(), byId))
        std::stable_sort(m_Entries.begin(), m_Entries.end(), byId);
    auto same = [](const Entry& a, const Entry& b) { return a.first == b.first; };
    m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end(), same), m_Entries.end());

    // IDs that lie close together (the usual case) are also found by their
    // distance from the smallest one.
    m_Dense.clear();
    if (m_Entries.empty())
        return;
    int64_t low = m_Entries.front().first;
    int64_t span = static_cast<int64_t>(m_Entries.back().first) - low + 1;
    if (span > 4 * static_cast<int64_t>(m_Entries.size()) + 64)
        return;
    m_DenseBase = low;
    m_Dense.assign(static_cast<std::size_t>(span), nullptr);
    for (const Entry& entry : m_Entries)
        m_Dense[static_cast<std::size_t>(entry.first - low)] = entry.second;
}
