// The unit's own damage: collision damage by direction and strength, the
// crash reaction, falls and their landings, and death into a wreck.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/HUD/HudTargetMarkerMaker.h"
#include "AILib/AIManager.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/StrategyMap/StrategyTelemetry.h"
#include "datalib/generated/TemplateRecords.h"
#include "support/identity.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

class UnitDamageTest : public UnitTest {
protected:
    // A contact at a point in the unit's frame (the unit sits at the
    // origin unturned) with a speed change of that size along x.
    static game::Unit::Contact At(const qlr::Vector3& point, float strength)
    {
        game::Unit::Contact c;
        c.point = point;
        c.velocityBefore = qlr::Vector3(strength, 0.0f, 0.0f);
        return c;
    }
    // The ground is the plane z = height; a trace down through it hits it.
    void GroundAt(float height, int surface = 0)
    {
        game.ground = [height, surface](const qlr::Vector3& from, const qlr::Vector3& to, bool,
                                        game::InteractiveSession::GroundHit& hit) {
            if (!(from.z >= height && to.z <= height) || from.z == to.z)
                return false;
            hit.fraction = (from.z - height) / (from.z - to.z);
            hit.point = qlr::Vector3(from.x, from.y, height);
            hit.surface = surface;
            return true;
        };
    }
    // A fall from one height onto ground at another: the unit is seen in
    // the air at start, then on the ground.
    bool Fall(BenchUnit& unit, float start, float ground, int surface = 0)
    {
        GroundAt(ground, surface);
        unit.SetOrigin(qlr::Vector3(0.0f, 0.0f, start));
        EXPECT_FALSE(unit.UpdateFall());
        unit.SetOrigin(qlr::Vector3(0.0f, 0.0f, ground));
        return unit.UpdateFall();
    }
    // A local player's controlled unit (its landings shake the camera).
    std::unique_ptr<BenchUnit> ControlledUnit()
    {
        game.players[1]->local = true;
        auto unit = MakeUnit();
        unit->CreatePhysics(1);
        game.localUnit = unit.get();
        return unit;
    }
};

TEST_F(UnitDamageTest, CollisionDamageFollowsTheConeAndStrengthOfTheContact)
{
    const struct {
        const char* what;
        qlr::Vector3 point;
        float strength;
        float health;
    } cases[] = {
        {"below StrengthMin", {100.0f, 0.0f, 0.0f}, 9.0f, 1.0f},
        {"ahead, half strength: DFront 1.0", {100.0f, 0.0f, 0.0f}, 60.0f, 0.5f},
        {"below, half strength: DBottom 0.8", {0.0f, 0.0f, -100.0f}, 60.0f, 0.6f},
        {"above, full strength: DTop 0.25", {0.0f, 0.0f, 100.0f}, 500.0f, 0.75f},
        {"beside, full strength: DSide 0.6", {0.0f, 100.0f, 0.0f}, 110.0f, 0.4f},
    };
    for (const auto& c : cases) {
        auto unit = MakeUnit();
        unit->TakeCollision(At(c.point, c.strength), 0.0f);
        EXPECT_FLOAT_EQ(unit->GetHealth(), 1.0f) << c.what << ": the hit waits for the queue";
        game.deferred.Execute();
        EXPECT_NEAR(unit->GetHealth(), c.health, 1e-5f) << c.what;
        EXPECT_EQ(unit->impactShakes.size(), c.health < 1.0f ? 1u : 0u) << c.what;
    }
    // The shake's share: 3 x strength against StrengthMax.
    auto unit = MakeUnit();
    unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 22.0f), 0.0f);
    game.deferred.Execute();
    ASSERT_EQ(unit->impactShakes.size(), 1u);
    EXPECT_NEAR(unit->impactShakes[0], 1.0f - 66.0f / 110.0f, 1e-5f);
}

TEST_F(UnitDamageTest, LightBodiesCharactersAndAnEmptyTankAreTheirOwnCases)
{
    auto unit = MakeUnit();
    game::Unit::Contact light = At(qlr::Vector3(100.0f, 0.0f, 0.0f), 100.0f);
    light.otherMass = 2.0f;
    EXPECT_EQ(unit->TakeCollision(light, 0.0f), 0.0f) << "below WeightToIgnore";
    light.otherMass = 0.0f;
    light.otherIsCharacter = true;
    EXPECT_EQ(unit->TakeCollision(light, 0.0f), 0.0f) << "a character";
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);

    // Out of fuel with ContactKillOutOfFuel: any touch is full damage.
    unit->GetOwner()->SetFuel(0.0f);
    EXPECT_FLOAT_EQ(unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 1.0f), 0.0f), 1.0f);
    game.deferred.Execute();
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.0f);

    // A bonus counts without strength (capped at the whole health).
    auto bumped = MakeUnit();
    EXPECT_FLOAT_EQ(bumped->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 0.0f), 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(bumped->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 110.0f), 5.0f), 1.0f);
}

TEST_F(UnitDamageTest, AUnitDeletedBeforeItsHitRunsTakesNoHit)
{
    auto unit = MakeUnit();
    unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 110.0f), 0.0f);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    unit->BeforeDelete();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    game.deferred.Execute();
    EXPECT_TRUE(unit->impactShakes.empty()) << "the withdrawn hit did not run";

    // So is a death that waits.
    auto dying = MakeUnit();
    dying->Kill();
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    dying->BeforeDelete();
    game.deferred.Execute();
    EXPECT_TRUE(game.carrierEvents.empty()) << "no destruction ran for the deleted unit";
}

// The warning given once per row comes again for the row of each new
// store: stores made in turn take up the memory of the ones before, and
// their rows that of earlier rows.
TEST_F(UnitDamageTest, TheRowOfANewStoreIsWarnedAboutAgain)
{
    auto tables = Tables();
    tables["Collision"][20]["StrengthMax"] = 10.0f;
    for (int round = 0; round < 4; ++round) {
        Store(tables);
        const unsigned warnings = game::Unit::GetRowWarnings();
        auto unit = MakeUnit();
        unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f), 0.0f);
        unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f), 0.0f);
        EXPECT_EQ(game::Unit::GetRowWarnings(), warnings + 1) << round;
    }
}

TEST_F(UnitDamageTest, RowsWhoseDivisorsCannotDivideGiveNoNaN)
{
    auto tables = Tables();
    tables["Collision"][20]["StrengthMax"] = 10.0f;
    tables["Collision"][20]["ARear"] = 180.0f;
    Store(tables);
    const unsigned warnings = game::Unit::GetRowWarnings();
    auto unit = MakeUnit();
    // No strength range: the strength's share is 0 (a bonus still counts),
    // one warning for the row however often it is used.
    EXPECT_EQ(unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(unit->TakeCollision(At(qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f), 0.25f), 0.25f);
    EXPECT_EQ(game::Unit::GetRowWarnings(), warnings + 1);

    // A rear cone of 180 degrees measures the angle off the rear axis
    // against its half angle of 90.
    tables["Collision"][20]["StrengthMax"] = 110.0f;
    Store(tables);
    auto other = MakeUnit();
    const float behind = other->TakeCollision(At(qlr::Vector3(-100.0f, 100.0f, 0.0f), 110.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(behind));
    EXPECT_GT(behind, 0.0f);
    EXPECT_LT(behind, 1.0f);
}

TEST_F(UnitDamageTest, CrashesPlayTheirSoundMakeSparksOnScrapesAndWaitTheirInterval)
{
    const struct {
        float normal;
        float tangent;
        const char* sound;
        bool sparks;
    } cases[] = {
        {4.0f, 5.0f, nullptr, false}, {25.0f, 1.0f, "bigcrash", false}, {20.0f, 0.5f, "bigcrash", false},
        {8.0f, 5.0f, "crash", true},  {8.0f, -30.0f, "crash", true},
    };
    for (const auto& c : cases) {
        auto unit = MakeUnit();
        game::Unit::Contact contact;
        contact.point = qlr::Vector3(10.0f, 0.0f, 0.0f);
        contact.normalBefore = c.normal;
        contact.tangentBefore = qlr::Vector3(c.tangent, 0.0f, 0.0f);
        unit->OnCrash(contact);
        EXPECT_EQ(unit->sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.normal;
        EXPECT_EQ(unit->GetCrashSpark() != nullptr, c.sparks) << c.normal << " " << c.tangent;
        EXPECT_FLOAT_EQ(unit->GetCrashCooldown(), c.sound ? 0.5f : 0.0f);
        if (c.sparks) {
            EXPECT_FLOAT_EQ(unit->GetCrashSparkTime(), 0.5f);
            // The crash timers run the sparks and the cooldown out.
            for (int i = 0; i < 6; ++i) {
                Tick(0.1f);
                unit->UpdateCrashTimers();
            }
            EXPECT_EQ(unit->GetCrashSpark(), nullptr);
            EXPECT_EQ(unit->sparksReleased, 1);
            EXPECT_NEAR(unit->GetCrashCooldown(), 0.0f, 1e-6f);
        }
    }
}

TEST_F(UnitDamageTest, FallsLandByTheirHeight)
{
    const struct {
        const char* what;
        float start;
        float ground;
        int surface;
        const char* sound;
        int particle;
        int decal;
        int shakePriority;
        float health;
    } cases[] = {
        {"a hop within LowFall", 30.0f, 0.0f, 0, nullptr, -1, 0, -1, 1.0f},
        {"exactly HighFall", 160.0f, 0.0f, 0, "lowfall", 62, 0, 2, 1.0f},
        {"onto snow", 100.0f, 0.0f, 15, "lowfall", 63, 0, 2, 1.0f},
        {"into water", 100.0f, 0.0f, 5, "waterfall", 61, 64, 2, 1.0f},
        {"below sea level", 0.0f, -100.0f, 0, "waterfall", 61, 64, 2, 1.0f},
        {"just above HighFall", 208.0f, 0.0f, 0, "highfall", 62, 0, 1, 0.9f},
    };
    for (const auto& c : cases) {
        Services().Reset();
        auto unit = ControlledUnit();
        // A hop is no fall: nothing lands.
        EXPECT_EQ(Fall(*unit, c.start, c.ground, c.surface), c.sound != nullptr) << c.what;
        EXPECT_EQ(unit->sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.what;
        if (c.particle < 0) {
            EXPECT_TRUE(Services().effects.empty()) << c.what;
        } else {
            ASSERT_EQ(Services().effects.size(), 1u) << c.what;
            EXPECT_EQ(Services().effects[0].particle, c.particle) << c.what;
            EXPECT_EQ(Services().effects[0].decal, c.decal) << c.what;
            EXPECT_FLOAT_EQ(Services().effects[0].point.z, c.ground) << c.what;
        }
        if (c.shakePriority < 0)
            EXPECT_TRUE(unit->GetShakes().empty()) << c.what;
        else
            EXPECT_EQ(unit->GetShakes().count(c.shakePriority), 1u) << c.what;
        EXPECT_NEAR(unit->GetHealth(), c.health, 1e-5f) << c.what;
        EXPECT_EQ(unit->GetFallStartHeight(), game::Unit::NotFalling) << c.what;
        EXPECT_FLOAT_EQ(unit->GetLastFallCheckHeight(), c.ground) << c.what;
        EXPECT_EQ(unit->waterLandings, 0) << "only ground vehicles land on water";
    }
}

TEST_F(UnitDamageTest, AClimbRestartsTheFallAndADeathFallKillsSilently)
{
    auto unit = ControlledUnit();
    GroundAt(0.0f);
    unit->SetOrigin(qlr::Vector3(0.0f, 0.0f, 160.0f));
    EXPECT_FALSE(unit->UpdateFall());
    EXPECT_FLOAT_EQ(unit->GetFallStartHeight(), 160.0f);
    EXPECT_FLOAT_EQ(unit->GetLastFallCheckHeight(), 160.0f);
    // Landing higher than the start: no landing, the start moves up and
    // the last check height stays.
    GroundAt(200.0f);
    unit->SetOrigin(qlr::Vector3(0.0f, 0.0f, 200.0f));
    EXPECT_FALSE(unit->UpdateFall());
    EXPECT_FLOAT_EQ(unit->GetFallStartHeight(), 200.0f);
    EXPECT_FLOAT_EQ(unit->GetLastFallCheckHeight(), 160.0f);
    EXPECT_TRUE(unit->sounds.empty());

    // From DeathFall up the fall takes twice the player maximum.
    unit->ResetFallTracking();
    EXPECT_TRUE(Fall(*unit, 700.0f, 0.0f));
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.0f);
    EXPECT_TRUE(unit->sounds.empty()) << "a fatal landing makes no sound";

    // A unit without a land row or with a resting body always counts as
    // landed.
    auto resting = MakeUnit();
    resting->CreatePhysics(1);
    resting->Body()->active = false;
    EXPECT_TRUE(resting->UpdateFall());
    auto tables = Tables();
    tables["Entity"][617].erase("Land");
    Store(tables);
    auto landless = MakeUnit();
    EXPECT_TRUE(landless->UpdateFall());
}

TEST_F(UnitDamageTest, DeathMakesAWreckThatTopplesWhenItRested)
{
    for (const bool moving : {false, true}) {
        auto unit = MakeUnit();
        unit->CreatePhysics(1);
        if (moving)
            unit->Body()->velocity = qlr::Vector3(5.0f, 0.0f, 0.0f);
        unit->Kill();
        EXPECT_TRUE(unit->GetTraits() & game::InteractiveEntity::Wreck);
        game.deferred.Execute();
        EXPECT_FLOAT_EQ(unit->GetHealth(), 0.0f);
        EXPECT_FLOAT_EQ(unit->m_wreckTime, 10.0f);
        EXPECT_EQ(game.carrierEvents.back(), "destroy");
        ASSERT_NE(unit->Body(), nullptr);
        EXPECT_EQ(unit->createdLayer, 1024);
        if (moving) {
            EXPECT_TRUE(unit->Body()->torques.empty());
            EXPECT_EQ(unit->Body()->velocity, qlr::Vector3(5.0f, 0.0f, 0.0f));
        } else {
            ASSERT_EQ(unit->Body()->torques.size(), 1u);
            EXPECT_EQ(unit->Body()->torques[0], qlr::Vector3(0.0f, 40.0f, 0.0f));
        }
        EXPECT_EQ(Services().destructions.back(), "perish+sounds");
        EXPECT_EQ(unit->GetAI(), nullptr);
    }
}

// The wreck shows the alternative object of the style's model row, which
// the preloaded resources hand out; without one the model stays.
TEST_F(UnitDamageTest, TheWreckShowsTheAlternativeObjectOfItsModel)
{
    qlr::VObject intactModel;
    qlr::VObject wreckModel;
    for (const bool preloaded : {true, false}) {
        auto unit = MakeUnit();
        unit->SetObject(&intactModel, nullptr);
        unit->CreatePhysics(1);
        game.modelRequests.clear();
        game.preloadedModel = preloaded ? &wreckModel : nullptr;
        unit->Kill();
        EXPECT_TRUE(game.modelRequests.empty()) << "the swap waits for the destruction";
        game.deferred.Execute();
        ASSERT_EQ(game.modelRequests.size(), 1u);
        EXPECT_EQ(game.modelRequests[0], std::make_pair(95, true)) << "the model row's alternative object";
        EXPECT_EQ(identity::SerialOf(unit->GetVObject()),
                  identity::SerialOf(preloaded ? &wreckModel : &intactModel));
        EXPECT_EQ(unit->createdLayer, 1024);
        unit->SetObject(nullptr, nullptr);
    }
    // A unit that is no longer intact keeps its model.
    auto broken = MakeUnit();
    broken->m_stateBits &= std::uint8_t(~game::InteractiveEntity::Intact);
    game.modelRequests.clear();
    game.preloadedModel = &wreckModel;
    broken->Kill();
    game.deferred.Execute();
    EXPECT_TRUE(game.modelRequests.empty());
    game.preloadedModel = nullptr;
}

// Only the player's own intact carrier unit turns the camera to its death
// view as it dies.
TEST_F(UnitDamageTest, APlayersIntactCarrierUnitDiesIntoTheDeathView)
{
    const struct {
        bool stored;
        bool controlled;
        bool intact;
        bool view;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        Services().deathViews.clear();
        auto unit = MakeUnit();
        ASSERT_NE(unit->GetOwner(), nullptr);
        if (c.stored)
            unit->GetOwner()->SetSlot(2);
        game.localUnit = c.controlled ? unit.get() : nullptr;
        if (!c.intact)
            unit->m_stateBits &= std::uint8_t(~game::InteractiveEntity::Intact);
        unit->Kill();
        const std::vector<game::GameEntity*> expected =
            c.view ? std::vector<game::GameEntity*>{unit.get()} : std::vector<game::GameEntity*>{};
        EXPECT_EQ(identity::SerialsOf(Services().deathViews), identity::SerialsOf(expected))
            << c.stored << c.controlled << c.intact;
        game.deferred.Execute();
        game.localUnit = nullptr;
    }
}

} // namespace

namespace {

// Hits alone bring a unit down, with its AI object or without one, and a
// hit that leaves health keeps it alive.
TEST_F(UnitDamageTest, HitsKillAUnitWhetherItHasAnAIOrNot)
{
    const struct {
        bool ai;
        float damage;
        bool killed;
    } cases[] = {{false, 40.0f, false}, {true, 40.0f, false}, {false, 250.0f, true}, {true, 250.0f, true}};
    for (const auto& c : cases) {
        auto unit = MakeUnit();
        if (c.ai) {
            ASSERT_TRUE(unit->CreateAI(false));
            // The AI object's own record of the unit's health lags behind.
            unit->GetAI()->SetHealth(1.0f);
        }
        game::HitRecord hit;
        hit.damage = c.damage;
        hit.point = unit->GetOrigin();
        unit->TakeHit(hit, 1.0f);
        EXPECT_EQ((unit->GetTraits() & game::InteractiveEntity::Wreck) != 0, c.killed) << c.ai << " " << c.damage;
        EXPECT_EQ(unit->GetHealth() <= 0.0f, c.killed) << c.ai << " " << c.damage;
        game.deferred.Execute();
    }
}

} // namespace

namespace {

// What a death tells beyond the unit: its map telemetry, its radar marker
// and its group, whose script hears when no member is left alive.
class UnitDeathNoticeTest : public UnitTest {
protected:
    std::string Script() const override
    {
        return "int GroupDown;\n"
               "class TestGroup extends GroupEntity\n{\n"
               "    void OnDestroyed()\n    {\n        GroupDown = GroupDown + 1;\n    }\n}\n";
    }
};

// A strategic-map telemetry entity of the test, taken out of its world as
// it goes.
struct TestTelemetry {
    TestTelemetry() = default;
    TestTelemetry(const TestTelemetry&) = delete;
    TestTelemetry& operator=(const TestTelemetry&) = delete;
    ~TestTelemetry()
    {
        if (qlr::BaseWorld* world = entity->GetWorld())
            world->RemoveEntity(entity);
        delete entity;
    }
    game::StrategyTelemetry* operator->() const { return entity; }
    game::StrategyTelemetry* entity = new game::StrategyTelemetry(nullptr, nullptr);
};

TEST_F(UnitDeathNoticeTest, KillSwitchesTheMapTelemetryOffAndHidesTheMarker)
{
    using game::EntityMarker;
    HudTargetMarkerMaker markers(nullptr);
    game::EntityMarkerMaker::Install(&markers);
    struct Uninstall {
        ~Uninstall() { game::EntityMarkerMaker::Install(nullptr); }
    } uninstall;
    auto unit = MakeUnit();
    TestTelemetry telemetry;
    telemetry->AttachTo(&*unit);
    // The unit's telemetry is this one: a state set through the unit shows
    // or hides it.
    ASSERT_NE(unit->GetTelemetry(), nullptr);
    unit->GetTelemetry()->SetEnabledState(true);
    EXPECT_TRUE(telemetry->GetFlags() & qlr::TFL_VISIBLE);
    EntityMarker* marker = unit->MakeRadarMarker();
    ASSERT_NE(marker, nullptr);
    for (std::uint8_t flag : {EntityMarker::SIGHTED, EntityMarker::RADAR_ICON, EntityMarker::IN_RANGE,
                              EntityMarker::SIGHTED_BEFORE})
        marker->SetFlag(flag, true);
    EXPECT_TRUE(unit->VisibleOnRadar());
    unit->Kill();
    EXPECT_FALSE(telemetry->GetFlags() & qlr::TFL_VISIBLE);
    EXPECT_EQ(marker->GetFlags() & (EntityMarker::SIGHTED | EntityMarker::RADAR_ICON | EntityMarker::IN_RANGE |
                                     EntityMarker::SIGHTED_BEFORE),
              EntityMarker::SIGHTED_BEFORE)
        << "hidden everywhere, still discovered";
    EXPECT_FALSE(unit->VisibleOnMap() || unit->VisibleOnRadar() || unit->VisibleOnHUD());
    EXPECT_TRUE(unit->WasDiscovered());
    game.deferred.Execute();

    // Telemetry that went first is no longer attached.
    auto other = MakeUnit();
    {
        TestTelemetry gone;
        gone->AttachTo(&*other);
        ASSERT_NE(other->GetTelemetry(), nullptr);
    }
    EXPECT_EQ(other->GetTelemetry(), nullptr);
    // One cleaned up lets its entity go too, and a second entity takes the
    // telemetry from the first.
    auto third = MakeUnit();
    TestTelemetry moved;
    moved->AttachTo(&*other);
    moved->AttachTo(&*third);
    EXPECT_EQ(other->GetTelemetry(), nullptr);
    ASSERT_NE(third->GetTelemetry(), nullptr);
    moved->CleanUp();
    EXPECT_EQ(third->GetTelemetry(), nullptr);
    EXPECT_EQ(moved->GetHost(), nullptr);
    other->Kill();
    game.deferred.Execute();
}

TEST_F(UnitDeathNoticeTest, TheLastLivingMemberTellsItsGroup)
{
    tideai::AIManager* manager = AI::CreateInstance(world);
    ASSERT_TRUE(manager->Init());
    manager->Start();
    qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n}\n");
    ASSERT_NE(data, nullptr);
    auto* group = New<game::GroupEntity>("TestGroup");
    auto* plain = New<game::GroupEntity>("GroupEntity");
    ASSERT_TRUE(group && plain) << LogText();
    group->InitFromSource(data->GetEntity(0));
    plain->InitFromSource(data->GetEntity(0));
    std::vector<std::unique_ptr<BenchUnit>> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(MakeUnit());
        ASSERT_TRUE(units.back()->CreateAI(false));
    }
    group->JoinMember(units[0].get());
    group->JoinMember(units[1].get());
    EXPECT_EQ(identity::SerialOf(units[0]->GetGroup()), identity::SerialOf(group));
    EXPECT_EQ(group->GetNumMembers(), 2);

    units[0]->Kill();
    game.deferred.Execute();
    EXPECT_EQ(group->CountLivingMembers(), 1);
    EXPECT_EQ(IntOf("GroupDown"), 0) << "one member still alive";
    units[1]->Kill();
    game.deferred.Execute();
    EXPECT_EQ(group->CountLivingMembers(), 0);
    EXPECT_EQ(IntOf("GroupDown"), 1);

    // A group class without the method is not called; a unit whose link
    // was cleared tells no group.
    plain->JoinMember(units[2].get());
    units[2]->Kill();
    game.deferred.Execute();
    group->JoinMember(units[3].get());
    units[3]->SetGroup(nullptr);
    EXPECT_EQ(units[3]->GetGroup(), nullptr);
    units[3]->Kill();
    game.deferred.Execute();
    EXPECT_EQ(IntOf("GroupDown"), 1);
    units.clear();
    game.deferred.Execute();
    tideai::AIManager::DestroyInstance();
}

} // namespace
