#include "AILib/Pathfinding/OpenBucket.h"

void OpenBucket::SiftUp(int position)
{
    SearchNode* node = m_Entries[static_cast<std::size_t>(position)].node;
    SiftUpFrom(position, {node->f, node});
}

void OpenBucket::SiftUpFrom(int position, Entry entry)
{
    Entry* heap = m_Entries.data();
    // Up only while strictly lower than the parent: of equal keys the one
    // added first stays above.
    while (position > 0) {
        const int parent = ((position + 1) >> 1) - 1;
        if (!(entry.f < heap[parent].f))
            break;
        Place(position, heap[parent]);
        position = parent;
    }
    Place(position, entry);
}

void OpenBucket::SiftDown(int position)
{
    Entry* heap = m_Entries.data();
    const int count = static_cast<int>(m_Entries.size());
    const Entry entry = heap[position];
    int child = 2 * position + 1;
    while (child < count) {
        // The right child unless the left one is strictly lower (chosen
        // without a branch: the choice is a coin toss to the predictor).
        const int right = child + 1 < count ? child + 1 : child;
        child += static_cast<int>(right != child) & static_cast<int>(!(heap[child].f < heap[right].f));
        if (!(heap[child].f < entry.f))
            break;
        Place(position, heap[child]);
        position = child;
        child = 2 * position + 1;
    }
    Place(position, entry);
}

SearchNode* OpenBucket::PopMin()
{
    SearchNode* top = m_Entries.front().node;
    const Entry last = m_Entries.back();
    m_Entries.pop_back();
    if (!m_Entries.empty()) {
        m_Entries.front() = last;
        SiftDown(0);
    }
    return top;
}

void OpenBucket::RemoveAt(int position)
{
    m_Entries.erase(m_Entries.begin() + position);
    for (int i = position; i < static_cast<int>(m_Entries.size()); ++i)
        m_Entries[static_cast<std::size_t>(i)].node->SetPlace(m_Index, static_cast<std::uint32_t>(i));
}

void OpenBucket::RemoveFromHeap(int position)
{
    const Entry last = m_Entries.back();
    m_Entries.pop_back();
    if (position >= static_cast<int>(m_Entries.size()))
        return;
    SiftUpFrom(position, last);
    SiftDown(static_cast<int>(last.node->GetPosition()));
}

void OpenBucket::MakeHeap()
{
    if (m_Mode == kHeap)
        return;
    // Pushing the entries one by one in list order, in place: the first i
    // entries are the heap of the first i pushes when entry i is sifted up.
    m_Mode = kHeap;
    for (int i = 1; i < static_cast<int>(m_Entries.size()); ++i)
        SiftUpFrom(i, m_Entries[static_cast<std::size_t>(i)]);
}
