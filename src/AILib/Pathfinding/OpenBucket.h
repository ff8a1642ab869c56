// One bucket of the open set's bucket queue: the nodes whose f falls into
// the bucket's range, either as a plain list in insertion order or, for the
// lowest occupied bucket only, as a binary heap ordered by f. Each entry
// keeps its node's f beside the node, so that ordering reads the bucket's
// array alone; each node keeps its bucket and position. A bucket's array
// keeps its storage while the bucket is empty, for the next search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AILib/Pathfinding/SearchNode.h"

class OpenBucket {
public:
    enum Mode { kList = 0, kHeap = 1 };

    struct Entry {
        float f;
        SearchNode* node;
    };

    explicit OpenBucket(int index = 0) : m_Index(static_cast<std::uint16_t>(index)) {}

    Mode GetMode() const { return m_Mode; }
    void SetIndex(int index) { m_Index = static_cast<std::uint16_t>(index); }
    bool IsEmpty() const { return m_Live == 0; }
    int GetCount() const { return static_cast<int>(m_Live); }
    SearchNode* At(int position) const { return m_Entries[position].node; }
    // The entries ahead of the array position, gaps left by removals not
    // counted: the place a plain list would give the entry there.
    int LiveRank(int position) const;

    // List mode appends; heap mode appends and moves the node up.
    [[gnu::always_inline]] void Add(SearchNode* node)
    {
        if (m_Count == m_Capacity)
            Grow();
        const int last = static_cast<int>(m_Count++);
        ++m_Live;
        const float f = node->f;
        if (m_Mode == kHeap) {
            SiftUpFrom(last, f, node);
            return;
        }
        // Written field by field: a copy of an entry built on the stack
        // would wait for both halves to land before it could be stored.
        Entry& entry = m_Entries[last];
        entry.f = f;
        entry.node = node;
        node->SetPlace(m_Index, static_cast<std::uint32_t>(last));
    }
    // Heap mode: takes the node of lowest f off the heap.
    [[gnu::always_inline]] SearchNode* PopMin()
    {
        Entry* heap = m_Entries.get();
        SearchNode* top = heap[0].node;
        const std::uint32_t last = --m_Count;
        --m_Live;
        if (last != 0)
            SiftDown(0, heap[last].f, heap[last].node);
        return top;
    }
    // Heap mode: moves the entry at the position up after its node's f was
    // lowered.
    void SiftUp(int position);
    // List mode: removes the entry at the position. It leaves a gap, so the
    // later entries keep their array positions and their order; the gaps go
    // when the list becomes the heap.
    void RemoveAt(int position)
    {
        m_Entries[position].node = nullptr;
        --m_Live;
    }
    // Heap mode: removes the entry at the position, keeping the heap order.
    void RemoveFromHeap(int position);

    // A heap built by pushing every list entry in list order (the gaps
    // dropped).
    void MakeHeap();
    // The heap's array, unchanged, becomes the list.
    void MakeList() { m_Mode = kList; }
    // Empty, in the mode; the array keeps its storage.
    void Clear(Mode mode)
    {
        m_Count = 0;
        m_Live = 0;
        m_Mode = mode;
    }

private:
    void Place(int position, float f, SearchNode* node) { Place(m_Entries.get(), m_Index, position, f, node); }
    // The same with the array and the index at hand (a store through a
    // node could be the bucket's own fields to the compiler, which would
    // read them again after every move).
    static void Place(Entry* entries, std::uint32_t index, std::ptrdiff_t position, float f, SearchNode* node)
    {
        Entry& entry = entries[position];
        entry.f = f;
        entry.node = node;
        node->SetPlace(index, static_cast<std::uint32_t>(position));
    }
    void SiftUpFrom(int position, float f, SearchNode* node);
    void SiftDown(int position, float f, SearchNode* node);
    void Grow();

    std::unique_ptr<Entry[]> m_Entries;
    // Entries in the array, gaps included; the heap has none.
    std::uint32_t m_Count = 0;
    // Entries that hold a node.
    std::uint32_t m_Live = 0;
    std::uint32_t m_Capacity = 0;
    Mode m_Mode = kList;
    std::uint16_t m_Index;
};
