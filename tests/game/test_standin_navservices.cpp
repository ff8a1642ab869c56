// The navigation's stand-in of the AI for tests: threat maps that sum and
// clamp their sources, the maps of the other players in their order, and the
// world's time on the clock the test moves.
#include <gtest/gtest.h>

#include <vector>

#include "AILib/Pathfinding/NavAIServices.h"
#include "standins/StandInNavServices.h"

TEST(StandInNavigationAI, ThreatMapsSumClampAndCollectTheOtherPlayers)
{
    gamestandins::StandInNavServices ai;
    gamestandins::StandInThreatMap& mine = ai.ThreatMapOf(1);
    ai.ThreatMapOf(0).AddSource(qlr::AAB(0, 0, 0, 100, 100, 100), 4.0f);
    ai.ThreatMapOf(0).AddSource(qlr::AAB(50, 50, 0, 200, 200, 100), 9.0f);
    ai.ThreatMapOf(2).AddSource(qlr::AAB(-10, -10, -10, 10, 10, 10), -3.0f);
    mine.AddSource(qlr::AAB(0, 0, 0, 10, 10, 10), 2.0f);

    const NavThreatMap* zero = ai.GetThreatMap(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetThreatAt(qlr::Vector3(10, 10, 10)), 4.0f);
    EXPECT_EQ(zero->GetThreatAt(qlr::Vector3(100, 100, 100)), 10.0f) << "13 on the shared corner, clamped";
    EXPECT_EQ(zero->GetThreatAt(qlr::Vector3(150, 150, 50)), 9.0f);
    EXPECT_EQ(zero->GetThreatAt(qlr::Vector3(300, 0, 0)), 0.0f);
    EXPECT_EQ(ai.GetThreatMap(2)->GetThreatAt(qlr::Vector3(0, 0, 0)), 0.0f) << "never below 0";
    EXPECT_EQ(ai.GetThreatMap(7), nullptr);

    std::vector<const NavThreatMap*> others;
    EXPECT_EQ(ai.CollectThreatMaps(1, others), 2);
    ASSERT_EQ(others.size(), 2u);
    const qlr::Vector3 corner(5, 5, 5);
    EXPECT_EQ(others[0]->GetThreatAt(corner), 4.0f);
    EXPECT_EQ(others[1]->GetThreatAt(corner), 0.0f);
    // Appended after what the list held; a player without a map of its own
    // gets every map.
    EXPECT_EQ(ai.CollectThreatMaps(5, others), 3);
    EXPECT_EQ(others.size(), 5u);
    EXPECT_EQ(others[3]->GetThreatAt(corner), 2.0f);
    mine.Clear();
    EXPECT_EQ(ai.GetThreatMap(1)->GetThreatAt(corner), 0.0f);
}

TEST(StandInNavigationAI, WorldTimeFollowsTheTestsClockWhileAWorldExists)
{
    gamestandins::StandInNavServices ai;
    double time = -1.0;
    EXPECT_FALSE(ai.HasAIWorld());
    EXPECT_FALSE(ai.GetWorldTime(time));
    EXPECT_EQ(time, -1.0);
    ai.AdvanceMilliseconds(49.5);
    EXPECT_EQ(ai.GetTicks(), 49500u);
    EXPECT_DOUBLE_EQ(ai.GetMilliseconds(), 49.5);
    ai.SetAIWorld(true);
    ASSERT_TRUE(ai.GetWorldTime(time));
    EXPECT_DOUBLE_EQ(time, 49.5);
    ai.AdvanceTicks(500);
    ai.AdvanceMilliseconds(-10.0); // the clock never goes back
    ASSERT_TRUE(ai.GetWorldTime(time));
    EXPECT_DOUBLE_EQ(time, 50.0);

    EXPECT_FALSE(ai.HasPathRequestManager());
    ai.SetPathRequestManager(true);
    ai.SetUnitPlayer(2);
    NavAIServices::Choose(&ai);
    ASSERT_NE(NavAIServices::Get(), nullptr);
    EXPECT_TRUE(NavAIServices::Get()->HasPathRequestManager());
    EXPECT_EQ(NavAIServices::Get()->GetPathGraph(), nullptr);
    NavAIServices::Choose(nullptr);
    EXPECT_EQ(NavAIServices::Get(), nullptr);
}
