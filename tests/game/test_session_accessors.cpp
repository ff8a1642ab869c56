// The deployment questions of a unit's record: which state bits block
// deployment, which say it finished, and that asking for it blocks nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "ZeveDed/Entities/Records/EntityBasic.h"

TEST(UnitRecordDeployment, BlockingFinishedAndRequestedBits)
{
    const struct Case {
        std::uint32_t flags;
        bool active, deployable, deployed;
    } cases[] = {
        {0x0, false, true, false},
        {0x2, true, false, false},
        {0x8, false, false, true},
        {0x400, false, true, true},
        {0x2000, false, false, false},
        {0x8000, false, false, false},
        {0x20000, false, true, false}, // a request lies outside 0xE00E
        {0x10000, false, true, false},
    };
    for (const Case& c : cases) {
        game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
        record.SetFlags(c.flags);
        EXPECT_EQ(record.IsActive(), c.active) << std::hex << c.flags;
        EXPECT_EQ(record.IsDeployable(), c.deployable) << std::hex << c.flags;
        EXPECT_EQ(record.IsFullyDeployed(), c.deployed) << std::hex << c.flags;
        record.RequestDeploy();
        EXPECT_EQ(record.GetFlags(), c.flags | 0x20000u);
        EXPECT_EQ(record.IsDeployable(), c.deployable) << "the request blocks nothing";
    }
}

#include <vector>

#include "ZeveDed/AI/AgentThrottle.h"

namespace {

// Busy agents along x, 100 apart from the controlled unit at the origin.
std::vector<AgentThrottle::Agent> BusyAgents(int count)
{
    std::vector<AgentThrottle::Agent> agents(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        agents[size_t(i)].position = qlr::Vector3(100.0f * float(i + 1), 0.0f, 0.0f);
        agents[size_t(i)].queuedOrders = 1;
        agents[size_t(i)].suspendUntil = 12.0;
    }
    return agents;
}

} // namespace

TEST(AgentThrottleTest, OnlyTheSixNearestBusyAgentsStayAwake)
{
    const qlr::Vector3 controlled(0.0f, 0.0f, 0.0f);
    auto six = BusyAgents(6);
    AgentThrottle::Run(six, &controlled, 1000.0);
    for (const auto& agent : six)
        EXPECT_EQ(agent.suspendUntil, 12.0) << "six busy agents: nothing changes";

    auto ten = BusyAgents(10);
    AgentThrottle::Run(ten, &controlled, 1000.0);
    for (size_t i = 0; i < ten.size(); ++i)
        EXPECT_EQ(ten[i].suspendUntil, i < 6 ? -1.0 : 6000.0) << "agent " << i;

    auto none = BusyAgents(10);
    AgentThrottle::Run(none, nullptr, 1000.0);
    EXPECT_EQ(none[9].suspendUntil, 12.0) << "no controlled unit";
}

TEST(AgentThrottleTest, WhoCountsAsBusyAndWhoIsLeftAlone)
{
    const qlr::Vector3 controlled(0.0f, 0.0f, 0.0f);
    auto agents = BusyAgents(12);
    // Not busy: a move without a target, another action with one.
    agents[0].queuedOrders = 0;
    agents[0].actionKind = AgentThrottle::ActionMove;
    agents[1].queuedOrders = 0;
    agents[1].actionKind = 2;
    agents[1].actionTarget = qlr::Vector3(1.0f, 0.0f, 0.0f);
    // Busy by a move to a target.
    agents[2].queuedOrders = 0;
    agents[2].actionKind = AgentThrottle::ActionMove;
    agents[2].actionTarget = qlr::Vector3(0.0f, 5.0f, 0.0f);
    agents[3].objectFlag = true;
    agents[4].controlled = true;
    agents[5].hasObject = false;
    agents[6].position = controlled; // no distance: never a candidate
    agents[11].important = true;     // the farthest, but woken
    AgentThrottle::Run(agents, &controlled, 0.0);
    // Candidates: 2, 7, 8, 9, 10 (five): too few to throttle.
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u})
        EXPECT_EQ(agents[i].suspendUntil, 12.0) << i;
    EXPECT_EQ(agents[11].suspendUntil, -1.0);
    agents[0].queuedOrders = 2;
    agents[1].queuedOrders = 1;
    AgentThrottle::Run(agents, &controlled, 0.0);
    // Seven candidates now (0, 1, 2, 7, 8, 9, 10): the farthest sleeps.
    EXPECT_EQ(agents[10].suspendUntil, 5000.0);
    for (size_t i : {0u, 1u, 2u, 7u, 8u, 9u})
        EXPECT_EQ(agents[i].suspendUntil, -1.0) << i;
}
