// A side's threat maps read on other threads while the main thread stamps
// into them: every read sees a whole value, one from before a change or
// after it. The quad-tree graph's straight walk under a threat limit runs
// on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapSource.h"
#include "support/threat_fixture.h"

namespace {

TEST(ThreatMapThreads, ReadersSeeOnlyValuesTheStampsLeave)
{
    ThreatMapSet set;
    set.AddMap(threatfixture::MapOver(0, 0, 1000, 1000, 100.0f));
    const threatfixture::FixedThreatUnit unit(qlr::Vector3(500, 500, 0), 40.0f, 6.0f);
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            do {
                const float threat = set.GetThreatAt(qlr::Vector3(500, 500, 0));
                if (threat != 0.0f && threat != 3.0f)
                    ++odd;
                ++reads;
            } while (!done.load());
        });
    for (int i = 0; i < 2000; ++i) {
        set.StampUnit(unit, unit.position, unit.range, 0.0f, true);
        set.StampUnit(unit, unit.position, unit.range, 0.0f, false);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(odd.load(), 0);
    EXPECT_GE(reads.load(), 2);
    EXPECT_EQ(set.GetThreatAt(qlr::Vector3(500, 500, 0)), 0.0f);
}

class WalkingAgent : public NavUnit {
public:
    const AITuningRecord* GetNavigationProfile() const override { return &m_profile; }

private:
    AITuningRecord m_profile;
};

struct ThreatOfOtherSides : ThreatMapSource {
    void CollectThreatMaps(const NavUnit*, std::vector<const ThreatMapSet*>& out) const override
    {
        out.push_back(set);
    }
    const ThreatMapSet* set = nullptr;
};

TEST(ThreatMapThreads, StraightWalksUnderAThreatLimitRunOnSeveralThreads)
{
    // 16 x 16 open cells of 2; threat 5 over (16, 8) in the other side's map.
    QuadTreeGraph graph;
    ASSERT_TRUE(graph.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(32, 32, 1)), 2.0f, 1));
    graph.GetNodeTree()->SetRoot(2.0f, qlr::Vector2(0, 0), qlr::Vector2(32, 32));
    const auto theirs = threatfixture::PaintedSet(0, 0, 32, 32, 4.0f, 14, 6, 18, 10, 5.0f);
    ThreatOfOtherSides sides;
    sides.set = theirs.get();
    graph.SetThreatSource(&sides);
    const WalkingAgent agent;
    struct Line {
        qlr::Vector3 from, to;
        float limit;
        bool walkable;
    };
    const Line lines[] = {
        {qlr::Vector3(7, 7, 0), qlr::Vector3(25, 7, 0), 4.0f, false},
        {qlr::Vector3(7, 7, 0), qlr::Vector3(25, 7, 0), 6.0f, true},
        {qlr::Vector3(7, 13, 0), qlr::Vector3(25, 13, 0), 0.0f, true},
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> walkers;
    for (int t = 0; t < 3; ++t)
        walkers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (const Line& line : lines) {
                    MoveRequest request;
                    request.threatWeight = line.limit;
                    if (graph.CanWalkStraight(line.from, line.to, false, &agent, request) != line.walkable)
                        ++wrong;
                }
        });
    for (std::thread& walker : walkers)
        walker.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
