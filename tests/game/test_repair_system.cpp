// The carrier's repair system: which damaged zones are repaired at which
// carrier health and priority, how the rate is shared and what it costs,
// the announcements of damage, destruction and repair, the one zone that
// holds the top priority, the zones' natives out of range, and the saved
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "ZeveDed/Strategy/RepairOwner.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "datalib/DataTemplateStore.h"
#include "bridge_fixture.h"
#include "support/log_capture.h"
#include "support/object_save.h"
#include "world/qlr_shapes.h"
#include "template_cache.h"

namespace {

// RepairZone rows: two plain zones, two that repair themselves when the
// repair system's own zone is down, the repair system's zone, and one
// without repair time or hit points. Player side: 100 hit points, price
// 50, ten minutes to repair; enemy side: 200, 80, twenty minutes.
constexpr int Engines = 1, Hangar = 2, Deck = 3, Bridge = 4, RepairBay = 9, Broken = 5;
constexpr float Price = 50.0f, RepairMinutes = 10.0f;
// HitZone rows of the engines: one loose, one on a mount point.
constexpr int LeftTurret = 20, RightTurret = 21;

Columns ZoneColumns(float influence, bool responsible)
{
    return {{"Influence", influence},       {"RepairResponsible", responsible ? 1.0f : 0.0f},
            {"R", 16.0f},                  {"G", 32.0f}, {"B", 48.0f},
            {"PHealth", 100.0f},           {"EHealth", 200.0f},
            {"PRPrice", Price},            {"ERPrice", 80.0f},
            {"PRepairTime", RepairMinutes}, {"ERepairTime", 20.0f},
            {"RepairResponsibilityRatio", 0.3f}};
}

std::map<std::string, Rows> RepairRows()
{
    Columns broken = ZoneColumns(0.0f, false);
    broken["PHealth"] = 0.0f;
    broken["PRepairTime"] = 0.0f;
    return {
        {"MountPoint", {{7, {}}}},
        {"RepairZone",
         {{Engines, ZoneColumns(0.25f, false)},
          {Hangar, ZoneColumns(0.25f, false)},
          {Deck, ZoneColumns(0.25f, true)},
          {Bridge, ZoneColumns(0.25f, true)},
          {RepairBay, ZoneColumns(0.0f, false)},
          {Broken, broken}}},
        {"HitZone",
         {{LeftTurret, {{"RepairZone", float(Engines)}, {"Radius", 2.0f}, {"OY", 5.0f}}},
          {RightTurret, {{"RepairZone", float(Engines)}, {"MountPointLink", 7.0f}}}}},
    };
}

// The damage-particle definition of the left turret's effect: smoke below
// 0.7, fire below 0.3; no particle entity is made here.
class TurretParticles : public DamageParticleServices {
public:
    static constexpr std::uint32_t kType = 617;
    TurretParticles()
    {
        DamageParticleDefinition definition;
        definition.listId = kType;
        definition.name = "turret";
        definition.fireParticle = 1;
        definition.smokeParticle = 2;
        definition.fireThreshold = 0.3f;
        definition.smokeThreshold = 0.7f;
        definition.zone = LeftTurret;
        m_definitions.push_back(definition);
        m_previous = GetDamageParticleServices();
        SetDamageParticleServices(this);
    }
    ~TurretParticles() override { SetDamageParticleServices(m_previous); }
    TurretParticles(const TurretParticles&) = delete;
    TurretParticles& operator=(const TurretParticles&) = delete;
    const std::vector<DamageParticleDefinition>& GetDefinitions(int type) override
    {
        return type == int(kType) ? m_definitions : m_none;
    }
    std::unique_ptr<game::DamageParticleAnchor> Effect() const
    {
        return std::make_unique<game::DamageParticleAnchor>(m_definitions[0], 4, 5);
    }
    qlr::Entity* Spawn(qlr::Entity*, int, const qlr::Matrix43&, bool) override { return nullptr; }
    bool IsAttached(qlr::Entity*) override { return false; }
    void StartEmitter(qlr::Entity*, unsigned, unsigned) override {}
    unsigned GetKind(qlr::Entity*) override { return 0; }
    bool HasFinished(qlr::Entity*) override { return false; }
    void Restart(qlr::Entity*) override {}
    void Advance(qlr::Entity*, float) override {}
    void Finish(qlr::Entity*) override {}

private:
    std::vector<DamageParticleDefinition> m_definitions;
    std::vector<DamageParticleDefinition> m_none;
    DamageParticleServices* m_previous = nullptr;
};

// The carrier as its repair system sees it: its health stays as the test
// set it (what the system asks to set is kept apart), its fuel pays, and
// its announcements and destroyed zones are recorded.
class TestCarrier : public RepairOwner {
public:
    RepairSystem* system = nullptr;
    qlr::Instance* script = nullptr;
    bool local = true;
    float health = 1.0f;
    float healthSet = -1.0f;
    float fuel = 1000.0f;
    float paid = 0.0f;
    std::vector<std::pair<int, int>> announced; // code, zone row
    std::vector<int> destroyed;

    qlr::Instance* GetRepairInstance() override { return script; }
    bool IsLocalSide() const override { return local; }
    float GetCarrierHealth() const override { return health; }
    void SetCarrierHealth(float value) override { healthSet = value; }
    bool PayFuel(float amount) override
    {
        if (amount > fuel)
            return false;
        fuel -= amount;
        paid += amount;
        return true;
    }
    InteractiveRepairZone* GetLocalRepairZone(int index) override
    {
        return index == RepairOwner::RepairSystemZoneIndex && system ? system->FindZone(RepairBay) : nullptr;
    }
    void Announce(int code, const InteractiveRepairZone& zone) override
    {
        announced.emplace_back(code, zone.GetRowId());
    }
    void OnZoneDestroyed(const InteractiveRepairZone& zone) override { destroyed.push_back(zone.GetRowId()); }
    bool IsClient() const override { return false; }
    bool IsLoadingGame() const override { return false; }
    qlr::Entity* CreateComponent(int) override { return nullptr; }
    void DeleteComponent(qlr::Entity*) override {}
    void SetComponentHealth(qlr::Entity*, float) override {}
    void DropComponent(qlr::Entity* component, const qlr::Vector3&) override { dropped.push_back(component); }
    void RestoreComponent(qlr::Entity* component) override { restored.push_back(component); }
    // The turrets' volumes: ten units to either side.
    bool MeasureHitVolume(const RepairHitZone& hitZone, qlr::Vector3& origin, float& radius) override
    {
        const float side = hitZone.GetRowId() == LeftTurret ? 10.0f : -10.0f;
        origin = qlr::Vector3(side, 0.0f, 0.0f);
        radius = 2.0f;
        return true;
    }
    std::vector<qlr::Entity*> dropped, restored;
    qlr::Vector3 ToWorld(const qlr::Vector3& local) const override { return local + qlr::Vector3(0.0f, 0.0f, 100.0f); }
    qlr::Vector3 TurnToCarrier(const qlr::Vector3& offset) const override { return offset; }
    bool FindBone(const char* name, qlr::Vector3& world) const override
    {
        if (std::string(name) != "mast")
            return false;
        world = qlr::Vector3(0.0f, 10.0f, 0.0f);
        return true;
    }
    // The AI's targets by number: name and armed; shown parts; the effects
    // started (fire or smoke, with the particle given), at the bone node 5.
    struct Volume {
        std::string name;
        qlr::Vector3 origin;
        bool armed;
    };
    std::vector<Volume> volumes;
    std::vector<std::pair<qlr::Entity*, bool>> shown;
    std::vector<std::string> effects;
    qlr::Entity* particle = nullptr;
    void SetComponentVisible(qlr::Entity* component, bool visible) override { shown.emplace_back(component, visible); }
    int RegisterHitVolume(const char* name, const qlr::Vector3& origin, float) override
    {
        volumes.push_back({name, origin, true});
        return int(volumes.size()) - 1;
    }
    void ArmHitVolume(int number, bool on) override { volumes.at(std::size_t(number)).armed = on; }
    void ShowDamageEffect(game::DamageParticleAnchor& effect, bool fire, bool) override
    {
        effects.push_back(fire ? "fire" : "smoke");
        effect.SetParticle(particle);
    }
    bool GetEffectPosition(const game::DamageParticleAnchor& effect, qlr::Vector3& local) const override
    {
        if (effect.GetNodeIndex() != 5)
            return false;
        local = qlr::Vector3(0.0f, 0.0f, 7.0f);
        return true;
    }
};

class RepairSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Texts titles = {
            {"RepairZone", {{Engines, {{"Title", "Engines"}}}, {Hangar, {{"Title", "Hangar"}}}}},
            {"HitZone",
             {{LeftTurret, {{"Name", "HZ_LEFT"}, {"BoneName", "mast"}}},
              {RightTurret, {{"Name", "HZ_RIGHT"}, {"BoneName", "nowhere"}}}}}};
        const std::vector<uint8_t> cache = TemplateCache(RepairRows(), "repairs", titles);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "repairs");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        Reset();
    }
    // A carrier of full health with the five zones, repairs enabled.
    void Reset()
    {
        system.reset();
        carrier = TestCarrier();
        system = std::make_unique<RepairSystem>(&carrier);
        carrier.system = system.get();
        for (int row : {Engines, Hangar, Deck, Bridge, RepairBay})
            system->GetOrCreateZone(Row(row));
        system->EnableRepairs(true);
    }

    const CRepairZoneTemplate* Row(int id) const { return store->GetRepairZoneList()->Get(id); }
    InteractiveRepairZone* Zone(int id) const { return system->FindZone(id); }
    // Damage without a repair delay (a lowered health starts none).
    void Damage(int id, float health) const { Zone(id)->SetHealth(health, false); }
    // One frame of the carrier: the repairs of the step, then the
    // recompute when anything changed.
    void Frame(float seconds) const
    {
        system->Update(seconds);
        if (system->IsChanged())
            system->Recompute();
    }

    std::unique_ptr<DataTemplateStore> store;
    TestCarrier carrier;
    std::unique_ptr<RepairSystem> system;
};

TEST_F(RepairSystemTest, ALevelIsRepairedOnlyAboveItsCarrierHealth)
{
    struct Case {
        int priority;
        float carrierHealth;
        bool repaired;
    };
    const Case cases[] = {
        {3, 0.2f, true},  {3, 0.125f, false}, {2, 0.3f, true},  {2, 0.25f, false},
        {1, 0.6f, true},  {1, 0.5f, false},   {0, 0.8f, true},  {0, 0.7f, false},
    };
    for (const Case& c : cases) {
        Reset();
        carrier.health = c.carrierHealth;
        Damage(Engines, 0.5f);
        system->SetZonePriority(Zone(Engines), c.priority);
        system->Recompute();
        ASSERT_EQ(system->GetLevel(), c.priority);
        // One game minute: a tenth of the repair time.
        Frame(60.0f);
        const float expected = c.repaired ? 0.6f : 0.5f;
        EXPECT_NEAR(Zone(Engines)->GetHealth(), expected, 1e-5f)
            << "priority " << c.priority << " at carrier health " << c.carrierHealth;
    }
}

TEST_F(RepairSystemTest, ZonesAtTheLevelShareTheRateAndLowerOnesWait)
{
    carrier.health = 0.9f;
    Damage(Engines, 0.5f);
    Damage(Hangar, 0.5f);
    Damage(Deck, 0.5f);
    system->SetZonePriority(Zone(Engines), 2);
    system->SetZonePriority(Zone(Hangar), 2);
    system->Recompute();
    Frame(60.0f);
    EXPECT_NEAR(Zone(Engines)->GetHealth(), 0.55f, 1e-5f);
    EXPECT_NEAR(Zone(Hangar)->GetHealth(), 0.55f, 1e-5f);
    EXPECT_FLOAT_EQ(Zone(Deck)->GetHealth(), 0.5f);

    // The repair system's own zone at 0.6 gives 0.6 of the rate.
    Damage(RepairBay, 0.6f);
    system->Recompute();
    Frame(60.0f);
    EXPECT_NEAR(Zone(Engines)->GetHealth(), 0.58f, 1e-5f);
}

TEST_F(RepairSystemTest, WithTheRepairSystemZoneDownOnlyResponsibleZonesRepairAtFullSpeed)
{
    carrier.health = 0.9f;
    // At 0.2 the repair system's zone is below its responsibility ratio.
    Damage(RepairBay, 0.2f);
    for (int id : {Engines, Deck, Bridge})
        Damage(id, 0.5f);
    system->SetZonePriority(Zone(Engines), 1);
    system->Recompute();
    Frame(60.0f);
    EXPECT_FLOAT_EQ(Zone(Engines)->GetHealth(), 0.5f);
    EXPECT_FLOAT_EQ(Zone(RepairBay)->GetHealth(), 0.2f);
    // Each repairs by the whole step, whatever its priority.
    EXPECT_NEAR(Zone(Deck)->GetHealth(), 0.6f, 1e-5f);
    EXPECT_NEAR(Zone(Bridge)->GetHealth(), 0.6f, 1e-5f);
}

TEST_F(RepairSystemTest, TheCostFallsWithTheHealthAndAShortPurseStopsTheRepair)
{
    struct Case {
        const char* what;
        float from, fuel;
        float paid, health;
        bool active;
    };
    const Case cases[] = {
        {"0.9 to 1.0: one percent of the price", 0.9f, 1000.0f, Price * 0.01f, 1.0f, false},
        {"0.5 to 1.0: a quarter", 0.5f, 1000.0f, Price * 0.25f, 1.0f, false},
        {"0 to 1.0: the whole price", 0.0f, 1000.0f, Price, 1.0f, false},
        {"the fuel cannot pay: nothing changes", 0.5f, 1.0f, 0.0f, 0.5f, true},
    };
    for (const Case& c : cases) {
        Reset();
        carrier.health = 0.9f;
        carrier.fuel = c.fuel;
        Damage(Engines, c.from);
        system->Recompute();
        // The whole repair time in one step.
        Frame(RepairMinutes * 60.0f);
        EXPECT_NEAR(carrier.paid, c.paid, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(Zone(Engines)->GetHealth(), c.health) << c.what;
        EXPECT_EQ(Zone(Engines)->IsActive(), c.active) << c.what;
    }
}

TEST_F(RepairSystemTest, DamageIsAnnouncedOnceAndExactlyZeroDestroys)
{
    // No hit volumes: a hit lands on the first zone with health left.
    const float damage = 30.0f; // 0.3 of the engines' 100 hit points
    for (int i = 0; i < 4; ++i)
        system->HitAt(qlr::Vector3(0.0f, 0.0f, 0.0f), damage);
    EXPECT_FLOAT_EQ(Zone(Engines)->GetHealth(), 0.0f);
    EXPECT_TRUE(Zone(Engines)->IsDestroyed());
    EXPECT_TRUE(Zone(Engines)->IsDelayed());
    // The destroyed engines take no more: the next hit goes to the hangar.
    system->HitAt(qlr::Vector3(0.0f, 0.0f, 0.0f), damage);
    EXPECT_NEAR(Zone(Hangar)->GetHealth(), 0.7f, 1e-5f);
    const std::vector<std::pair<int, int>> expected = {
        {RepairOwner::AnnounceDamaged, Engines},
        {RepairOwner::AnnounceDestroyed, Engines},
        {RepairOwner::AnnounceDamaged, Hangar},
    };
    EXPECT_EQ(carrier.announced, expected);
    EXPECT_EQ(carrier.destroyed, std::vector<int>{Engines});
    EXPECT_EQ(system->GetActiveCount(), 2);

    // Health set without announcing, and a fall that stays above 0.
    Zone(Deck)->SetHealth(0.0f, false);
    EXPECT_TRUE(Zone(Deck)->IsDestroyed());
    EXPECT_EQ(carrier.announced.size(), 3u);
    EXPECT_EQ(carrier.destroyed, (std::vector<int>{Engines, Deck}));
}

TEST_F(RepairSystemTest, TheEnemySideUsesItsOwnColumns)
{
    struct Case {
        bool local;
        float afterHit, afterMinute;
    };
    // 20 damage: a fifth of 100 or a tenth of 200 hit points; a minute of
    // repair: a tenth or a twentieth of the repair time.
    const Case cases[] = {{true, 0.8f, 0.9f}, {false, 0.9f, 0.95f}};
    for (const Case& c : cases) {
        Reset();
        carrier.local = c.local;
        system->HitAt(qlr::Vector3(0.0f, 0.0f, 0.0f), 20.0f);
        EXPECT_NEAR(Zone(Engines)->GetHealth(), c.afterHit, 1e-5f);
        // The idle time is 0: the delay ends with the first step.
        Frame(0.0f);
        Frame(60.0f);
        EXPECT_NEAR(Zone(Engines)->GetHealth(), c.afterMinute, 1e-5f) << (c.local ? "local" : "enemy");
    }
}

TEST_F(RepairSystemTest, ASecondZoneAtTopPriorityReturnsTheFirstToItsDefault)
{
    Zone(Engines)->SetDefaultPriority(1);
    Zone(Hangar)->SetDefaultPriority(2);
    system->SetZonePriority(Zone(Engines), 3);
    EXPECT_EQ(Zone(Engines)->GetPriority(), 3);
    EXPECT_EQ(Zone(Engines)->GetDefaultPriority(), 1);
    // The scripts' native goes the same way.
    Zone(Hangar)->SetPriorityScript(3);
    EXPECT_EQ(Zone(Hangar)->GetPriority(), 3);
    EXPECT_EQ(Zone(Hangar)->GetDefaultPriority(), 2);
    EXPECT_EQ(Zone(Engines)->GetPriority(), 1);
    EXPECT_TRUE(system->IsChanged());
}

TEST_F(RepairSystemTest, SettingFullHealthCompletesAPendingRepair)
{
    carrier.health = 0.9f;
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(LeftTurret), 1.0f);
    system->HitAt(qlr::Vector3(0.0f, 0.0f, 0.0f), 60.0f);
    ASSERT_TRUE(Zone(Engines)->IsActive());
    Zone(Engines)->SetPriorityScript(3);
    Zone(Engines)->SetHealth(1.0f, true);
    EXPECT_FALSE(Zone(Engines)->IsActive());
    EXPECT_FALSE(Zone(Engines)->IsDelayed());
    EXPECT_FLOAT_EQ(Zone(Engines)->GetProgress(), 0.0f);
    EXPECT_EQ(Zone(Engines)->GetPriority(), 0);
    EXPECT_FLOAT_EQ(Zone(Engines)->GetHitZoneHealth(0), 1.0f);
    EXPECT_EQ(system->GetActiveCount(), 0);
    EXPECT_EQ(carrier.announced.back(), std::make_pair(RepairOwner::AnnounceRepaired, Engines));
    EXPECT_FLOAT_EQ(carrier.paid, 0.0f);
}

TEST_F(RepairSystemTest, TheNativesRefuseWhatIsOutOfRange)
{
    InteractiveRepairZone* zone = Zone(Engines);
    system->RegisterHitZone(zone, store->GetHitZoneList()->Get(LeftTurret), 0.5f);
    zone->SetDefaultPriority(1);
    for (int priority : {7, -1, 4}) {
        zone->SetPriorityScript(priority);
        zone->SetDefaultPriority(priority);
        EXPECT_EQ(zone->GetPriority(), 1) << priority;
        EXPECT_EQ(zone->GetDefaultPriority(), 1) << priority;
    }
    for (int index : {-1, 1, 1000}) {
        EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(index), 0.0f) << index;
        EXPECT_EQ(zone->GetNativeHitZone(index), -1) << index;
        EXPECT_EQ(zone->GetHitZoneComponent(index), nullptr) << index;
        EXPECT_FLOAT_EQ(zone->GetHitZoneOrigin(index).LengthSquared(), 0.0f) << index;
    }
    EXPECT_EQ(zone->GetNativeHitZone(0), LeftTurret);
    EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(0), 0.5f);
    // No hit zone has a volume.
    EXPECT_FLOAT_EQ(zone->GetCenter().LengthSquared(), 0.0f);
}

TEST_F(RepairSystemTest, HitZonesMarkTheirZoneAndAreFoundAgainByRow)
{
    InteractiveRepairZone* zone = Zone(Engines);
    const CHitZoneTemplate* loose = store->GetHitZoneList()->Get(LeftTurret);
    const CHitZoneTemplate* mounted = store->GetHitZoneList()->Get(RightTurret);
    RepairHitZone* first = system->RegisterHitZone(zone, loose, 1.0f);
    EXPECT_EQ(zone->GetFlags() & 0x300u, InteractiveRepairZone::FlagLooseHitZones);
    EXPECT_EQ(system->RegisterHitZone(zone, loose, 0.2f), first);
    EXPECT_FLOAT_EQ(first->GetHealth(), 1.0f);
    system->RegisterHitZone(zone, mounted, 1.0f);
    EXPECT_EQ(zone->GetFlags() & 0x300u, 0x300u);
    EXPECT_EQ(zone->GetHitZoneCount(), 2);
    // A zone of another system is not this one's.
    RepairSystem other(&carrier);
    EXPECT_EQ(other.RegisterHitZone(zone, loose, 1.0f), nullptr);
}

TEST_F(RepairSystemTest, AHitAtAHitZoneWithoutComponentsAveragesAllItsHitZones)
{
    InteractiveRepairZone* zone = Zone(Engines);
    RepairHitZone* left = system->RegisterHitZone(zone, store->GetHitZoneList()->Get(LeftTurret), 1.0f);
    system->RegisterHitZone(zone, store->GetHitZoneList()->Get(RightTurret), 1.0f);
    // All 100 hit points: the hit zone loses half (a hit zone's share), the
    // zone the mean of its two hit zones; it is not destroyed.
    ASSERT_TRUE(zone->TakeHitAt(left, 100.0f));
    EXPECT_FLOAT_EQ(left->GetHealth(), 0.5f);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 0.75f);
    EXPECT_FALSE(zone->IsDestroyed());
    EXPECT_TRUE(zone->IsDelayed());
    // A hit zone of another zone is refused.
    EXPECT_FALSE(Zone(Hangar)->TakeHitAt(left, 10.0f));
}

TEST_F(RepairSystemTest, NoRepairTimeOrHitPointsGiveNoNaN)
{
    InteractiveRepairZone* zone = system->GetOrCreateZone(Row(Broken));
    carrier.health = 0.9f;
    // Without hit points a hit takes nothing.
    zone->TakeZoneHit(40.0f);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 1.0f);
    // Without repair time a repair is done in one step, at the full price
    // of the damage.
    zone->SetHealth(0.5f, false);
    system->Recompute();
    Frame(1.0f);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 1.0f);
    EXPECT_FALSE(zone->IsActive());
    EXPECT_NEAR(carrier.paid, Price * 0.5f, 1e-4f);
    EXPECT_FALSE(std::isnan(system->OverallHealth()));
}

TEST_F(RepairSystemTest, OverallHealthWeighsTheZones)
{
    Damage(Engines, 0.5f);
    Damage(Hangar, 0.0f);
    // Four zones of influence 0.25 (the repair bay has none), none shares.
    EXPECT_NEAR(system->OverallHealth(), 0.25f * (0.5f + 0.0f + 1.0f + 1.0f), 1e-5f);
    system->Recompute();
    EXPECT_NEAR(carrier.healthSet, 0.625f, 1e-5f);
}

TEST_F(RepairSystemTest, TheDebugDrawingShowsHitZonesAtTheirBonesAndTellsOfUnknownOnes)
{
    // Neither hit zone has a volume: the first's bone is known, the
    // second's not.
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(LeftTurret), 1.0f);
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(RightTurret), 1.0f);
    qlr::ShapeCollection shapes;
    LogCapture log;
    system->DrawHitZones(&shapes);
    ASSERT_EQ(shapes.GetCount(), 1u);
    const qlr::Shape* diamond = nullptr;
    for (qlr::uint slot = 0; slot < shapes.GetCapacity() && !diamond; ++slot)
        diamond = shapes.GetShape(slot);
    ASSERT_NE(diamond, nullptr);
    EXPECT_EQ(diamond->GetColor(), 0x3F102030u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "3 !!! Bone \"HZ_RIGHT\" for HitZone no defined well, bad name?"),
              1);
}

// ---- the saved record

using SaveWrite = std::function<void(qlr::SerializeOutputAdapter&, RepairSystem*)>;
using SaveRead = std::function<void(qlr::SerializeInputAdapter&, RepairSystem*)>;

TEST_F(RepairSystemTest, TheRecordRoundTrips)
{
    // The left turret has a damage effect; its record names its definition.
    const TurretParticles particles;
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(LeftTurret), 1.0f, particles.Effect());
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(RightTurret), 1.0f);
    Zone(Hangar)->SetDefaultPriority(2);
    system->SetZonePriority(Zone(Hangar), 3);
    system->HitAt(qlr::Vector3(0.0f, 0.0f, 0.0f), 45.0f);
    Damage(Hangar, 0.25f);
    system->Recompute();

    ObjectSave save;
    const SaveWrite write = [](qlr::SerializeOutputAdapter& out, RepairSystem* s) { s->Write(out); };
    ASSERT_TRUE(save.Save<RepairSystem>({{1, system.get()}}, write));
    const std::vector<unsigned char> bytes = save.Bytes();

    RepairSystem loaded(&carrier);
    bool read = false;
    ASSERT_TRUE(save.Load<RepairSystem>({&loaded}, [&](qlr::SerializeInputAdapter& in, RepairSystem* s) {
        read = s->Read(in);
    }));
    ASSERT_TRUE(read);
    ASSERT_EQ(loaded.GetZoneCount(), system->GetZoneCount());
    EXPECT_TRUE(loaded.IsRepairEnabled());
    EXPECT_EQ(loaded.GetLevel(), 3);
    ASSERT_EQ(loaded.GetActiveCount(), 2);
    EXPECT_EQ(loaded.GetActive(0)->GetRowId(), Engines);
    EXPECT_EQ(loaded.GetActive(1)->GetRowId(), Hangar);
    for (int i = 0; i < system->GetZoneCount(); ++i) {
        const InteractiveRepairZone* a = system->GetZone(i);
        const InteractiveRepairZone* b = loaded.GetZone(i);
        EXPECT_EQ(b->GetRow(), a->GetRow());
        EXPECT_EQ(b->GetFlags(), a->GetFlags());
        EXPECT_FLOAT_EQ(b->GetHealth(), a->GetHealth());
        EXPECT_FLOAT_EQ(b->GetProgress(), a->GetProgress());
        EXPECT_EQ(b->GetPriority(), a->GetPriority());
        EXPECT_EQ(b->GetDefaultPriority(), a->GetDefaultPriority());
        ASSERT_EQ(b->GetHitZoneCount(), a->GetHitZoneCount());
        for (int h = 0; h < a->GetHitZoneCount(); ++h) {
            EXPECT_EQ(b->GetNativeHitZone(h), a->GetNativeHitZone(h));
            EXPECT_FLOAT_EQ(b->GetHitZoneHealth(h), a->GetHitZoneHealth(h));
            EXPECT_EQ(b->GetHitZone(h)->GetEffect() != nullptr, a->GetHitZone(h)->GetEffect() != nullptr);
        }
    }
    const game::DamageParticleAnchor* effect = loaded.FindZone(Engines)->GetHitZone(0)->GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetDefinition().zone, LeftTurret);
    EXPECT_EQ(effect->GetBoneIndex(), 4u);
    EXPECT_EQ(effect->GetNodeIndex(), 5u);
    // Written again, the same bytes.
    ObjectSave again;
    ASSERT_TRUE(again.Save<RepairSystem>({{1, &loaded}}, write));
    EXPECT_EQ(again.Bytes(), bytes);
}

TEST_F(RepairSystemTest, ARecordsActiveIndicesOutOfRangeArePassedOver)
{
    ObjectSave save;
    const SaveWrite write = [](qlr::SerializeOutputAdapter& out, RepairSystem*) {
        out.WriteReference(qlr::MakeTypeCode('I', 'N', 'S', 'T'), nullptr);
        out.WriteBool(true);
        out.WriteBool(false);
        out.WriteBool(false);
        out.WriteUInt32(9); // a level past the priorities
        out.WriteUInt32(1);
        out.WriteUInt32(Deck);
        out.WriteUInt32(InteractiveRepairZone::FlagRepairsEnabled);
        out.WriteFloat(0.5f);
        out.WriteFloat(0.0f);
        out.WriteFloat(5.0f);
        out.WriteUInt8(200); // a priority past 3
        out.WriteUInt8(1);
        out.WriteUInt32(0);
        out.WriteUInt32(4);
        for (unsigned index : {255u, 3u, 0u, 0u})
            out.WriteUInt8(qlr::uchar(index));
    };
    ASSERT_TRUE(save.Save<RepairSystem>({{1, system.get()}}, write));
    bool read = false;
    ASSERT_TRUE(save.Load<RepairSystem>({system.get()},
                                        [&](qlr::SerializeInputAdapter& in, RepairSystem* s) { read = s->Read(in); }));
    ASSERT_TRUE(read);
    ASSERT_EQ(system->GetZoneCount(), 1);
    EXPECT_EQ(system->GetLevel(), 3);
    EXPECT_EQ(system->GetZone(0)->GetPriority(), 3);
    ASSERT_EQ(system->GetActiveCount(), 1);
    EXPECT_EQ(system->GetActive(0), system->GetZone(0));
    EXPECT_TRUE(system->GetZone(0)->IsActive());
}

TEST_F(RepairSystemTest, ARecordWhoseEffectNamesNoDefinitionIsRefused)
{
    Damage(Hangar, 0.5f);
    std::unique_ptr<TurretParticles> particles = std::make_unique<TurretParticles>();
    system->RegisterHitZone(Zone(Engines), store->GetHitZoneList()->Get(LeftTurret), 1.0f, particles->Effect());
    ObjectSave save;
    const SaveWrite write = [](qlr::SerializeOutputAdapter& out, RepairSystem* s) { s->Write(out); };
    ASSERT_TRUE(save.Save<RepairSystem>({{1, system.get()}}, write));
    // The definitions are gone when the record is read.
    particles.reset();
    RepairSystem loaded(&carrier);
    loaded.GetOrCreateZone(Row(Deck));
    bool read = true;
    ASSERT_TRUE(save.Load<RepairSystem>({&loaded}, [&](qlr::SerializeInputAdapter& in, RepairSystem* s) {
        read = s->Read(in);
    }));
    EXPECT_FALSE(read);
    ASSERT_EQ(loaded.GetZoneCount(), 1) << "the system stays as it was";
    EXPECT_EQ(loaded.GetZone(0)->GetRowId(), Deck);
}

TEST_F(RepairSystemTest, ACutRecordLeavesTheSystemAsItWas)
{
    Damage(Engines, 0.5f);
    ObjectSave save;
    const SaveWrite write = [](qlr::SerializeOutputAdapter& out, RepairSystem*) {
        out.WriteReference(qlr::MakeTypeCode('I', 'N', 'S', 'T'), nullptr);
        out.WriteBool(false);
        out.WriteBool(false);
        out.WriteBool(false);
        out.WriteUInt32(0);
        out.WriteUInt32(3); // three zones announced, none written
    };
    ASSERT_TRUE(save.Save<RepairSystem>({{1, system.get()}}, write));
    bool read = true;
    save.Load<RepairSystem>({system.get()}, [&](qlr::SerializeInputAdapter& in, RepairSystem* s) { read = s->Read(in); });
    EXPECT_FALSE(read);
    EXPECT_EQ(system->GetZoneCount(), 5);
    EXPECT_TRUE(system->IsRepairEnabled());
    EXPECT_FLOAT_EQ(Zone(Engines)->GetHealth(), 0.5f);
    EXPECT_EQ(system->GetActiveCount(), 1);
}

// ---- the scripts' side: the carrier's script object hears of destroyed
// and repaired zones, and the natives reach the zones through their bound
// classes.

const char* const kListenerScript = R"(
class RepairListener
{
    int repairs;
    int repaired;
    int destroys;
    int destroyed;
    int answer;
    int row;
    int zones;
    void OnRepairZoneRepair(int zone)
    {
        repairs = repairs + 1;
        repaired = zone;
    }
    void OnRepairZoneDestroy(int zone)
    {
        destroys = destroys + 1;
        destroyed = zone;
    }
    void Poke(InteractiveRepairZone z)
    {
        z.SetPriority(7);
        z.SetDefaultPriority(-1);
        row = z.GetNativeHitZone(-1);
        zones = z.GetHitZoneCount();
        z.SetHealth(0.0, 1);
    }
    void Switch(RepairSystem s)
    {
        s.EnableRepairs(0);
        answer = s.IsRepairEnabled();
    }
}
)";

class RepairScriptTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kListenerScript)) << LogText();
        const std::vector<uint8_t> cache = TemplateCache(RepairRows(), "repairs");
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "repairs");
        listener = context->New("RepairListener", true, nullptr);
        ASSERT_NE(listener, nullptr);
        carrier.script = listener;
        system = std::make_unique<RepairSystem>(&carrier);
        carrier.system = system.get();
        for (int row : {Engines, Hangar, RepairBay})
            system->GetOrCreateZone(store->GetRepairZoneList()->Get(row));
        system->EnableRepairs(true);
    }
    void TearDown() override
    {
        system.reset();
        if (listener)
            listener->Delete();
        store.reset();
        BridgeTest::TearDown();
    }
    int Member(const char* name) { return listener->GetIVariable(name)->GetInt(); }

    std::unique_ptr<DataTemplateStore> store;
    TestCarrier carrier;
    std::unique_ptr<RepairSystem> system;
    qlr::Instance* listener = nullptr;
};

TEST_F(RepairScriptTest, TheCarriersScriptHearsOfDestroyedAndRepairedZonesByIndex)
{
    carrier.health = 0.9f;
    // The hangar, zone 1, destroyed by a hit of all its hit points.
    system->GetZone(0)->SetHealth(1.0f, false);
    system->HitZoneNear(system->GetZone(1), qlr::Vector3(0.0f, 0.0f, 0.0f), 500.0f);
    EXPECT_EQ(Member("destroys"), 1);
    EXPECT_EQ(Member("destroyed"), 1);
    system->HitZoneNear(system->GetZone(1), qlr::Vector3(0.0f, 0.0f, 0.0f), 500.0f);
    EXPECT_EQ(Member("destroys"), 1) << "a destroyed zone is not destroyed again";
    system->Recompute();
    // The idle time is 0: the destruct delay ends with the first step, the
    // repair takes its ten minutes.
    for (int frame = 0; frame < 12; ++frame)
        system->Update(60.0f);
    EXPECT_EQ(Member("repairs"), 1);
    EXPECT_EQ(Member("repaired"), 1);
    EXPECT_FLOAT_EQ(system->GetZone(1)->GetHealth(), 1.0f);
}

TEST_F(RepairScriptTest, TheNativesWorkOnTheBoundClasses)
{
    InteractiveRepairZone* zone = system->GetZone(0);
    zone->SetDefaultPriority(2);
    ASSERT_NE(listener->CallMethod("Poke", static_cast<qlr::Instance*>(zone)), nullptr) << LogText();
    // Priorities 7 and -1 change nothing, index -1 names no row.
    EXPECT_EQ(Member("row"), -1);
    EXPECT_EQ(Member("zones"), 0);
    EXPECT_EQ(zone->GetPriority(), 2);
    EXPECT_EQ(zone->GetDefaultPriority(), 2);
    EXPECT_TRUE(zone->IsDestroyed());
    EXPECT_EQ(Member("destroys"), 1);
    EXPECT_EQ(carrier.announced.back(), std::make_pair(RepairOwner::AnnounceDestroyed, Engines));

    ASSERT_NE(listener->CallMethod("Switch", static_cast<qlr::Instance*>(system.get())), nullptr) << LogText();
    EXPECT_EQ(Member("answer"), 0);
    EXPECT_FALSE(system->IsRepairEnabled());
}

TEST_F(RepairScriptTest, HitsLandAtTheNearestHitZoneWhoseComponentFallsAndIsRebuilt)
{
    InteractiveRepairZone* zone = system->GetZone(0);
    system->RegisterHitZone(zone, store->GetHitZoneList()->Get(LeftTurret), 1.0f);
    system->RegisterHitZone(zone, store->GetHitZoneList()->Get(RightTurret), 1.0f);
    auto* left = New<game::NullObject>("NullObject");
    auto* right = New<game::NullObject>("NullObject");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The loose hit zone takes its component by row, the mounted one by its
    // mount point (measured at once); the loose one is measured with all.
    system->AttachComponentByRow(LeftTurret, left);
    system->AttachComponentAtMount(7, right);
    EXPECT_FALSE(zone->GetHitZone(0)->HasVolume());
    EXPECT_TRUE(zone->GetHitZone(1)->HasVolume());
    system->RebuildHitVolumes();
    EXPECT_EQ(zone->GetHitZoneComponent(0), left);
    EXPECT_EQ(zone->GetHitZoneComponent(1), right);
    EXPECT_FLOAT_EQ(zone->GetHitZoneOrigin(0).x, 10.0f);
    EXPECT_FLOAT_EQ(zone->GetCenter().LengthSquared(), 0.0f);

    // Twice the zone's hit points near the left turret: its share (half)
    // takes it to 0, it falls; the zone is the mean of its two turrets.
    system->HitAt(qlr::Vector3(9.0f, 0.0f, 0.0f), 200.0f);
    EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(0), 0.0f);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 0.5f);
    EXPECT_EQ(carrier.dropped, std::vector<qlr::Entity*>{left});
    // The fallen turret takes no more: the next hit lands on the right one.
    system->HitAt(qlr::Vector3(9.0f, 0.0f, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(0), 0.0f);
    EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(1), 0.75f);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 0.375f);
    EXPECT_EQ(carrier.dropped.size(), 1u);

    // The repair done, the fallen turret is back.
    zone->SetHealth(1.0f, false);
    EXPECT_EQ(carrier.restored, std::vector<qlr::Entity*>{left});
    EXPECT_EQ(zone->GetHitZone(0)->GetFlags() & RepairHitZone::StartFlags, RepairHitZone::StartFlags);
    EXPECT_FLOAT_EQ(zone->GetHitZoneHealth(0), 1.0f);
    // The right turret taken off its mount.
    system->DetachComponent(right);
    EXPECT_EQ(zone->GetHitZoneComponent(1), nullptr);
    EXPECT_EQ(zone->GetHitZoneComponent(0), left);
}

TEST_F(RepairScriptTest, AHitZonesEffectVolumeAndComponentFollowItsHealth)
{
    const TurretParticles particles;
    InteractiveRepairZone* zone = system->GetZone(0);
    RepairHitZone* turret =
        system->RegisterHitZone(zone, store->GetHitZoneList()->Get(LeftTurret), 1.0f, particles.Effect());
    ASSERT_NE(turret, nullptr);
    game::DamageParticleAnchor* effect = turret->GetEffect();
    ASSERT_NE(effect, nullptr);
    auto* left = New<game::NullObject>("NullObject");
    carrier.particle = New<game::NullObject>("NullObject");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(carrier.particle, nullptr);
    system->AttachComponentByRow(LeftTurret, left);
    system->RebuildHitVolumes();
    // The measured volume is the AI's target, armed.
    ASSERT_EQ(carrier.volumes.size(), 1u);
    EXPECT_EQ(carrier.volumes[0].origin, qlr::Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(carrier.volumes[0].armed);

    // Hits of 40 of the zone's 100 hit points: smoke below 0.7, then fire
    // below 0.3; the particle plays on.
    const struct {
        float health;
        std::vector<std::string> effects;
    } steps[] = {{0.6f, {"smoke"}}, {0.2f, {"smoke", "fire"}}};
    for (const auto& step : steps) {
        ASSERT_TRUE(zone->TakeHitAt(turret, 40.0f));
        EXPECT_NEAR(turret->GetHealth(), step.health, 1e-5f);
        EXPECT_EQ(carrier.effects, step.effects);
        EXPECT_TRUE(effect->HasParticle());
    }
    // Knocked out: the component falls at the effect's bone, the AI's
    // target is disarmed.
    ASSERT_TRUE(zone->TakeHitAt(turret, 40.0f));
    EXPECT_EQ(turret->GetPosition(), qlr::Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(carrier.dropped, std::vector<qlr::Entity*>{left});
    EXPECT_FALSE(carrier.volumes[0].armed);
    EXPECT_EQ(turret->GetFlags() & RepairHitZone::StartFlags, 0u);

    // Repaired: the particles go, the target is armed again (the same one:
    // the volume did not move).
    zone->SetHealth(1.0f, false);
    EXPECT_FALSE(effect->HasParticle());
    EXPECT_EQ(carrier.restored, std::vector<qlr::Entity*>{left});
    ASSERT_EQ(carrier.volumes.size(), 1u);
    EXPECT_TRUE(carrier.volumes[0].armed);

    // A health set without announcement starts no particle.
    zone->SetHealth(0.1f, false);
    EXPECT_EQ(carrier.effects.size(), 3u);
    zone->SetHealth(1.0f, false);
    EXPECT_FALSE(effect->HasParticle());

    // Hidden with the carrier the target is disarmed; shown again it is
    // armed.
    system->ShowComponents(false);
    EXPECT_FALSE(carrier.volumes[0].armed);
    system->ShowComponents(true);
    EXPECT_TRUE(carrier.volumes[0].armed);
    EXPECT_EQ(carrier.shown, (std::vector<std::pair<qlr::Entity*, bool>>{{left, false}, {left, true}}));

    // Released (the carrier goes): the component and its target go, the
    // hit zone stays.
    system->ReleaseParts();
    EXPECT_EQ(zone->GetHitZoneCount(), 1);
    EXPECT_EQ(zone->GetHitZoneComponent(0), nullptr);
    EXPECT_FALSE(carrier.volumes[0].armed);
}

} // namespace
