// What the player sees of a unit and how its AI aims: the shake list, the
// orbiting default view with its blocking share, the view correction, the
// AI's weapon step and its ballistic aim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "datalib/generated/TemplateRecords.h"
#include "support/identity.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

class UnitViewTest : public UnitTest {
protected:
    std::unique_ptr<BenchUnit> ControlledUnit()
    {
        game.players[1]->local = true;
        auto unit = MakeUnit();
        game.localUnit = unit.get();
        return unit;
    }
    const CShakeTemplate* ShakeRow(int id) const { return store->GetShakeList()->GetById(id); }
};

TEST_F(UnitViewTest, AShakeReplacesTheOneOfItsPriorityAndOthersRunBeside)
{
    auto unit = ControlledUnit();
    unit->AddShake(1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 5);
    unit->GetShakes().at(5)->elapsed = 1.5f;
    unit->AddShake(4.0f, 0.5f, 6.0f, 0.0f, 0.0f, 5);
    ASSERT_EQ(unit->GetShakes().size(), 1u);
    const game::ShakeEntry& replaced = *unit->GetShakes().at(5);
    EXPECT_EQ(replaced.power, 4.0f);
    EXPECT_EQ(replaced.time, 0.5f);
    EXPECT_EQ(replaced.elapsed, 0.0f) << "its time restarts";
    EXPECT_TRUE(replaced.active);
    unit->AddShake(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 2);
    EXPECT_EQ(unit->GetShakes().size(), 2u);
    EXPECT_EQ(unit->GetShakes().begin()->first, 2) << "kept in priority order";
    // Ordered as unsigned keys: -1 after every other priority.
    unit->AddShake(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1);
    unit->AddShake(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0);
    std::vector<int> order;
    for (const auto& [priority, shake] : unit->GetShakes())
        order.push_back(shake->priority);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 5, -1}));
    EXPECT_TRUE(unit->GetShakes().at(-1)->IsAbove(*unit->GetShakes().at(5)));
    EXPECT_FALSE(unit->GetShakes().at(0)->IsAbove(*unit->GetShakes().at(2)));
    unit->ClearShakes();
    unit->AddShake(4.0f, 0.5f, 6.0f, 0.0f, 0.0f, 5);
    unit->AddShake(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 2);

    // The camera advances them; one that ran out goes at the next update.
    Tick(0.1f);
    for (int i = 0; i < 6; ++i)
        unit->UpdateShakes();
    EXPECT_EQ(Services().shakeHandovers, 6u);
    EXPECT_TRUE(Services().lastShakeControlled);
    unit->UpdateShakes();
    ASSERT_EQ(unit->GetShakes().size(), 1u);
    EXPECT_EQ(unit->GetShakes().begin()->first, 2);
    unit->ClearShakes();
    EXPECT_TRUE(unit->GetShakes().empty());
}

TEST_F(UnitViewTest, OnlyTheLocalPlayersControlledUnitTakesShakeRows)
{
    auto other = MakeUnit();
    other->ApplyShake(ShakeRow(71), 1.0f);
    EXPECT_TRUE(other->GetShakes().empty());
    auto unit = ControlledUnit();
    unit->ApplyShake(ShakeRow(71), 1.0f);
    ASSERT_EQ(unit->GetShakes().count(1), 1u);
    EXPECT_EQ(unit->GetShakes().at(1)->power, 2.0f) << "third person";
    CCameraTemplate firstPerson;
    firstPerson.Shake1st = true;
    unit->camera = &firstPerson;
    unit->ApplyShake(ShakeRow(71), 1.0f);
    EXPECT_EQ(unit->GetShakes().at(1)->power, 7.0f) << "first person";
    unit->ApplyShake(nullptr, 1.0f);
    EXPECT_EQ(unit->GetShakes().size(), 1u);
}

// The scripts play a camera shake by the name of its row: the local
// player's current unit takes it, whichever entity the script asks; a name
// no row has, or no current unit, shakes nothing.
class ScriptShakeTest : public UnitViewTest {
protected:
    std::string Script() const override
    {
        return "void QuakeGust(InteractiveEntity e)\n{\n    e.OnCustomCameraShake(\"SHAKE_GUST\", 0.5);\n}\n"
               "void QuakeNone(InteractiveEntity e)\n{\n    e.OnCustomCameraShake(\"SHAKE_NONE\", 0.5);\n}\n";
    }
};

TEST_F(ScriptShakeTest, AScriptPlaysACameraShakeByItsRowsName)
{
    Store(Tables(), {{"Shake", {{71, {{"Name", "SHAKE_GUST"}}}}}});
    Made caller = Character();
    ASSERT_TRUE(caller) << LogText();
    ASSERT_TRUE(Call("QuakeGust", *caller)) << LogText();
    auto unit = ControlledUnit();
    ASSERT_TRUE(Call("QuakeNone", *caller));
    EXPECT_TRUE(unit->GetShakes().empty()) << "no row of that name";
    ASSERT_TRUE(Call("QuakeGust", *caller));
    ASSERT_EQ(unit->GetShakes().count(1), 1u);
    EXPECT_EQ(unit->GetShakes().at(1)->power, 2.0f) << "the row's third-person power";
    EXPECT_TRUE(caller->IsUnit() && dynamic_cast<game::Unit*>(caller.get())->GetShakes().empty());
}

TEST_F(UnitViewTest, AWallHalfwayBlocksAtOnceAndClearsAtThreeTimesTheSlice)
{
    auto unit = MakeUnit();
    CCameraTemplate row;
    row.RadiusMin = 100.0f;
    row.RadiusMax = 300.0f;
    qlr::Matrix43 base(true);
    base.m[3] = qlr::Vector3(0.0f, 0.0f, 1000.0f);
    // The wall cuts the clear-share line (200 long, 16 beyond the far
    // candidate) halfway; the view's own trace passes.
    bool wall = false;
    game.ground = [&wall](const qlr::Vector3& from, const qlr::Vector3& to, bool,
                          game::InteractiveSession::GroundHit& hit) {
        if (!wall || std::fabs((to - from).Length() - 216.0f) > 0.01f)
            return false;
        hit.fraction = 0.5f;
        hit.point = from + (to - from) * 0.5f;
        return true;
    };
    Tick(0.1f);
    qlr::Matrix43 clear = unit->GetViewMatrix(row, base);
    EXPECT_EQ(game::Unit::GetBlockingShare(), 0.0f);
    EXPECT_NEAR(game::Unit::GetOrbitAngle(), 1.0f, 1e-5f) << "10 degrees a second";
    // The far candidate sits 300 behind on the orbit, pitched down 20.
    const float heading = 1.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(clear.m[3].x, -300.0f * std::cos(heading), 1e-2f);
    EXPECT_NEAR(clear.m[3].y, -300.0f * std::sin(heading), 1e-2f);
    EXPECT_NEAR(-std::asin(clear.m[0].z) * 180.0f / 3.14159265f, -20.0f, 1e-3f);

    wall = true;
    unit->GetViewMatrix(row, base);
    EXPECT_NEAR(game::Unit::GetBlockingShare(), 0.5f, 1e-5f) << "at once";
    wall = false;
    unit->GetViewMatrix(row, base);
    EXPECT_NEAR(game::Unit::GetBlockingShare(), 0.35f, 1e-5f);
    unit->GetViewMatrix(row, base);
    EXPECT_NEAR(game::Unit::GetBlockingShare(), 0.245f, 1e-5f);
}

TEST_F(UnitViewTest, AFarCandidateBelowTheHeightLimitClearsLinearly)
{
    auto unit = MakeUnit();
    qlr::Matrix43 nearView(true), farView(true);
    nearView.m[3] = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const struct {
        float z;
        float share;
    } cases[] = {{100.0f, 1.0f}, {99.0f, 0.98f}, {75.0f, 0.5f}, {50.0f, 0.0f}, {-20.0f, 0.0f}};
    for (const auto& c : cases) {
        nearView.m[3].z = c.z;
        farView.m[3] = qlr::Vector3(100.0f, 0.0f, c.z);
        EXPECT_NEAR(unit->GetViewClearShare(nearView, farView, 100.0f, true), c.share, 1e-5f) << c.z;
    }
}

TEST_F(UnitViewTest, TheViewCorrectionAddsTheFreeLookOffsets)
{
    auto unit = MakeUnit();
    qlr::Matrix43 matrix(true);
    matrix.m[3] = qlr::Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(unit->ApplyViewCorrection(matrix), qlr::Matrix43(true)) << "no camera";
    Services().hasCamera = true;
    Services().freeLookHeading = 90.0f;
    const qlr::Matrix43 turned = unit->ApplyViewCorrection(matrix);
    EXPECT_NEAR(turned.m[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.m[0].y, 1.0f, 1e-5f);
    EXPECT_EQ(turned.m[3], matrix.m[3]);
}

TEST_F(UnitViewTest, TheAIFiresTheFirstReadyItemAndReleasesTheTriggerOtherwise)
{
    // Items 501 and 502 are weapons; one is ready when active with a round.
    auto tables = Tables();
    tables["Weapon"] = {{40, {}}};
    tables["Item"][501]["Weapon"] = 40.0f;
    tables["Item"][502] = {{"Selectable", 1.0f}, {"Weapon", 40.0f}};
    Store(tables);
    auto unit = MakeUnit();
    unit->AddEquipmentByTemplate(501, true);
    game::EquipmentRack* rack = unit->GetRack();
    ASSERT_NE(rack, nullptr);
    game::Weapon* second = MakeWeapon(502);
    ASSERT_NE(second, nullptr);
    rack->RackAdd(-1, second, false, true);
    for (game::Item* item : rack->GetItems())
        game::EquipmentRack::SetActive(item, true);
    ASSERT_EQ(rack->GetItems().size(), 2u);
    rack->SelectByIndex(0);
    ASSERT_TRUE(unit->CreateAI(false));

    // Not AI driven: nothing fires.
    EXPECT_TRUE(unit->UpdateAIWeapons());
    EXPECT_EQ(rack->m_trigger, 0.0f);
    // Driven, the current item not ready, the second one ready: the second
    // becomes current and fires in the same step.
    unit->EnableAI();
    second->SetAmmo(1);
    EXPECT_FALSE(unit->UpdateAIWeapons());
    EXPECT_EQ(identity::SerialOf(rack->m_current), identity::SerialOf(second));
    EXPECT_EQ(rack->m_trigger, 1.0f);
    second->SetAmmo(0);
    EXPECT_TRUE(unit->UpdateAIWeapons());
    EXPECT_EQ(rack->m_trigger, 0.0f);
}

TEST_F(UnitViewTest, TheBallisticAimSolvesTheArcAndFallsBackTo45Degrees)
{
    // Item 501: a weapon of ballistic shells (impulse 100 m/s, weight 1).
    auto tables = Tables();
    tables["Weapon"] = {{40, {}}};
    tables["ProjectileType"] = {{7407, {}}};
    tables["Projectile"] = {{30, {{"Type", 7407}, {"Impulse", 100.0f}, {"Weight", 1.0f}}}};
    tables["Item"][501]["Weapon"] = 40.0f;
    tables["Item"][501]["Projectile"] = 30.0f;
    Store(tables);
    auto unit = MakeUnit();
    unit->AddEquipmentByTemplate(501, true);
    auto* weapon = dynamic_cast<game::Weapon*>(unit->GetRack()->m_current);
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(unit->CreateAI(false));
    float elevation = 0.0f;
    qlr::Vector3 point;
    EXPECT_FALSE(unit->AimBallistic(unit.get(), elevation, point)) << "no target";
    auto target = MakeUnit();
    unit->GetAI()->m_target.entity = target.get();
    EXPECT_FALSE(unit->AimBallistic(unit.get(), elevation, point)) << "no record of its projectile yet";
    WithImpacts();
    weapon->RelinkTemplates();
    ASSERT_NE(weapon->GetItemInfo(), nullptr);

    // 320 units (10 m) away on level ground, no spread: the low solution.
    unit->GetAI()->m_target.position = qlr::Vector3(320.0f, 0.0f, 0.0f);
    ASSERT_TRUE(unit->AimBallistic(unit.get(), elevation, point));
    const float g = 9.81f, v = 100.0f, x = 10.0f;
    const float e = v * v * v * v - g * g * x * x;
    EXPECT_NEAR(elevation, std::atan((v * v - std::sqrt(e)) / (g * x)), 1e-4f);
    EXPECT_NEAR((point - unit->GetOrigin()).Length(), 640.0f, 1e-2f);
    unit->EnableHighBallistic(true);
    ASSERT_TRUE(unit->AimBallistic(unit.get(), elevation, point));
    EXPECT_NEAR(elevation, std::atan((v * v + std::sqrt(e)) / (g * x)), 1e-4f);
    // Out of reach: 45 degrees.
    unit->GetAI()->m_target.position = qlr::Vector3(320.0f * 5000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(unit->AimBallistic(unit.get(), elevation, point));
    EXPECT_FLOAT_EQ(elevation, 3.14159265f / 4.0f);
    EXPECT_EQ(identity::SerialOf(unit->GetAimPart()), identity::SerialOf(unit.get()));
}

TEST_F(UnitViewTest, AnAimedTargetOfTheLocalSideIsSkipped)
{
    auto unit = MakeUnit();
    game.players[2]->local = true;
    auto local = MakeUnit(" player \"1\"\n");
    Services().pick = local.get();
    unit->PickTarget(qlr::Matrix43(true), true);
    EXPECT_EQ(unit->GetTarget(), nullptr);
    unit->PickTarget(qlr::Matrix43(true), false);
    EXPECT_EQ(identity::SerialOf(unit->GetTarget()), identity::SerialOf(local.get()));
    ASSERT_TRUE(unit->CreateAI(false));
    unit->EnableAI();
    unit->PickTarget(qlr::Matrix43(true), false);
    EXPECT_EQ(identity::SerialOf(unit->GetAimPart()), identity::SerialOf(local.get()))
        << "a target without parts is aimed at whole";
}

} // namespace
