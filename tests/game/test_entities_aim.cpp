// How an interactive entity aims: the ballistic solution with its shared
// spread, the heads-up target's traces and near-target factor, the focus,
// the aim item and matrix, and the map placement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "interactive_bench.h"
#include "math/qlr_random.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

class AimTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        game::InteractiveEntity::ResetBallisticSpread();
        game::InteractiveEntity::s_nearTargetFactor = 1.0f;
        qlr::SetRandomState(12345);
    }
    void TearDown() override
    {
        game::InteractiveEntity::ResetBallisticSpread();
        game::InteractiveEntity::s_nearTargetFactor = 1.0f;
        InteractiveTest::TearDown();
    }
    // An entity with a rack whose current item is the active weapon 506.
    std::unique_ptr<BenchInteractive> Armed()
    {
        auto entity = FromKeys("");
        entity->AddEquipmentByTemplate(506, true);
        EXPECT_NE(entity->GetRack(), nullptr);
        game::Item* item = entity->GetRack()->GetItems().front();
        entity->GetRack()->m_current = item;
        game::EquipmentRack::SetActive(item, true);
        return entity;
    }
    static game::Weapon* WeaponOf(const game::InteractiveEntity& entity)
    {
        return dynamic_cast<game::Weapon*>(entity.GetCurrentItem());
    }
};

game::InteractiveSession::AimHit At(float x, game::GameEntity* entity = nullptr)
{
    game::InteractiveSession::AimHit hit;
    hit.position = qlr::Vector3(x, 0.0f, 0.0f);
    hit.entity = entity;
    return hit;
}

} // namespace

TEST_F(AimTest, TheBallisticSolutionTakesItsArcAndFallsBackTo45Degrees)
{
    auto gun = FromKeys("");
    const qlr::Vector3 muzzle(0.0f, 0.0f, 0.0f);
    // 100 m/s at a target 10 m away on level ground, no spread.
    const double v2 = 100.0 * 100.0;
    const double x = 10.0, g = 9.81;
    const double root = std::sqrt(v2 * v2 - g * g * x * x);
    const float low = float(std::atan((v2 - root) / (g * x)) * 180.0 / M_PI);
    const float high = float(std::atan((v2 + root) / (g * x)) * 180.0 / M_PI);
    qlr::Vector3 target(320.0f, 0.0f, 0.0f);
    EXPECT_NEAR(gun->ComputeBallisticAim(target, muzzle, muzzle, 1.0f, 100.0f, 0.0f), low, 1e-3f);
    // The target becomes the point 640 out along the aim, over the
    // unshifted target's heading.
    EXPECT_NEAR(target.Length(), 640.0f, 1e-2f);
    EXPECT_GT(target.x, 0.0f);
    EXPECT_NEAR(target.y, 0.0f, 1e-3f);
    gun->EnableHighBallistic(true);
    target = qlr::Vector3(320.0f, 0.0f, 0.0f);
    EXPECT_NEAR(gun->ComputeBallisticAim(target, muzzle, muzzle, 1.0f, 100.0f, 0.0f), high, 1e-3f);
    EXPECT_TRUE(gun->HighBallisticEnabled());

    // Out of reach: 45 degrees, nothing undefined.
    target = qlr::Vector3(320000.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(gun->ComputeBallisticAim(target, muzzle, muzzle, 1.0f, 10.0f, 0.0f), 45.0f);
    EXPECT_TRUE(std::isfinite(target.x) && std::isfinite(target.z));
    EXPECT_NEAR(target.Length(), 640.0f, 1e-2f);
    EXPECT_GT(target.z, 0.0f);
    // Straight above (no horizontal distance): 45 degrees too.
    target = qlr::Vector3(0.0f, 0.0f, 320.0f);
    EXPECT_FLOAT_EQ(gun->ComputeBallisticAim(target, muzzle, muzzle, 1.0f, 100.0f, 0.0f), 45.0f);
}

TEST_F(AimTest, TheSpreadIsSharedByEveryEntityFor1500Milliseconds)
{
    auto first = FromKeys("");
    auto second = FromKeys("");
    const qlr::Vector3 muzzle(0.0f, 0.0f, 0.0f);
    auto aim = [&](game::InteractiveEntity& entity) {
        qlr::Vector3 target(3200.0f, 0.0f, 0.0f);
        return entity.ComputeBallisticAim(target, muzzle, muzzle, 1.0f, 200.0f, 2.0f);
    };
    world->UpdateTimer(0.0, 1000.0);
    const float one = aim(*first);
    world->UpdateTimer(0.0, 2400.0);
    EXPECT_EQ(aim(*second), one) << "another entity within 1500 ms";
    world->UpdateTimer(0.0, 2501.0);
    EXPECT_NE(aim(*second), one) << "drawn again after 1500 ms";
}

TEST_F(AimTest, TheThirdTraceSetsTheAimTargetAndTheNearTargetFactor)
{
    struct Case {
        bool character;
        float wall;
        float factor;
        bool muzzleRay;
    };
    const Case cases[] = {
        {true, 50.0f, 0.25f, true},    // a character at a wall 50 away
        {true, 30.0f, 0.0f, true},     // nearer than 40: no spread
        {false, 100.0f, 1.0f, true},   // a vehicle's threshold is 320
        {false, 400.0f, 1.0f, false},  // beyond it: the hit point, 16 further
        {true, -1.0f, 1.0f, true},     // nothing hit
    };
    for (const Case& c : cases) {
        auto unit = Armed();
        game::Weapon* item = WeaponOf(*unit);
        ASSERT_NE(item, nullptr);
        unit->m_stateBits = std::uint8_t(c.character ? (unit->m_stateBits | game::InteractiveEntity::CharacterBit)
                                                     : (unit->m_stateBits & ~game::InteractiveEntity::CharacterBit));
        game.localUnit = unit.get();
        game.traces.clear();
        game.traces.push_back({false, {}});
        game.traces.push_back({c.wall > 0.0f, At(c.wall)});
        unit->UpdateHUDTarget();
        EXPECT_FLOAT_EQ(unit->GetAimSpreadFactor(), c.factor) << c.wall;
        const qlr::Vector3 expected = c.muzzleRay ? qlr::Vector3(32000.0f, 0.0f, 0.0f) : At(c.wall + 16.0f).position;
        EXPECT_NEAR((item->GetTargetPoint() - expected).Length(), 0.0f, 1e-2f) << c.wall;
        ASSERT_NE(identity::SerialOf(item), 0u);
        EXPECT_EQ(identity::SerialOf(unit->GetAimItem()), identity::SerialOf(item));
        ASSERT_EQ(game.traceLines.size() % 2, 0u);
        const float start = c.character ? 8.0f : 64.0f;
        EXPECT_NEAR(game.traceLines.back().first.x, start, 1e-3f) << "the traces start ahead of the eye";
        game.localUnit = nullptr;
    }
    // A tilted entity aims with no spread.
    auto tilted = FromKeys("");
    tilted->SetAngles(0.0f, 0.0f, 90.0f);
    EXPECT_FLOAT_EQ(tilted->GetAimSpreadFactor(), 0.0f);
}

// The aim item is let go of when it goes, also when another item is made
// since (the scripts' pool may hand out its memory again).
TEST_F(AimTest, AnItemMadeWhereTheAimItemLayIsNoAimItem)
{
    auto unit = FromKeys("");
    game::GearAncestor* old = MakeItem(501);
    ASSERT_NE(old, nullptr);
    unit->SetAimItem(old);
    ASSERT_NE(unit->GetAimItem(), nullptr);
    EXPECT_EQ(unit->GetAimItem()->GetTemplateId(), 501);
    old->Delete();
    EXPECT_EQ(unit->GetAimItem(), nullptr);
    game::GearAncestor* next = MakeItem(502);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(unit->GetAimItem(), nullptr);
    next->Delete();
}

// The heads-up aim of the local player's unit turns its weapon along the
// camera's view: eased by min(10 dt, 1) of the way, held within the
// mount's 30 degrees either way, 10 down and 20 up, out of its arc while
// the view lies beyond them.
TEST_F(AimTest, TheHeadsUpAimTurnsARealWeaponWithinItsMountsLimits)
{
    auto unit = FromKeys("");
    auto* weapon = dynamic_cast<game::Weapon*>(unit->Equip(1, 506, true));
    ASSERT_NE(weapon, nullptr);
    unit->GetRack()->m_current = weapon;
    game::EquipmentRack::SetActive(weapon, true);
    auto camera = FromKeys("");
    game.controlledEntity = camera.get();
    game.localUnit = unit.get();
    const struct {
        float bearing; // of the view, degrees
        float rise;    // of the view per unit of its level length
        float slice;   // of the world's clock, seconds
        float yaw, pitch;
        bool outOfArc;
    } steps[] = {
        {90.0f, 0.0f, 0.05f, 15.0f, 0.0f, true},  // half of the way to the limit
        {90.0f, 0.0f, 0.05f, 22.5f, 0.0f, true},
        {90.0f, 0.0f, 0.1f, 30.0f, 0.0f, true},   // a whole step lands on it
        {20.0f, 0.0f, 0.1f, 20.0f, 0.0f, false},  // within the arc: on the view
        {-60.0f, 0.0f, 0.2f, -30.0f, 0.0f, true}, // the other limit, the shorter way
        {0.0f, 1.0f, 0.1f, 0.0f, -10.0f, false},  // 45 degrees up: the least elevation
        {0.0f, -1.0f, 0.1f, 0.0f, 20.0f, false},  // 45 degrees down: the most
    };
    double clock = 1000.0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.bearing << " " << step.rise << " " << step.slice);
        clock += 100.0;
        world->UpdateTimer(step.slice, clock);
        // The aim runs along the view with its vertical turned over.
        const float r = step.bearing * 3.14159265f / 180.0f;
        qlr::Matrix43 view(true);
        view.m[0] = qlr::Vector3(std::cos(r), std::sin(r), -step.rise).Normalized();
        camera->SetMatrix(view);
        game.traces.clear();
        unit->UpdateHUDTarget();
        EXPECT_NEAR(weapon->GetYaw(), step.yaw, 1e-3f);
        EXPECT_NEAR(weapon->GetPitch(), step.pitch, 1e-3f);
        EXPECT_EQ(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC), step.outOfArc);
    }
    game.localUnit = nullptr;
    game.controlledEntity = nullptr;
}

TEST_F(AimTest, TheHeadsUpDisplayShowsTheRangeOrTheLock)
{
    auto unit = Armed();
    game.localUnit = unit.get();
    // Not the current unit: nothing.
    game.localUnit = nullptr;
    unit->UpdateHUDTarget();
    EXPECT_TRUE(game.hudRanges.empty());
    game.localUnit = unit.get();
    unit->UpdateHUDTarget();
    EXPECT_EQ(game.hudRanges, std::vector<float>{32000.0f}) << "nothing hit";
    EXPECT_EQ(identity::SerialsOf(game.followed), identity::SerialsOf({unit.get()}));
    game.traces.push_back({true, At(900.0f)});
    unit->UpdateHUDTarget();
    EXPECT_FLOAT_EQ(game.hudRanges.back(), 900.0f);
    auto enemy = FromKeys("");
    game.lockTarget = enemy.get();
    unit->UpdateHUDTarget();
    ASSERT_EQ(game.hudLocks.size(), 1u);
    EXPECT_EQ(identity::SerialOf(game.hudLocks[0].first), identity::SerialOf(enemy.get()));
    game.localUnit = nullptr;
    game.lockTarget = nullptr;
}

TEST_F(AimTest, TheAimItemGivesTheMatrixLockOverAimAndZoom)
{
    auto unit = Armed();
    game::Weapon* item = WeaponOf(*unit);
    ASSERT_NE(item, nullptr);
    item->SetOrigin(1.0f, 2.0f, 3.0f);
    unit->SetOrigin(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(unit->GetAimMatrix().m[3], unit->IGetMatrix().m[3]) << "no ammunition";
    item->SetAmmo(1);
    EXPECT_EQ(unit->GetAimMatrix().m[3], qlr::Vector3(1.0f, 2.0f, 3.0f)) << "the weapon's frame";
    EXPECT_FALSE(unit->IsAimItemLocked()) << "a weapon that does not home locks nothing";
    game::EquipmentRack::SetActive(item, false);
    EXPECT_EQ(unit->GetAimMatrix().m[3], unit->IGetMatrix().m[3]) << "an inactive item is not usable";
    game::EquipmentRack::SetActive(item, true);

    // Focus: no item zooms, so the camera keeps its own zoom; a focus on
    // the zoom the camera has already is reported.
    game.cameraZoom = 0.0f;
    unit->FocusOn(true);
    EXPECT_FLOAT_EQ(game.cameraZoom, 0.0f) << "no camera";
    game.hasCamera = true;
    game.localUnit = unit.get();
    unit->FocusOn(true);
    EXPECT_FLOAT_EQ(game.cameraZoom, 0.0f);
    unit->ToggleFocus(true);
    EXPECT_FLOAT_EQ(game.cameraZoom, 0.0f);
    EXPECT_EQ(game.events, (std::vector<std::string>{"unit_focus"}));
    game.localUnit = nullptr;

    // Visibility without a marker.
    EXPECT_FALSE(unit->VisibleOnMap());
    EXPECT_FALSE(unit->VisibleOnRadar());
    EXPECT_FALSE(unit->VisibleOnHUD());
    EXPECT_FALSE(unit->WasDiscovered());
}

namespace {

// A holder whose only mount lies 2 m ahead, 1 m aside and half a metre up,
// with no bone its model has (it has none), and the weapon 506 for it.
class MountedWeaponTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        Store({{"Entity", {{617, {{"DefaultStyle", 11}}}}},
               {"EntityStyle", {{11, {{"Entity", 617}, {"BaseHP", 50.0f}}}}},
               {"MountPoint", {{72, {{"Bone", 3.0f}, {"HAMin", -180.0f}, {"HAMax", 180.0f}, {"VAMin", -90.0f},
                                     {"VAMax", 90.0f}, {"X", 2.0f}, {"Y", 1.0f}, {"Z", 0.5f}}}}},
               {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 72}}}}},
               {"Item", {{506, {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}}}}},
               {"Weapon", {{40, {}}}},
               {"WeaponData", {{41, {{"Ammo", 20}, {"Range", 100.0f}}}}},
               {"ItemMountPoint", {{1, {{"Item", 506}, {"MountPoint", 72}}}}}});
    }
    static qlr::Matrix43 Facing(float degrees, const qlr::Vector3& at)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        qlr::Matrix43 m(true);
        m.m[0] = qlr::Vector3(std::cos(r), std::sin(r), 0.0f);
        m.m[1] = qlr::Vector3(-std::sin(r), std::cos(r), 0.0f);
        m.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        m.m[3] = at;
        return m;
    }
};

// The equipped weapon is its holder's child at the mount's offset in the
// holder's frame and follows the holder as it moves and turns; aimed at a
// point straight ahead of the holder through the mount, it turns by nothing.
TEST_F(MountedWeaponTest, AnEquippedWeaponStandsAtItsMountAndFollowsItsHolder)
{
    auto holder = FromKeys("");
    ASSERT_NE(holder, nullptr);
    holder->SetMatrix(Facing(0.0f, qlr::Vector3(100.0f, 50.0f, 10.0f)));
    holder->Update();
    // Settled, as a world's frame leaves a holder that does not move.
    holder->ClearFlags(qlr::TFL_UPDATE);
    auto* weapon = dynamic_cast<game::Weapon*>(holder->Equip(0, 506, true));
    ASSERT_NE(weapon, nullptr) << LogText();
    EXPECT_EQ(identity::SerialOf(weapon->GetParent()), holder->GetSerial());
    const qlr::Vector3 mount(64.0f, 32.0f, 16.0f);
    const qlr::Vector3 equipped = holder->CoordToParent(mount);
    EXPECT_NEAR(weapon->GetOrigin().x, equipped.x, 1e-3f) << "at its mount as soon as it is equipped";
    EXPECT_NEAR(weapon->GetOrigin().y, equipped.y, 1e-3f);
    EXPECT_NEAR(weapon->GetOrigin().z, equipped.z, 1e-3f);
    const struct {
        float heading;
        qlr::Vector3 at;
    } placements[] = {
        {0.0f, qlr::Vector3(100.0f, 50.0f, 10.0f)},
        {90.0f, qlr::Vector3(-300.0f, 20.0f, 0.0f)},
        {-135.0f, qlr::Vector3(40.0f, -700.0f, 5.0f)},
    };
    for (const auto& placement : placements) {
        SCOPED_TRACE(placement.heading);
        holder->SetMatrix(Facing(placement.heading, placement.at));
        holder->Update();
        const qlr::Vector3 expected = holder->CoordToParent(mount);
        EXPECT_NEAR(weapon->GetOrigin().x, expected.x, 1e-3f);
        EXPECT_NEAR(weapon->GetOrigin().y, expected.y, 1e-3f);
        EXPECT_NEAR(weapon->GetOrigin().z, expected.z, 1e-3f);
        weapon->AimAt(holder->CoordToParent(mount + qlr::Vector3(2000.0f, 0.0f, 0.0f)), placement.heading, 1.0f,
                      false);
        float yaw = weapon->GetYaw();
        if (yaw > 180.0f)
            yaw -= 360.0f;
        EXPECT_NEAR(yaw, 0.0f, 0.01f);
        EXPECT_NEAR(weapon->GetPitch(), 0.0f, 0.01f);
    }
}

} // namespace
