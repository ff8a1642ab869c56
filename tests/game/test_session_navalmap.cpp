// What the session answers the naval records on the strategic map: an
// island's spawn scale from its template row, the time warp's stop with
// its course flag, the barque's cargo moved between the side's storages,
// and the environment's visibility range.
#include "session_worlds_fixture.h"

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "standins/StandInEnvironmentManager.h"
#include "economy_fixture.h"
#include "template_cache.h"

using namespace session_worlds_test;

namespace {

class SessionNavalMapTest : public SessionWorlds {
protected:
    void SetUp() override
    {
        SessionWorlds::SetUp();
        AddIsland("Medusa", "");
        AddIsland("Gorgon", "");
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        game->CreatePlayers();
        me = game->GetPlayer(1);
        ASSERT_NE(me, nullptr);
    }
    SessionNavalMap& Map() { return game->GetSubsystems().navalMap; }
    VHPlayer* me = nullptr;
};

TEST_F(SessionNavalMapTest, AnIslandsSpawnScaleIsItsTemplateRows)
{
    // Medusa's row is found by name whatever its case; Gorgon has none and
    // takes the dummy row's (0).
    const std::vector<uint8_t> cache =
        TemplateCache({{"Island", {{9001, {{"SpawnScale", 0.5f}}}}}}, "naval-islands",
                      {{"Island", {{9001, {{"Name", "MEDUSA"}}}}}});
    DataTemplateStore store("", cache.data(), cache.size(), "naval-islands");
    ASSERT_EQ(store.Result, 0);
    game::NavalMapSession::Island island;
    ASSERT_TRUE(Map().GetIsland(0, island));
    EXPECT_FLOAT_EQ(island.spawnScale, 0.5f);
    ASSERT_TRUE(Map().GetIsland(1, island));
    EXPECT_FLOAT_EQ(island.spawnScale, 0.0f);
    EXPECT_FALSE(Map().GetIsland(2, island));
}

// A stop the carrier's arrival asks for marks the warp's course flag; any
// other stop, or one the warp does not take, leaves the flag alone.
TEST_F(SessionNavalMapTest, AStopOnArrivalMarksTheWarpsCourse)
{
    struct Warp : TimeWarpController {
        bool taken = true;
        int stops = 0;
        int courseFlags = 0;
        float GetFactor() const override { return 4.0f; }
        bool StartOrStop(bool start, bool) override
        {
            stops += start ? 0 : 1;
            return taken;
        }
        void Advance(float) override {}
        void SetCourseFlag() override { ++courseFlags; }
    } warp;
    TimeWarpController* before = game->GetTimeWarpController();
    game->SetTimeWarpController(&warp);
    const struct {
        bool arrival;
        bool taken;
        int courseFlags;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        warp.stops = warp.courseFlags = 0;
        warp.taken = c.taken;
        Map().StopTimeWarp(c.arrival);
        EXPECT_EQ(warp.stops, 1) << c.arrival << c.taken;
        EXPECT_EQ(warp.courseFlags, c.courseFlags) << c.arrival << c.taken;
    }
    game->SetTimeWarpController(before);
}

TEST_F(SessionNavalMapTest, TheBarqueCarriesTheStockpileToTheCarrierStorage)
{
    using namespace economy_test;
    EconomyStore economy;
    game::BarqueBasic barque;
    barque.SetPlayer(me);
    GameStorage& stockpile = *me->GetStockpileStorage();
    GameStorage& cargo = *me->GetBarqueStorage();
    GameStorage& carrier = *me->GetCarrierStorage();
    stockpile.AddItem(GameStorage::KindStockpile, Supply, 3);
    stockpile.AddItem(GameStorage::KindStockpile, Body, 3);
    carrier.AddItem(GameStorage::KindStockpile, Supply, 2);

    Map().LoadBarque(barque);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 0) << "the stockpile went aboard";
    EXPECT_EQ(stockpile.GetItemCount(Body), 1) << "what the barque cannot hold stays";
    EXPECT_EQ(cargo.GetItemCount(Supply), 3);
    EXPECT_EQ(cargo.GetItemCount(Body), 2);

    Map().UnloadBarque(barque);
    EXPECT_EQ(cargo.GetItemCount(Supply) + cargo.GetItemCount(Body), 0) << "the barque is empty";
    EXPECT_EQ(carrier.GetItemCount(Supply), 5) << "added to what the carrier held";
    EXPECT_EQ(carrier.GetItemCount(Body), 2);

    // A barque of no side moves nothing.
    game::BarqueBasic stray;
    Map().LoadBarque(stray);
    Map().UnloadBarque(stray);
    EXPECT_EQ(stockpile.GetItemCount(Body), 1);
    EXPECT_EQ(carrier.GetItemCount(Supply), 5);
}

TEST_F(SessionNavalMapTest, TheVisibilityRangeIsTheEnvironmentsForASide)
{
    auto& weather = static_cast<gamestandins::StandInEnvironmentManager&>(*environment);
    float range = -1.0f;
    EXPECT_FALSE(Map().GetVisibilityRange(me, qlr::Vector3(0.0f, 0.0f, 0.0f), range)) << "no weather yet";
    weather.m_hasVisibility = true;
    weather.m_visibilityRange = 2400.0f;
    EXPECT_TRUE(Map().GetVisibilityRange(me, qlr::Vector3(0.0f, 0.0f, 0.0f), range));
    EXPECT_FLOAT_EQ(range, 2400.0f);
    EXPECT_FALSE(Map().GetVisibilityRange(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f), range)) << "no side";
}

} // namespace
