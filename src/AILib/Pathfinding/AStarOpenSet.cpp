#include "AILib/Pathfinding/AStarOpenSet.h"

#include <cmath>

#include "AILib/Pathfinding/PathSearchAI.h"
#include "core/qlr_timer.h"

AStarOpenSet::AStarOpenSet(SearchPages& pages) : m_Pages(pages)
{
    Configure(0.0f, 0.0f);
}

double AStarOpenSet::CurrentTime()
{
    double now = 0.0;
    if (const PathSearchAI* ai = PathSearchAI::Get(); ai && ai->GetWorldTime(&now))
        return now;
    return qlr::Timer::GetTime(1000);
}

void AStarOpenSet::SetGraph(const NavGraph* graph)
{
    EmptyBuckets();
    m_Current = m_Count - 1;
    m_FoundHandle = -1;
    m_FoundId = -1;
    m_Pages.SetGraph(graph);
}

void AStarOpenSet::EmptyBuckets()
{
    for (OpenBucket& bucket : m_Buckets)
        if (!bucket.IsEmpty())
            bucket.Clear(OpenBucket::kList);
    m_Occupied = 0;
    m_Held = 0;
}

void AStarOpenSet::Configure(float lo, float hi)
{
    EmptyBuckets();
    const float range = hi - lo;
    float count = std::floor(range);
    if (!(count >= 1.0f))
        count = 1.0f;
    if (count > static_cast<float>(kMaxBuckets))
        count = static_cast<float>(kMaxBuckets);
    m_Count = static_cast<unsigned>(count);
    m_Width = range / static_cast<float>(m_Count);
    while (m_Buckets.size() < m_Count)
        m_Buckets.emplace_back(static_cast<int>(m_Buckets.size()));
    m_Current = m_Count - 1;
}

void AStarOpenSet::Reset(float h)
{
    m_Now = CurrentTime();
    // The records of the last search leave the set before its pages go.
    m_Pages.NewOpenTag();
    m_Pages.ReleaseOpenPagesUnusedSince(m_Now - kPageLifetime);
    Configure(0.8f * h, 2.0f * h);
    m_FoundHandle = -1;
    m_FoundId = -1;
}

int AStarOpenSet::GetBucketMode(unsigned bucket) const
{
    if (bucket >= m_Count || m_Buckets[bucket].IsEmpty())
        return -1;
    return m_Buckets[bucket].GetMode();
}

void AStarOpenSet::MakeCurrent(unsigned bucket)
{
    if (bucket == m_Current)
        return;
    m_Buckets[m_Current].MakeList();
    m_Buckets[bucket].MakeHeap();
    m_Current = bucket;
}

bool AStarOpenSet::Insert(SearchNode* node)
{
    SearchPages::Page* page = m_Pages.PageOf(*node);
    return page && Insert(node, *page);
}

void AStarOpenSet::LeaveEmptyBucket()
{
    --m_Occupied;
    if (m_Occupied == 0) {
        m_Current = m_Count - 1;
        return;
    }
    unsigned next = m_Current + 1;
    while (m_Buckets[next].IsEmpty())
        ++next;
    m_Buckets[next].MakeHeap();
    m_Current = next;
}

SearchNode* AStarOpenSet::Find(int id)
{
    SearchNode* node = m_Pages.Peek(id);
    if (!node || !m_Pages.IsOpen(*node))
        return nullptr;
    SetFound(*node);
    return node;
}

void AStarOpenSet::QueueUpdate(std::int64_t handle, float f)
{
    const unsigned index = static_cast<unsigned>((handle >> 16) & 0xFFFF);
    const int position = static_cast<int>(((handle >> 32) << 16) | (handle & 0xFFFF));
    OpenBucket& bucket = m_Buckets[index];
    // Within the current bucket the heap moves the node up. A node whose f
    // fell below the current bucket's range moves like any other: left in
    // the current heap it would wait behind the nodes of the lower bucket
    // that its new f belongs to, and come off the set out of order.
    const unsigned target = BucketIndex(f);
    if (index == m_Current && target >= m_Current) {
        bucket.SiftUp(position);
        return;
    }
    SearchNode* node = bucket.At(position);
    if (index == m_Current) {
        // Out of the heap: the last entry takes its place and moves to where
        // the heap order puts it.
        bucket.RemoveFromHeap(position);
    } else {
        bucket.RemoveAt(position);
    }
    if (bucket.IsEmpty())
        --m_Occupied;
    QueueInsertAt(node, target);
}

std::int64_t AStarOpenSet::GetFoundHandle() const
{
    if (m_FoundHandle < 0)
        return -1;
    // The handle holds the array position; a list's gaps are not places.
    const unsigned index = static_cast<unsigned>((m_FoundHandle >> 16) & 0xFFFF);
    const int position = static_cast<int>(((m_FoundHandle >> 32) << 16) | (m_FoundHandle & 0xFFFF));
    return MakeHandle(index, static_cast<std::uint32_t>(m_Buckets[index].LiveRank(position)));
}

void AStarOpenSet::UpdateFound(float f)
{
    if (m_FoundHandle < 0)
        return;
    QueueUpdate(m_FoundHandle, f);
}
