// The game's side of the island memory: each island recovers at the rate
// the scripts gave its entity, a command centre the memory builds again
// gives the island to its builder, the buildings built again wait for
// their island's return, and the force groups and named objects are the
// game's.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/StandIns/StandInIslandForces.h"
#include "ZeveDed/Entities/StandIns/StandInIslandNamedObjects.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandMemoryLink.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "island_identity.h"
#include "support/log_capture.h"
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
    ASSERT_NE(IslandOwnerSerialOf(session.west.GetOwner()), 0u);
    EXPECT_EQ(IslandOwnerSerialOf(session.west.GetOwner()), identity::SerialOf(builder));
    record.owner = 200;
    link.RebuildBuilding(0, record);
    EXPECT_EQ(session.north.GetOwner(), nullptr) << "no player of that identifier";
    session.south.SetEntity(nullptr);

    // The rebuilt buildings wait for their island's return, the latest
    // rebuild of an entity in place of the earlier.
    EXPECT_TRUE(link.TakeRebuiltBuildings().empty()) << "no current island";
    session.game.SetCurrentIsland(&session.west);
    const std::vector<game::RememberedEntity> west = link.TakeRebuiltBuildings();
    ASSERT_EQ(west.size(), 1u);
    EXPECT_EQ(west[0].buildingType, 1);
    EXPECT_TRUE(link.TakeRebuiltBuildings().empty()) << "taken once";
    session.game.SetCurrentIsland(&session.north);
    EXPECT_EQ(link.TakeRebuiltBuildings().size(), 1u);
    session.game.SetCurrentIsland(nullptr);
}

TEST(IslandMemoryLinks, GroupsAndNamedObjectsAreTheGamesOwn)
{
    SaveSession session;
    qlr::BaseWorld::MakeCurrent(nullptr);
    IslandMemoryLink link(session.game);
    auto* forces = dynamic_cast<game::StandInIslandForces*>(&session.game.GetIslandForces());
    ASSERT_NE(forces, nullptr);
    forces->AddGroup("Harbour", 10.0f);
    const std::vector<game::IslandForces::Group> groups = link.GetForceGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Harbour");
    EXPECT_EQ(groups[0].nominalStrength, 10.0f);
    EXPECT_TRUE(groups[0].members.empty());
    // Outside a campaign the forces count as they are: a group that lost
    // its strength is remembered on leaving.
    EXPECT_EQ(link.GetGlobalForceMultiplier(), 1.0f);
    {
        game::IslandMemory memory;
        memory.SetWorld(&link);
        session.game.SetCurrentIsland(&session.south);
        memory.RecordOnLeave();
        EXPECT_EQ(memory.GetGroupStrength("Harbour"), 0.0f) << "the depleted group is recorded";
        session.game.SetCurrentIsland(nullptr);
    }

    auto* named = dynamic_cast<game::StandInIslandNamedObjects*>(&session.game.GetIslandNamedObjects());
    ASSERT_NE(named, nullptr);
    named->Add(1, "Bridge");
    session.game.SetCurrentIsland(&session.south);
    LogCapture log;
    link.ApplyNamedRecovery("Bridge", 0.5f, 0.25f);
    link.ApplyNamedRecovery("Mill", 0.5f, 0.25f);
    const game::StandInIslandNamedObjects::Levels* bridge = named->Find(1, "Bridge");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->first, 0.5f);
    EXPECT_EQ(bridge->second, 0.25f);
    EXPECT_EQ(named->Find(1, "Mill"), nullptr) << "an object the island does not have is not made";
    size_t dropped = 0;
    for (const std::string& line : log.lines)
        dropped += line.find("\"Mill\" is not on the island") != std::string::npos;
    EXPECT_EQ(dropped, 1u);
    session.game.SetCurrentIsland(nullptr);
}

} // namespace
