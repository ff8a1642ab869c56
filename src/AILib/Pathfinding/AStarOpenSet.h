// The frontier of an A* search. Nodes are ordered by f in a bucket queue:
// buckets of equal f width from f = 0 up, the lowest occupied one a binary
// heap and all others plain lists, so that most inserts are appends. The
// node records and the pages the set holds are its search's SearchPages,
// shared with the closed set. Pages used within the last 30000 ms stay
// held from one search to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/OpenBucket.h"
#include "AILib/Pathfinding/SearchPages.h"

class NavGraph;

class AStarOpenSet {
public:
    // Buckets of the queue at most.
    static constexpr unsigned kMaxBuckets = 512;
    // A page not used for this long (ms) is let go at the next reset.
    static constexpr double kPageLifetime = 30000.0;

    // An empty set of one bucket over the pages.
    explicit AStarOpenSet(SearchPages& pages);
    AStarOpenSet(const AStarOpenSet&) = delete;
    AStarOpenSet& operator=(const AStarOpenSet&) = delete;

    // Empties the queue and gives the graph to the pages, which frees
    // every page (the closed set's too).
    void SetGraph(const NavGraph* graph);
    // Readies the set for a search whose start node has the estimate h:
    // lets go of the pages unused for kPageLifetime, empties the set and
    // lays the buckets over f from 0.8 h to 2 h.
    void Reset(float h);
    void SetGoal(const NodeRef& goal) { m_Goal = goal; }
    const NodeRef& GetGoal() const { return m_Goal; }

    bool IsEmpty() const { return m_Occupied == 0; }
    // Takes the record (one of the pages' records, in no set) into the set,
    // keyed by its f. False when its page would exceed the page limit (or
    // the set hold SearchNode::kMaxPosition nodes, more than one bucket
    // could number); the record is then
    // not held.
    bool Insert(SearchNode* node);
    // The same with the record's page at hand.
    [[gnu::always_inline]] bool Insert(SearchNode* node, SearchPages::Page& page)
    {
        if (m_Held >= SearchNode::kMaxPosition || !m_Pages.UseForOpen(page, m_Now))
            return false;
        node->tag = m_Pages.GetOpenTag();
        ++m_Held;
        QueueInsert(node, node->f);
        return true;
    }
    // Takes the node of lowest f out of the set (it is then in no set);
    // null when the set is empty.
    [[gnu::always_inline]] SearchNode* PopBest()
    {
        if (m_Occupied == 0)
            return nullptr;
        OpenBucket& bucket = m_Buckets[m_Current];
        SearchNode* best = bucket.PopMin();
        --m_Held;
        if (bucket.IsEmpty())
            LeaveEmptyBucket();
        best->tag = 0;
        // The stamp of the pages inserted into: refreshed every few pops,
        // which is fine enough for a lifetime of seconds.
        if ((++m_Pops & (kPopsPerClockRead - 1)) == 0)
            m_Now = CurrentTime();
        return best;
    }
    // The node held for the id, or null; remembered for UpdateFound.
    SearchNode* Find(int id);
    // Remembers a node the set holds for UpdateFound.
    void SetFound(const SearchNode& node)
    {
        m_FoundId = node.nodeId;
        m_FoundHandle = MakeHandle(node.GetBucket(), node.GetPosition());
    }
    // Moves the node last found to the bucket of its f, which the caller
    // has lowered.
    void UpdateFound(float f);
    int GetMemoryUsage() const { return 0; }

    // The queue's shape.
    unsigned GetBucketCount() const { return m_Count; }
    float GetBucketWidth() const { return m_Width; }
    unsigned GetCurrentBucket() const { return m_Current; }
    unsigned GetOccupiedBuckets() const { return m_Occupied; }
    unsigned BucketIndex(float f) const
    {
        const unsigned last = m_Count - 1;
        const float x = f / m_Width;
        // Below 0 (and the 0 / 0 of a queue of no width) falls into bucket 0.
        if (!(x > 0.0f))
            return 0;
        if (x >= static_cast<float>(last))
            return last;
        return static_cast<unsigned>(x);
    }
    // The bucket and position of the node last found, as the bucket stands:
    // (bucket << 16) | position, positions from 65536 on carrying their
    // upper bits from bit 32 on; -1 before the first find.
    std::int64_t GetFoundHandle() const;
    // Pages the set holds.
    int GetPageCount() const { return m_Pages.GetOpenPageCount(); }
    // The mode of a bucket (OpenBucket::Mode), -1 for an empty one.
    int GetBucketMode(unsigned bucket) const;

    // The time pages are stamped with: the AI world's time when there is
    // one, else the engine timer's milliseconds.
    static double CurrentTime();

private:
    static std::int64_t MakeHandle(std::uint32_t bucket, std::uint32_t position)
    {
        return (static_cast<std::int64_t>(position >> 16) << 32) | (static_cast<std::int64_t>(bucket) << 16) |
               static_cast<std::int64_t>(position & 0xFFFFu);
    }
    void Configure(float lo, float hi);
    void EmptyBuckets();
    [[gnu::always_inline]] void QueueInsert(SearchNode* node, float f) { QueueInsertAt(node, BucketIndex(f)); }
    // The same into bucket i, BucketIndex of the node's f.
    [[gnu::always_inline]] void QueueInsertAt(SearchNode* node, unsigned i)
    {
        OpenBucket& bucket = m_Buckets[i];
        if (bucket.IsEmpty()) {
            // A new bucket: the heap when it is the lowest.
            bucket.Clear(i <= m_Current ? OpenBucket::kHeap : OpenBucket::kList);
            ++m_Occupied;
            if (i < m_Current) {
                m_Buckets[m_Current].MakeList();
                m_Current = i;
            }
        } else if (i < m_Current) {
            MakeCurrent(i);
        }
        bucket.Add(node);
    }
    void QueueUpdate(std::int64_t handle, float f);
    // The current bucket ran empty: the next occupied one becomes the heap.
    void LeaveEmptyBucket();
    void MakeCurrent(unsigned bucket);

    SearchPages& m_Pages;
    // The queue's buckets; those from m_Count on are unused, kept for their
    // storage.
    std::vector<OpenBucket> m_Buckets;
    unsigned m_Count = 0;
    unsigned m_Current = 0;
    unsigned m_Occupied = 0;
    // Nodes in the set.
    std::uint32_t m_Held = 0;
    float m_Width = 0.0f;
    NodeRef m_Goal;
    std::int64_t m_FoundHandle = -1;
    int m_FoundId = -1;
    double m_Now = 0.0;
    static constexpr unsigned kPopsPerClockRead = 64;
    unsigned m_Pops = 0;
};
