// The impact manager's tables built from the static data: a surface table
// of 18 entries per Impact row (later rows of a kind win, unlisted
// materials fall to "default"), the projectile and weapon records with
// their scaling, type table and barrel order, the falloffs, and the list
// of decoys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/ItemKindToSlot.h"
#include "ZeveDed/Impacts/ImpactDecoy.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ImpactView.h"
#include "bridge_fixture.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptclass.h"
#include "support/identity.h"
#include "support/impact_rows.h"
#include "support/log_capture.h"
#include "template_cache.h"
#include "world/qlr_camera.h"

using namespace bridge_test;
using impact_rows::ImpactTables;

namespace {

std::unique_ptr<DataTemplateStore> StoreOf(const ImpactTables& set, const char* identifier)
{
    const std::vector<uint8_t> cache = TemplateCache(set.tables, identifier, set.texts);
    auto store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), identifier);
    EXPECT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
    return store;
}

// Two Impact rows over the materials of most kinds.
ImpactTables SurfaceRows()
{
    ImpactTables set;
    impact_rows::EmptyDummyTexts(set);
    impact_rows::AddIds(set, "Impact", {10, 11});
    impact_rows::AddIds(set, "Material", {2, 3, 9, 16, 11918});
    impact_rows::AddIds(set, "Particles", {501, 502});
    set["Decal"][601] = {};
    set["Decal"][602] = {{"IsWaterDecal", 1}};
    set["ImpactSurface"][1] = impact_rows::Surface(10, 2, 501, 601);
    // A second metal row of Impact 10 replaces the first.
    set["ImpactSurface"][2] = impact_rows::Surface(10, 2, 502, -1, {{"Standalone", 1}, {"DropWater", 1}});
    set["ImpactSurface"][3] = impact_rows::Surface(10, 9, -1, 602, {{"ParticleMatrix", 1}, {"DropDirt", 0.5f}});
    // Material 16 names no kind: "default".
    set["ImpactSurface"][4] = impact_rows::Surface(10, 16);
    set["ImpactSurface"][5] = impact_rows::Surface(11, 11918, 501);
    // Standalone without a particle, and a drop of 0, set nothing.
    set["ImpactSurface"][6] = impact_rows::Surface(11, 3, -1, -1, {{"Standalone", 1}, {"DropWater", 0}});
    // Material 77 has no row: "default".
    set["ImpactSurface"][7] = impact_rows::Surface(11, 77, 502);
    return set;
}

TEST(ImpactTables, SurfaceTablesOfEighteenKindsPerImpactRow)
{
    const auto store = StoreOf(SurfaceRows(), "impact-surfaces");
    ImpactManager impacts;
    impacts.Init(*store, nullptr);
    EXPECT_EQ(impacts.GetSurfaceTableCount(), 2u);
    EXPECT_EQ(impacts.GetSurfaceTable(12), nullptr);
    EXPECT_EQ(impacts.GetSurfaceTable(-1), nullptr) << "the dummy Impact row names none";

    using E = ImpactSurfaceEntry;
    struct Case {
        int impact;
        int kind;
        int surfaceRow; // -1: the defaults
        int particle;
        int decal;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {10, 1, 2, 502, -1, E::PARTICLE | E::STANDALONE | E::DROP_WATER},
        {10, 5, 3, -1, 602, E::WATER_DECAL | E::PARTICLE_MATRIX | E::DROP_DIRT},
        {10, 0, 4, -1, -1, 0},
        {10, 2, -1, -1, -1, 0},
        {10, 17, -1, -1, -1, 0},
        {11, 17, 5, 501, -1, E::PARTICLE},
        {11, 2, 6, -1, -1, 0},
        {11, 0, 7, 502, -1, E::PARTICLE},
        {11, 1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        const SurfaceTable* table = impacts.GetSurfaceTable(c.impact);
        ASSERT_NE(table, nullptr) << c.impact;
        const ImpactSurfaceEntry* entry = table->Find(c.kind);
        ASSERT_NE(entry, nullptr) << c.kind;
        EXPECT_EQ(entry->surfaceRow ? entry->surfaceRow->ID : -1, c.surfaceRow) << c.impact << " kind " << c.kind;
        EXPECT_EQ(entry->particleId, c.particle) << c.impact << " kind " << c.kind;
        EXPECT_EQ(entry->decalId, c.decal) << c.impact << " kind " << c.kind;
        EXPECT_EQ(entry->decalRow ? entry->decalRow->ID : -1, c.decal) << c.impact << " kind " << c.kind;
        EXPECT_EQ(entry->flags, c.flags) << c.impact << " kind " << c.kind;
    }
    // A plain decal of metal before the second row replaced it, on a table
    // built alone.
    ImpactTables first = SurfaceRows();
    first["ImpactSurface"].erase(2);
    const auto firstStore = StoreOf(first, "impact-surfaces-first");
    impacts.Init(*firstStore, nullptr);
    const ImpactSurfaceEntry* metal = impacts.GetSurfaceTable(10)->Find(1);
    EXPECT_EQ(metal->surfaceRow->ID, 1);
    EXPECT_EQ(metal->flags, E::DECAL | E::PARTICLE);
    // Every table has exactly the 18 kinds.
    for (int impact : {10, 11}) {
        const SurfaceTable* table = impacts.GetSurfaceTable(impact);
        for (int kind = 0; kind < SurfaceTable::KIND_COUNT; ++kind)
            EXPECT_NE(table->Find(kind), nullptr) << kind;
        EXPECT_EQ(table->Find(SurfaceTable::KIND_COUNT), nullptr);
        EXPECT_EQ(table->Find(-1), nullptr);
    }
}

TEST(ImpactTables, MaterialIdsToSurfaceKinds)
{
    struct Case {
        int material;
        int kind;
        const char* name;
    };
    const Case cases[] = {
        {-1, 0, "default"}, {0, 0, "default"},   {1, 0, "default"},      {2, 1, "metal"},     {3, 2, "iron"},
        {4, 3, "glass"},    {5, 4, "plastic"},   {9, 5, "liquid"},       {6, 6, "slime"},     {12, 7, "beton"},
        {7, 8, "rubber"},   {8, 9, "flesh"},     {11, 10, "stone"},      {10, 11, "gravel"},  {13, 12, "sand"},
        {14, 13, "grass"},  {15, 14, "wood"},    {3616, 15, "snow"},     {11917, 16, "lava"}, {11918, 17, "forcefield"},
        {16, 0, "default"}, {3617, 0, "default"}, {11919, 0, "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceTable::KindOfMaterial(c.material), c.kind) << c.material;
        EXPECT_EQ(ItemKindToSlot(c.material), c.kind) << c.material;
        EXPECT_STREQ(SurfaceTable::KindName(c.kind), c.name) << c.material;
    }
    EXPECT_EQ(SurfaceTable::KindName(18), nullptr);
    EXPECT_EQ(SurfaceTable::WATER_KIND, 5);
}

// The projectile records need the projectiles' script classes.
class ImpactRecords : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
    }
};

TEST_F(ImpactRecords, ProjectileRecordsFromTheirRows)
{
    ImpactTables set = SurfaceRows();
    impact_rows::AddIds(set, "Particles", {503});
    set["ProjectileType"][3] = {};
    set["ProjectileType"][16] = {};
    set["ProjectileType"][5206] = {};
    set["ImpactDamage"][701] = {{"RangeA", 100},   {"RangeB", 20}, {"ValueA", 50}, {"ValueB", 10},
                                {"ValueC", 80},    {"SphereDamage", 1}, {"BuildingDamageIndirect", 1}};
    set["ImpactPhysics"][801] = {{"RangeA", 40}, {"ValueC", 3}, {"SphereDamage", 1}};
    set["Shake"][7001] = {};
    set["HitDistort"][7101] = {};
    set["Lights"][7201] = {};
    // A rocket with every link and Impulse 0: its spread is scaled.
    set["Projectile"][301] = impact_rows::Projectile(
        {{"Type", 3},           {"Impact", 10},      {"ImpactDamage", 701}, {"ImpactPhysics", 801}, {"Shake", 7001},
         {"Distort", 7101},     {"Light", 7201},     {"Trace", 503},        {"Speed", 100},         {"Length", 2},
         {"Width", 0.5f},       {"Spread", 0.25f},   {"Impulse", 0},        {"IndirectOffset", 4},  {"Homing", 0.75f},
         {"TimeLimit", 6},      {"Weight", 12}});
    // A thrown decoy: Impulse 2 keeps Spread as it stands.
    set["Projectile"][302] = impact_rows::Projectile({{"Type", 5206}, {"Spread", 0.25f}, {"Impulse", 2}});
    // Type 16 is no projectile type the records know.
    set["Projectile"][303] = impact_rows::Projectile({{"Type", 16}, {"Impact", 12}});
    const auto store = StoreOf(set, "impact-projectiles");

    ImpactManager impacts;
    LogCapture log;
    impacts.Init(*store, context);
    EXPECT_EQ(impacts.GetProjectileInfoCount(), 3u);
    EXPECT_EQ(impacts.GetProjectileInfo(-1), nullptr);
    EXPECT_EQ(impacts.GetProjectileInfo(304), nullptr);

    const ProjectileImpactInfo* rocket = impacts.GetProjectileInfo(301);
    ASSERT_NE(rocket, nullptr);
    const ImpactSource& source = *rocket;
    ASSERT_NE(source.GetTemplate(), nullptr);
    EXPECT_EQ(source.GetTemplate()->ID, 301);
    ASSERT_NE(source.GetShake(), nullptr);
    EXPECT_EQ(source.GetShake()->ID, 7001);
    ASSERT_NE(source.GetDistort(), nullptr);
    EXPECT_EQ(source.GetDistort()->ID, 7101);
    ASSERT_NE(source.GetLight(), nullptr);
    EXPECT_EQ(source.GetLight()->ID, 7201);
    EXPECT_EQ(source.GetIndirectOffset(), 4.0f);
    EXPECT_EQ(rocket->id, 301);
    EXPECT_EQ(rocket->kind, 1);
    ASSERT_NE(rocket->scriptClass, nullptr);
    EXPECT_STREQ(rocket->scriptClass->GetName(), "ProjectileRocket");
    EXPECT_EQ(rocket->speed, 3200.0f);
    EXPECT_EQ(rocket->length, 64.0f);
    EXPECT_EQ(rocket->width, 16.0f);
    EXPECT_EQ(rocket->spread, 8.0f);
    EXPECT_EQ(rocket->impulse, 0.0f);
    EXPECT_EQ(rocket->traceId, 503);
    EXPECT_EQ(rocket->homing, 0.75f);
    EXPECT_EQ(rocket->timeLimit, 6.0f);
    EXPECT_EQ(rocket->weight, 12.0f);
    EXPECT_EQ(rocket->soundSet, nullptr);
    // The surface table of its Impact row: the one whose metal is row 2.
    ASSERT_NE(rocket->surfaceTable, nullptr);
    EXPECT_EQ(rocket->surfaceTable->Find(1)->surfaceRow->ID, 2);
    // The falloffs, ranges unscaled.
    const ImpactFalloff* damage = source.GetDamage();
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->GetDamageRow()->ID, 701);
    EXPECT_EQ(damage->rangeA, 100.0f);
    EXPECT_EQ(damage->rangeB, 20.0f);
    EXPECT_TRUE(damage->sphere);
    EXPECT_TRUE(damage->buildingIndirect);
    EXPECT_EQ(damage->EvaluateAt(60.0f), 30.0f);
    const ImpactFalloff* physics = source.GetPhysics();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetPhysicsRow()->ID, 801);
    EXPECT_EQ(physics->rangeA, 40.0f);
    EXPECT_FALSE(physics->buildingIndirect);

    const ProjectileImpactInfo* decoy = impacts.GetProjectileInfo(302);
    ASSERT_NE(decoy, nullptr);
    EXPECT_EQ(decoy->spread, 0.25f);
    EXPECT_EQ(decoy->kind, 10);
    ASSERT_NE(decoy->scriptClass, nullptr);
    EXPECT_STREQ(decoy->scriptClass->GetName(), "ProjectileDecoy");
    // Ids of -1: no falloff, no shake, no distortion.
    EXPECT_EQ(decoy->GetDamage(), nullptr);
    EXPECT_EQ(decoy->GetPhysics(), nullptr);
    EXPECT_EQ(decoy->GetShake(), nullptr);
    EXPECT_EQ(decoy->GetDistort(), nullptr);
    EXPECT_EQ(decoy->surfaceTable, nullptr);
    EXPECT_EQ(decoy->traceId, -1);

    const ProjectileImpactInfo* unknown = impacts.GetProjectileInfo(303);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->kind, 0);
    EXPECT_EQ(unknown->scriptClass, nullptr);
    EXPECT_EQ(unknown->surfaceTable, nullptr) << "Impact 12 has no row";

    // One line tells what was built.
    int told = 0;
    for (const std::string& line : log.lines)
        told += line.rfind("0 Impact tables: 2 surface tables, 3 projectile and 0 weapon records in ", 0) == 0;
    EXPECT_EQ(told, 1);
}

TEST(ImpactTables, TypeTableOfTheProjectileClasses)
{
    struct Case {
        int type;
        const char* className;
        int kind;
    };
    const Case cases[] = {
        {1, "ProjectileTracer", 6},    {2, "ProjectileLaser", 7},     {3, "ProjectileRocket", 1},
        {4, "ProjectileRocket", 9},    {5005, "ProjectileRocket", 5}, {5206, "ProjectileDecoy", 10},
        {7407, "ProjectileRocket", 4}, {7408, "ProjectileRocket", 2}, {9509, "ProjectileRocket", 11},
        {9510, "ProjectileRocket", 12}, {10311, "ProjectileLaser", 8}, {13112, "ProjectileRocket", 3},
        {13313, "ProjectileRocket", 14}, {16, nullptr, 0},             {-1, nullptr, 0},
        {5, nullptr, 0},               {9601, "ProjectileBullet", 0},
    };
    for (const Case& c : cases) {
        const ProjectileImpactInfo::TypeEntry entry = ProjectileImpactInfo::TypeOf(c.type);
        EXPECT_EQ(entry.kind, c.kind) << c.type;
        if (c.className)
            EXPECT_STREQ(entry.className, c.className) << c.type;
        else
            EXPECT_EQ(entry.className, nullptr) << c.type;
    }
}

TEST(ImpactTables, WeaponRecordsAndTheirBarrelOrder)
{
    ImpactTables set;
    impact_rows::EmptyDummyTexts(set);
    impact_rows::AddIds(set, "Particles", {501});
    impact_rows::AddIds(set, "Component", {551, 552});
    set["WeaponAnimation"][51] = {{"Angle", 3}, {"Slide", 0.5f}};
    set["WeaponAnimation"][52] = {};
    set["Weapon"][901] = impact_rows::Weapon(set, 901,
                                             {{"Animation", 51}, {"BurstEffect", 501}, {"Flash", 551},
                                              {"DroppedShell", 552}, {"FlashSize", 1.5f}, {"AutoFocus", 2},
                                              {"BurstIsSingle", 1}, {"SingleShot", 1}, {"OnFrameUpdate", 1}});
    set["Weapon"][902] = impact_rows::Weapon(set, 902, {{"Animation", 52}});
    set["Weapon"][903] = impact_rows::Weapon(set, 903);
    set["Weapon"][904] = impact_rows::Weapon(set, 904);
    // In list order (their ids): Order 0, 0, 5 end as [second, first, third].
    set["WeaponBarrel"][11] = impact_rows::Barrel(set, 11, 901, 0, {{"X", 1}, {"Y", -0.5f}, {"Z", 2}, {"Pivot", 4}});
    set["WeaponBarrel"][12] = impact_rows::Barrel(set, 12, 901, 0);
    set["WeaponBarrel"][13] = impact_rows::Barrel(set, 13, 901, 5);
    set["WeaponBarrel"][21] = impact_rows::Barrel(set, 21, 902, 2);
    set["WeaponBarrel"][22] = impact_rows::Barrel(set, 22, 902, 0);
    set["WeaponBarrel"][23] = impact_rows::Barrel(set, 23, 902, 1);
    set["WeaponBarrel"][31] = impact_rows::Barrel(set, 31, 903, 0);
    set["WeaponBarrel"][32] = impact_rows::Barrel(set, 32, 903, -1);
    set["WeaponBarrel"][33] = impact_rows::Barrel(set, 33, 903, 1);
    const auto store = StoreOf(set, "impact-weapons");
    ImpactManager impacts;
    impacts.Init(*store, nullptr);
    EXPECT_EQ(impacts.GetWeaponInfoCount(), 4u);
    EXPECT_EQ(impacts.GetWeaponInfo(-1), nullptr);
    EXPECT_EQ(impacts.GetWeaponInfo(905), nullptr);

    struct Case {
        int weapon;
        std::vector<int> barrels; // row ids in barrel order
    };
    const Case cases[] = {
        {901, {12, 11, 13}},
        {902, {22, 23, 21}},
        // A negative Order goes to the end.
        {903, {31, 33, 32}},
        {904, {}},
    };
    for (const Case& c : cases) {
        const WeaponImpactInfo* weapon = impacts.GetWeaponInfo(c.weapon);
        ASSERT_NE(weapon, nullptr) << c.weapon;
        std::vector<int> order;
        for (const WeaponImpactInfo::Barrel& barrel : weapon->barrels)
            order.push_back(barrel.row->ID);
        EXPECT_EQ(order, c.barrels) << c.weapon;
        EXPECT_EQ(weapon->barrelCount, int(c.barrels.size())) << c.weapon;
        EXPECT_EQ(weapon->id, c.weapon);
        EXPECT_EQ(weapon->bone, -1) << "an empty Bone";
        EXPECT_EQ(weapon->parentBone, -1) << "an empty ParentBone";
    }

    const WeaponImpactInfo* gun = impacts.GetWeaponInfo(901);
    EXPECT_EQ(gun->recoilAngle, 3.0f);
    EXPECT_EQ(gun->recoilSlide, 16.0f);
    EXPECT_EQ(gun->recoilFlags, WeaponImpactInfo::RECOIL_ANGLE | WeaponImpactInfo::RECOIL_SLIDE |
                                    WeaponImpactInfo::RECOIL_ANY);
    EXPECT_EQ(gun->burstEffectId, 501);
    EXPECT_EQ(gun->flashId, 551);
    EXPECT_EQ(gun->shellId, 552);
    EXPECT_EQ(gun->flashSize, 1.5f);
    EXPECT_EQ(gun->autoFocus, 2.0f);
    EXPECT_TRUE(gun->burstIsSingle && gun->singleShot && gun->onFrameUpdate);
    // The barrel lookups: the first barrel is row 12 (at the origin), the
    // second row 11, its position in world units; past the end nothing.
    const qlr::Vector3 second = gun->GetBarrelPosition(1);
    EXPECT_EQ(second.x, 32.0f);
    EXPECT_EQ(second.y, -16.0f);
    EXPECT_EQ(second.z, 64.0f);
    EXPECT_EQ(gun->GetBarrelPivot(1), 4);
    EXPECT_EQ(gun->GetBarrelBoneAnim(1), -1);
    const qlr::Vector3 past = gun->GetBarrelPosition(3);
    EXPECT_EQ(past.x, 0.0f);
    EXPECT_EQ(past.y, 0.0f);
    EXPECT_EQ(past.z, 0.0f);
    EXPECT_EQ(gun->GetBarrelPivot(3), -1);
    EXPECT_EQ(gun->GetBarrelBoneAnim(3), -1);
    EXPECT_EQ(gun->GetBarrelBoneBarrel(3), -1);
    // An animation row without angle or slide: no recoil bit, none of all.
    EXPECT_EQ(impacts.GetWeaponInfo(902)->recoilFlags, 0u);
    // Without one: no recoil; the dummy rows' ids.
    const WeaponImpactInfo* plain = impacts.GetWeaponInfo(903);
    EXPECT_EQ(plain->recoilFlags, 0u);
    EXPECT_EQ(plain->recoilSlide, 0.0f);
    EXPECT_EQ(plain->burstEffectId, -1);
    EXPECT_EQ(plain->flashId, -1);
    EXPECT_EQ(plain->shellId, -1);

    // Shutdown lets go of every table.
    impacts.Shutdown();
    EXPECT_EQ(impacts.GetWeaponInfo(901), nullptr);
    EXPECT_EQ(impacts.GetWeaponInfoCount() + impacts.GetProjectileInfoCount() + impacts.GetSurfaceTableCount(), 0u);
}

TEST(ImpactTables, FalloffOverDistance)
{
    struct Case {
        float rangeA, rangeB, valueA, valueB, valueC;
        float distance, radius;
        float expected;
    };
    const Case cases[] = {
        // Value C inside the inner radius, A at it, running to B at the
        // outer radius, nothing beyond.
        {100, 20, 50, 10, 80, 0, 0, 80},
        {100, 20, 50, 10, 80, 10, 0, 80},
        {100, 20, 50, 10, 80, 20, 0, 50},
        {100, 20, 50, 10, 80, 60, 0, 30},
        {100, 20, 50, 10, 80, 100, 0, 10},
        {100, 20, 50, 10, 80, 101, 0, 0},
        // The radius comes off the distance, not below 0.
        {100, 20, 50, 10, 80, 70, 10, 30},
        {100, 20, 50, 10, 80, 5, 10, 80},
        // No outer radius: value C at the centre only.
        {0, 0, 50, 10, 80, 0, 0, 80},
        {0, 0, 50, 10, 80, 0.5f, 0, 0},
        // No inner radius: A at the centre falling to B.
        {100, 0, 50, 10, 80, 0, 0, 50},
        {100, 0, 50, 10, 80, 50, 0, 30},
        // Equal radii: value C up to them (no 0/0), nothing beyond.
        {50, 50, 50, 10, 80, 0, 0, 80},
        {50, 50, 50, 10, 80, 50, 0, 80},
        {50, 50, 50, 10, 80, 51, 0, 0},
        // An inner radius beyond the outer one: value C up to the outer.
        {30, 50, 50, 10, 80, 30, 0, 80},
        {30, 50, 50, 10, 80, 31, 0, 0},
    };
    for (const Case& c : cases) {
        CImpactDamageTemplate row;
        row.RangeA = c.rangeA;
        row.RangeB = c.rangeB;
        row.ValueA = c.valueA;
        row.ValueB = c.valueB;
        row.ValueC = c.valueC;
        const ImpactFalloff falloff(row);
        const float value =
            falloff.Evaluate(qlr::Vector3(5.0f, -3.0f, 2.0f), qlr::Vector3(5.0f + c.distance, -3.0f, 2.0f), c.radius);
        EXPECT_FALSE(std::isnan(value)) << c.rangeA << "/" << c.rangeB << " at " << c.distance;
        EXPECT_FLOAT_EQ(value, c.expected) << c.rangeA << "/" << c.rangeB << " at " << c.distance;
    }
    // A plain source makes a falloff for each row it is given.
    CImpactPhysicsTemplate physics;
    physics.ValueC = 7.0f;
    const ImpactSource perish(nullptr, &physics);
    EXPECT_EQ(perish.GetDamage(), nullptr);
    ASSERT_NE(perish.GetPhysics(), nullptr);
    EXPECT_EQ(perish.GetPhysics()->EvaluateAt(0.0f), 7.0f);
    EXPECT_EQ(perish.GetTemplate(), nullptr);
    EXPECT_EQ(perish.GetShake(), nullptr);
    EXPECT_EQ(perish.GetIndirectOffset(), 0.0f);
}

// A decoy as the projectiles will be: a live instance that tells its
// strength.
class TestDecoy : public qlr::Entity, public ImpactDecoy {
public:
    TestDecoy(float x, float strength) : m_strength(strength)
    {
        qlr::ScriptContext::RegisterInstance(this);
        SetOrigin(x, 0.0f, 0.0f);
    }
    ~TestDecoy() override { qlr::ScriptContext::UnregisterInstance(this); }
    float GetDecoyStrength() const override { return m_strength; }

private:
    float m_strength;
};

TEST_F(ImpactRecords, DecoysListedOnceAndNeverAnsweredOnceGone)
{
    ImpactManager impacts;
    auto near = std::make_unique<TestDecoy>(100.0f, 1.0f);
    auto far = std::make_unique<TestDecoy>(-300.0f, 1.0f);
    auto weak = std::make_unique<TestDecoy>(50.0f, 0.5f);
    const qlr::Vector3 origin(0.0f, 0.0f, 0.0f);

    EXPECT_FALSE(impacts.AddDecoy(nullptr));
    EXPECT_TRUE(impacts.AddDecoy(far.get()));
    EXPECT_TRUE(impacts.AddDecoy(near.get()));
    EXPECT_FALSE(impacts.AddDecoy(near.get())) << "a duplicate";
    EXPECT_EQ(impacts.GetDecoyCount(), 2u);
    EXPECT_TRUE(impacts.HasDecoy(near.get()));
    EXPECT_FALSE(impacts.HasDecoy(weak.get()));
    EXPECT_EQ(identity::SerialOf(impacts.FindNearestDecoy(origin, 0.0f)), identity::SerialOf(near.get()));

    // The nearest is the only one asked for its strength.
    ASSERT_TRUE(impacts.AddDecoy(weak.get()));
    EXPECT_EQ(identity::SerialOf(impacts.FindNearestDecoy(origin, 0.5f)), identity::SerialOf(weak.get()));
    EXPECT_EQ(impacts.FindNearestDecoy(origin, 0.75f), nullptr);
    // 8192 units and more away count as none.
    EXPECT_EQ(impacts.FindNearestDecoy(qlr::Vector3(8292.0f, 0.0f, 0.0f), 0.0f), nullptr);
    EXPECT_EQ(identity::SerialOf(impacts.FindNearestDecoy(qlr::Vector3(8291.0f, 0.0f, 0.0f), 0.0f)),
              identity::SerialOf(near.get()));

    // Removed outside any running action, with no game at all: the last
    // entry moves into its place; a second removal finds nothing.
    EXPECT_TRUE(impacts.RemoveDecoy(weak.get()));
    EXPECT_FALSE(impacts.RemoveDecoy(weak.get()));
    EXPECT_FALSE(impacts.HasDecoy(weak.get()));
    EXPECT_EQ(identity::SerialOf(impacts.FindNearestDecoy(origin, 0.75f)), identity::SerialOf(near.get()));

    // A decoy that went without being removed is never answered, and its
    // entry goes with the next addition.
    near.reset();
    EXPECT_EQ(identity::SerialOf(impacts.FindNearestDecoy(origin, 0.0f)), identity::SerialOf(far.get()));
    EXPECT_TRUE(impacts.AddDecoy(weak.get()));
    EXPECT_EQ(impacts.GetDecoyCount(), 2u);

    // A world's teardown empties the list.
    impacts.ReleaseWorldPools();
    EXPECT_EQ(impacts.GetDecoyCount(), 0u);
    EXPECT_EQ(impacts.FindNearestDecoy(origin, 0.0f), nullptr);
}

// The player's camera as the game object hands it over.
class FixedView : public ImpactView {
public:
    bool GetViewCamera(qlr::CameraParams& out) const override
    {
        if (!present)
            return false;
        out = camera;
        return true;
    }
    bool present = true;
    qlr::CameraParams camera;
};

TEST(ImpactTables, ViewTestThroughThePlayersCamera)
{
    ImpactManager impacts;
    const qlr::Vector3 ahead(500.0f, 0.0f, 0.0f);
    EXPECT_FALSE(impacts.IsInView(ahead, 1.0f, 0.0f)) << "no view";

    FixedView view;
    // At the origin, looking along x, a 60 degree field, 1000 units deep.
    view.camera.m_Type = qlr::PROJ_PERSPECTIVE;
    view.camera.m_fFOV = 60.0f;
    view.camera.m_fNearPlane = 1.0f;
    view.camera.m_fFarPlane = 1000.0f;
    view.camera.UpdateViewMatrix();
    impacts.SetView(&view);
    struct Case {
        qlr::Vector3 position;
        float radius;
        float farDistance;
        bool inView;
    };
    const Case cases[] = {
        {ahead, 1.0f, 0.0f, true},
        {qlr::Vector3(-500.0f, 0.0f, 0.0f), 1.0f, 0.0f, false},
        // Beyond the far plane given, not beyond the camera's own.
        {ahead, 1.0f, 400.0f, false},
        {ahead, 150.0f, 400.0f, true},
        // Off to the side: in only with a radius that reaches in.
        {qlr::Vector3(100.0f, 400.0f, 0.0f), 1.0f, 0.0f, false},
        {qlr::Vector3(100.0f, 400.0f, 0.0f), 400.0f, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(impacts.IsInView(c.position, c.radius, c.farDistance), c.inView)
            << c.position.x << "," << c.position.y << " r " << c.radius << " far " << c.farDistance;
    view.present = false;
    EXPECT_FALSE(impacts.IsInView(ahead, 1.0f, 0.0f)) << "no controlled entity";
}

} // namespace
