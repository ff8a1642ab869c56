// The game's side of the island memory: each island recovers at the rate
// the scripts gave its entity, and a command centre the memory builds again
// gives the island to its builder.
#include <gtest/gtest.h>

#include <limits>

#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandMemoryLink.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "support/save_session.h"
#include "world/qlr_baseworld.h"

namespace {

TEST(IslandMemoryLinks, IslandsRecoverAtTheirEntitysRateAndARebuiltCentreGivesTheIsland)
{
    SaveSession session;
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::IslandModel entity(nullptr, nullptr);
    session.south.SetEntity(&entity);
    IslandMemoryLink link(session.game);
    const struct {
        float set;
        float rate;
    } rates[] = {{2.0f, 2.0f}, {0.0f, 0.0f}, {-1.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& r : rates) {
        entity.SetRepairRateMultiplier(r.set);
        EXPECT_FLOAT_EQ(link.GetRepairRateMultiplier(1), r.rate) << r.set;
    }
    EXPECT_FLOAT_EQ(link.GetRepairRateMultiplier(0), 1.0f) << "an island without its entity";
    EXPECT_FLOAT_EQ(link.GetRepairRateMultiplier(7), 1.0f) << "no such island";

    VHPlayer* builder = session.game.GetPlayer(2);
    ASSERT_NE(builder, nullptr);
    game::RememberedEntity record;
    record.owner = static_cast<std::uint8_t>(builder->GetID());
    record.buildingType = 2;
    link.RebuildBuilding(2, record);
    EXPECT_EQ(session.west.GetOwner(), nullptr) << "only a command centre changes the owner";
    record.buildingType = 1;
    link.RebuildBuilding(2, record);
    EXPECT_EQ(session.west.GetOwner(), builder);
    record.owner = 200;
    link.RebuildBuilding(0, record);
    EXPECT_EQ(session.north.GetOwner(), nullptr) << "no player of that identifier";
    session.south.SetEntity(nullptr);
}

} // namespace
