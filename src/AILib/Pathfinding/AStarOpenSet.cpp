#include "AILib/Pathfinding/AStarOpenSet.h"

#include <cmath>

#include "AILib/Pathfinding/OpenBucket.h"
#include "AILib/Pathfinding/PathSearchAI.h"
#include "AILib/Pathfinding/SearchNode.h"
#include "core/qlr_timer.h"

namespace {

std::int64_t MakeHandle(std::uint32_t bucket, std::uint32_t position)
{
    return (static_cast<std::int64_t>(position >> 16) << 32) | (static_cast<std::int64_t>(bucket) << 16) |
           static_cast<std::int64_t>(position & 0xFFFFu);
}

} // namespace

double AStarOpenSet::CurrentTime()
{
    double now = 0.0;
    if (const PathSearchAI* ai = PathSearchAI::Get(); ai && ai->GetWorldTime(&now))
        return now;
    return qlr::Timer::GetTime(1000);
}

AStarOpenSet::~AStarOpenSet()
{
    DestroyBuckets();
}

void AStarOpenSet::SetGraph(const NavGraph* graph)
{
    m_Pages.SetGraph(graph);
}

void AStarOpenSet::DestroyBuckets()
{
    for (OpenBucket*& bucket : m_Buckets) {
        if (!bucket)
            continue;
        for (int i = 0; i < bucket->GetCount(); ++i)
            SearchNode::Destroy(bucket->At(i));
        delete bucket;
        bucket = nullptr;
    }
    m_Occupied = 0;
}

void AStarOpenSet::Configure(float lo, float hi)
{
    DestroyBuckets();
    const float range = hi - lo;
    float count = std::floor(range);
    if (!(count >= 1.0f))
        count = 1.0f;
    if (count > static_cast<float>(kMaxBuckets))
        count = static_cast<float>(kMaxBuckets);
    const unsigned buckets = static_cast<unsigned>(count);
    m_Width = range / static_cast<float>(buckets);
    m_Buckets.assign(buckets, nullptr);
    m_Current = buckets - 1;
}

void AStarOpenSet::Reset(float h)
{
    m_Now = CurrentTime();
    m_Pages.FreeUnusedSince(m_Now - kPageLifetime);
    Configure(0.8f * h, 2.0f * h);
    m_Pages.ClearSlots();
    m_FoundHandle = -1;
    m_FoundId = -1;
}

unsigned AStarOpenSet::BucketIndex(float f) const
{
    const unsigned last = static_cast<unsigned>(m_Buckets.size()) - 1;
    const float x = f / m_Width;
    // Below 0 (and the 0 / 0 of a queue of no width) falls into bucket 0.
    if (!(x > 0.0f))
        return 0;
    if (x >= static_cast<float>(last))
        return last;
    return static_cast<unsigned>(x);
}

int AStarOpenSet::GetBucketMode(unsigned bucket) const
{
    if (bucket >= m_Buckets.size() || !m_Buckets[bucket])
        return -1;
    return m_Buckets[bucket]->GetMode();
}

void AStarOpenSet::MakeCurrent(unsigned bucket)
{
    if (bucket == m_Current)
        return;
    if (m_Current < m_Buckets.size() && m_Buckets[m_Current])
        m_Buckets[m_Current]->MakeList();
    m_Buckets[bucket]->MakeHeap();
    m_Current = bucket;
}

void AStarOpenSet::QueueInsert(SearchNode* node, float f)
{
    const unsigned i = BucketIndex(f);
    OpenBucket*& bucket = m_Buckets[i];
    if (!bucket) {
        bucket = new OpenBucket(static_cast<int>(i), i <= m_Current ? OpenBucket::kHeap : OpenBucket::kList);
        ++m_Occupied;
        if (i < m_Current) {
            if (m_Buckets[m_Current])
                m_Buckets[m_Current]->MakeList();
            m_Current = i;
        }
    } else if (i < m_Current) {
        MakeCurrent(i);
    }
    bucket->Add(node);
}

bool AStarOpenSet::Insert(SearchNode* node)
{
    if (!m_Pages.Put(node->node.nodeId, node, m_Now))
        return false;
    QueueInsert(node, node->f);
    return true;
}

SearchNode* AStarOpenSet::PopBest()
{
    if (m_Occupied == 0)
        return nullptr;
    OpenBucket*& bucket = m_Buckets[m_Current];
    SearchNode* best = bucket->PopMin();
    if (bucket->IsEmpty()) {
        delete bucket;
        bucket = nullptr;
        --m_Occupied;
        if (m_Occupied == 0) {
            m_Current = static_cast<unsigned>(m_Buckets.size()) - 1;
        } else {
            unsigned next = m_Current + 1;
            while (!m_Buckets[next])
                ++next;
            m_Buckets[next]->MakeHeap();
            m_Current = next;
        }
    }
    m_Pages.Remove(best->node.nodeId);
    // The stamp of the pages inserted into: refreshed every few pops, which
    // is fine enough for a lifetime of seconds.
    if ((++m_Pops & (kPopsPerClockRead - 1)) == 0)
        m_Now = CurrentTime();
    return best;
}

SearchNode* AStarOpenSet::Find(int id)
{
    SearchNode* node = m_Pages.Get(id);
    if (!node)
        return nullptr;
    m_FoundId = id;
    m_FoundHandle = MakeHandle(node->bucket, node->slot);
    return node;
}

void AStarOpenSet::QueueUpdate(std::int64_t handle, float f)
{
    const unsigned index = static_cast<unsigned>((handle >> 16) & 0xFFFF);
    const int position = static_cast<int>(((handle >> 32) << 16) | (handle & 0xFFFF));
    OpenBucket*& bucket = m_Buckets[index];
    // Within the current bucket the heap moves the node up. A node whose f
    // fell below the current bucket's range moves like any other: left in
    // the current heap it would wait behind the nodes of the lower bucket
    // that its new f belongs to, and come off the set out of order.
    if (index == m_Current && BucketIndex(f) >= m_Current) {
        bucket->SiftUp(position);
        return;
    }
    if (index == m_Current) {
        // Out of the heap: the last entry takes its place and moves to where
        // the heap order puts it.
        SearchNode* node = bucket->At(position);
        bucket->RemoveFromHeap(position);
        if (bucket->IsEmpty()) {
            delete bucket;
            bucket = nullptr;
            --m_Occupied;
        }
        QueueInsert(node, f);
        return;
    }
    SearchNode* node = bucket->At(position);
    bucket->RemoveAt(position);
    if (bucket->IsEmpty()) {
        delete bucket;
        bucket = nullptr;
        --m_Occupied;
    }
    QueueInsert(node, f);
}

void AStarOpenSet::UpdateFound(float f)
{
    if (m_FoundHandle < 0)
        return;
    QueueUpdate(m_FoundHandle, f);
}
