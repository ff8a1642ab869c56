// A character on Bullet: its capsule on flat ground, ordered by its AI to a
// point 100 units away, walks there through its pilot chain and arrives
// within the arrival distance of its move, standing on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AILib/AIManager.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Control/ControllerCharacterServices.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "unit_bench.h"

namespace {

// A soldier of the characters' row 7 whose mesh box is a man's, 32 by 16
// by 64; its capsule is Bullet's.
class WalkingSoldier : public game::Character {
public:
    WalkingSoldier() : Character(nullptr, nullptr) {}
    ~WalkingSoldier() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }

protected:
    bool GetMeshBox(qlr::AAB& box) override
    {
        box = qlr::AAB(-16.0f, -8.0f, 0.0f, 16.0f, 8.0f, 64.0f);
        return true;
    }
};

class CharacterWalkTest : public unit_test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        Characters().Reset();
        auto tables = Tables();
        tables["Characters"] = {{7,
                                 {{"SpineMin", -60.0f},
                                  {"SpineMax", 60.0f},
                                  {"Speed", 4.0f},
                                  {"SurfaceMin", 20.0f},
                                  {"SurfaceMax", 45.0f},
                                  {"Weight", 80.0f},
                                  {"CapsuleRadius", 10.0f},
                                  {"Material", 3},
                                  {"SafeDepth", -32.0f},
                                  {"DangerDepth", -96.0f}}}};
        tables["EntityStyle"][11]["IDCharacter"] = 7;
        tables["MaterialSource"][3] = {};
        Store(tables, {{"MaterialSource", {{3, {{"Material", "material/soldier"}}}}}});

        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("flat")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        // The flat ground: a plane at z 0.
        ground = std::make_unique<game::GameEntity>(nullptr, nullptr);
        qlr::PhysicsGeomDef plane;
        plane.geometry = physics->CreatePlaneGeom(qlr::Vector3(0.0f, 0.0f, 1.0f), 0.0f);
        plane.material = manager->CloneMaterial(qlr::CStr("material/default"), 0, nullptr);
        manager->CloneMaterial(qlr::CStr("material/soldier"), 0, nullptr);
        ASSERT_TRUE(physics->CreateStaticBody(ground.get(), &plane, 1, ~0u));
        // The session's ground traces meet the plane.
        game.ground = [](const qlr::Vector3& from, const qlr::Vector3& to, bool,
                         game::InteractiveSession::GroundHit& hit) {
            if (!(from.z >= 0.0f && to.z <= 0.0f) || from.z == to.z)
                return false;
            hit.fraction = from.z / (from.z - to.z);
            hit.point = qlr::Vector3(from.x + (to.x - from.x) * hit.fraction, from.y + (to.y - from.y) * hit.fraction,
                                     0.0f);
            hit.terrain = true;
            return true;
        };
        ASSERT_NE(AI::CreateInstance(world), nullptr);
        ASSERT_TRUE(tideai::AIManager::GetInstance()->Init());
        tideai::AIManager::GetInstance()->Start();
    }
    void TearDown() override
    {
        soldier.reset();
        tideai::AIManager::DestroyInstance();
        game.ground = nullptr;
        if (ground && physics && ground->GetPhysics())
            physics->DestroyBody(ground.get());
        ground.reset();
        if (world)
            world->SetPhysics(nullptr);
        if (physics)
            physics->Destroy();
        if (manager)
            manager->Release();
        Characters().Reset();
        UnitTest::TearDown();
    }
    static game::StandInCharacterServices& Characters()
    {
        return static_cast<game::StandInCharacterServices&>(
            static_cast<game::ControllerCharacterServices&>(game::CharacterServices::Get()).GetRest());
    }

    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    std::unique_ptr<game::GameEntity> ground;
    std::unique_ptr<WalkingSoldier> soldier;
};

TEST_F(CharacterWalkTest, OnFlatGroundItWalksToAPointAHundredUnitsAwayAndArrives)
{
    // Made in the test's world, as the world makes the units it places.
    qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n}\n");
    ASSERT_NE(data, nullptr);
    world->SetCurrent();
    soldier = std::make_unique<WalkingSoldier>();
    soldier->InitFromSource(data->GetEntity(0));
    soldier->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(soldier->CreateAI(false));
    soldier->CreatePhysics(~0);
    ASSERT_NE(soldier->GetPhysics(), nullptr) << "its capsule body";
    game::EntityAI* ai = soldier->GetAI();
    ASSERT_NE(ai, nullptr);
    ai->Enable(true);
    const qlr::Vector3 point(100.0f, 0.0f, 0.0f);
    ai->PlanAction(std::make_unique<WPMoveAction>(point), 0);
    const float slice = 1.0f / 60.0f;
    float lowest = 0.0f;
    bool arrived = false;
    int frame = 0;
    for (; frame < 30 * 60 && !arrived; ++frame) {
        Tick(slice);
        game::EntityAI::RunPlans();
        tideai::AIManager::GetInstance()->Update(frame + 1, slice);
        tideai::AIManager::GetInstance()->Start();
        soldier->EOnFrame(nullptr, 0);
        physics->Advance(slice);
        soldier->EOnPostFrame(nullptr, 0);
        lowest = std::min(lowest, soldier->GetOrigin().z);
        arrived = !ai->HasActions();
    }
    SCOPED_TRACE(frame);
    EXPECT_TRUE(arrived) << "its move is done";
    const qlr::Vector3 at = soldier->GetOrigin();
    EXPECT_LT(std::hypot(at.x - point.x, at.y - point.y), game::EntityAI::ArrivalDistance) << "within reach of its point";
    EXPECT_GT(at.x, 100.0f - game::EntityAI::ArrivalDistance) << "it walked towards its point";
    EXPECT_GT(lowest, -8.0f) << "on the ground, not through it";
    EXPECT_LT(at.z, 16.0f);
}

} // namespace
