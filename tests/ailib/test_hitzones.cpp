// Hit zones: where a zone lies as its owner moves and turns, which points a
// zone contains, the targeting component's choice of zone near a point or
// at a hit, and damage through a zone; and the scripts' natives of the
// zones and of sight, called from a script over the AI script module: what
// they read of the zones, and that a zone index outside -1 and the zone
// count answers nothing (no name, the zero vector, false, no aim) instead
// of reading past the zones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AILib/AIScriptSetUp.h"
#include "AILib/PointHitZone.h"
#include "AILib/SphereHitZone.h"
#include "AILib/UnitAI/AimTarget.h"
#include "scriptapi/scriptapi_fixture.h"
#include "sensing_fixture.h"
#include "support/log_capture.h"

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

namespace {

const char* const kScript =
    "class Object\n{\n proto native int IsHitZoneActive(int zone);\n proto native int GetNumHitZones();\n"
    " proto native int GetDefaultHitZone();\n proto native int PickHitZoneByProximity(vector point);\n"
    " proto native int FindHitZoneForHitAt(vector point);\n proto native string GetHitZoneName(int zone);\n"
    " proto native vector GetHitZonePosition(int zone);\n proto native int ForceHitZone(Object target, int zone);\n"
    " proto native int IsTargetInLOS(Object target);\n}\n"
    "string name;\nvector position;\n"
    "int Count(Object o)\n{\n return o.GetNumHitZones();\n}\n"
    "int Default(Object o)\n{\n return o.GetDefaultHitZone();\n}\n"
    "int Near(Object o, vector p)\n{\n return o.PickHitZoneByProximity(p);\n}\n"
    "int HitAt(Object o, vector p)\n{\n return o.FindHitZoneForHitAt(p);\n}\n"
    "int Active(Object o, int z)\n{\n return o.IsHitZoneActive(z);\n}\n"
    "void Name(Object o, int z)\n{\n name = o.GetHitZoneName(z);\n}\n"
    "void Where(Object o, int z)\n{\n position = o.GetHitZonePosition(z);\n}\n"
    "int Force(Object o, Object t, int z)\n{\n return o.ForceHitZone(t, z);\n}\n"
    "int Sees(Object o, Object t)\n{\n return o.IsTargetInLOS(t);\n}\n";

class ObjectSightNativesTest : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        fsfix::Write(folder.File("data/scripts/AI.c"), kScript);
        ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr));
        // The units' objects as the scripts' "Object" instances.
        target.object->Init(tideai::GetAIScriptModule()->FindClass("Object"));
        shooter.object->Init(tideai::GetAIScriptModule()->FindClass("Object"));
        target.AddZone(qlr::Vector3(10.0f, 0.0f, 0.0f), "hitzone_gun");
        target.object->GetTargeting().AddHitZone(std::make_unique<tideai::SphereHitZone>(
            qlr::Vector3(0.0f, 0.0f, 0.0f), 5.0f, target.object, "hull"));
        target.object->GetTargeting().SetDefaultHitZone(1);
        shooter.object->AddChannel(ailayers::MakeAimChannel(log, "aim"));
    }
    void TearDown() override
    {
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    template <class... A> int Int(const char* function, A... args)
    {
        const qlr::Variable* result = tideai::GetAIScriptModule()->CallFunction(function, args...);
        EXPECT_NE(result, nullptr) << function;
        return result ? result->value.i : -99;
    }
    qlr::Instance* Target() { return target.object; }
    qlr::Instance* Shooter() { return shooter.object; }

    LogCapture logCapture;
    ailayers::Log log;
    sensing_test::PosedUnit target{qlr::Vector3(100.0f, 0.0f, 0.0f)};
    sensing_test::PosedUnit shooter{qlr::Vector3(0.0f, 0.0f, 0.0f)};
};

} // namespace

TEST_F(ObjectSightNativesTest, TheZonesAreReadThroughTheTargeting)
{
    EXPECT_EQ(Int("Count", Target()), 2);
    EXPECT_EQ(Int("Default", Target()), 1);
    qlr::Vector3 nearGun(108.0f, 0.0f, 0.0f);
    EXPECT_EQ(Int("Near", Target(), &nearGun), 0);
    EXPECT_EQ(Int("HitAt", Target(), &nearGun), 0) << "outside the hull's sphere: the point zone";
    qlr::Vector3 inHull(103.0f, 0.0f, 0.0f);
    EXPECT_EQ(Int("HitAt", Target(), &inHull), 1);
    EXPECT_EQ(Int("Active", Target(), 1), 1);
    target.object->GetTargeting().GetHitZone(1)->SetActive(false);
    EXPECT_EQ(Int("Active", Target(), 1), 0);
    EXPECT_EQ(Int("Count", Shooter()), 0);
    EXPECT_EQ(Int("Default", Shooter()), -1);

    ASSERT_NE(tideai::GetAIScriptModule()->CallFunction("Name", Target(), 0), nullptr);
    EXPECT_STREQ(tideai::GetAIScriptModule()->GetVariable("name")->value.GetString(), "hitzone_gun");
    ASSERT_NE(tideai::GetAIScriptModule()->CallFunction("Where", Target(), 0), nullptr);
    const auto* at = static_cast<const qlr::Vector3*>(tideai::GetAIScriptModule()->GetVariable("position")->value.p);
    EXPECT_EQ(*at, qlr::Vector3(110.0f, 0.0f, 0.0f));
}

TEST_F(ObjectSightNativesTest, AZoneIndexOutsideMinusOneAndTheCountAnswersNothing)
{
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    for (int zone : {-1, 2, 3, -2, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(Int("Active", Target(), zone), 0);
        ASSERT_NE(module->CallFunction("Name", Target(), zone), nullptr);
        const char* name = module->GetVariable("name")->value.GetString();
        EXPECT_TRUE(!name || !*name) << name;
        ASSERT_NE(module->CallFunction("Where", Target(), zone), nullptr);
        EXPECT_EQ(*static_cast<const qlr::Vector3*>(module->GetVariable("position")->value.p),
                  qlr::Vector3(0.0f, 0.0f, 0.0f));
    }

    AimTarget* aim = ailayers::AimOf(*shooter.object);
    ASSERT_NE(aim, nullptr);
    const struct {
        int zone;
        bool taken;
    } forced[] = {{1, true}, {2, false}, {-2, false}, {0, true}, {-1, true}, {1000, false}};
    int last = -5;
    for (const auto& c : forced) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(Int("Force", Shooter(), Target(), c.zone), c.taken ? 1 : 0);
        if (c.taken)
            last = c.zone;
        EXPECT_EQ(aim->GetHitZone(), last) << "a refused zone leaves the aim as it was";
    }
    EXPECT_EQ(Int("Force", Shooter(), static_cast<qlr::Instance*>(nullptr), -1), 0) << "no target";
    EXPECT_EQ(Int("Sees", Shooter(), static_cast<qlr::Instance*>(nullptr)), 0);
}
