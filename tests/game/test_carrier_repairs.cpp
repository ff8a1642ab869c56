// The carrier's own repair system: a started carrier has one made for its
// record with the zones of its template's rows; its part hits are booked
// on the zones, its health follows them, and the zones are repaired over
// game time for the fuel of its side's carrier storage. A template without
// zones leaves the hits to the carrier's health.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "carrier_bench.h"
#include "support/identity.h"

namespace carrier_test {
namespace {

// The carrier's zone kinds (RepairZone row IDs): the engines hold the
// carrier's health; the repair system's own zone (index 9) drives repairs.
constexpr int Engines = 1, RepairBay = 9;
constexpr int EnginesIndex = 1;
// The HitZone row of the engines' turret and its Component row.
constexpr int Turret = 30, TurretComponent = 95;
constexpr float Price = 50.0f;

class CarrierRepairTest : public CarrierTest {
protected:
    void Start(bool withZones)
    {
        auto tables = CarrierTables();
        if (withZones) {
            tables["Entity"][game::Carrier::DescriptorTemplateId] = {};
            // A hundred hit points; a minute of game time from nothing.
            const Columns zone = {{"Entity", float(game::Carrier::DescriptorTemplateId)},
                                  {"PHealth", 100.0f},
                                  {"EHealth", 100.0f},
                                  {"PRPrice", Price},
                                  {"ERPrice", Price},
                                  {"PRepairTime", 1.0f},
                                  {"ERepairTime", 1.0f},
                                  {"RepairResponsibilityRatio", 0.25f}};
            Columns engines = zone, bay = zone;
            engines["Influence"] = 1.0f;
            bay["RepairResponsible"] = 1.0f;
            tables["RepairZone"] = {{Engines, engines}, {RepairBay, bay}};
            // The engines' turret: a hit zone that makes its component.
            tables["Component"][TurretComponent] = {};
            tables["HitZone"][Turret] = {{"RepairZone", float(Engines)},
                                         {"ComponentCreate", 1.0f},
                                         {"Component", float(TurretComponent)},
                                         {"MountPointLink", -1.0f}};
        }
        Store(tables);
        carrier = MakeCarrier();
        owner = game.players[1].get();
        storage = std::make_unique<CarrierStorage>(owner);
        storage->SetFuelCapacity(1000.0f);
        storage->SetFuelFraction(1.0f);
        owner->equipmentStorage = storage.get();
        // Its first frame makes its record's repair system.
        carrier->UpdateFrame(1.0f / 60.0f);
    }
    void TearDown() override
    {
        if (owner)
            owner->equipmentStorage = nullptr;
        carrier.reset();
        storage.reset();
        CarrierTest::TearDown();
    }
    RepairSystem* Repairs() const
    {
        return Record() ? dynamic_cast<RepairSystem*>(Record()->GetRepairSystem()) : nullptr;
    }
    void Hit(float hitPoints)
    {
        game::HitRecord hit;
        hit.point = carrier->GetOrigin();
        hit.damage = hitPoints;
        carrier->TakeHit(hit, 1.0f);
    }
    float EngineHealth()
    {
        auto* zone = dynamic_cast<InteractiveRepairZone*>(carrier->GetLocalRepairZone(EnginesIndex));
        return zone ? zone->GetHealth() : -1.0f;
    }
    // Seconds of game time, a frame a second.
    void Run(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            carrier->UpdateFrame(1.0f);
    }

    std::unique_ptr<BenchCarrier> carrier;
    interactive_test::FakePlayer* owner = nullptr;
    std::unique_ptr<CarrierStorage> storage;
};

TEST_F(CarrierRepairTest, AStartedCarrierBooksAHitOnItsZonesAndRepairsItOverGameTimeForFuel)
{
    Start(true);
    RepairSystem* repairs = Repairs();
    ASSERT_NE(repairs, nullptr) << "made for the record of the started carrier";
    ASSERT_EQ(repairs->GetZoneCount(), 2);
    EXPECT_EQ(carrier->GetRepairSystem(), static_cast<qlr::Instance*>(repairs));
    ASSERT_NE(repairs->FindZone(Engines), nullptr);
    EXPECT_FLOAT_EQ(EngineHealth(), 1.0f);

    // 80 of the engines' 100 hit points: the zone and the carrier fall at
    // once, and the carrier lives.
    Hit(80.0f);
    EXPECT_NEAR(EngineHealth(), 0.2f, 1e-5f);
    EXPECT_NEAR(carrier->GetHealth(), 0.2f, 1e-5f);
    EXPECT_FALSE(carrier->IsDead());
    float health = 0.0f;
    ASSERT_TRUE(carrier->GetRepairZoneHealth(unsigned(EnginesIndex), health));
    EXPECT_NEAR(health, 0.2f, 1e-5f);

    // Repairs off: nothing mends.
    Run(10);
    EXPECT_NEAR(EngineHealth(), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(storage->GetFuel(), 1000.0f);

    // At a fifth of its health only the top priority is repaired: a zone
    // of priority 0 waits.
    repairs->EnableRepairs(true);
    Run(10);
    EXPECT_NEAR(EngineHealth(), 0.2f, 1e-5f) << "priority 0 waits below 75 % carrier health";

    // At priority 3, a minute for the whole zone: of 30 s the first sets
    // the level and the next ends the hit's delay, the other 28 mend the
    // zone; the carrier's health follows, and fuel pays for it.
    repairs->SetZonePriority(repairs->FindZone(Engines), 3);
    Run(30);
    EXPECT_NEAR(EngineHealth(), 0.2f + 28.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(carrier->GetHealth(), EngineHealth(), 1e-5f);
    const float paid = 1000.0f - storage->GetFuel();
    EXPECT_GT(paid, 0.0f);
    EXPECT_LT(paid, Price);

    Run(30);
    EXPECT_FLOAT_EQ(EngineHealth(), 1.0f);
    EXPECT_FLOAT_EQ(carrier->GetHealth(), 1.0f);
    EXPECT_EQ(repairs->GetActiveCount(), 0) << "the repaired zone leaves the active list";
    EXPECT_LE(1000.0f - storage->GetFuel(), Price + 1e-3f);

    // Without fuel a repair does not go on.
    Hit(50.0f);
    storage->SetFuelFraction(0.0f);
    Run(20);
    EXPECT_NEAR(EngineHealth(), 0.5f, 1e-5f);
}

TEST_F(CarrierRepairTest, ADestroyedCarrierEmptiesItsZones)
{
    Start(true);
    RepairSystem* repairs = Repairs();
    ASSERT_NE(repairs, nullptr);
    repairs->EnableRepairs(true);
    carrier->OnKilled(0.0f);
    EXPECT_FALSE(repairs->IsRepairEnabled());
    for (int i = 0; i < repairs->GetZoneCount(); ++i)
        EXPECT_FLOAT_EQ(repairs->GetZone(i)->GetHealth(), 0.0f);
}

TEST_F(CarrierRepairTest, ACarrierWithoutZoneRowsTakesHitsOnItsHealthAndLives)
{
    Start(false);
    RepairSystem* repairs = Repairs();
    ASSERT_NE(repairs, nullptr);
    EXPECT_EQ(repairs->GetZoneCount(), 0);
    EXPECT_FLOAT_EQ(repairs->GetIntegrity(), 1.0f) << "nothing to lose is not nothing left";
    EXPECT_EQ(carrier->GetRepairBook(), nullptr);

    Hit(0.3f * carrier->GetAbsHealth());
    EXPECT_NEAR(carrier->GetHealth(), 0.7f, 1e-4f);
    EXPECT_FALSE(carrier->IsDead());
    Run(5);
    EXPECT_NEAR(carrier->GetHealth(), 0.7f, 1e-4f) << "no zones overwrite its health";
}

// A hit zone whose row makes its component gets a Component entity of the
// row on the carrier, shown, at the zone's health; the carrier's skeleton
// knows no bone it lacks; the component goes when the carrier does.
TEST_F(CarrierRepairTest, AHitZoneMakesItsComponentOnTheCarrierAndTheCarrierTakesItAlong)
{
    Start(true);
    RepairSystem* repairs = Repairs();
    ASSERT_NE(repairs, nullptr);
    InteractiveRepairZone* engines = repairs->FindZone(Engines);
    ASSERT_NE(engines, nullptr);
    ASSERT_EQ(engines->GetHitZoneCount(), 1);
    qlr::Entity* component = engines->GetHitZoneComponent(0);
    ASSERT_NE(component, nullptr) << LogText();
    EXPECT_NE(dynamic_cast<game::Component*>(component), nullptr);
    EXPECT_EQ(identity::SerialOf(component->GetParent()), carrier->GetSerial());
    EXPECT_TRUE(component->IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_EQ(engines->GetHitZone(0)->GetFlags() & RepairHitZone::FlagOwnsComponent, RepairHitZone::FlagOwnsComponent);

    auto* owner = dynamic_cast<CarrierRepairSystem*>(repairs);
    ASSERT_NE(owner, nullptr);
    qlr::Vector3 bone(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(owner->FindBone("no_such_bone", bone));
    EXPECT_FALSE(owner->FindBone("", bone));

    // Hidden with the carrier, shown again.
    carrier->SetVisible(false);
    EXPECT_FALSE(component->IsFlagSet(qlr::TFL_VISIBLE));
    carrier->SetVisible(true);
    EXPECT_TRUE(component->IsFlagSet(qlr::TFL_VISIBLE));

    // Taken out of the game: the hit zone stays, its component goes.
    carrier->SetRemoved();
    carrier->UpdateFrame(1.0f / 60.0f);
    EXPECT_EQ(engines->GetHitZoneCount(), 1);
    EXPECT_EQ(engines->GetHitZoneComponent(0), nullptr);
}

} // namespace
} // namespace carrier_test
