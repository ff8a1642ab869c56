// Weapon aiming: the wanted angles eased toward a point within the mount's
// limits, set directly, the target that decides whether aim help applies,
// the aim point it pulls toward the target, the muzzle and bore sight of a
// barrel with and without its bones, and the servo sound that follows the
// motion.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "datalib/generated/TemplateRecords.h"
#include "impact_effects_bench.h"
#include "item_bench.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"
#include "node_model.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"

using namespace item_test;

namespace {

constexpr float Pi = 3.14159265358979f;

// Item 950: weapon 90, whose aiming bone is "Turret" and whose barrel's
// bone is "Muzzle" (offset -0.5, 0, 1); 951: weapon 91 with the same
// barrel and no aiming bone; 952: weapon 92, a barrel at (1, 0, 0.5)
// without bones. All on weapon data 65 (range 100, aim help 3 world units
// for players and 6 for the AI) and the gun's sound set 50.
std::map<std::string, Rows> AimRows()
{
    std::map<std::string, Rows> rows = ItemRows();
    rows["Weapon"][90] = {{"Object", 95}};
    rows["Weapon"][91] = {{"Object", 95}};
    rows["Weapon"][92] = {{"Object", 95}};
    rows["WeaponBarrel"][20] = {{"Weapon", 90}, {"X", -0.5f}, {"Z", 1.0f}};
    rows["WeaponBarrel"][21] = {{"Weapon", 91}, {"X", -0.5f}, {"Z", 1.0f}};
    rows["WeaponBarrel"][22] = {{"Weapon", 92}, {"X", 1.0f}, {"Z", 0.5f}};
    rows["WeaponData"][65] = {{"Range", 100.0f}, {"AimHelpPlayer", 3.0f / 32.0f}, {"AimHelpAI", 6.0f / 32.0f}};
    rows["SoundSet"][50] = {};
    for (int item : {950, 951, 952})
        rows["Item"][item] = {{"Weapon", float(90 + item - 950)}, {"WeaponData", 65}, {"Projectile", 300},
                              {"SoundSet", 50}};
    return rows;
}

Texts AimTexts()
{
    Texts texts = {{"Item", {{901, {{"Title", "Gun"}}}}}};
    texts["Weapon"][90] = {{"Bone", "Turret"}, {"ParentBone", ""}};
    texts["Weapon"][91] = {{"Bone", ""}, {"ParentBone", ""}};
    texts["Weapon"][92] = {{"Bone", ""}, {"ParentBone", ""}};
    texts["WeaponBarrel"][20] = {{"BoneAnim", ""}, {"BoneBarrel", "Muzzle"}};
    texts["WeaponBarrel"][21] = {{"BoneAnim", ""}, {"BoneBarrel", "Muzzle"}};
    texts["WeaponBarrel"][22] = {{"BoneAnim", ""}, {"BoneBarrel", ""}};
    texts["SoundSet"][50] = {{"SetName", "sets/gun.sset"}};
    return texts;
}

// A MountPoint row of these limits and rest angle AY, range factor 1.
CMountPointTemplate Mount(float haMin, float haMax, float vaMin, float vaMax, float ay = 0.0f)
{
    CMountPointTemplate row;
    row.ID = 75;
    row.HAMin = haMin;
    row.HAMax = haMax;
    row.VAMin = vaMin;
    row.VAMax = vaMax;
    row.AY = ay;
    row.RangeMod = 1.0f;
    return row;
}

// A point 1000 units away from the origin at that bearing and elevation
// (degrees; a positive elevation lies below, as the weapon counts it).
qlr::Vector3 PointAt(float bearing, float elevation = 0.0f)
{
    const float b = bearing * Pi / 180.0f;
    const float e = elevation * Pi / 180.0f;
    return qlr::Vector3(std::cos(b) * std::cos(e), std::sin(b) * std::cos(e), -std::sin(e)) * 1000.0f;
}

float Turn(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d <= -180.0f)
        d += 360.0f;
    return d;
}

class WeaponAimTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        // The bones the rows name exist once a model carries them: the
        // model comes before the impact manager reads the rows.
        animation = new qlr::AnimationSystem();
        animation->SetCurrent();
        fsfix::Write(folder.File("data/anm/skeletons.xml"),
                     "<skeletons><skeleton name='Gun'><bone name='Base'/><bone name='Turret'/><bone name='Muzzle'/></skeleton></skeletons>");
        ASSERT_TRUE(animation->LoadSkeletons(qlr::CStr("anm/skeletons.xml")));
        materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        model = LoadTurretModel();
        ASSERT_NE(model, nullptr);
        Store(AimRows(), AimTexts());
        GetImpactManager()->Init(*store, nullptr);
        sounds = new impact_bench::RecordingSounds();
        sounds->SetCurrent();
        fsfix::Write(folder.File("data/sounds/gun.xml"),
                     "<definitions><setdef name=\"gun\"><sound id=\"servo\"/><sound id=\"servomax\"/></setdef>"
                     "</definitions>");
        ASSERT_TRUE(sounds->LoadSoundsetDefinitions("sounds/gun.xml"));
        sounds->MakeShaders({"servo_loop", "servo_end"});
        fsfix::Write(folder.File("data/sets/gun.sset"),
                     "<soundset def=\"gun\"><sound id=\"servo\" shader=\"servo_loop\"/>"
                     "<sound id=\"servomax\" shader=\"servo_end\"/></soundset>");
    }
    void TearDown() override
    {
        // The weapons let go of the model and their sound sets first.
        DeleteParts();
        if (model)
            model->Release();
        model = nullptr;
        delete sounds;
        delete materials;
        delete animation;
        ItemTest::TearDown();
    }
    // Three nodes: "Base" and "Turret" at the model's origin, and the
    // turret's child "Muzzle" two units ahead of it along x, turned a
    // quarter turn to the left (its forward axis along y).
    static qlr::MeshObject* LoadTurretModel()
    {
        xob6::Model m;
        m.nodes.resize(3);
        m.nodes[0].name = m.Name("Base");
        m.nodes[0].child = 1;
        m.nodes[1].name = m.Name("Turret");
        m.nodes[1].child = 2;
        m.nodes[2].name = m.Name("Muzzle");
        m.nodes[2].translation[0] = 2.0f;
        m.nodes[2].rotation[2] = std::sqrt(0.5f);
        m.nodes[2].rotation[3] = std::sqrt(0.5f);
        return LoadNodeModel(m, "models/turret.xob");
    }
    // A weapon of the Item row on a copy of the mount row (none: no
    // mount) that lives as long as the test, its model the turret model.
    game::Weapon* Aimed(int item, const CMountPointTemplate* mount, FakeHolder* by = nullptr)
    {
        game.preloadedModel = model;
        game::Weapon* weapon = MakeWeapon();
        if (!weapon)
            return nullptr;
        if (mount)
            mounts.push_back(*mount);
        weapon->SetMount(nullptr, mount ? &mounts.back() : nullptr);
        weapon->SetItem(item, true);
        if (by)
            weapon->SetOwner(by);
        return weapon;
    }

    qlr::AnimationSystem* animation = nullptr;
    qlr::MaterialSystem* materials = nullptr;
    qlr::MeshObject* model = nullptr;
    impact_bench::RecordingSounds* sounds = nullptr;
    std::list<CMountPointTemplate> mounts;
    // The sides' script objects (sides are only compared).
    int sides[3] = {};
};

TEST_F(WeaponAimTest, AimAtEasesTowardTheWantedAnglesWithinTheMount)
{
    struct Case {
        const char* name;
        CMountPointTemplate mount;
        float fromYaw;     // snapped to first
        float bearing, elevation, heading, dt;
        float yaw, pitch;  // signed
        bool outOfArc;
    };
    const CMountPointTemplate wide = Mount(-90.0f, 90.0f, -30.0f, 30.0f);
    const Case cases[] = {
        {"a time step of 0.05 moves half of the way", wide, 0.0f, 40.0f, 0.0f, 0.0f, 0.05f, 20.0f, 0.0f, false},
        {"a time step of 0.1 lands on the wanted angle", wide, 0.0f, 40.0f, 0.0f, 0.0f, 0.1f, 40.0f, 0.0f, false},
        {"a longer step never passes it", wide, 0.0f, 40.0f, 0.0f, 0.0f, 0.5f, 40.0f, 0.0f, false},
        {"a step of 0 leaves the angles", wide, 10.0f, 40.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, false},
        {"350 to 10 goes through 0", Mount(-180.0f, 180.0f, -30.0f, 30.0f), -10.0f, 10.0f, 0.0f, 0.0f, 0.05f,
         0.0f, 0.0f, false},
        {"the holder's heading is taken off the bearing", wide, 0.0f, 120.0f, 0.0f, 90.0f, 1.0f, 30.0f, 0.0f, false},
        {"the rest angle AY is the traverse's offset", Mount(-90.0f, 90.0f, -30.0f, 30.0f, 20.0f), 0.0f, 50.0f,
         0.0f, 0.0f, 1.0f, 50.0f, 0.0f, false},
        {"the elevation eases without wrapping", wide, 0.0f, 0.0f, 20.0f, 0.0f, 0.05f, 0.0f, 10.0f, false},
        {"a point below the limit clamps the elevation", wide, 0.0f, 0.0f, 50.0f, 0.0f, 1.0f, 0.0f, 30.0f, false},
        {"a point above it too", wide, 0.0f, 0.0f, -60.0f, 0.0f, 1.0f, 0.0f, -30.0f, false},
        {"a bearing past the limit clamps the traverse", Mount(-45.0f, 45.0f, -30.0f, 30.0f), 0.0f, 60.0f, 0.0f,
         0.0f, 1.0f, 45.0f, 0.0f, true},
        {"a point behind is out of arc and stops at the limit", Mount(-45.0f, 45.0f, -30.0f, 30.0f), 0.0f, 175.0f,
         0.0f, 0.0f, 1.0f, 45.0f, 0.0f, true},
        {"behind on the other side stops at the other limit", Mount(-45.0f, 45.0f, -30.0f, 30.0f), 0.0f, 185.0f,
         0.0f, 0.0f, 1.0f, -45.0f, 0.0f, true},
        {"a mount turned 90 traverses about its turn", Mount(-45.0f, 45.0f, -30.0f, 30.0f, 90.0f), 90.0f, 120.0f,
         0.0f, 0.0f, 1.0f, 120.0f, 0.0f, false},
        {"and stops at the limit beyond it", Mount(-45.0f, 45.0f, -30.0f, 30.0f, 90.0f), 90.0f, 150.0f, 0.0f,
         0.0f, 1.0f, 135.0f, 0.0f, true},
        {"a mount turned 180 on the other side", Mount(-45.0f, 45.0f, -30.0f, 30.0f, 180.0f), 180.0f, 100.0f,
         0.0f, 0.0f, 1.0f, 135.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Weapon* weapon = Aimed(952, &c.mount);
        ASSERT_NE(weapon, nullptr) << LogText();
        weapon->AimAt(PointAt(c.fromYaw), 0.0f, 1.0f, false);
        ASSERT_NEAR(Turn(weapon->GetYaw(), c.fromYaw), 0.0f, 1e-3f);
        weapon->AimAt(PointAt(c.bearing, c.elevation), c.heading, c.dt, false);
        EXPECT_NEAR(Turn(weapon->GetYaw(), c.yaw), 0.0f, 1e-3f) << weapon->GetYaw();
        EXPECT_NEAR(weapon->GetPitch(), c.pitch, 1e-3f);
        EXPECT_EQ(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC), c.outOfArc);
        // The limits bound the traverse about the mount's turn.
        const float traverse = Turn(weapon->GetYaw(), c.mount.AY);
        EXPECT_GE(traverse, c.mount.HAMin - 1e-3f);
        EXPECT_LE(traverse, c.mount.HAMax + 1e-3f);
    }
}

TEST_F(WeaponAimTest, AimAtAZeroPointTracksTheTargetPointAndTheArcComesBack)
{
    const CMountPointTemplate mount = Mount(-45.0f, 45.0f, -30.0f, 30.0f);
    game::Weapon* weapon = Aimed(952, &mount);
    ASSERT_NE(weapon, nullptr) << LogText();
    weapon->SetTarget(nullptr, PointAt(30.0f));
    weapon->AimAt(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f, false);
    EXPECT_NEAR(weapon->GetYaw(), 30.0f, 1e-3f);
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    // A target that goes out of the arc and comes back: the weapon may fire
    // again once the aim it asks for is within the limits.
    weapon->AimAt(PointAt(170.0f), 0.0f, 1.0f, false);
    EXPECT_TRUE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    weapon->AimAt(PointAt(-20.0f), 0.0f, 1.0f, false);
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    EXPECT_NEAR(weapon->GetYaw(), -20.0f, 1e-3f);
}

TEST_F(WeaponAimTest, ARelativeAimNeverLeavesOutOfArcSetButStaysWithinTheLimits)
{
    const CMountPointTemplate mount = Mount(-45.0f, 45.0f, -10.0f, 20.0f);
    game::Weapon* weapon = Aimed(952, &mount);
    ASSERT_NE(weapon, nullptr) << LogText();
    weapon->AimAt(PointAt(175.0f), 0.0f, 1.0f, false);
    ASSERT_TRUE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    // Without an aiming bone or a mount entity the weapon's own axis stays
    // along x: the wanted traverse is the angle held (45) plus the whole
    // turn from that axis, 45 + 170, which lies past the right-hand limit.
    weapon->AimAt(PointAt(170.0f, 40.0f), 0.0f, 1.0f, true);
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    EXPECT_NEAR(weapon->GetYaw(), -45.0f, 1e-3f);
    EXPECT_NEAR(weapon->GetPitch(), 20.0f, 1e-3f);
    // -45 - 170 lies past the other one.
    weapon->AimAt(PointAt(-170.0f, -40.0f), 0.0f, 1.0f, true);
    EXPECT_FALSE(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC));
    EXPECT_NEAR(weapon->GetYaw(), 45.0f, 1e-3f);
    EXPECT_NEAR(weapon->GetPitch(), -10.0f, 1e-3f);
}

TEST_F(WeaponAimTest, TheAimingBoneTurnsTheWeaponAndElevatesItsBone)
{
    const CMountPointTemplate mount = Mount(-90.0f, 90.0f, -30.0f, 30.0f);
    game::Weapon* weapon = Aimed(950, &mount);
    ASSERT_NE(weapon, nullptr) << LogText();
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(weapon->GetInstance());
    ASSERT_NE(instance, nullptr);
    weapon->AimAt(PointAt(60.0f, 20.0f), 0.0f, 1.0f, false);
    EXPECT_NEAR(weapon->GetAngles().x, 60.0f, 1e-3f) << "the entity turns by the traverse";
    const qlr::uint bone = animation->GetBoneExternIndex(qlr::CStr("Turret"));
    qlr::Matrix43 extra;
    ASSERT_TRUE(instance->GetAdditionalTransform(bone, extra));
    qlr::Matrix43 wanted;
    wanted.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, 20.0f, 0.0f, 1.0f));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR((extra.m[axis] - wanted.m[axis]).Length(), 0.0f, 1e-4f) << axis;
}

TEST_F(WeaponAimTest, SetAimAnglesTakesEffectOnlyWhileActive)
{
    const CMountPointTemplate mount = Mount(-45.0f, 45.0f, -10.0f, 20.0f);
    struct Case {
        const char* name;
        bool active;
        float traverse, elevation;
        float yaw, pitch;
    };
    const Case cases[] = {
        {"an inactive weapon keeps its angles", false, 30.0f, 10.0f, 0.0f, 0.0f},
        {"within the limits", true, 30.0f, 10.0f, 30.0f, 10.0f},
        {"past them, clamped", true, 80.0f, -40.0f, 45.0f, -10.0f},
        {"an angle past 180 is read as negative", true, 350.0f, 355.0f, -10.0f, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Weapon* weapon = Aimed(952, &mount);
        ASSERT_NE(weapon, nullptr) << LogText();
        weapon->SetStateBit(game::Weapon::WEAPON_ACTIVE, c.active);
        weapon->SetAimAngles(c.traverse, c.elevation);
        EXPECT_NEAR(weapon->GetYaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(weapon->GetPitch(), c.pitch, 1e-3f);
    }
}

TEST_F(WeaponAimTest, HostilityIsDecidedByTheTargetHeldBeforeTheCall)
{
    FakeHolder holder;
    holder.owner = game.players[1].get();
    for (std::size_t i = 0; i < game.players.size(); ++i)
        game.players[i]->object = reinterpret_cast<qlr::Instance*>(&sides[i]);
    auto own = interactive_test::InteractiveTest::Make();
    auto enemy = interactive_test::InteractiveTest::Make();
    game::EntityAI ownAI(own.get(), nullptr);
    ownAI.m_owner = game.players[1]->object;
    game::EntityAI enemyAI(enemy.get(), nullptr);
    enemyAI.m_owner = game.players[2]->object;
    game::EntityAI noEntityAI(nullptr, nullptr);
    noEntityAI.m_owner = game.players[1]->object;

    struct Case {
        const char* name;
        std::vector<game::EntityAI*> before; // set in turn before the call
        game::EntityAI* target;
        bool hostile;
    };
    const Case cases[] = {
        {"no target held", {}, &ownAI, true},
        {"no target given or held", {}, nullptr, true},
        {"a held target of the weapon's side", {&ownAI}, &ownAI, false},
        {"a held target of another side", {&enemyAI}, &enemyAI, true},
        {"a new target of the weapon's side counts from the next call", {&enemyAI}, &ownAI, true},
        {"then it counts", {&enemyAI, &ownAI}, &ownAI, false},
        {"a new enemy after an own target: not yet hostile", {&ownAI}, &enemyAI, false},
        {"a held target that stands for no entity", {&noEntityAI}, &noEntityAI, true},
        {"a target let go of", {&ownAI, nullptr}, nullptr, true},
    };
    const qlr::Vector3 point(5.0f, 6.0f, 7.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Weapon* weapon = Aimed(952, nullptr, &holder);
        ASSERT_NE(weapon, nullptr) << LogText();
        ASSERT_EQ(weapon->GetPlayer(), game.players[1]->object);
        for (game::EntityAI* held : c.before)
            weapon->SetTarget(held, qlr::Vector3(1.0f, 1.0f, 1.0f));
        weapon->SetTarget(c.target, point);
        EXPECT_EQ(weapon->HasState(game::Weapon::WEAPON_HOSTILE_TARGET), c.hostile);
        EXPECT_EQ(weapon->GetTarget(), c.target);
        EXPECT_EQ((weapon->GetTargetPoint() - point).Length(), 0.0f);
        weapon->SetTarget(nullptr, point);
    }
}

TEST_F(WeaponAimTest, AimHelpPullsTheAimPointTowardTheTargetUpToItsReach)
{
    FakeHolder holder;
    holder.owner = game.players[1].get();
    for (std::size_t i = 0; i < game.players.size(); ++i)
        game.players[i]->object = reinterpret_cast<qlr::Instance*>(&sides[i]);
    auto own = interactive_test::InteractiveTest::Make();
    game::EntityAI ownAI(own.get(), nullptr);
    ownAI.m_owner = game.players[1]->object;
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        qlr::Vector3 offset; // of the target point from the bore sight
        bool byAI;
        qlr::Vector3 forced;
        bool ownTarget; // the held target is of the weapon's side
        qlr::Vector3 aim;  // from the bore sight
    };
    const Case cases[] = {
        {"5 off with a player's help of 3", {0.0f, 5.0f, 0.0f}, false, none, false, {0.0f, 3.0f, 0.0f}},
        {"5 off with the AI's help of 6", {0.0f, 5.0f, 0.0f}, true, none, false, {0.0f, 5.0f, 0.0f}},
        {"8 off with the AI's help of 6", {0.0f, 0.0f, -8.0f}, true, none, false, {0.0f, 0.0f, -6.0f}},
        {"2 off, within the player's help", {0.0f, -2.0f, 0.0f}, false, none, false, {0.0f, -2.0f, 0.0f}},
        {"a forced aim point is taken as it is", {0.0f, 5.0f, 0.0f}, false, {7.0f, 8.0f, 9.0f}, false, none},
        {"no help against a target of the weapon's side", {0.0f, 5.0f, 0.0f}, false, none, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Weapon* weapon = Aimed(952, nullptr, &holder);
        ASSERT_NE(weapon, nullptr) << LogText();
        weapon->UpdateMuzzle();
        const qlr::Vector3 bore = weapon->GetBoreSight();
        if (c.ownTarget) {
            weapon->SetTarget(&ownAI, bore + c.offset);
            weapon->SetTarget(&ownAI, bore + c.offset);
        } else {
            weapon->SetTarget(nullptr, bore + c.offset);
        }
        weapon->SetAimPoint(c.forced, 4);
        weapon->UpdateAimPoint(c.byAI);
        const qlr::Vector3 want = c.forced.Length() > 0.0f ? c.forced : bore + c.aim;
        EXPECT_NEAR((weapon->GetShotPoint() - want).Length(), 0.0f, 1e-2f);
        EXPECT_NEAR((weapon->GetAimPoint() - (c.forced.Length() > 0.0f ? c.forced : bore)).Length(), 0.0f, 1e-3f);
        weapon->SetTarget(nullptr, none);
    }
}

TEST_F(WeaponAimTest, AimHelpNeedsATargetPointOrALivingTarget)
{
    FakeHolder holder;
    game::Weapon* weapon = Aimed(952, nullptr, &holder);
    ASSERT_NE(weapon, nullptr) << LogText();
    weapon->UpdateMuzzle();
    const qlr::Vector3 bore = weapon->GetBoreSight();
    // No target and no target point: the shots go along the bore.
    weapon->SetTarget(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
    weapon->UpdateAimPoint(false);
    EXPECT_NEAR((weapon->GetShotPoint() - bore).Length(), 0.0f, 1e-3f);
    // A living target with its point at the origin: the aim is pulled
    // toward the origin.
    auto enemy = interactive_test::InteractiveTest::Make();
    game::EntityAI enemyAI(enemy.get(), nullptr);
    enemyAI.SetHealth(1.0f);
    weapon->SetTarget(&enemyAI, qlr::Vector3(0.0f, 0.0f, 0.0f));
    weapon->UpdateAimPoint(false);
    const qlr::Vector3 toward = (qlr::Vector3(0.0f, 0.0f, 0.0f) - bore) * (3.0f / bore.Length());
    EXPECT_NEAR((weapon->GetShotPoint() - (bore + toward)).Length(), 0.0f, 1e-2f);
    // Dead, it no longer pulls.
    enemyAI.SetHealth(0.0f);
    weapon->UpdateAimPoint(false);
    EXPECT_NEAR((weapon->GetShotPoint() - bore).Length(), 0.0f, 1e-3f);
    weapon->SetTarget(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(WeaponAimTest, TheMuzzleStandsAtTheBarrelAndTheBoreSightAtRange)
{
    struct Case {
        const char* name;
        int item;
        qlr::Vector3 muzzle;  // in the weapon's frame
        qlr::Vector3 bore;    // direction in the weapon's frame
    };
    const Case cases[] = {
        {"a barrel without bones: its offset", 952, {32.0f, 0.0f, 16.0f}, {1.0f, 0.0f, 0.0f}},
        {"a barrel bone without an aiming bone: still the offset", 951, {-16.0f, 0.0f, 32.0f}, {1.0f, 0.0f, 0.0f}},
        {"a barrel bone under an aiming bone: the bone and its axis", 950, {2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    const CMountPointTemplate mount = Mount(-90.0f, 90.0f, -30.0f, 30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Weapon* weapon = Aimed(c.item, &mount);
        ASSERT_NE(weapon, nullptr) << LogText();
        ASSERT_EQ(weapon->GetBarrelCount(), 1u);
        weapon->SetOrigin(qlr::Vector3(100.0f, 50.0f, 10.0f));
        weapon->SetAngles(qlr::Vector3(0.0f, 90.0f, 0.0f));
        weapon->Update();
        // The bones placed as an animation frame places them.
        if (auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(weapon->GetInstance()))
            instance->UpdateNodes(model->GetSkeleton());
        weapon->UpdateMuzzle();
        const qlr::Vector3 muzzle = weapon->CoordToParent(c.muzzle);
        const qlr::Vector3 bore = weapon->VectorToParent(c.bore) * 3200.0f;
        EXPECT_NEAR((weapon->GetMuzzlePoint() - muzzle).Length(), 0.0f, 1e-2f);
        EXPECT_NEAR((weapon->GetBoreSight() - (muzzle + bore)).Length(), 0.0f, 1e-1f);
        EXPECT_NEAR((weapon->GetAimPoint() - weapon->GetBoreSight()).Length(), 0.0f, 1e-3f);
    }
}

TEST_F(WeaponAimTest, TheServoLoopPlaysWhileTheServosLagAndEndsWithOneServomax)
{
    const CMountPointTemplate mount = Mount(-180.0f, 180.0f, -30.0f, 30.0f);
    game::Weapon* weapon = Aimed(952, &mount);
    ASSERT_NE(weapon, nullptr) << LogText();
    ASSERT_NE(weapon->GetWeaponSoundSet(), nullptr) << LogText();
    const auto count = [&](const char* shader) {
        int n = 0;
        for (const impact_bench::Played& p : sounds->plays)
            n += p.shader == shader ? 1 : 0;
        return n;
    };
    // At rest nothing plays.
    weapon->UpdateServo(true, 0.05f);
    EXPECT_TRUE(sounds->plays.empty());
    // A quarter turn at once: the servos lag far behind, the loop starts
    // silent, then follows the lag; once they have nearly caught up it stops
    // with one "servomax".
    weapon->AimAt(PointAt(90.0f), 0.0f, 1.0f, false);
    int frames = 0;
    std::vector<float> lags;
    while (frames < 200 && count("servo_end") == 0) {
        lags.push_back(std::fabs(Turn(weapon->GetServoYaw(), weapon->GetYaw())));
        weapon->UpdateServo(true, 0.05f);
        ++frames;
    }
    EXPECT_EQ(count("servo_loop"), 1);
    EXPECT_EQ(count("servo_end"), 1);
    ASSERT_GE(lags.size(), 2u);
    // The loop ran while the speed of the lag was above a tenth.
    EXPECT_GT(lags.front() * 4.0f / 180.0f, 0.1f);
    EXPECT_LE(lags.back() * 4.0f / 180.0f, 0.1f);
    for (std::size_t i = 1; i < lags.size(); ++i)
        EXPECT_LT(lags[i], lags[i - 1]) << "the servos close in every frame, never past the wanted angle";
    for (int i = 0; i < 20; ++i)
        weapon->UpdateServo(true, 0.05f);
    EXPECT_EQ(count("servo_end"), 1) << "no second end once the loop stopped";
    EXPECT_NEAR(Turn(weapon->GetServoYaw(), weapon->GetYaw()), 0.0f, 0.5f);

    // Not driven by its player, the loop never starts.
    weapon->AimAt(PointAt(-90.0f), 0.0f, 1.0f, false);
    for (int i = 0; i < 40; ++i)
        weapon->UpdateServo(false, 0.05f);
    EXPECT_EQ(count("servo_loop"), 1);
    EXPECT_EQ(count("servo_end"), 1);
}

TEST_F(WeaponAimTest, TheGunnerFrameLooksAlongTheBoreAndMirrorsItsElevation)
{
    const CMountPointTemplate mount = Mount(-90.0f, 90.0f, -30.0f, 30.0f);
    game::Weapon* weapon = Aimed(952, &mount);
    ASSERT_NE(weapon, nullptr) << LogText();
    weapon->SetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    weapon->SetAngles(qlr::Vector3(-20.0f, 90.0f, 0.0f));
    weapon->Update();
    weapon->UpdateMuzzle();
    const qlr::Vector3 offset(0.0f, 0.0f, 8.0f);
    const qlr::Matrix43 frame = weapon->GetAimFrame(offset, false);
    const qlr::Vector3 bore = weapon->GetBoreSight() - weapon->GetMuzzlePoint();
    EXPECT_NEAR((frame.m[0] - bore * (1.0f / bore.Length())).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((frame.m[3] - weapon->CoordToParent(offset)).Length(), 0.0f, 1e-3f);
    const qlr::Matrix43 mirrored = weapon->GetAimFrame(offset, true);
    EXPECT_NEAR(mirrored.m[0].z, -frame.m[0].z, 1e-4f);
    EXPECT_NEAR(mirrored.m[0].x, frame.m[0].x, 1e-4f);
    EXPECT_NEAR(mirrored.m[0].y, frame.m[0].y, 1e-4f);
    EXPECT_NEAR((weapon->GetWeaponFrame().m[3] - weapon->GetOrigin()).Length(), 0.0f, 1e-4f);
}

} // namespace
