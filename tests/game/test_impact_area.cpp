// Area damage in a world with its spatial index and traces: the nearest 64
// candidates in a fixed order, the line of sight past the direct target and
// buildings (which stop it only when the damage says so), parts fixed to
// an owner reached through the owner, the push away and upwards, the direct
// target's push and fall, and a dying entity's explosion.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/AreaDamage.h"
#include "ZeveDed/Entities/Impacts/HitProcessing.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "bridge_fixture.h"
#include "datalib/generated/TemplateRecords.h"
#include "standins/StandInImpactEffects.h"
#include "standins/qlr_clipmodelstandin.h"
#include "support/bench_game.h"
#include "world/qlr_world.h"

namespace {

using game::HitInfo;

// A solid box in the world that records the hurts and pushes it takes, in
// the order shared with the others.
class AreaBox : public game::GameEntity {
public:
    AreaBox(int index, std::vector<int>* order) : GameEntity(nullptr, nullptr), m_index(index), m_order(order) {}
    bool IsInteractive() override { return interactive; }
    bool IsPart() override { return part; }
    bool IsBuilding() override { return building; }
    GameEntity* GetOwnerEntity() override { return owner ? owner : this; }
    float GetDSphere() override { return dsphere; }
    void Hurt(const HitInfo& hit, float factor) override
    {
        hurts.push_back(hit.damage * factor);
        depths.push_back(hit.indirectDepth);
        if (m_order)
            m_order->push_back(m_index);
    }
    void ApplyImpulse(const qlr::Vector3& impulse) override { impulses.push_back(impulse); }

    bool interactive = true;
    bool part = false;
    bool building = false;
    GameEntity* owner = nullptr;
    float dsphere = 0.0f;
    std::vector<float> hurts;
    std::vector<std::uint32_t> depths;
    std::vector<qlr::Vector3> impulses;

private:
    int m_index;
    std::vector<int>* m_order;
};

// A part that is told to fall.
class FallingAreaBox : public AreaBox, public game::DebrisPart {
public:
    FallingAreaBox() : AreaBox(-1, nullptr) { part = true; interactive = false; }
    void SetStyle(const CComponentTemplate*) override {}
    void SetPartFlags(std::uint32_t) override {}
    void StartEffect(float, int, unsigned) override {}
    void PostPush(const qlr::Vector3&, const qlr::Vector3&) override {}
    void InitFromComponent(int) override {}
    void SetExpire(float) override {}
    void CreatePhysicsBody(float, bool, std::uint32_t) override {}
    void SetOwner(game::GameEntity*) override {}
    void ScheduleFall(const qlr::Vector3& velocity) override { falls.push_back(velocity); }
    void SchedulePerish(const qlr::Vector3&, const qlr::Vector3&) override {}
    void CreateDampedBody(game::GameEntity*, float) override {}
    void ApplyImpulseAndSpin(const qlr::Vector3&, float) override {}
    std::vector<qlr::Vector3> falls;
};

class ImpactArea : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        world = new qlr::World();
        world->Create(qlr::CStr("area"), qlr::AAB(-1024, -1024, -1024, 1024, 1024, 1024), qlr::Vector3(64, 64, 64),
                      0xFFFFFF, nullptr, 0, false);
        world->SetCurrent();
        game = std::make_unique<BenchGame>();
        game->world = world;
        ImpactEffects::Choose(&effects);
        damageRow.ID = 70;
        damageRow.RangeA = 200.0f;
        damageRow.ValueA = 100.0f;
        damageRow.ValueB = 10.0f;
        damageRow.ValueC = 120.0f;
        damageRow.SphereDamage = true;
        physicsRow.ID = 71;
        physicsRow.RangeA = 300.0f;
        physicsRow.ValueA = 1000.0f;
        physicsRow.ValueB = 0.0f;
    }
    void TearDown() override
    {
        ImpactEffects::Choose(nullptr);
        for (auto& e : boxes) {
            e->SetObject(nullptr, nullptr);
            world->RemoveEntity(e.get());
        }
        boxes.clear();
        game.reset();
        world->Cleanup();
        qlr::BaseWorld::MakeCurrent(nullptr);
        world->Release();
        BridgeTest::TearDown();
    }
    template <class T = AreaBox, class... Args>
    T* Place(const qlr::Vector3& at, float half, Args&&... args)
    {
        models.push_back(std::make_unique<qlr::ClipModelStandIn>(qlr::AAB(-half, -half, -half, half, half, half)));
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T* e = made.get();
        e->SetOrigin(at);
        e->SetObject(models.back().get(), "box");
        // Static: the world files it under its own box, so the query's
        // reach can be measured to the unit.
        e->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | (fixedBox ? qlr::TFL_STATIC : 0u));
        e->Update();
        boxes.push_back(std::move(made));
        return e;
    }
    AreaBox* Victim(const qlr::Vector3& at, float half = 4.0f, int index = -1)
    {
        return Place<AreaBox>(at, half, index, &order);
    }
    HitInfo Explosion(const ImpactSource* source, const qlr::Vector3& direction = qlr::Vector3(0.0f, 1.0f, 0.0f))
    {
        return HitInfo(nullptr, nullptr, nullptr, source, qlr::Vector3(0.0f, 0.0f, 0.0f), direction,
                       qlr::Vector3(0.0f, 0.0f, 1.0f), 0.0f, nullptr, 1, nullptr, false, false, -1);
    }
    // The physics falloff at a distance (the rows above).
    static float Push(float distance) { return 1000.0f - 1000.0f * distance / 300.0f; }

    qlr::World* world = nullptr;
    std::unique_ptr<BenchGame> game;
    ImpactManager impacts;
    gamestandins::StandInImpactEffects effects;
    CImpactDamageTemplate damageRow;
    CImpactPhysicsTemplate physicsRow;
    std::vector<std::unique_ptr<qlr::ClipModelStandIn>> models;
    std::vector<std::unique_ptr<AreaBox>> boxes;
    std::vector<int> order;
    bool fixedBox = true;
};

TEST_F(ImpactArea, OfSeventyCandidatesTheNearest64TakeDamageNearestFirst)
{
    // Made in a shuffled order, so the world's own order is not the
    // distance order; victim i stands 100 + i from the explosion.
    const int count = 70;
    for (int k = 0; k < count; ++k) {
        const int i = (k * 37) % count;
        const float angle = float(i) * 6.2831853f / float(count);
        const float d = 100.0f + float(i);
        Victim(qlr::Vector3(d * std::cos(angle), d * std::sin(angle), 0.0f), 1.0f, i);
    }
    const ImpactSource source(&damageRow, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < 64; ++i)
        expected.push_back(i);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        order.clear();
        HitInfo hit = Explosion(&source);
        game::AreaDamage(impacts).ApplyAreaDamage(hit, nullptr);
        EXPECT_EQ(order, expected) << "the same 64, nearest first, every run";
        EXPECT_EQ(hit.indirectDepth, 1u);
        EXPECT_EQ(game::AreaDamage::CountCandidates(hit), 64u);
    }
    // Each took its share at depth 1: the falloff at its aim point.
    const AreaBox* nearest = nullptr;
    for (const auto& b : boxes)
        if (!b->hurts.empty() && (!nearest || b->GetOrigin().Length() < nearest->GetOrigin().Length()))
            nearest = b.get();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->depths.front(), 1u);
    EXPECT_NEAR(nearest->hurts.front(), 100.0f + (10.0f - 100.0f) * 100.0f / 200.0f, 0.01f);
}

TEST_F(ImpactArea, TheQueryReachesOnePointSixSixTimesTheLargerOuterRadius)
{
    damageRow.RangeA = 10.0f;
    physicsRow.RangeA = 25.0f;
    const ImpactSource source(&damageRow, &physicsRow);
    Victim(qlr::Vector3(40.9f, 0.0f, 0.0f), 0.5f);  // nearest face 40.4, inside 41.5
    Victim(qlr::Vector3(0.0f, 42.2f, 0.0f), 0.5f);  // nearest face 41.7, outside
    EXPECT_EQ(game::AreaDamage::CountCandidates(Explosion(&source)), 1u);
    physicsRow.RangeA = 5.0f;
    const ImpactSource shorter(&damageRow, &physicsRow);
    EXPECT_EQ(game::AreaDamage::CountCandidates(Explosion(&shorter)), 0u) << "16.6 reaches neither";
}

TEST_F(ImpactArea, BuildingsAndOtherEntitiesBetweenStopTheDamageButNotThePush)
{
    const ImpactSource source(&damageRow, &physicsRow);
    AreaBox* victim = Victim(qlr::Vector3(200.0f, 0.0f, 0.0f));
    AreaBox* wall = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f), 20.0f);
    wall->interactive = false;
    struct Case {
        const char* name;
        bool building;
        bool buildingIndirect;
        bool damaged;
        float pushedFrom; // the distance the push is rated at
    };
    const Case cases[] = {
        {"a building, passed through", true, false, true, 196.0f},
        {"a building that stops the damage", true, true, false, 200.0f},
        {"a third entity stops it", false, false, false, 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall->building = c.building;
        damageRow.BuildingDamageIndirect = c.buildingIndirect;
        const ImpactSource rated(&damageRow, &physicsRow);
        victim->hurts.clear();
        victim->impulses.clear();
        HitInfo hit = Explosion(&rated);
        game::AreaDamage(impacts).ApplyAreaDamage(hit, nullptr);
        EXPECT_EQ(victim->hurts.size(), c.damaged ? 1u : 0u);
        ASSERT_EQ(victim->impulses.size(), 1u) << "pushed whatever stood between";
        EXPECT_NEAR(victim->impulses[0].Length(), Push(c.pushedFrom), 0.5f);
        EXPECT_TRUE(wall->hurts.empty()) << "no candidate";
    }
}

TEST_F(ImpactArea, EveryLineOfOneExplosionTellsEachEntityBetweenByItsOwnKind)
{
    // A building and a plain wall, each with four victims behind it: every
    // line through the building passes, none through the wall; and what
    // one explosion learnt of the walls is not carried to the next.
    const ImpactSource source(&damageRow, &physicsRow);
    AreaBox* building = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f), 20.0f);
    building->interactive = false;
    building->building = true;
    AreaBox* wall = Victim(qlr::Vector3(-100.0f, 0.0f, 0.0f), 20.0f);
    wall->interactive = false;
    std::vector<AreaBox*> behindBuilding, behindWall;
    for (int k = 0; k < 4; ++k) {
        const float y = -12.0f + 8.0f * float(k);
        behindBuilding.push_back(Victim(qlr::Vector3(150.0f, y, 0.0f), 1.0f));
        behindWall.push_back(Victim(qlr::Vector3(-150.0f, y, 0.0f), 1.0f));
    }
    struct Case {
        const char* name;
        bool firstIsBuilding;
        bool secondIsBuilding;
    };
    const Case cases[] = {
        {"the first a building", true, false},
        {"both turned plain", false, false},
        {"both buildings", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        building->building = c.firstIsBuilding;
        wall->building = c.secondIsBuilding;
        for (AreaBox* v : behindBuilding)
            v->hurts.clear();
        for (AreaBox* v : behindWall)
            v->hurts.clear();
        HitInfo hit = Explosion(&source);
        game::AreaDamage(impacts).ApplyAreaDamage(hit, nullptr);
        for (const AreaBox* v : behindBuilding)
            EXPECT_EQ(v->hurts.size(), c.firstIsBuilding ? 1u : 0u) << "behind the first, at " << v->GetOrigin().y;
        for (const AreaBox* v : behindWall)
            EXPECT_EQ(v->hurts.size(), c.secondIsBuilding ? 1u : 0u) << "behind the second, at " << v->GetOrigin().y;
        EXPECT_TRUE(building->hurts.empty() && wall->hurts.empty()) << "no candidates";
    }
}

TEST_F(ImpactArea, APartFixedToAnOwnerIsReachedThroughTheOwnerALoosePartByItself)
{
    const ImpactSource source(&damageRow, nullptr);
    AreaBox* owner = Victim(qlr::Vector3(150.0f, 0.0f, 0.0f));
    AreaBox* fixed = Victim(qlr::Vector3(120.0f, 0.0f, 0.0f));
    fixed->part = true;
    fixed->interactive = false;
    fixed->owner = owner;
    AreaBox* loose = Victim(qlr::Vector3(0.0f, 150.0f, 0.0f));
    loose->part = true;
    loose->interactive = false;
    AreaBox* plain = Victim(qlr::Vector3(0.0f, -150.0f, 0.0f));
    plain->interactive = false;
    HitInfo hit = Explosion(&source);
    game::AreaDamage(impacts).ApplyAreaDamage(hit, nullptr);
    EXPECT_TRUE(fixed->hurts.empty());
    // The owner's line stops on its own part: that counts as the owner.
    ASSERT_EQ(owner->hurts.size(), 1u);
    EXPECT_EQ(loose->hurts.size(), 1u);
    EXPECT_TRUE(plain->hurts.empty()) << "neither interactive nor a part";
}

TEST_F(ImpactArea, VictimsArePushedAwayAndUpTheDirectTargetAlongTheShot)
{
    const ImpactSource source(&damageRow, &physicsRow);
    AreaBox* victim = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f));
    AreaBox* direct = Victim(qlr::Vector3(0.0f, 50.0f, 0.0f));
    HitInfo hit = Explosion(&source, qlr::Vector3(0.0f, 1.0f, 0.0f));
    game::AreaDamage(impacts).ApplyAreaDamage(hit, direct);

    // normalize(2 x (1, 0, 0) + (0, 0, 1)), rated at the contact (x 96).
    ASSERT_EQ(victim->impulses.size(), 1u);
    const float s = Push(96.0f) / std::sqrt(5.0f);
    EXPECT_NEAR(victim->impulses[0].x, 2.0f * s, 0.5f);
    EXPECT_NEAR(victim->impulses[0].y, 0.0f, 1e-4f);
    EXPECT_NEAR(victim->impulses[0].z, s, 0.5f);
    EXPECT_NEAR(victim->impulses[0].x, 2.0f * victim->impulses[0].z, 1e-3f);
    EXPECT_EQ(victim->hurts.size(), 1u);
    // The direct target takes no share of its own hit, only the push along
    // the shot, rated at its position.
    EXPECT_TRUE(direct->hurts.empty());
    ASSERT_EQ(direct->impulses.size(), 1u);
    EXPECT_NEAR(direct->impulses[0].y, Push(50.0f), 0.05f);
    EXPECT_NEAR(direct->impulses[0].x, 0.0f, 1e-4f);

    // A part as the direct target also falls, with no speed.
    auto* part = Place<FallingAreaBox>(qlr::Vector3(0.0f, -60.0f, 0.0f), 4.0f);
    HitInfo again = Explosion(&source);
    game::AreaDamage(impacts).ApplyAreaDamage(again, part);
    ASSERT_EQ(part->falls.size(), 1u);
    EXPECT_EQ(part->falls[0].Length(), 0.0f);
    EXPECT_TRUE(part->hurts.empty());
}

TEST_F(ImpactArea, ADyingEntitysExplosionStartsAtDepthTwoWithoutTheDirectTargetsPush)
{
    damageRow.WindRange = 10.0f;
    damageRow.WindStrength = 2.0f;
    damageRow.WindTime = 1.5f;
    CPerishTemplate perish;
    perish.ImpactDamageRef = &damageRow;
    const ImpactSource source(&damageRow, &physicsRow);
    AreaBox* dying = Victim(qlr::Vector3(0.0f, 0.0f, 0.0f));
    AreaBox* victim = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f));
    AreaBox* effect = Victim(qlr::Vector3(0.0f, 500.0f, 500.0f));
    effect->interactive = false;
    game::AreaDamage(impacts).PerishExplosion(dying, &source, &perish, effect, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(effects.log, std::vector<std::string>{"wind 320 2 1500"});
    ASSERT_EQ(victim->depths.size(), 1u);
    EXPECT_EQ(victim->depths[0], 3u);
    EXPECT_EQ(victim->impulses.size(), 1u);
    EXPECT_TRUE(dying->hurts.empty());
    EXPECT_TRUE(dying->impulses.empty()) << "no push at depth 3";

    // Without an effect entity or a real ImpactDamage row, no wind.
    effects.log.clear();
    game::AreaDamage(impacts).PerishExplosion(dying, &source, &perish, nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
    CImpactDamageTemplate dummy;
    dummy.ID = -1;
    dummy.WindRange = 10.0f;
    perish.ImpactDamageRef = &dummy;
    game::AreaDamage(impacts).PerishExplosion(dying, &source, &perish, effect, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(effects.log.empty());
}

TEST_F(ImpactArea, AHitWithTheSphereBitStartsAreaDamageOnlyOffAClient)
{
    const ImpactSource source(&damageRow, nullptr);
    AreaBox* victim = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f));
    for (bool client : {true, false}) {
        SCOPED_TRACE(client);
        game->client = client;
        victim->hurts.clear();
        // A ground hit: nothing hit, nothing left out.
        HitInfo hit = Explosion(&source);
        game::HitProcessing(impacts).ProcessHit(hit);
        EXPECT_EQ(victim->hurts.size(), client ? 0u : 1u);
        EXPECT_EQ(hit.indirectDepth, client ? 0u : 1u);
    }
}

TEST_F(ImpactArea, NoNumberReachesHealthOrPositions)
{
    const ImpactSource source(&damageRow, &physicsRow);
    AreaBox* victim = Victim(qlr::Vector3(100.0f, 0.0f, 0.0f));
    // A damage sphere that is no number counts as none.
    victim->dsphere = NAN;
    HitInfo hit = Explosion(&source);
    game::AreaDamage(impacts).ApplyAreaDamage(hit, nullptr);
    ASSERT_EQ(victim->hurts.size(), 1u);
    EXPECT_TRUE(std::isfinite(victim->hurts[0]));
    ASSERT_EQ(victim->impulses.size(), 1u);
    EXPECT_TRUE(std::isfinite(victim->impulses[0].Length()));
    // An explosion that is nowhere does nothing.
    victim->hurts.clear();
    victim->impulses.clear();
    HitInfo lost = Explosion(&source);
    lost.position = qlr::Vector3(NAN, 0.0f, 0.0f);
    game::AreaDamage(impacts).ApplyAreaDamage(lost, nullptr);
    EXPECT_TRUE(victim->hurts.empty());
    EXPECT_TRUE(victim->impulses.empty());
    EXPECT_EQ(lost.indirectDepth, 0u);
}

} // namespace
