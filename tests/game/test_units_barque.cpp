// The Barque: it follows its strategic record on the map at its sea
// height, keeps its map heading on a teleport, cannot be hurt, marks its
// physics in the record it saves, and builds a ship's AI.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "support/log_capture.h"
#include "support/identity.h"
#include "support/memory_save.h"
#include "turret_bench.h"

using namespace turret_test;

namespace {

class BarqueTest : public TurretTest {
protected:
    // A barque of style 11 whose model is applied, with its record.
    std::unique_ptr<BenchBarque> MakeBarque()
    {
        auto barque = MakeUnit<BenchBarque>();
        barque->SetEntityStyle(11);
        barque->ApplyModel(nullptr, 0);
        EXPECT_NE(barque->GetOwner(), nullptr);
        return barque;
    }
    game::StandInStrategyMapObject placed;
};

TEST_F(BarqueTest, ItFollowsItsRecordAcrossTheMapAtItsSeaHeight)
{
    // Map units are world units x 0.01 around the session's origin.
    game.mapOrigin = qlr::Vector3(5.0f, 5.0f, 0.0f);
    game.mapToWorld = 100.0f;
    auto barque = MakeBarque();
    game::EntityBasic& record = *barque->GetOwner();
    record.HoldMapObject(&placed);
    for (int frame = 0; frame < 100; ++frame) {
        record.m_center = qlr::Vector3(5.0f + 0.1f * float(frame), 5.0f + 0.05f * float(frame), 0.0f);
        record.m_mapHeading = float(frame) * 3.6f;
        barque->EOnFrame(nullptr, 0);
        const qlr::Vector3 at = barque->GetOrigin();
        ASSERT_NEAR(at.x, 10.0f * float(frame), 1e-2f) << frame;
        ASSERT_NEAR(at.y, 5.0f * float(frame), 1e-2f) << frame;
        ASSERT_EQ(at.z, 48.0f) << "the naval row's Elevation";
        ASSERT_NEAR(AngleDifference(barque->GetHeading(), float(frame) * 3.6f), 0.0f, 1e-2f) << frame;
    }

    // Unplaced records leave it where it is.
    const qlr::Vector3 last = barque->GetOrigin();
    record.m_center = qlr::Vector3(50.0f, 50.0f, 0.0f);
    record.ForgetMapObject();
    barque->EOnFrame(nullptr, 0);
    record.ForgetMapObject();
    barque->EOnFrame(nullptr, 0);
    EXPECT_EQ(barque->GetOrigin(), last);
}

TEST_F(BarqueTest, ABrokenElevationPutsItAtSeaLevelWithOneWarning)
{
    elevation = std::numeric_limits<float>::quiet_NaN();
    SetAIDexterity(0.5f);
    auto barque = MakeBarque();
    barque->GetOwner()->HoldMapObject(&placed);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        barque->EOnFrame(nullptr, 0);
    EXPECT_EQ(barque->GetOrigin().z, 0.0f);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("!!! NavalVehicle row 80") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(BarqueTest, TeleportKeepsTheMapHeadingInATurn)
{
    const struct {
        float yaw, heading;
    } cases[] = {{370.0f, 10.0f}, {-90.0f, 270.0f}, {360.0f, 0.0f}, {45.0f, 45.0f}};
    for (const auto& c : cases) {
        auto barque = MakeBarque();
        barque->Teleport(qlr::Vector3(1.0f, 2.0f, 3.0f), c.yaw);
        EXPECT_FLOAT_EQ(barque->GetOwner()->m_mapHeading, c.heading) << c.yaw;
        EXPECT_EQ(barque->GetOrigin(), qlr::Vector3(1.0f, 2.0f, 3.0f));
    }
}

TEST_F(BarqueTest, ItIsNeverHurtNorFunctional)
{
    auto barque = MakeBarque();
    EXPECT_TRUE(barque->GetInvincibility());
    const float before = barque->GetHealth();
    game::HitRecord hit;
    hit.damage = 1000.0f;
    hit.point = barque->GetOrigin();
    barque->TakeHit(hit, 1.0f);
    EXPECT_EQ(barque->GetHealth(), before) << "unharmed";

    // The same hit on a unit whose model gave it no such trait hurts.
    auto unit = MakeUnit<unit_test::BenchUnit>();
    unit->SetEntityStyle(11);
    unit->ApplyModel(nullptr, 0);
    unit->TakeHit(hit, 1.0f);
    EXPECT_LT(unit->GetHealth(), before);
    EXPECT_FALSE(barque->IsFunctional());
    EXPECT_TRUE(barque->CanCarryFollowers());
}

TEST_F(BarqueTest, TheSavedRecordMarksWhetherItHadPhysics)
{
    for (const bool physics : {true, false}) {
        auto barque = MakeBarque();
        barque->GetOwner()->SetEntityFlag(game::EntityBasic::EntityPhysics, !physics);
        if (physics)
            barque->CreatePhysics(1);
        else
            barque->DestroyPhysics();
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { barque->Serialize(out); }));
        EXPECT_EQ(barque->GetOwner()->HasEntityFlag(game::EntityBasic::EntityPhysics), physics);
    }
}

TEST_F(BarqueTest, PrepareAIAssemblesAShipAndListsItWithTheAIUnits)
{
    Defense().otherDifficulty = 2.0f;
    Defense().reactionConstant = 4.0f;
    Defense().navalValue = 7.0f;
    const struct {
        bool client;
        std::vector<std::string> lines;
    } cases[] = {
        {false,
         {"tuning agent 16 obstacle mode 5", "navedge 0 nodes 104 edges 96 pilot 8 driver 256",
          "navedge 2 nodes 36 edges 36 UnitController aim 0", "navedge 3 nodes 36 edges 36 UnitController aim 0",
          "navedge 4 nodes 36 edges 36 UnitController aim 0", "navedge 5 nodes 36 edges 36 UnitController aim 0",
          "navedge 6 nodes 36 edges 36 UnitController aim 0", "reaction 4"}},
        {true, {}},
    };
    for (const auto& c : cases) {
        Defense().Reset();
        Defense().otherDifficulty = 2.0f;
        Defense().reactionConstant = 4.0f;
        Defense().navalValue = 7.0f;
        auto barque = MakeBarque();
        barque->SetSkill(0.5f);
        ASSERT_TRUE(barque->CreateAI(c.client));
        EXPECT_EQ(barque->GetAI()->m_assembly, c.lines) << c.client;
        ASSERT_EQ(Defense().aiUnits.size(), 1u);
        EXPECT_EQ(identity::SerialOf(Defense().aiUnits[0]), identity::SerialOf(barque.get()));
        if (!c.client) {
            EXPECT_EQ(Defense().tunings, std::vector<std::string>{"flags 0x10 kind 3 range 32000 naval 7"});
            EXPECT_EQ(barque->GetAI()->m_agentKind, 16);
            // The driver kept is the AI object set up (kept untyped).
            EXPECT_EQ(identity::SerialOf(static_cast<const game::EntityAI*>(barque->m_movementController)),
                      identity::SerialOf(barque->GetAI()));
        }
        barque->GetAI()->m_blocked = true;
        barque->EnableAI();
        EXPECT_FALSE(barque->GetAI()->m_blocked);
        barque->DestroyAI();
        EXPECT_EQ(barque->m_movementController, nullptr);
    }
    // Without an AI object nothing is built and the answer is true.
    Defense().Reset();
    auto bare = MakeBarque();
    EXPECT_TRUE(bare->PrepareAI(false));
    EXPECT_TRUE(Defense().aiUnits.empty());
}

} // namespace
