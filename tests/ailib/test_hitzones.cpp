// Hit zones: where a zone lies as its owner moves and turns, which points a
// zone contains, the targeting component's choice of zone near a point or
// at a hit, and damage through a zone.
#include <gtest/gtest.h>

#include <memory>

#include "AILib/PointHitZone.h"
#include "AILib/SphereHitZone.h"
#include "sensing_fixture.h"

using sensing_test::PosedUnit;
using tideai::PointHitZone;
using tideai::SphereHitZone;

namespace {

constexpr float kZoneQuarterTurn = 1.5707964f;

void ExpectNearPoint(const qlr::Vector3& a, const qlr::Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

} // namespace

TEST(HitZones, APointZoneFollowsItsOwnersTurnAndPlace)
{
    PosedUnit unit(qlr::Vector3(100.0f, 50.0f, 10.0f), kZoneQuarterTurn);
    PointHitZone zone(qlr::Vector3(10.0f, 0.0f, 2.0f), unit.object, "hitzone_bow");
    qlr::Vector3 at;
    zone.GetPosition(at);
    ExpectNearPoint(at, qlr::Vector3(100.0f, 60.0f, 12.0f)); // its bow points along +y now
    EXPECT_NEAR(zone.DistanceTo(qlr::Vector3(100.0f, 60.0f, 16.0f)), 4.0f, 1e-4f);
    unit.MoveTo(qlr::Vector3(0.0f, 0.0f, 0.0f));
    zone.GetPosition(at);
    ExpectNearPoint(at, qlr::Vector3(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(zone.GetName(), "hitzone_bow");
    EXPECT_TRUE(zone.Contains(qlr::Vector3(1e6f, -1e6f, 0.0f))) << "a point zone takes every hit";
}

TEST(HitZones, ASphereZoneContainsThePointsUpToItsRadius)
{
    PosedUnit unit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SphereHitZone zone(qlr::Vector3(3.0f, 0.0f, 0.0f), 4.0f, unit.object, nullptr);
    EXPECT_TRUE(zone.GetName().empty());
    const struct {
        qlr::Vector3 point;
        bool inside;
    } cases[] = {
        {{3.0f, 0.0f, 0.0f}, true},   // the centre
        {{7.0f, 0.0f, 0.0f}, true},   // exactly on the radius
        {{3.0f, 0.0f, -4.0f}, true},  // on it below, in three dimensions
        {{7.01f, 0.0f, 0.0f}, false}, // just beyond
        {{6.0f, 3.0f, 0.0f}, false},  // 4.24 away
    };
    for (const auto& c : cases)
        EXPECT_EQ(zone.Contains(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
}

TEST(HitZones, TheTargetingPicksTheNearestActiveZoneOrTheDefault)
{
    PosedUnit unit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    tideai::TargetingComponent& tc = unit.object->GetTargeting();
    EXPECT_EQ(tc.PickHitZoneNearest(qlr::Vector3(0.0f, 0.0f, 0.0f)), -1) << "no zones, no default";
    EXPECT_EQ(unit.AddZone(qlr::Vector3(-10.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(unit.AddZone(qlr::Vector3(10.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(unit.AddZone(qlr::Vector3(0.0f, 10.0f, 0.0f)), 2);
    EXPECT_EQ(tc.GetHitZone(2)->GetIndex(), 2);
    EXPECT_EQ(tc.GetHitZone(3), nullptr);
    EXPECT_EQ(tc.GetHitZone(-1), nullptr);
    tc.SetDefaultHitZone(2);

    EXPECT_EQ(tc.PickHitZoneNearest(qlr::Vector3(8.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(tc.PickHitZoneNearest(qlr::Vector3(0.0f, -50.0f, 0.0f)), 0) << "a tie keeps the first zone";
    tc.GetHitZone(1)->SetActive(false);
    EXPECT_EQ(tc.PickHitZoneNearest(qlr::Vector3(8.0f, 0.0f, 0.0f)), 2) << "an inactive zone is passed over";
    tc.GetHitZone(0)->SetActive(false);
    tc.GetHitZone(2)->SetActive(false);
    EXPECT_EQ(tc.PickHitZoneNearest(qlr::Vector3(8.0f, 0.0f, 0.0f)), 2) << "none active: the default";

    tc.ClearHitZones();
    EXPECT_EQ(tc.GetHitZoneCount(), 0);
    EXPECT_EQ(tc.GetDefaultHitZone(), -1);
}

TEST(HitZones, AHitOutsideEverySphereGoesToTheNearestPointZone)
{
    PosedUnit unit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    tideai::TargetingComponent& tc = unit.object->GetTargeting();
    tc.AddHitZone(std::make_unique<SphereHitZone>(qlr::Vector3(0.0f, 0.0f, 0.0f), 2.0f, unit.object, "hull"));
    unit.AddZone(qlr::Vector3(50.0f, 0.0f, 0.0f), "far");
    unit.AddZone(qlr::Vector3(20.0f, 0.0f, 0.0f), "near");
    tc.SetDefaultHitZone(0);
    EXPECT_EQ(tc.FindHitZoneAt(qlr::Vector3(1.0f, 0.0f, 0.0f)), 0) << "inside the sphere";
    EXPECT_EQ(tc.FindHitZoneAt(qlr::Vector3(5.0f, 0.0f, 0.0f)), 2) << "the sphere does not take it";
    tc.GetHitZone(1)->SetActive(false);
    tc.GetHitZone(2)->SetActive(false);
    EXPECT_EQ(tc.FindHitZoneAt(qlr::Vector3(5.0f, 0.0f, 0.0f)), 0) << "no active zone takes it: the default";
}

TEST(HitZones, DamageThroughAZoneIsScaledAndStopsAtNoHealth)
{
    PosedUnit unit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    unit.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f), "engine");
    tideai::HitZone* engine = unit.object->GetTargeting().GetHitZone(0);
    engine->SetDamageFactor(2.0f);
    engine->ApplyDamage(0.25f, nullptr);
    EXPECT_FLOAT_EQ(unit.object->GetHealth(), 0.5f);
    engine->ApplyDamage(1.0f, nullptr);
    EXPECT_EQ(unit.object->GetHealth(), 0.0f);
    EXPECT_FALSE(unit.object->IsAlive());
}
