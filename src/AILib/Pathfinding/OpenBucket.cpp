#include "AILib/Pathfinding/OpenBucket.h"

#include <algorithm>

void OpenBucket::Grow()
{
    const std::uint32_t capacity = m_Capacity < 32 ? 32 : m_Capacity * 2;
    std::unique_ptr<Entry[]> entries(new Entry[capacity]);
    std::copy(m_Entries.get(), m_Entries.get() + m_Count, entries.get());
    m_Entries = std::move(entries);
    m_Capacity = capacity;
}

void OpenBucket::SiftUp(int position)
{
    SearchNode* node = m_Entries[position].node;
    SiftUpFrom(position, node->f, node);
}

void OpenBucket::SiftUpFrom(int start, float f, SearchNode* node)
{
    Entry* heap = m_Entries.get();
    const std::uint32_t index = m_Index;
    std::ptrdiff_t position = start;
    // Up only while strictly lower than the parent: of equal keys the one
    // added first stays above.
    while (position > 0) {
        const std::ptrdiff_t parent = ((position + 1) >> 1) - 1;
        if (!(f < heap[parent].f))
            break;
        Place(heap, index, position, heap[parent].f, heap[parent].node);
        position = parent;
    }
    Place(heap, index, position, f, node);
}

void OpenBucket::SiftDown(int start, float f, SearchNode* node)
{
    Entry* heap = m_Entries.get();
    const std::uint32_t index = m_Index;
    // Positions as wide as addresses: no widening on every step down.
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(m_Count);
    std::ptrdiff_t position = start;
    std::ptrdiff_t child = 2 * position + 1;
    while (child < count) {
        // The right child unless the left one is strictly lower. The taken
        // child's f is chosen beside its index (not read again through it),
        // and without a branch: the choice is a coin toss to the predictor.
        float childF = heap[child].f;
        if (child + 1 < count) {
            const float rightF = heap[child + 1].f;
            const bool right = !(childF < rightF);
            child += static_cast<std::ptrdiff_t>(right);
            childF = right ? rightF : childF;
        }
        if (!(childF < f))
            break;
        Place(heap, index, position, childF, heap[child].node);
        position = child;
        child = 2 * position + 1;
    }
    Place(heap, index, position, f, node);
}

int OpenBucket::LiveRank(int position) const
{
    int rank = 0;
    for (int i = 0; i < position; ++i)
        rank += m_Entries[i].node ? 1 : 0;
    return rank;
}

void OpenBucket::RemoveFromHeap(int position)
{
    Entry* heap = m_Entries.get();
    const int last = static_cast<int>(--m_Count);
    --m_Live;
    if (position >= last)
        return;
    const float f = heap[last].f;
    SearchNode* node = heap[last].node;
    SiftUpFrom(position, f, node);
    SiftDown(static_cast<int>(node->GetPosition()), f, node);
}

void OpenBucket::MakeHeap()
{
    if (m_Mode == kHeap)
        return;
    // Pushing the entries one by one in list order, in place: the first n
    // live entries are the heap of the first n pushes when the next one is
    // sifted up from its place behind them.
    m_Mode = kHeap;
    Entry* entries = m_Entries.get();
    int heap = 0;
    for (std::uint32_t i = 0; i < m_Count; ++i)
        if (SearchNode* node = entries[i].node)
            SiftUpFrom(heap++, entries[i].f, node);
    m_Count = static_cast<std::uint32_t>(heap);
}
