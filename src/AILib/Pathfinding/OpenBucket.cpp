#include "AILib/Pathfinding/OpenBucket.h"

#include <mutex>

#include "AILib/Pathfinding/SearchNode.h"

namespace {

struct BucketPools {
    std::mutex lock;
    std::vector<OpenBucket::Nodes*> lists;
    std::vector<OpenBucket::Nodes*> heaps;

    ~BucketPools()
    {
        for (OpenBucket::Nodes* nodes : lists)
            delete nodes;
        for (OpenBucket::Nodes* nodes : heaps)
            delete nodes;
    }
};

BucketPools& Pools()
{
    static BucketPools pools;
    return pools;
}

OpenBucket::Nodes* TakeArray(OpenBucket::Mode mode)
{
    BucketPools& pools = Pools();
    {
        std::lock_guard<std::mutex> hold(pools.lock);
        std::vector<OpenBucket::Nodes*>& pool = mode == OpenBucket::kHeap ? pools.heaps : pools.lists;
        if (!pool.empty()) {
            OpenBucket::Nodes* nodes = pool.back();
            pool.pop_back();
            return nodes;
        }
    }
    return new OpenBucket::Nodes();
}

void ReturnArray(OpenBucket::Mode mode, OpenBucket::Nodes* nodes)
{
    nodes->clear();
    BucketPools& pools = Pools();
    std::lock_guard<std::mutex> hold(pools.lock);
    (mode == OpenBucket::kHeap ? pools.heaps : pools.lists).push_back(nodes);
}

} // namespace

OpenBucket::OpenBucket(int index, Mode mode)
    : m_Index(index), m_Mode(mode), m_pNodes(TakeArray(mode))
{
}

OpenBucket::~OpenBucket()
{
    ReturnArray(m_Mode, m_pNodes);
}

void OpenBucket::Place(int position, SearchNode* node)
{
    (*m_pNodes)[static_cast<std::size_t>(position)] = node;
    node->bucket = static_cast<std::uint32_t>(m_Index);
    node->slot = static_cast<std::uint32_t>(position);
}

void OpenBucket::Add(SearchNode* node)
{
    m_pNodes->push_back(node);
    const int last = static_cast<int>(m_pNodes->size()) - 1;
    Place(last, node);
    if (m_Mode == kHeap)
        SiftUp(last);
}

void OpenBucket::SiftUp(int position)
{
    Nodes& heap = *m_pNodes;
    SearchNode* node = heap[static_cast<std::size_t>(position)];
    // Up only while strictly lower than the parent: of equal keys the one
    // added first stays above.
    while (position > 0) {
        const int parent = ((position + 1) >> 1) - 1;
        SearchNode* above = heap[static_cast<std::size_t>(parent)];
        if (!(node->f < above->f))
            break;
        Place(position, above);
        position = parent;
    }
    Place(position, node);
}

void OpenBucket::SiftDown(int position)
{
    Nodes& heap = *m_pNodes;
    const int count = static_cast<int>(heap.size());
    SearchNode* node = heap[static_cast<std::size_t>(position)];
    for (;;) {
        int child = 2 * position + 1;
        if (child >= count)
            break;
        // The right child unless the left one is strictly lower.
        if (child + 1 < count && !(heap[static_cast<std::size_t>(child)]->f < heap[static_cast<std::size_t>(child + 1)]->f))
            ++child;
        SearchNode* below = heap[static_cast<std::size_t>(child)];
        if (!(below->f < node->f))
            break;
        Place(position, below);
        position = child;
    }
    Place(position, node);
}

SearchNode* OpenBucket::PopMin()
{
    Nodes& heap = *m_pNodes;
    SearchNode* top = heap.front();
    SearchNode* last = heap.back();
    heap.pop_back();
    if (!heap.empty()) {
        heap.front() = last;
        SiftDown(0);
    }
    return top;
}

void OpenBucket::RemoveAt(int position)
{
    Nodes& list = *m_pNodes;
    list.erase(list.begin() + position);
    for (int i = position; i < static_cast<int>(list.size()); ++i)
        list[static_cast<std::size_t>(i)]->slot = static_cast<std::uint32_t>(i);
}

void OpenBucket::RemoveFromHeap(int position)
{
    Nodes& heap = *m_pNodes;
    SearchNode* last = heap.back();
    heap.pop_back();
    if (position >= static_cast<int>(heap.size()))
        return;
    Place(position, last);
    SiftUp(position);
    SiftDown(static_cast<int>(last->slot));
}

void OpenBucket::MakeHeap()
{
    if (m_Mode == kHeap)
        return;
    Nodes* list = m_pNodes;
    m_pNodes = TakeArray(kHeap);
    m_pNodes->reserve(list->size());
    m_Mode = kHeap;
    for (SearchNode* node : *list)
        Add(node);
    ReturnArray(kList, list);
}

void OpenBucket::MakeList()
{
    m_Mode = kList;
}

void OpenBucket::ReleasePools()
{
    BucketPools& pools = Pools();
    std::lock_guard<std::mutex> hold(pools.lock);
    for (Nodes* nodes : pools.lists)
        delete nodes;
    for (Nodes* nodes : pools.heaps)
        delete nodes;
    pools.lists.clear();
    pools.heaps.clear();
    pools.lists.shrink_to_fit();
    pools.heaps.shrink_to_fit();
}

int OpenBucket::GetPooledCount(Mode mode)
{
    BucketPools& pools = Pools();
    std::lock_guard<std::mutex> hold(pools.lock);
    return static_cast<int>((mode == kHeap ? pools.heaps : pools.lists).size());
}
