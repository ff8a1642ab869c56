// The shield generator at a fixed frame of 1/60 s: what hits take of its
// charge and what its holder hears of them, the falling count of
// recharges, recharging after the quiet time (at once for a row without
// recharge time), the brief show after a hit, a building's shield in the
// AI's way while it is up, the bubble's damage to at most 16 hostile
// owners, the hit placed on the bubble, and its save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "AILib/EntityObstacleShape.h"
#include "AILib/SphereObstacleShape.h"
#include "ZeveDed/AI/AIPartObstacles.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "recording_worker.h"
#include "item_bench.h"
#include "standins/qlr_clipmodelstandin.h"
#include "support/memory_save.h"
#include "world/qlr_world.h"

using namespace item_test;
using game::Shield;

namespace {

constexpr double kShieldFrame = 1.0 / 60.0;

class ShieldTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        world->UpdateTimer(kShieldFrame, 0.0);
    }
    // A shield of the Item row held by the holder (set before the row, as
    // the holder's equipment does); null when none is made.
    Shield* MakeShield(int item) { return MakeShield(item, &holder); }
    Shield* MakeShield(int item, FakeHolder* by)
    {
        auto* shield = Make<Shield>("Shield");
        if (!shield)
            return nullptr;
        if (by) {
            shield->SetOwner(by);
            shield->SetOwnerPlayer(by->owner);
        }
        shield->SetItem(item, true);
        return shield;
    }
    static game::HitInfo HitFrom(const qlr::Vector3& position)
    {
        game::HitInfo hit(0.0f, false);
        hit.position = position;
        hit.direction = qlr::Vector3(1.0f, 0.0f, 0.0f);
        return hit;
    }
    static void Frames(Shield& shield, int count)
    {
        for (int i = 0; i < count; ++i)
            shield.Simulate(false);
    }
    std::vector<unsigned char> Write(Shield& shield)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { shield.Serialize(out); }));
        return save.Bytes();
    }
    bool Read(Shield& shield, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            shield.Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }

    // The offset of the first byte that differs; -1 for the same bytes.
    static long FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return long(i);
        return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
    }
    // The float's bytes (in either order) replaced once by another's.
    static bool ReplaceFloat(std::vector<unsigned char>& bytes, float from, float to)
    {
        unsigned char a[4], b[4];
        std::memcpy(a, &from, 4);
        std::memcpy(b, &to, 4);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
                if (std::memcmp(bytes.data() + i, a, 4) == 0) {
                    std::memcpy(bytes.data() + i, b, 4);
                    return true;
                }
            std::swap(a[0], a[3]);
            std::swap(a[1], a[2]);
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
        return false;
    }

    FakeHolder holder;
};

TEST_F(ShieldTest, AHitTakesItsShareOfTheHitPointsAndNeverTakesTheShieldDown)
{
    struct Case {
        float share; // of the 100 hit points
        float charge;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0.2f, 0.8f, {"hurt 1 0.8"}},
        {0.5f, 0.5f, {"hurt 1 0.5"}},
        // More than is left empties the shield, not below 0: one of its
        // three recharges is spent.
        {1.5f, 0.0f, {"down 2", "hurt 1 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        holder.shieldEvents.clear();
        Shield* shield = MakeShield(950);
        ASSERT_NE(shield, nullptr) << LogText();
        ASSERT_TRUE(shield->HasShieldFlag(Shield::SHIELD_UP));
        EXPECT_FLOAT_EQ(shield->GetHealth(), 1.0f);
        shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 0.25f, c.share * 100.0f);
        EXPECT_NEAR(shield->GetHealth(), c.charge, 1e-6f);
        EXPECT_EQ(holder.shieldEvents, c.events);
        EXPECT_FLOAT_EQ(shield->GetShutdownTimer(), 1.0f);
        EXPECT_TRUE(shield->HasShieldFlag(Shield::SHIELD_UP)) << "only the holder's natives take it down";
    }
}

TEST_F(ShieldTest, TheEventIdleTimeSilencesHurtsUntilItRunsOut)
{
    Shield* shield = MakeShield(950);
    ASSERT_NE(shield, nullptr);
    shield->SetEventIdle(0.25f);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 10.0f);
    EXPECT_TRUE(holder.shieldEvents.empty());
    Frames(*shield, 10);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 10.0f);
    EXPECT_TRUE(holder.shieldEvents.empty()) << "idle for another 5 frames";
    Frames(*shield, 6);
    EXPECT_EQ(shield->GetEventIdle(), 0.0f);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 10.0f);
    EXPECT_EQ(holder.shieldEvents, std::vector<std::string>{"hurt 0.8 0.7"});
}

TEST_F(ShieldTest, EachEmptyingAfterAQuietTimeCountsARechargeDownToNone)
{
    Shield* shield = MakeShield(955);
    ASSERT_NE(shield, nullptr);
    ASSERT_EQ(shield->GetRechargeCount(), 2);
    for (int round = 0; round < 3; ++round) {
        shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 150.0f);
        // A second hit while the shutdown timer runs counts nothing.
        shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 150.0f);
        // 1 s of quiet, then 2 s to fill up.
        Frames(*shield, 200);
        EXPECT_FLOAT_EQ(shield->GetHealth(), 1.0f) << round;
    }
    EXPECT_EQ(shield->GetRechargeCount(), 0);
    EXPECT_EQ(holder.shieldEvents,
              (std::vector<std::string>{"down 1", "hurt 1 0", "hurt 0 0", "regenerated", "down 0", "hurt 1 0",
                                        "hurt 0 0", "regenerated", "hurt 1 0", "hurt 0 0", "regenerated"}));
}

// The log tells each hit absorbed, each emptying that counts a recharge
// and each regeneration, by the holder's name.
TEST_F(ShieldTest, TheLogTellsEachAbsorbedHitEachEmptyingAndEachRegeneration)
{
    Shield* shield = MakeShield(955);
    ASSERT_NE(shield, nullptr);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 30.0f);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 150.0f);
    Frames(*shield, 200);
    const std::string log = LogText();
    const auto count = [&](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Shield of an unnamed holder: absorbed 30.0, charge 1.00 to 0.70"), 1u) << log;
    EXPECT_EQ(count("Shield of an unnamed holder: absorbed 150.0, charge 0.70 to 0.00"), 1u) << log;
    EXPECT_EQ(count("Shield of an unnamed holder: down, 1 recharges left"), 0u) << "the timer ran: no count";
    EXPECT_EQ(count("Shield of an unnamed holder: regenerated"), 1u) << log;
    // Emptied after a quiet time, it counts a recharge down.
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 150.0f);
    EXPECT_NE(LogText().find("Shield of an unnamed holder: down, 1 recharges left"), std::string::npos)
        << LogText();
}

TEST_F(ShieldTest, RechargingStartsAfterTheShutdownTimeAndEndsRegenerated)
{
    Shield* shield = MakeShield(950);
    ASSERT_NE(shield, nullptr);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 50.0f);
    holder.shieldEvents.clear();
    Frames(*shield, 30);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 0.5f) << "still quiet for 0.5 s";
    EXPECT_NEAR(shield->GetShutdownTimer(), 0.5f, 1e-4f);
    Frames(*shield, 40);
    // Quiet after 60 frames, then half a charge a second.
    EXPECT_GT(shield->GetHealth(), 0.5f);
    EXPECT_LT(shield->GetHealth(), 0.6f);
    // A hit of nothing leaves the timer run out; a hit restarts it.
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 0.0f);
    EXPECT_EQ(shield->GetShutdownTimer(), 0.0f);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(shield->GetShutdownTimer(), 1.0f);
    const float hitAt = shield->GetHealth();
    Frames(*shield, 59);
    EXPECT_FLOAT_EQ(shield->GetHealth(), hitAt);
    Frames(*shield, 150);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 1.0f);
    ASSERT_EQ(holder.shieldEvents.size(), 3u);
    EXPECT_EQ(holder.shieldEvents.back(), "regenerated");
    // A full shield does not recharge again.
    Frames(*shield, 10);
    EXPECT_EQ(holder.shieldEvents.size(), 3u);
}

TEST_F(ShieldTest, ARowWithoutRechargeTimeFillsTheShieldOnItsFirstRechargeStep)
{
    Shield* shield = MakeShield(952);
    ASSERT_NE(shield, nullptr);
    shield->SetShutdownTime(0.0f);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 150.0f);
    ASSERT_EQ(shield->GetHealth(), 0.0f);
    // Even a frame of no time fills it (0 x infinity would be no number).
    world->UpdateTimer(0.0, 0.0);
    shield->Simulate(false);
    EXPECT_EQ(shield->GetHealth(), 1.0f);
    EXPECT_EQ(holder.shieldEvents.back(), "regenerated");
    // Its save record keeps the infinite rate.
    Shield* copy = MakeShield(950);
    ASSERT_NE(copy, nullptr);
    const std::vector<unsigned char> bytes = Write(*shield);
    ASSERT_TRUE(Read(*copy, bytes)) << LogText();
    EXPECT_TRUE(std::isinf(copy->GetRechargeRate()));
}

TEST_F(ShieldTest, AShieldOfRechargeCountZeroOrWithoutEquipmentStartsDown)
{
    Shield* none = MakeShield(953);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->HasShieldFlag(Shield::SHIELD_UP));
    EXPECT_EQ(none->GetHealth(), 0.0f);
    EXPECT_FALSE(none->IsFlagSet(qlr::TFL_VISIBLE));
    // A row without an Equipment row: no model and zero values.
    Shield* bare = MakeShield(905);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetEquipment(), nullptr);
    EXPECT_EQ(bare->GetHitPoints(), 0.0f);
    EXPECT_EQ(bare->GetRadius(), 0.0f);
    // Brought up by the holder's natives, and down again.
    none->SetShieldHitPoints(40.0f);
    EXPECT_TRUE(none->HasShieldFlag(Shield::SHIELD_UP));
    EXPECT_FLOAT_EQ(none->GetHealth(), 1.0f);
    none->SetShieldHitPoints(0.0f);
    EXPECT_FALSE(none->HasShieldFlag(Shield::SHIELD_UP));
    EXPECT_EQ(none->GetHealth(), 0.0f);
}

TEST_F(ShieldTest, AShieldThatShowsOnHitsIsSeenForHalfASecondAfterEach)
{
    Shield* shield = MakeShield(951);
    ASSERT_NE(shield, nullptr);
    Frames(*shield, 1);
    EXPECT_FALSE(shield->IsFlagSet(qlr::TFL_VISIBLE)) << "hidden until hit";
    EXPECT_FALSE(shield->HasShieldFlag(Shield::SHIELD_VISIBLE));
    for (int hit = 0; hit < 2; ++hit) {
        SCOPED_TRACE(hit);
        shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 5.0f);
        EXPECT_EQ(shield->GetFlash(), 0.0f);
        Frames(*shield, 1);
        EXPECT_TRUE(shield->IsFlagSet(qlr::TFL_VISIBLE));
        EXPECT_TRUE(shield->IsFlagSet(qlr::TFL_ACTIVE));
        Frames(*shield, 27);
        EXPECT_TRUE(shield->IsFlagSet(qlr::TFL_VISIBLE)) << "28 frames: not yet half a second";
        Frames(*shield, 4);
        EXPECT_FALSE(shield->IsFlagSet(qlr::TFL_VISIBLE));
        EXPECT_FALSE(shield->HasShieldFlag(Shield::SHIELD_VISIBLE));
    }
    // A plain shield is shown while it is up.
    Shield* plain = MakeShield(950);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsFlagSet(qlr::TFL_VISIBLE));
    Frames(*plain, 40);
    EXPECT_TRUE(plain->IsFlagSet(qlr::TFL_VISIBLE));
}

TEST_F(ShieldTest, ABuildingsShieldStandsInTheAIsWayWhileUp)
{
    AIPartObstacles obstacles;
    game::PartObstacles::Install(&obstacles);
    ai_test::WorldAI ai(world);
    NamedMesh mesh("bubble");
    mesh.SetBoundingBox(qlr::AAB(-80.0f, -50.0f, -10.0f, 80.0f, 50.0f, 70.0f), 100.0f);
    game.preloadedModel = &mesh;

    // A unit's shield never registers.
    Shield* carried = MakeShield(950);
    ASSERT_NE(carried, nullptr);
    EXPECT_FALSE(carried->IsRegistered());
    EXPECT_TRUE(ai.log.empty());

    FakeHolder building;
    building.building = true;
    Shield* shield = MakeShield(950, &building);
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(shield->GetVObject(), nullptr);
    EXPECT_TRUE(shield->IsRegistered());
    EXPECT_EQ(ai.log, (std::vector<std::string>{"add sphere", "blocking on sphere", "add entity"}));
    // The bubble: a sphere of half the width of the model's box at the
    // shield, switched on; the blocker: the shield's own body.
    const auto* bubble = dynamic_cast<const game::ShapeObstacle*>(shield->GetBubbleObstacle());
    ASSERT_NE(bubble, nullptr);
    const auto* sphere = dynamic_cast<const SphereObstacleShape*>(&bubble->GetShape());
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 80.0f);
    EXPECT_EQ(sphere->GetCentre(), shield->GetOrigin());
    EXPECT_TRUE(sphere->IsActive());
    EXPECT_TRUE(sphere->IsBlocking());
    EXPECT_FALSE(sphere->IsFree(shield->GetOrigin() + qlr::Vector3(79.0f, 0.0f, 0.0f), nullptr));
    EXPECT_TRUE(sphere->IsFree(shield->GetOrigin() + qlr::Vector3(81.0f, 0.0f, 0.0f), nullptr));
    const auto* blocker = dynamic_cast<const game::ShapeObstacle*>(shield->GetNavBlocker());
    ASSERT_NE(blocker, nullptr);
    EXPECT_NE(dynamic_cast<const EntityObstacleShape*>(&blocker->GetShape()), nullptr);
    ASSERT_NE(blocker->GetEntity(), nullptr);
    EXPECT_EQ(blocker->GetEntity()->GetSerial(), shield->GetSerial());
    EXPECT_TRUE(bubble->IsRegistered() && blocker->IsRegistered());

    // Emptied by hits it stays in the way; taken down it leaves.
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 500.0f);
    EXPECT_TRUE(shield->IsRegistered());
    shield->SetShieldHitPoints(0.0f);
    EXPECT_FALSE(shield->IsRegistered());
    EXPECT_EQ(shield->GetBubbleObstacle(), nullptr);
    EXPECT_EQ(shield->GetNavBlocker(), nullptr);
    EXPECT_EQ(ai.worker->held, 0);
    EXPECT_FALSE(shield->GetEventMask() & qlr::EV_FRAME);
    // Up again: registered anew.
    shield->SetShieldHitPoints(100.0f);
    EXPECT_TRUE(shield->IsRegistered());
    EXPECT_EQ(ai.worker->held, 2);

    // A building's equipment gives the row before the holder: the shield
    // registers when the building takes it.
    Shield* equipped = MakeShield(950, nullptr);
    ASSERT_NE(equipped, nullptr);
    EXPECT_FALSE(equipped->IsRegistered());
    equipped->SetOwner(&building);
    EXPECT_TRUE(equipped->IsRegistered());
    EXPECT_EQ(ai.worker->held, 4);

    // The shields that go take their shapes off the worker.
    DeleteParts();
    EXPECT_EQ(ai.worker->held, 0);
    game::PartObstacles::Install(nullptr);
}

// An owner inside the bubble: an item holder of a side, boxed by a model,
// that notes the damage it takes.
class ShieldVictim : public FakeHolder {
public:
    int Damage(float amount, game::GameEntity*) override
    {
        taken.push_back(amount);
        return 0;
    }
    std::vector<float> taken;
};

TEST_F(ShieldTest, TheBubbleDamagesAtMostSixteenHostileOwnersAFrame)
{
    auto* arena = new qlr::World();
    arena->Create(qlr::CStr("bubble"), qlr::AAB(-1024, -1024, -1024, 1024, 1024, 1024), qlr::Vector3(64, 64, 64),
                  0xFFFFFF, nullptr, 0, false);
    arena->SetCurrent();
    arena->UpdateTimer(kShieldFrame, 0.0);
    qlr::ClipModelStandIn box(qlr::AAB(-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f));
    std::vector<std::unique_ptr<ShieldVictim>> victims;
    auto place = [&](const qlr::Vector3& at, game::UnitOwner* side) {
        victims.push_back(std::make_unique<ShieldVictim>());
        ShieldVictim* v = victims.back().get();
        v->owner = side;
        v->SetOrigin(at);
        v->SetObject(&box, "box");
        v->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
        v->Update();
        return v;
    };
    // Twenty hostile owners inside, a friendly one and a deactivated
    // hostile one nearest of all, and a hostile one outside.
    ShieldVictim* friendly = place(qlr::Vector3(1.0f, 0.0f, 0.0f), game.players[1].get());
    ShieldVictim* resting = place(qlr::Vector3(0.0f, 1.0f, 0.0f), game.players[2].get());
    resting->Deactivate();
    for (int i = 0; i < 20; ++i)
        place(qlr::Vector3(10.0f + 8.0f * float(i), 0.0f, 0.0f), game.players[2].get());
    ShieldVictim* outside = place(qlr::Vector3(0.0f, 400.0f, 0.0f), game.players[2].get());

    // The shield stands in the arena too.
    holder.owner = game.players[1].get();
    auto* shield = new Shield(nullptr, nullptr);
    shield->SetOwner(&holder);
    shield->SetOwnerPlayer(holder.owner);
    shield->SetItem(954, true);
    shield->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(shield->HasShieldFlag(Shield::SHIELD_DAMAGES_UNITS));
    shield->Simulate(false);
    shield->Simulate(false);

    std::size_t damaged = 0;
    for (std::size_t i = 2; i < 22; ++i) {
        const std::vector<float>& taken = victims[i]->taken;
        if (!taken.empty()) {
            ++damaged;
            // Once a frame, not scaled by the frame's time.
            EXPECT_EQ(taken, (std::vector<float>{5.0f, 5.0f}));
        }
        EXPECT_EQ(!taken.empty(), i < 18) << "the nearest 16, victim " << i;
    }
    EXPECT_EQ(damaged, 16u);
    EXPECT_TRUE(friendly->taken.empty());
    EXPECT_TRUE(resting->taken.empty());
    EXPECT_TRUE(outside->taken.empty());

    if (shield->GetWorld())
        shield->GetWorld()->RemoveEntity(shield);
    delete shield;
    for (auto& v : victims) {
        v->SetObject(nullptr, nullptr);
        arena->RemoveEntity(v.get());
    }
    victims.clear();
    world->SetCurrent();
    arena->Cleanup();
    arena->Release();
}

TEST_F(ShieldTest, AHitIsPlacedOnTheBubbleTowardItsShooter)
{
    Shield* shield = MakeShield(950);
    ASSERT_NE(shield, nullptr);
    shield->SetOrigin(qlr::Vector3(100.0f, 20.0f, 5.0f));
    game::HitInfo hit = HitFrom(qlr::Vector3(300.0f, 0.0f, 0.0f));
    hit.direction = qlr::Vector3(0.0f, -1.0f, 0.0f);
    shield->MoveHitOntoBubble(hit);
    EXPECT_EQ(hit.position, qlr::Vector3(100.0f, 84.0f, 5.0f));
    EXPECT_EQ(hit.surface, Shield::BUBBLE_SURFACE);
    EXPECT_EQ(hit.normal, qlr::Vector3(0.0f, 1.0f, 0.0f));
    // Its own hurt entry takes nothing.
    shield->Hurt(hit, 1.0f);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 1.0f);
}

TEST_F(ShieldTest, AnAdaptiveShieldTurnsTowardEachHit)
{
    Shield* shield = MakeShield(956);
    ASSERT_NE(shield, nullptr);
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 500.0f)), 1.0f, 1.0f);
    const qlr::Vector3 up = shield->GetAngles();
    shield->AbsorbHit(HitFrom(qlr::Vector3(500.0f, 0.0f, 32.0f)), 1.0f, 1.0f);
    EXPECT_NE(shield->GetAngles(), up) << "a hit from the side turns it away from a hit from above";
}

TEST_F(ShieldTest, ASavedShieldReadBackWritesTheSameBytes)
{
    // Held by none: the save names only what it stores.
    Shield* shield = MakeShield(951, nullptr);
    ASSERT_NE(shield, nullptr);
    shield->SetOwnerPlayer(game.players[2].get());
    shield->AbsorbHit(HitFrom(qlr::Vector3(0.0f, 0.0f, 0.0f)), 1.0f, 35.0f);
    Frames(*shield, 7);
    shield->SetEventIdle(0.75f);
    shield->SetRechargeCount(9);
    const std::vector<unsigned char> first = Write(*shield);

    Shield* copy = MakeShield(950, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(*copy, first)) << LogText();
    EXPECT_EQ(copy->GetItemTemplate()->ID, 951);
    EXPECT_NEAR(copy->GetHealth(), shield->GetHealth(), 0.0f);
    EXPECT_EQ(copy->GetRechargeCount(), 9) << "the row's count does not replace the saved one";
    EXPECT_EQ(copy->GetFlash(), shield->GetFlash());
    EXPECT_EQ(copy->GetShutdownTimer(), shield->GetShutdownTimer());
    EXPECT_EQ(copy->GetShieldFlags() & 0x7, shield->GetShieldFlags() & 0x7);
    EXPECT_EQ(FirstDifference(Write(*copy), first), -1);

    // A downed shield comes back down.
    shield->SetShieldHitPoints(0.0f);
    const std::vector<unsigned char> down = Write(*shield);
    Shield* other = MakeShield(950, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Read(*other, down));
    EXPECT_FALSE(other->HasShieldFlag(Shield::SHIELD_UP));
    EXPECT_EQ(FirstDifference(Write(*other), down), -1);

    // Cut short, or with a rate that is no number, the record is refused
    // and the shield keeps its state.
    std::vector<unsigned char> cut(first.begin(), first.begin() + 20);
    EXPECT_FALSE(Read(*other, cut));
    EXPECT_EQ(FirstDifference(Write(*other), down), -1);
    shield->SetRechargeRate(12345.5f);
    std::vector<unsigned char> bad = Write(*shield);
    ASSERT_TRUE(ReplaceFloat(bad, 12345.5f, std::nanf("")));
    EXPECT_FALSE(Read(*other, bad));
    EXPECT_EQ(FirstDifference(Write(*other), down), -1);
}

} // namespace
