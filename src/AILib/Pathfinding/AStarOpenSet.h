// The frontier of an A* search. Nodes are ordered by f in a bucket queue:
// buckets of equal f width from f = 0 up, the lowest occupied one a binary
// heap and all others plain lists, so that most inserts are appends.
// Membership goes through node pages of the graph's layout. Pages used
// within the last 30000 ms survive from one search to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/SearchPages.h"

class NavGraph;
class OpenBucket;
struct SearchNode;

class AStarOpenSet {
public:
    // Buckets of the queue at most.
    static constexpr unsigned kMaxBuckets = 512;
    // A page not used for this long (ms) is freed at the next reset.
    static constexpr double kPageLifetime = 30000.0;

    AStarOpenSet() = default;
    ~AStarOpenSet();
    AStarOpenSet(const AStarOpenSet&) = delete;
    AStarOpenSet& operator=(const AStarOpenSet&) = delete;

    // Takes the page layout from the graph; frees every page.
    void SetGraph(const NavGraph* graph);
    // Readies the set for a search whose start node has the estimate h:
    // frees the pages unused for kPageLifetime, gives the nodes back to the
    // allocator and lays the buckets over f from 0.8 h to 2 h.
    void Reset(float h);
    void SetGoal(const NodeRef& goal) { m_Goal = goal; }
    const NodeRef& GetGoal() const { return m_Goal; }

    bool IsEmpty() const { return m_Occupied == 0; }
    // Takes the node into the set (keyed by its f). False when its page
    // would exceed the page limit; the node is then not held.
    bool Insert(SearchNode* node);
    // Takes the node of lowest f out of the set (the caller owns it); null
    // when the set is empty.
    SearchNode* PopBest();
    // The node held for the id, or null; remembered for UpdateFound.
    SearchNode* Find(int id);
    // Moves the node last found to the bucket of its f, which the caller
    // has lowered.
    void UpdateFound(float f);
    int GetMemoryUsage() const { return 0; }

    // The queue's shape.
    unsigned GetBucketCount() const { return static_cast<unsigned>(m_Buckets.size()); }
    float GetBucketWidth() const { return m_Width; }
    unsigned GetCurrentBucket() const { return m_Current; }
    unsigned GetOccupiedBuckets() const { return m_Occupied; }
    unsigned BucketIndex(float f) const;
    // The bucket and position of the node last found: (bucket << 16) |
    // position, positions from 65536 on carrying their upper bits from bit
    // 32 on; -1 before the first find.
    std::int64_t GetFoundHandle() const { return m_FoundHandle; }
    int GetPageCount() const { return m_Pages.GetPageCount(); }
    // The mode of a bucket (OpenBucket::Mode), -1 for an empty one.
    int GetBucketMode(unsigned bucket) const;

    // The time pages are stamped with: the AI world's time when there is
    // one, else the engine timer's milliseconds.
    static double CurrentTime();

private:
    void Configure(float lo, float hi);
    void DestroyBuckets();
    void QueueInsert(SearchNode* node, float f);
    void QueueUpdate(std::int64_t handle, float f);
    void MakeCurrent(unsigned bucket);

    std::vector<OpenBucket*> m_Buckets;
    unsigned m_Current = 0;
    unsigned m_Occupied = 0;
    float m_Width = 0.0f;
    SearchPages m_Pages;
    NodeRef m_Goal;
    std::int64_t m_FoundHandle = -1;
    int m_FoundId = -1;
    double m_Now = 0.0;
    static constexpr unsigned kPopsPerClockRead = 64;
    unsigned m_Pops = 0;
};
