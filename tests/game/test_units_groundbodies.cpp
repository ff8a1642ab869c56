// Units placed by an entity file over an island terrain: switched on, a
// Roridu gets its wheeled body from its record's physics flag, is set down
// on the terrain's collision body and stands and drives on it; over the
// open sea of a world with a water surface it floats on the water entity's
// plane and drives out onto the island; ordered by its AI across the sea of
// a world whose water surface lies at the level of the units it places, it
// floats there and drives itself to its point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/Entities/Interactive/Units/BulletWheeledBody.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/World/StillWater.h"
#include "ZeveDed/World/WorldEnvironment.h"
#include "ZeveDed/World/WorldWater.h"
#include "datalib/generated/TemplateRecords.h"
#include "ground_vehicle_bench.h"
#include "physics/coll_writer.h"
#include "support/log_capture.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_brush.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_worldrenderers.h"

namespace unit_test {
namespace {

using game::Roridu;
using game::RoriduDriveState;

// Three axles 64 units apart, the wheels 40 units either side.
std::array<qlr::Vector3, 6> AxleBones()
{
    std::array<qlr::Vector3, 6> bones;
    for (unsigned i = 0; i < 6; ++i)
        bones[i] = qlr::Vector3(64.0f - 64.0f * float(i / 2), (i & 1) ? 40.0f : -40.0f, 8.0f);
    return bones;
}

class PlacedRoridu : public game::Roridu {
public:
    PlacedRoridu() : Roridu(nullptr, nullptr) {}
    ~PlacedRoridu() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }

protected:
    std::array<qlr::Vector3, 6> GetSteeringBonePositions() override { return AxleBones(); }
};

// The world entity of an entity file, with the keys of its sea.
struct WorldSource {
    WorldSource() : def(qlr::CStr("World"), nullptr, false), source(&def, qlr::CStr("Test"))
    {
        for (const char* name : {"waterlevel", "watermaterial"}) {
            qlr::EntityDef::Key key;
            key.name = name;
            key.type = qlr::VT_STRING;
            def.AddKey(key);
        }
    }
    // The sea's level and material (null: the key left out).
    const qlr::EntitySource* With(const char* level, const char* material = nullptr)
    {
        std::vector<const char*> pairs;
        if (level)
            pairs.insert(pairs.end(), {"waterlevel", level});
        if (material)
            pairs.insert(pairs.end(), {"watermaterial", material});
        source.SetKeys(qlr::uint(pairs.size() / 2), pairs.data());
        return &source;
    }
    qlr::EntityDef def;
    qlr::RWEntitySource source;
};

// The island: 32 x 32 cells of 32 units, its ground at 96 units rising by
// 4 units a cell along x, shown by an entity whose collision body is the
// terrain's height field over base material 0.
class GroundBodiesTest : public GroundVehicleTest {
protected:
    void SetUp() override
    {
        GroundVehicleTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(DrivenRoriduTables());

        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("island")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);

        manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
        static const char* const names[] = {"hull", "metal", nullptr};
        qlr_test::CollWriter chassis;
        chassis.Box(0, 1, 80, 40, 6);
        geometry =
            manager->LoadGeometryData(qlr::CStr("models/roridu.xob"), chassis.bytes.data(),
                                      static_cast<qlr::uint>(chassis.bytes.size()), names, qlr::Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new qlr_test::GeometryModel("models/roridu.xob", geometry);

        terrain = qlr::Terrain::Create(world, qlr::TERRAIN_MODE_GAME);
        ASSERT_NE(terrain, nullptr);
        terrain->SetUnitScale(32.0f);
        terrain->SetSize(32, 32, 0);
        std::vector<uint16_t> samples(static_cast<size_t>(terrain->GetSizeX() * terrain->GetSizeY()));
        for (int y = 0; y < terrain->GetSizeY(); ++y)
            for (int x = 0; x < terrain->GetSizeX(); ++x)
                samples[static_cast<size_t>(y * terrain->GetSizeX() + x)] =
                    static_cast<uint16_t>(32768 + std::lround(GroundAt(float(x) * 32.0f)));
        terrain->SetHeights(samples.data());
        ground = std::make_unique<game::GameEntity>(nullptr, nullptr);
        terrain->SetEntity(ground.get());
        // The session's ground traces meet the terrain's body.
        game.ground = [this](const qlr::Vector3& from, const qlr::Vector3& to, bool,
                             game::InteractiveSession::GroundHit& hit) {
            qlr::PhysicsController* body = ground->GetPhysics();
            if (!body)
                return false;
            qlr::MTrace trace;
            trace.start = from;
            trace.end = to;
            trace.length = (to - from).Length();
            trace.value = ~0u;
            if (!body->TraceMove(&trace) || trace.fraction >= 1.0f)
                return false;
            hit.fraction = trace.fraction;
            hit.point = from + (to - from) * trace.fraction;
            hit.terrain = true;
            return true;
        };
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        game.ground = nullptr;
        tideai::AIManager::DestroyInstance();
        game.hasWater = false;
        game.waterBody = nullptr;
        for (auto& roridu : roridus) {
            roridu->DestroyPhysics();
            roridu->SetObject(nullptr, nullptr);
        }
        roridus.clear();
        water.Detach();
        if (world)
            world->SetWaterSurfaceRenderer(nullptr);
        if (ground && ground->GetPhysics())
            physics->DestroyBody(ground.get());
        delete terrain;
        ground.reset();
        if (manager)
            manager->GetBaseMaterials()[0] = nullptr;
        if (world)
            world->SetPhysics(nullptr);
        if (physics)
            physics->Destroy();
        delete model;
        if (geometry)
            geometry->Release();
        if (manager)
            manager->Release();
        GroundVehicleTest::TearDown();
    }
    // The ground's height (units) at x.
    static float GroundAt(float x) { return 96.0f + x / 8.0f; }
    // The island's base material 0, then the terrain's body.
    bool InitTerrain()
    {
        manager->GetBaseMaterials()[0] = manager->CloneMaterial(qlr::CStr("material/default"), 0, nullptr);
        return physics->InitTerrain(terrain);
    }
    // The world's sea at the level, and the water entity the world gets
    // for it; the session answers both.
    void Sea(float level)
    {
        // The still water a world without an ocean material gets.
        auto* sea = new StillWater();
        sea->SetWaterLevel(level);
        world->SetWaterSurfaceRenderer(sea);
        AttachWater();
    }
    void AttachWater()
    {
        qlr::BulletPhysicsMaterial* liquid =
            manager->CloneMaterial(qlr::CStr(WorldWater::LiquidMaterial), 0, nullptr);
        liquid->SetFlags(5u << 24);
        ASSERT_TRUE(water.Attach(world));
        game.hasWater = world->GetTerrainWaterLevel(game.waterLevel);
        game.waterBody = water.GetBody();
    }
    // A Roridu made from an entity of the file at the point and shown with
    // the model, as the world makes the units it places.
    PlacedRoridu* Place(const qlr::Vector3& at)
    {
        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n}\n");
        EXPECT_NE(data, nullptr);
        auto roridu = std::make_unique<PlacedRoridu>();
        roridu->InitFromSource(data ? data->GetEntity(0) : nullptr);
        qlr::Matrix43 matrix(true);
        matrix.m[3] = at;
        roridu->SetMatrix(matrix);
        roridu->SetObject(model, nullptr);
        roridu->BuildGroundContacts();
        roridus.push_back(std::move(roridu));
        return roridus.back().get();
    }
    void Frames(PlacedRoridu& roridu, int count)
    {
        const float slice = 1.0f / 60.0f;
        for (int i = 0; i < count; ++i) {
            Tick(slice);
            roridu.UpdateDrive();
            physics->Advance(slice);
            roridu.EOnPostSimulate(nullptr, slice);
            roridu.UpdateWheels();
        }
    }
    // Wheels whose contact is the terrain's entity.
    static int WheelsOnGround(PlacedRoridu& roridu, const game::GameEntity* entity)
    {
        auto* body = dynamic_cast<game::BulletWheeledBody*>(roridu.GetWheeledBody());
        int count = 0;
        for (unsigned i = 0; body && i < 6; ++i) {
            qlr::WheelContactInfo info;
            if (body->GetWheelContact(i, info) && info.type == 1 && info.entity == entity)
                ++count;
        }
        return count;
    }

    // Wheels whose contact is the water entity's.
    int WheelsOnWater(PlacedRoridu& roridu) const
    {
        auto* body = dynamic_cast<game::BulletWheeledBody*>(roridu.GetWheeledBody());
        int count = 0;
        for (unsigned i = 0; body && i < 6; ++i) {
            qlr::WheelContactInfo info;
            if (body->GetWheelContact(i, info) && info.type == 2 && info.entity == water.GetEntity())
                ++count;
        }
        return count;
    }

    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    qlr::ObjectGeometry* geometry = nullptr;
    qlr_test::GeometryModel* model = nullptr;
    qlr::Terrain* terrain = nullptr;
    std::unique_ptr<game::GameEntity> ground;
    std::vector<std::unique_ptr<PlacedRoridu>> roridus;
    WorldWater water;
};

TEST_F(GroundBodiesTest, APlacedRoriduGetsItsBodyWhenSwitchedOnAndIsSetDownOnTheTerrain)
{
    ASSERT_TRUE(InitTerrain());
    struct Case {
        const char* what;
        float x;
        float above; // over the ground where it is placed
    };
    const Case cases[] = {
        {"two units above the ground", 300.0f, 2.0f},
        {"a hundred units above, further up the slope", 600.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacedRoridu* roridu = Place(qlr::Vector3(c.x, 500.0f, GroundAt(c.x) + c.above));
        ASSERT_EQ(roridu->GetPhysics(), nullptr);
        ASSERT_TRUE(roridu->GetOwner()->HasEntityFlag(game::EntityBasic::EntityPhysics))
            << "its model asks its record for a body";
        roridu->EnableComplex();
        ASSERT_NE(roridu->GetWheeledBody(), nullptr) << "switched on, it gets its wheeled body";
        EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Braked);
        // Set down at once: its origin on the ground under its wheels.
        EXPECT_NEAR(roridu->GetOrigin().z, GroundAt(c.x), 8.0f);
        EXPECT_GT(roridu->IGetMatrix().m[2].z, 0.99f);

        // Two seconds of steps awake: it stands on its wheels on the island.
        roridu->GetPhysics()->SetActive(qlr::AS_ACTIVATE);
        Frames(*roridu, 120);
        const float z = roridu->GetOrigin().z;
        EXPECT_GT(z, GroundAt(c.x) - 8.0f) << "not fallen through";
        EXPECT_LT(z, GroundAt(c.x) + 64.0f);
        EXPECT_EQ(WheelsOnGround(*roridu, ground.get()), 6);
        EXPECT_LT(roridu->GetPhysics()->GetVelocity().Length(), 16.0f) << "at rest";
    }
}

TEST_F(GroundBodiesTest, ADrivenRoriduClimbsTheSlopeOnTheTerrain)
{
    ASSERT_TRUE(InitTerrain());
    PlacedRoridu* roridu = Place(qlr::Vector3(200.0f, 500.0f, GroundAt(200.0f) + 2.0f));
    roridu->EnableComplex();
    ASSERT_NE(roridu->GetWheeledBody(), nullptr);
    // The player drives it, its AI off.
    roridu->DisableAI();
    ASSERT_FALSE(roridu->IsAIDriven());
    game.localUnit = roridu;
    GroundServices().hasInput = true;
    GroundServices().input.throttle[0] = 1.0f;
    Frames(*roridu, 2 * 60);
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Driving) << "the throttle woke its body";
    const qlr::Vector3 at = roridu->GetOrigin();
    EXPECT_GT(at.x, 400.0f) << "it drove forwards";
    ASSERT_LT(at.x, 900.0f) << "still over the island";
    EXPECT_GT(at.z, GroundAt(at.x) - 8.0f) << "on the ground, not through it";
    EXPECT_LT(at.z, GroundAt(at.x) + 64.0f);
    EXPECT_GT(WheelsOnGround(*roridu, ground.get()), 3);
}

// Beyond the island's edge (x below 0) the world has no ground: only the
// sea holds a Roridu up there.
TEST_F(GroundBodiesTest, OverTheOpenSeaARoriduFloatsOnTheWaterEntitysPlane)
{
    ASSERT_TRUE(InitTerrain());
    const float level = 160.0f;
    Sea(level);
    ASSERT_NE(water.GetBody(), nullptr) << "the world with a water surface holds a water entity with a body";
    PlacedRoridu* roridu = Place(qlr::Vector3(-400.0f, 500.0f, level));
    roridu->EnableComplex();
    ASSERT_NE(roridu->GetWheeledBody(), nullptr);
    roridu->GetPhysics()->SetActive(qlr::AS_ACTIVATE);
    float lowest = level;
    int wetFrames = 0;
    for (int i = 0; i < 3 * 60; ++i) {
        Frames(*roridu, 1);
        roridu->UpdateGroundEffects();
        lowest = std::min(lowest, roridu->GetOrigin().z);
        // Settled on the water in the last second.
        if (i >= 2 * 60)
            wetFrames += roridu->IsInWater() && (roridu->GetGroundFlags() & 0x300u) == 0x300u ? 1 : 0;
    }
    EXPECT_GT(lowest, level - 53.0f - 32.0f) << "it does not sink below the water plane";
    EXPECT_LT(roridu->GetOrigin().z, level + 64.0f);
    EXPECT_EQ(WheelsOnWater(*roridu), 6) << "its wheels meet the water entity";
    // (the waves lift a wheel out now and then)
    EXPECT_GE(wetFrames, 50) << "both axles in the water";
    EXPECT_EQ(roridu->GetSurfaceType(), game::GroundVehicle::SurfaceSailing);
    EXPECT_LT(roridu->GetPhysics()->GetVelocity().Length(), 16.0f) << "afloat at rest";
}

TEST_F(GroundBodiesTest, ARoriduDrivenFromTheSeaClimbsOutOntoTheIsland)
{
    ASSERT_TRUE(InitTerrain());
    const float level = 160.0f;
    Sea(level);
    PlacedRoridu* roridu = Place(qlr::Vector3(-300.0f, 500.0f, level));
    roridu->EnableComplex();
    ASSERT_NE(roridu->GetWheeledBody(), nullptr);
    roridu->DisableAI();
    game.localUnit = roridu;
    GroundServices().hasInput = true;
    GroundServices().input.throttle[0] = 1.0f;
    bool sailed = false;
    for (int i = 0; i < 4 * 60; ++i) {
        Frames(*roridu, 1);
        roridu->UpdateGroundEffects();
        sailed = sailed || (roridu->GetOrigin().x < 0.0f && WheelsOnWater(*roridu) > 3);
    }
    EXPECT_TRUE(sailed) << "it set off on the water";
    const qlr::Vector3 at = roridu->GetOrigin();
    EXPECT_GT(at.x, 300.0f) << "it drove out of the sea";
    ASSERT_LT(at.x, 1000.0f) << "still over the island";
    EXPECT_GT(at.z, GroundAt(at.x) - 8.0f) << "on the ground, not through it";
    EXPECT_GT(WheelsOnGround(*roridu, ground.get()), 3);
    EXPECT_FALSE(roridu->IsInWater());
}

// The squads of the test world stand on the open sea where the world
// places them, at its water level: there a Roridu ordered by its AI to a
// point 600 units ahead across the water falls onto the water entity's
// plane, floats and drives there by its own pilots, arriving within its
// order's reach and without sinking.
TEST_F(GroundBodiesTest, ARoriduOrderedAcrossTheSeaFloatsAndReachesItsPoint)
{
    ASSERT_TRUE(InitTerrain());
    // The sea as the test world's entity file declares it.
    const float level = 0.0f;
    WorldSource file;
    ASSERT_TRUE(WorldEnvironment::PrepareWater(world, file.With("0")));
    AttachWater();
    (new tideai::AIManager(world))->Start();
    const qlr::Vector3 start(-1200.0f, 500.0f, level);
    const qlr::Vector3 point(-600.0f, 500.0f, level);
    PlacedRoridu* roridu = Place(start);
    roridu->EnableComplex();
    ASSERT_NE(roridu->GetWheeledBody(), nullptr);
    ASSERT_TRUE(roridu->CreateAI(false));
    game::EntityAI* ai = roridu->GetAI();
    ASSERT_NE(ai, nullptr);
    ai->Enable(true);
    ai->PlanAction(std::make_unique<WPMoveAction>(point), 0);
    roridu->GetPhysics()->SetActive(qlr::AS_ACTIVATE);
    const float slice = 1.0f / 60.0f;
    float lowest = start.z;
    int afloat = 0;
    bool arrived = false;
    int frame = 0;
    for (; frame < 40 * 60 && !arrived; ++frame) {
        game::EntityAI::RunPlans();
        tideai::AIManager::GetInstance()->Update(frame + 1, slice);
        tideai::AIManager::GetInstance()->Start();
        Frames(*roridu, 1);
        roridu->UpdateGroundEffects();
        lowest = std::min(lowest, roridu->GetOrigin().z);
        afloat += WheelsOnWater(*roridu) > 3 ? 1 : 0;
        arrived = !ai->HasActions();
    }
    SCOPED_TRACE(frame);
    EXPECT_TRUE(arrived) << "its move is done";
    const qlr::Vector3 at = roridu->GetOrigin();
    const float dx = at.x - point.x;
    const float dy = at.y - point.y;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 128.0f) << "near its point";
    EXPECT_GT(std::hypot(at.x - start.x, at.y - start.y), 300.0f) << "it drove, not drifted";
    EXPECT_GT(lowest, level - 53.0f - 32.0f) << "it does not sink below the water plane";
    EXPECT_GT(afloat, frame / 2) << "its wheels were on the water most of the way";
    EXPECT_EQ(roridu->GetSurfaceType(), game::GroundVehicle::SurfaceSailing);
}

// A world's sea comes from its world entity: the level as a number (blanks
// around it allowed), still water unless the material it names exists;
// anything else that is no finite number gives no sea and one line, and a
// world with a water surface keeps it.
TEST_F(GroundBodiesTest, TheWorldEntityDeclaresItsSeaLevel)
{
    struct Case {
        const char* what;
        const char* level;
        const char* material;
        bool sea;
        float expected;
        int warnings;
    };
    const Case cases[] = {
        {"the test world's level", "0", nullptr, true, 0.0f, 0},
        {"below zero, with blanks", " -64.5 ", nullptr, true, -64.5f, 0},
        {"no key", nullptr, nullptr, false, 0.0f, 0},
        {"an empty level", "", nullptr, false, 0.0f, 0},
        {"not a number", "sea", nullptr, false, 0.0f, 1},
        {"a number with more after it", "12 units", nullptr, false, 0.0f, 1},
        {"not finite", "inf", nullptr, false, 0.0f, 1},
        {"out of range", "1e40", nullptr, false, 0.0f, 1},
        {"a material the material system does not have", "8", "materials/nosuchsea", true, 8.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->SetWaterSurfaceRenderer(nullptr);
        WorldSource file;
        LogCapture log;
        EXPECT_EQ(WorldEnvironment::PrepareWater(world, file.With(c.level, c.material)), c.sea);
        const qlr::WaterSurfaceRenderer* water = world->GetWaterSurfaceRenderer();
        ASSERT_EQ(water != nullptr, c.sea);
        float level = -1.0f;
        EXPECT_EQ(world->GetTerrainWaterLevel(level), c.sea);
        if (c.sea) {
            EXPECT_EQ(level, c.expected);
            EXPECT_NE(dynamic_cast<const StillWater*>(water), nullptr) << "no material: still water";
        }
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& line) { return line.rfind("4 World 'Test': ", 0) == 0; }),
                  c.warnings);
    }
    // A world with its water keeps it, whatever its entity says.
    world->SetWaterSurfaceRenderer(nullptr);
    WorldSource file;
    ASSERT_TRUE(WorldEnvironment::PrepareWater(world, file.With("5")));
    const qlr::WaterSurfaceRenderer* kept = world->GetWaterSurfaceRenderer();
    EXPECT_TRUE(WorldEnvironment::PrepareWater(world, file.With("-100")));
    EXPECT_EQ(world->GetWaterSurfaceRenderer(), kept);
    EXPECT_EQ(kept->GetWaterLevel(), 5.0f);
    world->SetWaterSurfaceRenderer(nullptr);
    EXPECT_FALSE(WorldEnvironment::PrepareWater(world, nullptr));
    EXPECT_FALSE(WorldEnvironment::PrepareWater(nullptr, file.With("0")));
}

} // namespace
} // namespace unit_test
