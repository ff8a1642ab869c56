// How a part takes damage and ends: the hurt entry against the Component
// row's Health (forwarding, indestructible rows, ignored hits, zero health
// and its expiry, fire on damage), the burning damage ticks, the expiry
// draws, the deferred destroy and its two ends, and the perish's throw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Impacts/ImpactSource.h"
#include "part_world_test.h"
#include "models/qlr_meshobject.h"
#include "support/part_fixture.h"

using namespace interactive_test;

namespace {

using game::CPart;

class PartDamageTest : public part_test::PartWorldTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        // 95: expires and explodes (ImpactDamage 3); 97: no positive Health;
        // 98: fire below 50 % (10 a second); 99: relics with a wreck model;
        // 100: thrown by its perish (SelfImpact, DebrisVelocity 0.5).
        Store({{"Component",
                {{95, {{"Perish", 7}, {"Weigth", 40}, {"Health", 100.0f}}},
                 {97, {{"Health", 0.0f}}},
                 {98, {{"Perish", 8}, {"Weigth", 40}, {"Health", 100.0f}}},
                 {99, {{"Perish", 9}, {"Weigth", 40}, {"Health", 100.0f}}},
                 {100, {{"Perish", 10}, {"Weigth", 50}, {"Health", 100.0f}}}}},
               {"Perish",
                {{7, {{"DebrisExpiration", 1.0f}, {"ImpactDamage", 3}}},
                 {8, {{"FireOnDamage", 50.0f}, {"FireDamagePerSec", 10.0f}, {"PFire", 11}, {"OZ", 2.0f}}},
                 {9, {{"Relics", 1.0f}, {"PFire", 11}}},
                 {10, {{"SelfImpact", 1.0f}, {"DebrisVelocity", 0.5f}}}}},
               {"Particles", {{11, {}}}},
               {"ImpactDamage",
                {{3, {{"ExplodeComponent", 30.0f}}}, {4, {{"ExplodeComponent", 0.0f}}},
                 {5, {{"ExplodeComponent", 100.0f}}}}}},
              {{"Component", {{99, {{"Object", "models/plate.xob"}, {"Alternative", "models/plate_wreck.xob"}}}}}});
        world->SetPhysics(&physics);
    }
    CPart* Make(int component, const std::string& extra = "")
    {
        return MakeFromText("$ent Component {\n coords \"10 20 30\"\n component \"" + std::to_string(component) +
                            "\"\n" + extra + "}\n");
    }
    // Frames of the slice on the part while it wants them; the deferred
    // calls run after each.
    void Frames(CPart* part, float slice, int count)
    {
        for (int i = 0; i < count && !part->IsDeleted(); ++i) {
            world->UpdateTimer(slice, 0.0);
            if (part->GetEventMask() & qlr::EV_FRAME)
                part->EOnFrame(nullptr, 0);
            game.deferred.Execute();
        }
    }
    std::unique_ptr<ImpactSource> SourceOf(int damageRow)
    {
        return std::make_unique<ImpactSource>(store->GetImpactDamageList()->Get(damageRow), nullptr);
    }
    NamedMesh plate{"models/plate.xob"};
};

TEST_F(PartDamageTest, HurtCases)
{
    struct Case {
        const char* name;
        int component;
        float health;  // before the hit
        bool byOwner;  // owned by another part
        bool ignore;   // bit 0 of the hit's flags
        float damage;
        float expectHealth;
        float expectOwnerHealth;
        std::uint32_t expectSet;   // flags set afterwards
        std::uint32_t expectClear; // flags clear afterwards
    };
    const std::uint32_t burning = CPart::EPART_BURNING;
    const std::uint32_t indestructible = CPart::EPART_INDESTRUCTIBLE;
    const Case cases[] = {
        {"a quarter of the hit points", 95, 1.0f, false, false, 25.0f, 0.75f, 1.0f, CPart::EPART_EXPIRES, 0},
        {"exactly the rest: 0, not below, expiry starts", 95, 0.5f, false, false, 50.0f, 0.0f, 1.0f, 0,
         CPart::EPART_EXPIRES},
        {"more than the rest: still 0", 95, 0.5f, false, false, 500.0f, 0.0f, 1.0f, 0, CPart::EPART_EXPIRES},
        {"no positive Health: indestructible at 0", 97, 1.0f, false, false, 1.0f, 0.0f, 1.0f, indestructible, 0},
        {"bit 0 of the hit: ignored", 98, 1.0f, false, true, 80.0f, 1.0f, 1.0f, 0, burning},
        {"at 60 %: no fire", 98, 1.0f, false, false, 40.0f, 0.6f, 1.0f, 0, burning},
        {"below FireOnDamage: it burns", 98, 1.0f, false, false, 60.0f, 0.4f, 1.0f, burning, 0},
        {"to 0: no fire at 0", 98, 1.0f, false, false, 100.0f, 0.0f, 1.0f, 0, burning},
        {"a hurt at 0 changes nothing", 98, 0.0f, false, false, 10.0f, 0.0f, 1.0f, 0, burning},
        {"owned by another: the owner takes it", 95, 1.0f, true, false, 25.0f, 1.0f, 0.75f, 0, 0},
        {"owned by another: its own fire check still runs", 98, 0.3f, true, false, 10.0f, 0.3f, 0.9f, burning, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPart* part = Make(c.component);
        ASSERT_NE(part, nullptr) << LogText();
        CPart* owner = c.byOwner ? Make(95) : nullptr;
        if (owner)
            part->SetOwner(owner);
        part->SetHealth(c.health);
        game::HitInfo hit(c.damage, false);
        if (c.ignore)
            hit.flags |= game::HitInfo::FLAG_IGNORE_PARTS;
        SetRandomSeed(5);
        part->Hurt(hit, 1.0f);
        EXPECT_FLOAT_EQ(part->GetHealth(), c.expectHealth);
        if (owner) {
            EXPECT_FLOAT_EQ(owner->GetHealth(), c.expectOwnerHealth);
        }
        EXPECT_EQ(part->GetPartFlags() & c.expectSet, c.expectSet);
        EXPECT_EQ(part->GetPartFlags() & c.expectClear, 0u);
        EXPECT_EQ(part->GetFire() != nullptr, part->IsBurning());
        // No hurt ends a part on the spot.
        EXPECT_FALSE(part->GetPartFlags() & CPart::EPART_DESTROYED);
    }
}

TEST_F(PartDamageTest, AnIndestructiblePartIgnoresLaterHurtsAndTheScriptsFormAnswersADeath)
{
    CPart* part = Make(97);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->Damage(0.0f) == false);
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_INDESTRUCTIBLE);
    part->SetHealth(1.0f);
    EXPECT_TRUE(part->Damage(5.0f)) << "hurts are ignored from then on";
    EXPECT_FLOAT_EQ(part->GetHealth(), 1.0f);

    CPart* plate = Make(95);
    ASSERT_NE(plate, nullptr);
    game::GameEntity* entity = plate;
    EXPECT_EQ(entity->Damage(50.0f, nullptr), 0);
    EXPECT_EQ(entity->Damage(50.0f, nullptr), 1) << "the damage that took the last of it";
    EXPECT_EQ(entity->Damage(50.0f, nullptr), 0) << "a part already at 0 is not destroyed again";
}

TEST_F(PartDamageTest, DamageThatIsNoNumberNeverReachesTheHealth)
{
    CPart* part = Make(95);
    ASSERT_NE(part, nullptr);
    part->SetHealth(0.5f);
    EXPECT_TRUE(part->Damage(std::nanf("")));
    EXPECT_FLOAT_EQ(part->GetHealth(), 0.5f);
    part->SetHealth(std::nanf(""));
    EXPECT_FLOAT_EQ(part->GetHealth(), 0.5f);
    part->SetHealth(-3.0f);
    EXPECT_FLOAT_EQ(part->GetHealth(), 0.0f) << "health never below 0";
    part->SetHealth(1.0f);
    EXPECT_FALSE(part->Damage(INFINITY));
    EXPECT_FLOAT_EQ(part->GetHealth(), 0.0f);
}

TEST_F(PartDamageTest, InEditModeDamageChangesNothing)
{
    CPart* part = Make(95);
    ASSERT_NE(part, nullptr);
    world->SetEditMode(true);
    EXPECT_FALSE(part->Damage(50.0f));
    world->SetEditMode(false);
    EXPECT_FLOAT_EQ(part->GetHealth(), 1.0f);
}

TEST_F(PartDamageTest, BurnTicksOncePerWholeSecondAndAtMostOncePerFrame)
{
    struct Case {
        const char* name;
        float slice;
        int frames;
        float expectHealth; // of 100 hit points, 10 a tick
    };
    const Case cases[] = {
        {"0.5 s of frames: no tick", 0.1f, 5, 0.4f},
        {"1.0 s of frames: one tick", 0.1f, 10, 0.3f},
        {"2.5 s of frames: two ticks", 0.1f, 25, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPart* part = Make(98);
        ASSERT_NE(part, nullptr);
        part->Damage(60.0f);
        ASSERT_TRUE(part->IsBurning()) << LogText();
        EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME);
        // The fire sits at the Perish row's offset, a child of the part.
        ASSERT_NE(part->GetFire(), nullptr);
        EXPECT_EQ(part->GetFire()->GetParent(), part);
        EXPECT_EQ(part->GetFireParticle(), 11);
        Frames(part, c.slice, c.frames);
        EXPECT_NEAR(part->GetHealth(), c.expectHealth, 1e-5f);
        EXPECT_TRUE(part->IsBurning()) << "the fire burns on";
    }
}

TEST_F(PartDamageTest, ExpiryDrawsOfExplodeComponent)
{
    struct Case {
        const char* name;
        int damageRow;
        float explode;
    };
    const Case cases[] = {
        {"ExplodeComponent 0: a random time in [0, 1)", 4, 0.0f},
        {"ExplodeComponent 30", 3, 30.0f},
        {"ExplodeComponent 100: at once", 5, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
            SCOPED_TRACE(seed);
            CPart* part = Make(95);
            ASSERT_NE(part, nullptr);
            std::unique_ptr<ImpactSource> source = SourceOf(c.damageRow);
            game::HitInfo hit(nullptr, nullptr, nullptr, source.get(), qlr::Vector3(0, 0, 0),
                              qlr::Vector3(1, 0, 0), qlr::Vector3(0, 0, 1), 100.0f, nullptr, 1, nullptr, false,
                              false, -1);
            SetRandomSeed(seed);
            const float r = 100.0f * float(RandomValue()) / 32768.0f;
            SetRandomSeed(seed);
            part->Hurt(hit, 1.0f);
            const float expect = c.explode < r ? (c.explode + r) * 0.01f : 0.0f;
            EXPECT_FLOAT_EQ(part->GetExpireTime(), expect);
            EXPECT_FLOAT_EQ(part->GetExpireElapsed(), 0.0f);
            EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME) << "the expiry timer runs";
            if (c.explode == 100.0f) {
                EXPECT_FLOAT_EQ(part->GetExpireTime(), 0.0f);
            }
            if (c.explode == 0.0f) {
                EXPECT_GE(part->GetExpireTime(), 0.0f);
                EXPECT_LT(part->GetExpireTime(), 1.0f);
            }
        }
    }
}

TEST_F(PartDamageTest, AHitWithoutASourceDrawsAgainstZeroAndARunningTimerEndsAtOnce)
{
    CPart* part = Make(95);
    ASSERT_NE(part, nullptr);
    SetRandomSeed(0);
    // Seed 0 gives 38 first.
    const float r = 100.0f * 38.0f / 32768.0f;
    SetRandomSeed(0);
    part->Damage(100.0f);
    EXPECT_FLOAT_EQ(part->GetExpireTime(), r * 0.01f);

    CPart* timed = Make(95);
    ASSERT_NE(timed, nullptr);
    timed->SetExpire(20.0f);
    Frames(timed, 0.5f, 1);
    timed->Damage(100.0f);
    EXPECT_FLOAT_EQ(timed->GetExpireTime(), 0.0f);
    EXPECT_FLOAT_EQ(timed->GetExpireElapsed(), 0.0f);
}

TEST_F(PartDamageTest, DestroyRequestsWhileOneWaitsAreDropped)
{
    CPart* part = Make(95);
    ASSERT_NE(part, nullptr);
    part->ScheduleDestroy();
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_DESTROYED);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    part->ScheduleDestroy();
    part->SchedulePerish(qlr::Vector3(0, 0, 1), qlr::Vector3(0, 0, 0));
    part->ScheduleFall(qlr::Vector3(1, 0, 0));
    EXPECT_EQ(game.deferred.GetCallCount(), 1u) << "destroy, perish and fall share the part's exclusive key";
    game.deferred.Execute();
    EXPECT_TRUE(part->IsDeactivated()) << "one removal ran";
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}

TEST_F(PartDamageTest, TheRemovalDeactivatesAPlacedPartAndDeletesARunTimePart)
{
    game.preloadedModel = &plate;
    CPart* placed = Make(95, " id \"41\"\n flags \"1\"\n");
    // Made at run time: no source, no identifier.
    world->SetCurrent();
    auto* spawned = dynamic_cast<CPart*>(manager->CreateEntity(world, nullptr, qlr::CStr("Component")));
    ASSERT_TRUE(placed && spawned);
    made.push_back(spawned);
    spawned->SetPartFlags(CPart::EPART_WEIGHT | CPart::EPART_EXPIRES);
    spawned->InitFromComponent(95);
    spawned->CreatePhysicsBody(40.0f, false, 4u);
    ASSERT_NE(placed->GetID(), 0u);
    ASSERT_EQ(spawned->GetID(), 0u);
    ASSERT_NE(placed->GetPhysics(), nullptr);
    for (CPart* part : {placed, spawned}) {
        part->Damage(100.0f);
        // The expiry runs out in frames, then the removal.
        Frames(part, 0.1f, 15);
    }
    EXPECT_FALSE(placed->IsDeleted());
    EXPECT_TRUE(placed->IsDeactivated());
    EXPECT_EQ(placed->GetPhysics(), nullptr);
    EXPECT_FALSE(placed->IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_TRUE(spawned->IsDeleted());
}

TEST_F(PartDamageTest, RelicsLeaveTheWreckModelWithAFreshLooseBody)
{
    game.preloadedModel = &plate;
    CPart* part = Make(99, " flags \"1\"\n");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetPhysics(), nullptr);
    physics.calls.clear();
    part->ScheduleDestroy();
    game.deferred.Execute();
    EXPECT_FALSE(part->IsDeleted());
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_ALTMODEL);
    EXPECT_FALSE(part->GetPartFlags() & CPart::EPART_REMOVEBODY) << "cleared with the old body";
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_DESTROYED);
    // The old body went and a new active one came in layer 0x400.
    EXPECT_EQ(physics.calls, std::vector<std::string>({"destroy", "static 1024"}));
    ASSERT_NE(part->GetPhysics(), nullptr);
    EXPECT_TRUE(part->GetPhysics()->IsActive());
    EXPECT_FALSE(part->IsBurning()) << "a relic does not burn";
    EXPECT_FLOAT_EQ(part->GetExpireTime(), -1.0f);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_FRAME);
}

TEST_F(PartDamageTest, APerishWithoutADirectionThrowsIntoThePositiveOctant)
{
    game.preloadedModel = &plate;
    for (std::uint32_t seed : {0u, 9u, 77u}) {
        SCOPED_TRACE(seed);
        CPart* part = Make(100, " flags \"3\"\n");
        ASSERT_NE(part, nullptr);
        auto* body = dynamic_cast<part_test::RecordedBody*>(part->GetPhysics());
        ASSERT_NE(body, nullptr);
        SetRandomSeed(seed);
        part->Perish(qlr::Vector3(0, 0, 0), qlr::Vector3(0, 0, 0));
        ASSERT_EQ(body->impulses.size(), 1u);
        const qlr::Vector3 v = body->impulses[0];
        EXPECT_GT(v.x, 0.0f);
        EXPECT_GT(v.y, 0.0f);
        EXPECT_GT(v.z, 0.0f);
        // The cap: mass x 30 x the smallest corner (16), times DebrisVelocity.
        EXPECT_LE(v.Length(), 50.0f * 30.0f * 16.0f * 0.5f * 1.0001f);
        ASSERT_EQ(body->impulsesAt.size(), 1u);
        EXPECT_TRUE(std::isfinite(body->impulsesAt[0].Length()));
        EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_ALTMODEL);
    }
}

TEST_F(PartDamageTest, APerishWithRemoveBodyGetsAFreshActiveBodyInLayer0x400)
{
    game.preloadedModel = &plate;
    CPart* part = Make(95, " flags \"1\"\n");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetPhysics(), nullptr);
    // Every body made clears the bit: it is set on the body there is.
    EXPECT_FALSE(part->GetPartFlags() & CPart::EPART_REMOVEBODY);
    part->SetPartFlags(CPart::EPART_REMOVEBODY);
    physics.calls.clear();
    part->Perish(qlr::Vector3(0, 0, 1), qlr::Vector3(0, 0, 0));
    EXPECT_EQ(physics.calls, std::vector<std::string>({"destroy", "static 1024"}));
    ASSERT_NE(part->GetPhysics(), nullptr);
    EXPECT_TRUE(part->GetPhysics()->IsActive());
    EXPECT_FALSE(part->GetPartFlags() & CPart::EPART_REMOVEBODY);
}

} // namespace
