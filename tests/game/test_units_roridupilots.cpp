// The Roridu's AI motion: its motion channel plans through its pilot chain
// (path steering, the yield pilot, the drive pilot) with the Roridu's
// collision record, random value and idle stance; and the drive pilot's
// view of the vehicle's world on flat ground: the terrain it drives on
// and no carrier.
#include <gtest/gtest.h>

#include <memory>

#include "AILib/AIManager.h"
#include "AILib/CollisionRecord.h"
#include "AILib/IdleStance.h"
#include "AILib/Object.h"
#include "AILib/PathSteering.h"
#include "AILib/RoriduDrivePilot.h"
#include "AILib/RoriduYieldPilot.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "ZeveDed/Entities/Interactive/Units/RoriduDriveWorld.h"
#include "roridu_bench.h"
#include "support/flat_terrain.h"

namespace unit_test {
namespace {

using game::Roridu;

// Reaches the world's protected list of terrains.
struct WorldTerrains : qlr::BaseWorld {
    using qlr::BaseWorld::m_Terrains;
};

class RoriduPilotsTest : public RoriduTest {
protected:
    void TearDown() override
    {
        roridu.reset();
        tideai::AIManager::DestroyInstance();
        RoriduTest::TearDown();
    }
    const MotionController* ControllerOf(const Roridu& unit) const
    {
        const ControlChannel* motion = unit.GetAI()->GetAgentObject()->GetChannel(ControlChannel::kMotion);
        return motion ? dynamic_cast<const MotionController*>(motion->GetProcessor()) : nullptr;
    }
    std::unique_ptr<BenchRoridu> roridu;
};

TEST_F(RoriduPilotsTest, TheRoriduPlansThroughItsPilotChain)
{
    new tideai::AIManager(world);
    roridu = MakeRoridu();
    ASSERT_TRUE(roridu->CreateAI(false));
    const MotionController* controller = ControllerOf(*roridu);
    ASSERT_NE(controller, nullptr);
    const MotionPlanner& planner = controller->GetPlanner();
    ASSERT_EQ(planner.GetModifierCount(), 3u);
    EXPECT_NE(dynamic_cast<const PathSteering*>(planner.GetModifier(0)), nullptr);
    EXPECT_NE(dynamic_cast<const RoriduYieldPilot*>(planner.GetModifier(1)), nullptr);
    EXPECT_NE(dynamic_cast<const RoriduDrivePilot*>(planner.GetModifier(2)), nullptr);

    Object& object = *roridu->GetAI()->GetAgentObject();
    const tideai::CollisionRecord* record = object.GetCollisionRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->probeObstacles);
    EXPECT_FALSE(record->probeBoundary);
    const struct {
        int type;
        float time;
        std::uint8_t flags;
    } entries[] = {
        {0, 1.0f, CollisionSteeringEntry::kAvoidStanding},
        {3, 5.0f, 0},
        {2, 0.0f, CollisionSteeringEntry::kIgnore},
        {8, 0.0f, CollisionSteeringEntry::kIgnore},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.type);
        EXPECT_EQ(record->GetSteering(e.type).time, e.time);
        EXPECT_EQ(record->GetSteering(e.type).flags, e.flags);
    }
    EXPECT_GE(object.GetRandomValue(), 3.0f);
    EXPECT_LT(object.GetRandomValue(), 4.0f);
    // The idle stance is filed under 2 but not made current.
    EXPECT_EQ(dynamic_cast<IdleStance*>(object.GetCurrentStance()), nullptr);
    object.SetStance(IdleStance::kIdentifier);
    ASSERT_NE(dynamic_cast<IdleStance*>(object.GetCurrentStance()), nullptr);
    EXPECT_EQ(object.GetCurrentStance()->GetIdentifier(), 2);
}

TEST_F(RoriduPilotsTest, OnFlatGroundTheWayIsDrivableAndNothingElseIsThere)
{
    // Ground of 32 x 32 quads of 64 from the origin, 100 high.
    qlr::Terrain* terrain = qlr_test::MakeFlatTerrain(world, qlr::Vector3(0, 0, 100), 32, 32, 64.0f);
    ASSERT_NE(terrain, nullptr);
    auto& terrains = world->*(&WorldTerrains::m_Terrains);
    terrains.Insert(terrain);
    roridu = MakeRoridu();
    roridu->SetOrigin(qlr::Vector3(1000, 1000, 100));
    roridu->SetWorld(world);
    game::RoriduDriveWorld drive(*roridu);
    float groundZ = -1.0f;
    ASSERT_TRUE(terrain->GetHeightWC(1100.0f, 1000.0f, groundZ));
    EXPECT_NEAR(groundZ, 100.0f, 0.01f);

    qlr::Vector3 point;
    qlr::Vector3 normal;
    const struct {
        const char* name;
        qlr::Vector3 from;
        qlr::Vector3 to;
        bool blocked;
    } segments[] = {
        {"down into the ground", {1100, 1000, 150}, {1400, 1000, 50}, true},
        {"above it", {1100, 1000, 150}, {1300, 1000, 150}, false},
    };
    for (const auto& s : segments) {
        SCOPED_TRACE(s.name);
        const bool blocked = drive.TraceTerrains(s.from, s.to, point, normal);
        EXPECT_EQ(blocked, s.blocked);
        if (blocked) {
            EXPECT_NEAR(point.z, 100.0f, 1.0f);
            EXPECT_GT(normal.z, 0.99f) << "flat ground is drivable";
        }
    }
    // A bench Roridu has no owner or component children.
    float range = 0.0f;
    EXPECT_FALSE(drive.GetCarrier(point, range));
    EXPECT_FALSE(drive.GetComponentPosition(0, point));
    EXPECT_TRUE(drive.BelongsToVehicle(roridu.get()));
    EXPECT_FALSE(drive.BelongsToVehicle(nullptr));

    roridu->SetWorld(nullptr);
    terrains.Clear();
    qlr::Terrain::Release(&terrain);
}

} // namespace
} // namespace unit_test
