// The open and closed sets of the path search: the bucket queue's layout
// and order, the paged membership over the graph's grid, the limits, and
// the open pages' lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "AILib/Pathfinding/AStarClosedSet.h"
#include "AILib/Pathfinding/AStarOpenSet.h"
#include "AILib/Pathfinding/OpenBucket.h"
#include "AILib/Pathfinding/PathSearchAI.h"
#include "AILib/Pathfinding/SearchNode.h"
#include "AILib/Pathfinding/SearchPages.h"
#include "standins/StandInOctileGraph.h"
#include "standins/StandInPathSearchAI.h"
#include "support/nav_scenarios.h"

namespace {

using gamestandins::StandInOctileGraph;

std::vector<unsigned char> AllOpen(int width, int height)
{
    return std::vector<unsigned char>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1);
}

SearchNode* MakeNode(SearchPages& pages, StandInOctileGraph& graph, int id, float f)
{
    SearchNode* node = pages.NewNode(NodeRef(&graph, id), nullptr);
    node->f = f;
    return node;
}

// Chooses a world clock for the set's page stamps and gives the previous
// choice back at the end.
class WorldClock {
public:
    WorldClock() : m_previous(PathSearchAI::Get()) { PathSearchAI::Choose(&m_ai); }
    ~WorldClock() { PathSearchAI::Choose(m_previous); }
    void Set(double ms) { m_ai.SetWorldTime(ms); }

private:
    PathSearchAI* m_previous;
    gamestandins::StandInPathSearchAI m_ai;
};

TEST(AStarOpenSetTest, BucketLayoutFollowsTheStartEstimate)
{
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    struct Case {
        float h;
        unsigned count;
        float width;
    };
    const Case cases[] = {
        {0.0f, 1, 0.0f},                 // no range: one bucket
        {0.5f, 1, 0.6f},                 // below one unit of range: one bucket
        {10.0f, 12, 1.0f},               // range 12
        {1000.0f, 512, 1200.0f / 512.0f}, // floor(1200) limited to 512
    };
    for (const Case& c : cases) {
        SearchPages pages;
        AStarOpenSet open(pages);
        open.SetGraph(&graph);
        open.Reset(c.h);
        EXPECT_EQ(open.GetBucketCount(), c.count) << "h " << c.h;
        EXPECT_FLOAT_EQ(open.GetBucketWidth(), c.width) << "h " << c.h;
        EXPECT_EQ(open.GetCurrentBucket(), c.count - 1) << "h " << c.h;
        EXPECT_TRUE(open.IsEmpty());
    }
}

TEST(AStarOpenSetTest, BucketIndexStartsAtZeroAndEndsInTheLastBucket)
{
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    open.Reset(10.0f); // 12 buckets of width 1 from f = 0
    const std::pair<float, unsigned> cases[] = {
        {-5.0f, 0}, {0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {7.5f, 7}, {10.99f, 10}, {11.0f, 11}, {20.0f, 11}, {1e9f, 11},
    };
    for (const auto& [f, bucket] : cases)
        EXPECT_EQ(open.BucketIndex(f), bucket) << "f " << f;

    // A queue of no width puts every node into its one bucket.
    open.Reset(0.0f);
    for (float f : {-1.0f, 0.0f, 3.0f, 1e9f})
        EXPECT_EQ(open.BucketIndex(f), 0u) << "f " << f;
}

TEST(AStarOpenSetTest, OnlyTheLowestBucketIsAHeap)
{
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    open.Reset(10.0f);
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 1, 5.5f)));
    EXPECT_EQ(open.GetCurrentBucket(), 5u);
    EXPECT_EQ(open.GetBucketMode(5), OpenBucket::kHeap);
    // Above the current bucket: a list.
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 2, 8.5f)));
    EXPECT_EQ(open.GetBucketMode(8), OpenBucket::kList);
    EXPECT_EQ(open.GetCurrentBucket(), 5u);
    // Below it: the new bucket becomes current, the old one a list.
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 3, 2.5f)));
    EXPECT_EQ(open.GetCurrentBucket(), 2u);
    EXPECT_EQ(open.GetBucketMode(2), OpenBucket::kHeap);
    EXPECT_EQ(open.GetBucketMode(5), OpenBucket::kList);
    EXPECT_EQ(open.GetOccupiedBuckets(), 3u);

    // Emptying the current bucket makes the next occupied one the heap.
    SearchNode* best = open.PopBest();
    EXPECT_EQ(best->nodeId, 3);
    EXPECT_EQ(open.GetCurrentBucket(), 5u);
    EXPECT_EQ(open.GetBucketMode(5), OpenBucket::kHeap);
    EXPECT_EQ(open.GetBucketMode(2), -1);
    for (int expected : {1, 2}) {
        best = open.PopBest();
        EXPECT_EQ(best->nodeId, expected);
    }
    EXPECT_TRUE(open.IsEmpty());
    EXPECT_EQ(open.GetCurrentBucket(), 11u);
    EXPECT_EQ(open.PopBest(), nullptr);
}

TEST(AStarOpenSetTest, HeapTiesKeepTheEarlierNodeUpAndPreferTheRightChildDown)
{
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    open.Reset(0.0f); // one bucket: a single heap
    // Pushed in this order the heap is [10, 11, 12, 13]; popping 10 moves 13
    // to the root, whose children 11 and 12 tie: the right one (12) rises.
    const std::pair<int, float> nodes[] = {{10, 1.0f}, {11, 2.0f}, {12, 2.0f}, {13, 3.0f}};
    for (const auto& [id, f] : nodes)
        ASSERT_TRUE(open.Insert(MakeNode(pages, graph, id, f)));
    std::vector<int> order;
    while (SearchNode* node = open.PopBest()) {
        order.push_back(node->nodeId);
    }
    EXPECT_EQ(order, (std::vector<int>{10, 12, 11, 13}));

    // Equal keys on the way up: the node added first stays on top.
    for (int id : {20, 21, 22})
        ASSERT_TRUE(open.Insert(MakeNode(pages, graph, id, 4.0f)));
    SearchNode* top = open.PopBest();
    EXPECT_EQ(top->nodeId, 20);
}

TEST(AStarOpenSetTest, FindGivesTheBucketAndPositionAndUpdateMovesTheNode)
{
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    open.Reset(10.0f);
    EXPECT_EQ(open.GetFoundHandle(), -1);
    for (int id = 0; id < 3; ++id)
        ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 100 + id, 7.25f)));
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 200, 3.5f)));

    SearchNode* found = open.Find(101);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(open.GetFoundHandle(), (7 << 16) | 1);
    EXPECT_EQ(open.Find(999), nullptr);

    // Lowered into a bucket below the current one: it becomes the best.
    found->f = 1.5f;
    open.UpdateFound(found->f);
    EXPECT_EQ(open.GetCurrentBucket(), 1u);
    ASSERT_NE(open.Find(102), nullptr);
    EXPECT_EQ(open.GetFoundHandle(), (7 << 16) | 1); // the later entry moved down
    std::vector<int> order;
    while (SearchNode* node = open.PopBest()) {
        order.push_back(node->nodeId);
    }
    EXPECT_EQ(order, (std::vector<int>{101, 200, 100, 102}));
    EXPECT_EQ(open.Find(102), nullptr);
}

// The bucket queue written out plainly: every list a vector that closes up
// when an entry leaves, every heap pushed and popped one swap at a time, by
// the rules the open set keeps (lowest occupied bucket the heap, strict <
// going up, the right child unless the left one is strictly lower going
// down; a lowered node left in the current heap moves up, one lowered below
// it leaves the heap and is inserted again).
class PlainBucketQueue {
public:
    PlainBucketQueue(unsigned count, float width) : m_width(width), m_buckets(count), m_heap(count, false)
    {
        m_current = count - 1;
    }
    unsigned Index(float f) const
    {
        const unsigned last = static_cast<unsigned>(m_buckets.size()) - 1;
        const float x = f / m_width;
        if (!(x > 0.0f))
            return 0;
        return x >= static_cast<float>(last) ? last : static_cast<unsigned>(x);
    }
    void Insert(int id, float f)
    {
        const unsigned i = Index(f);
        if (m_buckets[i].empty()) {
            m_heap[i] = i <= m_current;
            if (i < m_current) {
                m_heap[m_current] = false;
                m_current = i;
            }
        } else if (i < m_current) {
            MakeCurrent(i);
        }
        m_buckets[i].push_back({f, id});
        if (m_heap[i])
            Up(m_buckets[i], m_buckets[i].size() - 1);
    }
    int Pop()
    {
        std::vector<Entry>& heap = m_buckets[m_current];
        const int id = heap.front().id;
        heap.front() = heap.back();
        heap.pop_back();
        if (!heap.empty())
            Down(heap, 0);
        if (heap.empty()) {
            unsigned next = m_current + 1;
            while (next < m_buckets.size() && m_buckets[next].empty())
                ++next;
            if (next == m_buckets.size()) {
                m_current = static_cast<unsigned>(m_buckets.size()) - 1;
            } else {
                MakeCurrent(next);
            }
        }
        return id;
    }
    void Lower(int id, float f)
    {
        for (unsigned b = 0; b < m_buckets.size(); ++b)
            for (std::size_t at = 0; at < m_buckets[b].size(); ++at) {
                if (m_buckets[b][at].id != id)
                    continue;
                std::vector<Entry>& bucket = m_buckets[b];
                bucket[at].f = f;
                if (b == m_current && Index(f) >= m_current) {
                    Up(bucket, at);
                    return;
                }
                if (b == m_current) {
                    bucket[at] = bucket.back();
                    bucket.pop_back();
                    if (at < bucket.size()) {
                        Down(bucket, Up(bucket, at));
                    }
                } else {
                    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(at));
                }
                Insert(id, f);
                return;
            }
    }

private:
    struct Entry {
        float f;
        int id;
    };
    static std::size_t Up(std::vector<Entry>& heap, std::size_t at)
    {
        while (at > 0) {
            const std::size_t parent = ((at + 1) >> 1) - 1;
            if (!(heap[at].f < heap[parent].f))
                break;
            std::swap(heap[at], heap[parent]);
            at = parent;
        }
        return at;
    }
    static void Down(std::vector<Entry>& heap, std::size_t at)
    {
        for (;;) {
            std::size_t child = 2 * at + 1;
            if (child >= heap.size())
                return;
            if (child + 1 < heap.size() && !(heap[child].f < heap[child + 1].f))
                ++child;
            if (!(heap[child].f < heap[at].f))
                return;
            std::swap(heap[at], heap[child]);
            at = child;
        }
    }
    void MakeCurrent(unsigned i)
    {
        m_heap[m_current] = false;
        std::vector<Entry> list;
        list.swap(m_buckets[i]);
        for (const Entry& entry : list) {
            m_buckets[i].push_back(entry);
            Up(m_buckets[i], m_buckets[i].size() - 1);
        }
        m_heap[i] = true;
        m_current = i;
    }

    float m_width;
    std::vector<std::vector<Entry>> m_buckets;
    std::vector<bool> m_heap;
    unsigned m_current;
};

TEST(AStarOpenSetTest, PopsInThePlainQueuesOrderUnderInsertsLoweringsAndPops)
{
    // Keys on a grid of quarters, so that ties are common; nodes lowered
    // within their bucket, into the current one and below it; lists that
    // lose several entries before they become the heap.
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SearchPages pages;
        AStarOpenSet open(pages);
        open.SetGraph(&graph);
        open.Reset(20.0f);
        PlainBucketQueue plain(open.GetBucketCount(), open.GetBucketWidth());
        std::mt19937 random(seed);
        std::vector<int> held;
        int nextId = 0;
        for (int op = 0; op < 3000; ++op) {
            const unsigned kind = random() % 8;
            if (kind < 4 || held.empty()) {
                const float f = static_cast<float>(random() % 120) * 0.25f;
                ASSERT_TRUE(open.Insert(MakeNode(pages, graph, nextId, f)));
                plain.Insert(nextId, f);
                held.push_back(nextId++);
            } else if (kind < 6) {
                const std::size_t pick = random() % held.size();
                SearchNode* node = open.Find(held[pick]);
                ASSERT_NE(node, nullptr) << "seed " << seed << " op " << op;
                const float f = node->f - static_cast<float>(1 + random() % 24) * 0.25f;
                node->f = f;
                open.UpdateFound(f);
                plain.Lower(held[pick], f);
            } else {
                SearchNode* node = open.PopBest();
                ASSERT_NE(node, nullptr);
                ASSERT_EQ(node->nodeId, plain.Pop()) << "seed " << seed << " op " << op;
                held.erase(std::find(held.begin(), held.end(), node->nodeId));
            }
        }
        while (!held.empty()) {
            SearchNode* node = open.PopBest();
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->nodeId, plain.Pop()) << "seed " << seed;
            held.erase(std::find(held.begin(), held.end(), node->nodeId));
        }
        EXPECT_TRUE(open.IsEmpty());
    }
}

// One operation of a recorded trace of the open set.
struct TraceStep {
    enum Kind { kInsert, kLower, kPop } kind;
    int id;
    float f;
};

// Runs an A* search over a fixture map on the open set alone (closed nodes
// kept in a plain table) and records every insert, lowering and pop.
std::vector<TraceStep> RecordTrace(const navfixture::OctileMap& map, const navfixture::Scenario& s)
{
    StandInOctileGraph graph(map.width, map.height, map.open);
    const int goal = s.goalX + s.goalY * map.width;
    const NodeRef goalRef(&graph, goal);
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    std::vector<TraceStep> trace;
    std::map<int, float> closed;
    const NodeRef startRef(&graph, s.startX + s.startY * map.width);
    open.Reset(graph.EstimateCost(startRef, goalRef));
    SearchNode* start = pages.NewNode(startRef, nullptr);
    start->h = start->f = graph.EstimateCost(startRef, goalRef);
    open.Insert(start);
    trace.push_back({TraceStep::kInsert, start->nodeId, start->f});
    NeighbourLink links[NeighbourLink::kBufferSize];
    const MoveRequest request;
    while (SearchNode* cur = open.PopBest()) {
        trace.push_back({TraceStep::kPop, cur->nodeId, cur->f});
        if (cur->nodeId == goal) {
            break;
        }
        closed[cur->nodeId] = cur->g;
        const int n = graph.GetNeighbours(cur->nodeId, links, nullptr, request);
        for (int i = 0; i < n; ++i) {
            const float g = cur->g + links[i].cost;
            if (closed.count(links[i].to.nodeId))
                continue;
            if (SearchNode* known = open.Find(links[i].to.nodeId)) {
                if (!(g < known->g))
                    continue;
                known->g = g;
                known->f = g + known->h;
                open.UpdateFound(known->f);
                trace.push_back({TraceStep::kLower, known->nodeId, known->f});
                continue;
            }
            SearchNode* node = pages.NewNode(links[i].to, nullptr);
            node->g = g;
            node->h = graph.EstimateCost(links[i].to, goalRef);
            node->f = g + node->h;
            EXPECT_TRUE(open.Insert(node));
            trace.push_back({TraceStep::kInsert, node->nodeId, node->f});
        }
    }
    return trace;
}

TEST(AStarOpenSetTest, PopsInTheOrderOfAPriorityQueueOnRecordedTraces)
{
    for (const std::string& name : navfixture::MapNames()) {
        const std::string base = std::string(QLR_TEST_DATA_DIR) + "/nav/" + name + ".map";
        const navfixture::OctileMap map = navfixture::ReadMap(base);
        const std::vector<navfixture::Scenario> scenarios = navfixture::ReadScenarios(base + ".scen");
        ASSERT_GT(map.width, 0) << base;
        ASSERT_FALSE(scenarios.empty()) << base;
        for (const navfixture::Scenario& s : scenarios) {
            const std::vector<TraceStep> trace = RecordTrace(map, s);
            // Replayed on a priority queue with stale entries skipped: every
            // pop of the open set takes a node of the lowest f held.
            using Entry = std::pair<float, int>;
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
            std::map<int, float> live;
            int pops = 0;
            for (const TraceStep& step : trace) {
                if (step.kind != TraceStep::kPop) {
                    queue.push({step.f, step.id});
                    live[step.id] = step.f;
                    continue;
                }
                while (!queue.empty() && (!live.count(queue.top().second) || live[queue.top().second] != queue.top().first))
                    queue.pop();
                ASSERT_FALSE(queue.empty());
                ASSERT_EQ(live.count(step.id), 1u) << name << " pop " << pops;
                EXPECT_EQ(step.f, live[step.id]) << name << " pop " << pops;
                EXPECT_EQ(step.f, queue.top().first) << name << " pop " << pops << " of node " << step.id;
                live.erase(step.id);
                ++pops;
            }
            EXPECT_GT(pops, 1) << name;
        }
    }
}

TEST(AStarOpenSetTest, PagesUnusedFor30SecondsAreFreedAtTheNextReset)
{
    WorldClock clock;
    StandInOctileGraph graph(64, 64, AllOpen(64, 64));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    clock.Set(1000.0);
    open.Reset(10.0f);
    // Two pages: cells (0, 0) and (40, 40).
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 0, 1.0f)));
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 40 + 40 * 64, 1.0f)));
    EXPECT_EQ(open.GetPageCount(), 2);

    // Within the lifetime the pages stay (their nodes are gone).
    clock.Set(31000.0);
    open.Reset(10.0f);
    EXPECT_EQ(open.GetPageCount(), 2);
    EXPECT_TRUE(open.IsEmpty());
    EXPECT_EQ(open.Find(0), nullptr);
    // One page used again now.
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 1, 1.0f)));
    clock.Set(31001.0);
    open.Reset(10.0f);
    EXPECT_EQ(open.GetPageCount(), 1);
    clock.Set(61001.5);
    open.Reset(10.0f);
    EXPECT_EQ(open.GetPageCount(), 0);
}

TEST(AStarOpenSetTest, RefusesANodeBeyondThePageLimit)
{
    // One row of pages: every 16th cell of a 1-cell-high corridor opens one.
    const int width = 16 * (SearchPages::kMaxPages + 1);
    StandInOctileGraph graph(width, 1, AllOpen(width, 1));
    SearchPages pages;
    AStarOpenSet open(pages);
    open.SetGraph(&graph);
    open.Reset(10.0f);
    for (int page = 0; page < SearchPages::kMaxPages; ++page)
        ASSERT_TRUE(open.Insert(MakeNode(pages, graph, page * 16, 5.0f))) << page;
    EXPECT_EQ(open.GetPageCount(), SearchPages::kMaxPages);
    // Another node in a page held already is fine; one in a new page is not,
    // and the set does not keep it.
    ASSERT_TRUE(open.Insert(MakeNode(pages, graph, 3, 5.0f)));
    SearchNode* refused = MakeNode(pages, graph, SearchPages::kMaxPages * 16, 5.0f);
    EXPECT_FALSE(open.Insert(refused));
    EXPECT_EQ(open.Find(SearchPages::kMaxPages * 16), nullptr);
}

TEST(SearchPagesTest, LocatesNodesInPagesOverTheRealWidth)
{
    // Pages of 16 x 16 cells over grids of many widths: a node's page and
    // slot follow from its column and row.
    for (int width : {1, 2, 3, 7, 15, 16, 17, 31, 64, 96, 100, 255, 256, 257, 1000, 4097, 65535}) {
        const int height = 3 + 70000 / width;
        StandInOctileGraph graph(width, height, AllOpen(width, height), 3);
        SearchPages pages;
        pages.SetGraph(&graph);
        const int perRow = (width + 15) / 16;
        EXPECT_EQ(pages.GetPagesPerRow(), perRow) << width;
        const int cells = width * height;
        for (int id = 0; id < cells; id += 1 + id / 97) {
            const int column = id % width;
            const int row = id / width;
            const SearchPages::Location at = pages.Locate(id);
            ASSERT_EQ(at.page, column / 16 + (row / 16) * perRow) << "width " << width << " id " << id;
            ASSERT_EQ(at.slot, column % 16 + (row % 16) * 16) << "width " << width << " id " << id;
        }
        EXPECT_EQ(pages.Locate(cells + 2).page, SearchPages::kExtraPage);
        EXPECT_EQ(pages.Locate(cells + 2).slot, 2);
        EXPECT_EQ(pages.Locate(cells + 3).page, -2);
        EXPECT_EQ(pages.Locate(-1).page, -2);
    }
}

TEST(AStarClosedSetTest, HoldsEveryNodeOfGraphsOfAnyShape)
{
    // Smaller than one page, not a square, not a multiple of the page side,
    // and with nodes of attached sub-graphs after the cells.
    struct Case {
        int width, height, extra;
        int pages;
    };
    const Case cases[] = {
        {3, 3, 0, 1}, {10, 10, 0, 1}, {16, 1, 0, 1}, {16, 16, 0, 1}, {17, 16, 0, 2},
        {96, 40, 0, 18}, {40, 96, 0, 18}, {5, 200, 0, 13}, {20, 20, 7, 5},
    };
    for (const Case& c : cases) {
        StandInOctileGraph graph(c.width, c.height, AllOpen(c.width, c.height), c.extra);
        SearchPages pages;
        AStarClosedSet closed(pages);
        closed.SetGraph(&graph);
        const int count = c.width * c.height + c.extra;
        for (int id = 0; id < count; ++id)
            ASSERT_TRUE(closed.Insert(pages.NewNode(NodeRef(&graph, id), nullptr))) << c.width << "x" << c.height;
        EXPECT_EQ(closed.GetPageCount(), c.pages) << c.width << "x" << c.height << "+" << c.extra;
        for (int id = 0; id < count; ++id) {
            SearchNode* node = closed.Find(id);
            ASSERT_NE(node, nullptr) << c.width << "x" << c.height << " id " << id;
            EXPECT_EQ(node->nodeId, id);
        }
        EXPECT_EQ(closed.Find(-1), nullptr);
        EXPECT_EQ(closed.Find(count), nullptr);
        EXPECT_EQ(closed.GetCount(), count);
    }
}

TEST(AStarClosedSetTest, RemoveFoundTakesTheNodeOutAndClearLosesThePages)
{
    StandInOctileGraph graph(32, 32, AllOpen(32, 32));
    SearchPages pages;
    AStarClosedSet closed(pages);
    closed.SetGraph(&graph);
    for (int id : {5, 6, 700})
        ASSERT_TRUE(closed.Insert(pages.NewNode(NodeRef(&graph, id), nullptr)));
    SearchNode* node = closed.Find(6);
    ASSERT_NE(node, nullptr);
    closed.RemoveFound();
    EXPECT_EQ(closed.Find(6), nullptr);
    EXPECT_NE(closed.Find(5), nullptr);
    EXPECT_EQ(closed.GetCount(), 2);

    EXPECT_EQ(closed.GetPageCount(), 2);
    closed.Clear();
    EXPECT_EQ(closed.GetPageCount(), 0);
    EXPECT_EQ(closed.GetCount(), 0);
    EXPECT_EQ(closed.Find(5), nullptr);
}

TEST(AStarClosedSetTest, RefusesTheInsertAfter100001Nodes)
{
    StandInOctileGraph graph(400, 400, AllOpen(400, 400));
    SearchPages pages;
    AStarClosedSet closed(pages);
    closed.SetGraph(&graph);
    for (int id = 0; id <= AStarClosedSet::kMaxNodes; ++id)
        ASSERT_TRUE(closed.Insert(pages.NewNode(NodeRef(&graph, id), nullptr))) << id;
    SearchNode* refused = pages.NewNode(NodeRef(&graph, AStarClosedSet::kMaxNodes + 1), nullptr);
    EXPECT_FALSE(closed.Insert(refused));
    EXPECT_EQ(closed.Find(AStarClosedSet::kMaxNodes + 1), nullptr);
}

} // namespace
