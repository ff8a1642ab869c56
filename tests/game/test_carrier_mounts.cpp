// The carrier's AI parts: the mount index of each weapon kind, the
// components and the hull's obstacle its set-up builds, the orders the
// weapon positions get from the AI's choice of target, and what mounting an
// item (in play and as a saved game is read) tells the repair system and the
// gunner.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "AILib/AIMountComponent.h"
#include "AILib/ArcSensor.h"
#include "AILib/PointHitZone.h"
#include "AILib/TargetingComponent.h"
#include "AILib/SensorTable.h"
#include "AILib/Object.h"
#include "AILib/ObjectRegistry.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "datalib/generated/TemplateRecords.h"
#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Shell/AIManager.h"
#include "core/qlr_logseam.h"
#include "resources/qlr_vobject.h"
#include "carrier_launch_bench.h"
#include "recording_worker.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "ZeveDed/Strategy/CarrierItemFitting.h"

namespace carrier_test {
namespace {

using game::Carrier;

TEST(CarrierMounts, EachWeaponKindHasItsMountIndex)
{
    const struct {
        int templateId;
        int mount;
    } cases[] = {{5, 0}, {3211, 1}, {3212, 2}, {3213, 3}, {3214, 4}, {4, -1}, {6, -1}, {3210, -1}, {3215, -1},
                 {-1, -1}, {6223, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Carrier::MountIndexOf(c.templateId), c.mount) << c.templateId;
}

TEST(CarrierMounts, AMountCoversItsArcOnly)
{
    // Facing +y, 45 degrees either way.
    AIMountComponent mount(3, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 1.0f, 0.0f), 0.7853982f, -0.1f,
                           1.0f);
    const struct {
        qlr::Vector3 direction;
        bool covered;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f}, true},   {{1.0f, 1.0f, 5.0f}, true},  {{1.0f, 0.9f, 0.0f}, false},
        {{0.0f, -1.0f, 0.0f}, false}, {{0.0f, 0.0f, 1.0f}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mount.Covers(c.direction), c.covered)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

class CarrierMountTest : public CarrierLaunchTest {
public:
    // A carrier with an AI object, a second carrier being no concern here.
    std::unique_ptr<LaunchingCarrier> MakeWithAI()
    {
        auto carrier = Make();
        EXPECT_TRUE(carrier->CreateAI(false));
        EXPECT_NE(carrier->GetAI(), nullptr);
        return carrier;
    }
    // A line of the AI's assembly that starts so.
    static bool Noted(const game::EntityAI& ai, const std::string& start)
    {
        return std::any_of(ai.m_assembly.begin(), ai.m_assembly.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

TEST_F(CarrierMountTest, TheSetUpBuildsAComponentPerMountedKind)
{
    // The obstacle's zone (index 2) and another (index 3), each with a hit
    // zone waiting at a mount point of its own.
    const int obstacleKind = Carrier::RepairZoneKind(Carrier::ObstacleZone);
    auto tables = CarrierTables();
    for (int id : {5, 3211, 3212, 6223, 777})
        tables["Item"][id] = {};
    tables["Item"][3212] = {{"CanDuplicate", 1.0f}};
    AddRepairZones(tables, {{obstacleKind, {{41, 141}}}, {Carrier::RepairZoneKind(3), {{42, 142}}}});
    Store(tables);
    auto carrier = Make();
    // Two weapons of kind 3212, one of 5, one without a mount index, and a
    // launcher that is no weapon.
    NotingItem* first = Fit(*carrier, 3212);
    NotingItem* second = Fit(*carrier, 3212);
    NotingItem* bow = Fit(*carrier, 5);
    Fit(*carrier, 777);
    Fit(*carrier, 6223, false);
    // A hit-zone part of the obstacle's zone and one of the other zone.
    game::RepairSystem* repairs = ZoneSystem();
    ASSERT_NE(repairs, nullptr);
    auto* hullPart = New<game::NullObject>("NullObject");
    auto* otherPart = New<game::NullObject>("NullObject");
    ASSERT_TRUE(hullPart && otherPart);
    repairs->LearnPart(hullPart, -1, 141);
    repairs->LearnPart(otherPart, -1, 142);
    ASSERT_EQ(ZoneParts(obstacleKind), std::vector<unsigned>{hullPart->GetSerial()});
    ASSERT_TRUE(carrier->CreateAI(false));
    const game::EntityAI& ai = *carrier->GetAI();
    EXPECT_TRUE(carrier->HasFireControl());
    for (unsigned mount = 0; mount < Carrier::MountCount; ++mount) {
        const AIMountComponent* component = carrier->GetMountComponent(mount);
        if (mount == 0 || mount == 2) {
            ASSERT_NE(component, nullptr) << mount;
            EXPECT_EQ(component->GetId(), int(mount) + 2);
            EXPECT_TRUE(component->IsLinkedToFireControl());
            EXPECT_EQ(component->GetTargetIndex(), -1);
        } else {
            EXPECT_EQ(component, nullptr) << mount;
        }
    }
    // Both 3212 weapons use the one component of id 4.
    EXPECT_EQ(carrier->GetMountComponent(2)->GetServed(),
              (std::vector<unsigned>{first->GetSerial(), second->GetSerial()}));
    EXPECT_EQ(carrier->GetMountComponent(0)->GetServed(), (std::vector<unsigned>{bow->GetSerial()}));
    // The parts of the AI object.
    EXPECT_TRUE(ai.m_hasMovement);
    for (const char* line : {"component 1 movement", "component 0 firecontrol", "component 2 UnitController",
                             "component 6 UnitController", "obstacle box kind 5", "obstacle levels 4-0",
                             "area obstacle cell 256 height 64 clearance 480"})
        EXPECT_TRUE(Noted(ai, line)) << line;
    ASSERT_NE(carrier->GetAreaObstacle(), nullptr);
    EXPECT_EQ(carrier->GetAreaObstacle()->parts, (std::vector<unsigned>{hullPart->GetSerial()}));
    // Torn down: every part goes.
    carrier->DestroyAI();
    EXPECT_EQ(carrier->GetAI(), nullptr);
    EXPECT_EQ(carrier->GetAreaObstacle(), nullptr);
    EXPECT_FALSE(carrier->HasFireControl());
    for (unsigned mount = 0; mount < Carrier::MountCount; ++mount)
        EXPECT_EQ(carrier->GetMountComponent(mount), nullptr);
}

// Each weapon group's arc goes into the AI object's sensor table under its
// component's id and filters the carrier's own search; a mount without a
// weapon has none.
TEST_F(CarrierMountTest, EachMountedGroupFilesItsArcUnderItsComponentsId)
{
    auto carrier = Make();
    Fit(*carrier, 3212);
    Fit(*carrier, 5);
    ASSERT_TRUE(carrier->CreateAI(false));
    tideai::SensorTable& table = carrier->GetAI()->GetSensorTable();
    ASSERT_NE(dynamic_cast<game::UnitSightSensor*>(table.Find(game::UnitSightSensor::kKey)), nullptr);
    for (unsigned mount = 0; mount < Carrier::MountCount; ++mount) {
        const auto* arc = dynamic_cast<const tideai::ArcSensor*>(table.Find(int(mount) + 2));
        if (mount == 0 || mount == 2) {
            ASSERT_NE(arc, nullptr) << mount;
            EXPECT_NE(dynamic_cast<const game::UnitSightSensor*>(arc->GetSource()), nullptr) << mount;
            EXPECT_NE(carrier->GetMountArcSensor(mount), nullptr) << mount;
        } else {
            EXPECT_EQ(table.Find(int(mount) + 2), nullptr) << mount;
            EXPECT_EQ(carrier->GetMountArcSensor(mount), nullptr) << mount;
        }
    }
}

// With the world's AI there, the hull's body is a shape of kind 5 in the
// object's current set (a model without path meshes gives no path mesh
// shapes), which the object takes instead of a unit's plain body; as the
// object leaves the AI the shape is switched off and the area obstacle goes.
TEST_F(CarrierMountTest, TheHullsShapesJoinTheObjectAndGoOffAsItLeavesTheAI)
{
    ai_test::WorldAI ai(world);
    auto carrier = MakeWithAI();
    Object* object = carrier->GetAI()->GetAgentObject();
    ASSERT_TRUE(ai.manager->IsListed(object));
    EXPECT_EQ(ai.log, std::vector<std::string>{"add entity"});
    const std::vector<Object::ObstacleEntry>* set = object->GetObstacleSet(object->GetCurrentMode());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->size(), 1u);
    EXPECT_EQ((*set)[0].kind, 5);
    const auto* hull = dynamic_cast<const EntityObstacleShape*>((*set)[0].shape);
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->IsActive());
    ASSERT_NE(carrier->GetAreaObstacle(), nullptr);

    // The object leaves the AI while the carrier keeps it.
    ai.manager->RemoveObject(object);
    EXPECT_FALSE(hull->IsActive());
    EXPECT_EQ(carrier->GetAreaObstacle(), nullptr);
    EXPECT_NE(carrier->GetAI(), nullptr);
}

TEST_F(CarrierMountTest, ASetUpAgainStopsAfterTheComponents)
{
    auto carrier = MakeWithAI();
    carrier->GetAI()->m_assembly.clear();
    EXPECT_TRUE(carrier->SetUpAI(true));
    const game::EntityAI& ai = *carrier->GetAI();
    EXPECT_TRUE(Noted(ai, "component 0 firecontrol"));
    EXPECT_FALSE(Noted(ai, "action plain queued"));
    EXPECT_FALSE(Noted(ai, "obstacle box kind 5"));
}

TEST_F(CarrierMountTest, TheWeaponPositionsTakeTheOrdersOfTheirComponents)
{
    auto carrier = MakeWithAI();
    // Positions 0 to 3 are weapons (the launcher between them is none).
    NotingItem* aimed = Fit(*carrier, 5);
    Fit(*carrier, 6427, false);
    NotingItem* idle = Fit(*carrier, 3211);
    NotingItem* broken = Fit(*carrier, 3212);
    NotingItem* unserved = Fit(*carrier, 777);
    for (NotingItem* item : {aimed, idle, broken})
        carrier->MountWeaponComponent(item);
    broken->health = 0.0f;
    ASSERT_NE(carrier->GetMountComponent(0), nullptr);
    ASSERT_NE(carrier->GetMountComponent(1), nullptr);
    // The AI fights a target ahead of the carrier.
    game::EntityAI& ai = *carrier->GetAI();
    auto target = MakeUnit<unit_test::BenchUnit>();
    ai.m_target.entity = target.get();
    ai.m_target.position = carrier->GetOrigin() + qlr::Vector3(4000.0f, 0.0f, 0.0f);
    carrier->AimMounts(0.1f);
    // Without a mount point row a mount faces straight ahead (+x) with no
    // arc to either side, and the target lies dead ahead.
    const std::vector<std::string> firing = {"target set", "trigger 1 1", "aimpoint", "aim"};
    const std::vector<std::string> released = {"target none", "trigger 0 1"};
    EXPECT_EQ(aimed->orders, firing);
    EXPECT_EQ(idle->orders, firing);
    EXPECT_EQ(aimed->targetPoint.x, ai.m_target.position.x);
    EXPECT_FLOAT_EQ(aimed->aimHeading, carrier->GetHeading());
    EXPECT_TRUE(broken->orders.empty()) << "a broken weapon is left alone";
    EXPECT_TRUE(unserved->orders.empty()) << "position 3 has no component";
    // The target went: every mount lets go.
    for (NotingItem* item : {aimed, idle})
        item->orders.clear();
    target.reset();
    ai.m_target.entity = nullptr;
    carrier->AimMounts(0.1f);
    EXPECT_EQ(aimed->orders, released);
    EXPECT_EQ(idle->orders, released);
}

// Two mounts facing ahead and astern, a target on each side: the bow mount
// covers the target the AI fights; the stern mount takes, from what its own
// arc reported, the nearest live enemy there (at the first of its zones in
// the arc), and lets go once its arc reports none.
TEST_F(CarrierMountTest, EachMountTakesItsOwnTargetFromItsArc)
{
    // Reports the objects the test lists as the carrier's search would.
    struct ListedSearch : tideai::AISensor {
        ListedSearch() : AISensor(nullptr) {}
        bool Collect(std::vector<Object*>& objects) override
        {
            Candidates() = list;
            objects.insert(objects.end(), list.begin(), list.end());
            return true;
        }
        std::vector<Object*> list;
    } search;
    auto carrier = Make();
    carrier->SetMatrix(qlr::Matrix43(true));
    ASSERT_TRUE(carrier->CreateAI(false));
    // 45 degrees to either side, 30 below and 60 above.
    CMountPointTemplate ahead;
    ahead.HAMin = -45.0f;
    ahead.HAMax = 45.0f;
    ahead.VAMin = -30.0f;
    ahead.VAMax = 60.0f;
    CMountPointTemplate astern = ahead;
    astern.AY = 180.0f;
    NotingItem* bow = Fit(*carrier, 5);
    NotingItem* stern = Fit(*carrier, 3211);
    bow->SetMount(nullptr, &ahead);
    stern->SetMount(nullptr, &astern);
    carrier->MountWeaponComponent(bow);
    carrier->MountWeaponComponent(stern);
    tideai::ArcSensor* bowArc = carrier->GetMountArcSensor(0);
    tideai::ArcSensor* sternArc = carrier->GetMountArcSensor(1);
    ASSERT_NE(bowArc, nullptr);
    ASSERT_NE(sternArc, nullptr);
    bowArc->SetSource(&search);
    sternArc->SetSource(&search);

    // Units with one zone each where the test puts them (their AI objects
    // stand at the origin).
    const auto unitAt = [&](const qlr::Vector3& at) {
        auto unit = MakeUnit<unit_test::BenchUnit>();
        EXPECT_TRUE(unit->CreateAI(false));
        tideai::TargetingComponent& targeting = unit->GetAI()->GetAgentObject()->GetTargeting();
        targeting.ClearHitZones();
        targeting.AddHitZone(std::make_unique<tideai::PointHitZone>(at, unit->GetAI()->GetAgentObject(), "zone"));
        targeting.SetDefaultHitZone(0);
        return unit;
    };
    auto fought = unitAt(qlr::Vector3(3000.0f, 0.0f, 0.0f));
    auto far = unitAt(qlr::Vector3(-4000.0f, 100.0f, 0.0f));
    auto near = unitAt(qlr::Vector3(-2000.0f, -100.0f, 0.0f));
    auto beside = unitAt(qlr::Vector3(0.0f, 2000.0f, 0.0f));
    auto dead = unitAt(qlr::Vector3(-1000.0f, 0.0f, 0.0f));
    dead->GetAI()->GetAgentObject()->GetTargeting().SetHealth(0.0f);
    const auto objectOf = [](unit_test::BenchUnit& unit) { return unit.GetAI()->GetAgentObject(); };
    search.list = {objectOf(*fought), objectOf(*far), objectOf(*dead), objectOf(*near), objectOf(*beside)};
    // A sensing pass in the table's order: the search, then the arcs.
    const auto sense = [&] {
        std::vector<Object*> out;
        ASSERT_TRUE(search.Collect(out));
        ASSERT_TRUE(bowArc->Collect(out));
        ASSERT_TRUE(sternArc->Collect(out));
    };
    sense();
    game::EntityAI& ai = *carrier->GetAI();
    ai.m_target.entity = fought.get();
    ai.m_target.position = qlr::Vector3(3000.0f, 0.0f, 0.0f);
    const unsigned before = game::FightTally::Current().GetArcTargets();
    carrier->AimMounts(0.1f);
    EXPECT_EQ(carrier->GetMountTargetSerial(0), objectOf(*fought)->GetSerial());
    EXPECT_EQ(carrier->GetMountTargetSerial(1), objectOf(*near)->GetSerial());
    EXPECT_EQ(bow->targetPoint.x, 3000.0f);
    EXPECT_EQ(stern->targetPoint.x, -2000.0f);
    const auto* held = dynamic_cast<const game::EntityAI*>(carrier->GetMountComponent(1)->GetTargetItem());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(identity::SerialOf(held->GetEntity()), identity::SerialOf(near.get()));
    EXPECT_EQ(stern->orders, (std::vector<std::string>{"target set", "trigger 1 1", "aimpoint", "aim"}));
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 1);
    // The same targets the next frame are no new ones.
    carrier->AimMounts(0.1f);
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 1);

    // The near one dies: the stern takes the far one at the next pass.
    objectOf(*near)->GetTargeting().SetHealth(0.0f);
    sense();
    carrier->AimMounts(0.1f);
    EXPECT_EQ(carrier->GetMountTargetSerial(1), objectOf(*far)->GetSerial());
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 2);
    // Nothing astern any more: the stern mount lets go; the bow keeps the
    // AI's target.
    search.list = {objectOf(*fought), objectOf(*beside)};
    sense();
    stern->orders.clear();
    carrier->AimMounts(0.1f);
    EXPECT_EQ(carrier->GetMountTargetSerial(1), 0u);
    EXPECT_EQ(carrier->GetMountComponent(1)->GetTargetIndex(), -1);
    EXPECT_EQ(stern->orders, (std::vector<std::string>{"target none", "trigger 0 1"}));
    EXPECT_EQ(carrier->GetMountTargetSerial(0), objectOf(*fought)->GetSerial());
    bowArc->SetSource(nullptr);
    sternArc->SetSource(nullptr);
}

TEST_F(CarrierMountTest, TheDriversWeaponIsTheLocalPlayersWhileHeSteers)
{
    auto carrier = MakeWithAI();
    NotingItem* driver = Fit(*carrier, 5);
    NotingItem* gunner = Fit(*carrier, 3211);
    carrier->MountWeaponComponent(driver);
    carrier->MountWeaponComponent(gunner);
    carrier->GetRack()->m_current = driver;
    const struct {
        const char* name;
        bool steered;
        bool driverOrdered;
    } cases[] = {{"the AI steers", false, true}, {"the local player steers", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver->orders.clear();
        gunner->orders.clear();
        game.localUnit = c.steered ? carrier.get() : nullptr;
        carrier->AimMounts(0.1f);
        EXPECT_EQ(!driver->orders.empty(), c.driverOrdered);
        EXPECT_FALSE(gunner->orders.empty()) << "the other positions stay the AI's";
    }
    game.localUnit = nullptr;
}

TEST_F(CarrierMountTest, AMountCountsTheShotsFiredOnItsOrdersAndTellsTheFirst)
{
    std::vector<std::string> lines;
    void* previousUser = nullptr;
    const qlr::LogSeamSink previous = qlr::SetLogSeamSink(
        [](int, const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
        &lines, &previousUser);
    auto carrier = MakeWithAI();
    NotingItem* gun = Fit(*carrier, 5);
    NotingItem* driver = Fit(*carrier, 3211);
    carrier->MountWeaponComponent(gun);
    carrier->MountWeaponComponent(driver);
    carrier->GetRack()->m_current = driver;
    game::EntityAI& ai = *carrier->GetAI();
    auto target = MakeUnit<unit_test::BenchUnit>();
    const auto aimAhead = [&] {
        ai.m_target.entity = target.get();
        ai.m_target.position = carrier->GetOrigin() + qlr::Vector3(4000.0f, 0.0f, 0.0f);
    };
    const auto frame = [&](int gunAmmo, int driverAmmo) {
        gun->ammo = gunAmmo;
        driver->ammo = driverAmmo;
        carrier->AimMounts(0.1f);
    };
    aimAhead();
    game.localUnit = carrier.get();
    frame(20, 20);
    frame(19, 18);
    frame(17, 15);
    EXPECT_EQ(carrier->GetMountShots(0), 3u);
    EXPECT_EQ(carrier->GetMountShots(1), 0u) << "the player's own shots are not the mount's";
    // Spent while it had no orders, or reloaded: no shots of the mount.
    ai.m_target.entity = nullptr;
    frame(12, 15);
    aimAhead();
    frame(11, 15);
    frame(20, 15);
    frame(19, 15);
    EXPECT_EQ(carrier->GetMountShots(0), 4u);
    game.localUnit = nullptr;
    qlr::SetLogSeamSink(previous, previousUser);
    const auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Carrier ", 0) == 0 && line.find(" mount 0 fires at ") != std::string::npos;
    });
    EXPECT_EQ(told, 1) << "the first shot only";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(" mount 1 ") != std::string::npos; }),
              0);
}

TEST_F(CarrierMountTest, NoOrdersWithoutAnAIObject)
{
    auto carrier = Make();
    NotingItem* weapon = Fit(*carrier, 5);
    carrier->AimMounts(0.1f);
    EXPECT_TRUE(weapon->orders.empty());
    ASSERT_TRUE(carrier->CreateAI(false));
    carrier->AimMounts(0.1f);
    EXPECT_FALSE(weapon->orders.empty());
}

// An item mounted on the carrier is known to its repair system until it is
// taken off; mounted in the gunner view it moves the gunner on to the next
// position and the owner reads its current unit again.
TEST_F(CarrierMountTest, AMountedItemJoinsTheRepairSystemAndMovesTheGunnerOn)
{
    const struct {
        const char* what;
        int view;
        bool gunnerMoves;
    } cases[] = {
        {"external view", Carrier::ViewExternal, false},
        {"gunner view", Carrier::ViewGunner, true},
    };
    // The item of the row 501 goes on at mount point 70, where a hit zone
    // of the engines' zone waits for it.
    auto tables = CarrierTables();
    for (int id : {5, 3211, 3212, 3213, 3214, 6223, 6427, 777})
        tables["Item"][id] = {};
    const int engines = Carrier::RepairZoneKind(1);
    AddRepairZones(tables, {{engines, {{11, 70}}}});
    Store(tables);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Carriers().Reset();
        game.players[1]->carrier.reset();
        auto carrier = Make();
        ASSERT_NE(ZoneSystem(), nullptr);
        // The seat is at a weapon; the item mounted is the only other one
        // that can be selected.
        NotingItem* seat = Fit(*carrier, 5);
        carrier->Unequip(501, false);
        ASSERT_EQ(carrier->GetRack()->GetItems().size(), 1u);
        carrier->GetRack()->SelectByIndex(0);
        carrier->SetViewState(c.view);
        game::Item* made = carrier->Equip(0, 501, false);
        ASSERT_NE(made, nullptr) << LogText();
        const unsigned serial = made->GetSerial();
        EXPECT_EQ(ZoneParts(engines), std::vector<unsigned>{serial});
        EXPECT_EQ(identity::SerialOf(carrier->GetRack()->m_current),
                  c.gunnerMoves ? serial : identity::SerialOf(seat));
        EXPECT_EQ(Carriers().currentUnitRefreshes.size(), c.gunnerMoves ? 1u : 0u);
        carrier->Unequip(501, false);
        EXPECT_TRUE(ZoneParts(engines).empty());
    }
}

// A saved game's equip keeps the gunner at the position he held, where a
// plain equip in the gunner view moves him on.
TEST_F(CarrierMountTest, ALoadsEquipKeepsTheGunnerAtHisPosition)
{
    auto carrier = Make();
    NotingItem* seat = Fit(*carrier, 5);
    game::EquipmentRack* rack = carrier->GetRack();
    ASSERT_EQ(rack->GetItems().size(), 2u) << "the selectable item 501 and the seat";
    carrier->SetViewState(Carrier::ViewGunner);
    const auto sit = [&] { rack->SelectByIndex(std::size_t(rack->IndexOf(seat))); };
    // In no slot nothing is mounted either way.
    sit();
    EXPECT_EQ(carrier->Equip(-1, 501, false), nullptr);
    EXPECT_NE(identity::SerialOf(rack->m_current), identity::SerialOf(seat));
    sit();
    EXPECT_EQ(carrier->ReEquip(501), nullptr);
    EXPECT_EQ(identity::SerialOf(rack->m_current), identity::SerialOf(seat));
}

// A weapon the carrier storage hands on is fitted by the carrier's own
// re-equip, so the gunner stays where he sat (a plain equip in the gunner
// view would move him on); an entity that is no carrier takes nothing.
TEST_F(CarrierMountTest, AWeaponFittedFromTheStorageKeepsTheGunnerAtHisPosition)
{
    auto carrier = Make();
    NotingItem* seat = Fit(*carrier, 5);
    game::EquipmentRack* rack = carrier->GetRack();
    ASSERT_EQ(rack->GetItems().size(), 2u);
    carrier->SetViewState(Carrier::ViewGunner);
    rack->SelectByIndex(std::size_t(rack->IndexOf(seat)));
    CarrierItemFitting fitting;
    fitting.FitWeaponItem(carrier.get(), 501);
    EXPECT_EQ(identity::SerialOf(rack->m_current), identity::SerialOf(seat));
    EXPECT_EQ(rack->GetItems().size(), 2u);

    qlr::Entity plain;
    fitting.FitWeaponItem(&plain, 501);
    fitting.FitWeaponItem(nullptr, 501);
    EXPECT_EQ(identity::SerialOf(rack->m_current), identity::SerialOf(seat));
}

TEST_F(CarrierMountTest, AnUnmountedWeaponsComponentForgetsItsTarget)
{
    auto carrier = MakeWithAI();
    NotingItem* weapon = Fit(*carrier, 3213);
    carrier->MountWeaponComponent(weapon);
    AIMountComponent* component = carrier->GetMountComponent(3);
    ASSERT_NE(component, nullptr);
    component->SetTarget(0, nullptr, qlr::Vector3(1.0f, 2.0f, 3.0f));
    carrier->Unequip(3213, false);
    EXPECT_EQ(component->GetTargetIndex(), -1);
}

// With the shell's AI running, the area obstacle is an AI object of its
// own in the AI's registry, over the grown box about the hull where the AI
// was set up (a turned hull turns the box); it leaves the registry when the
// AI is torn down and when the carrier's AI object leaves the world's AI.
TEST_F(CarrierMountTest, TheAreaObstacleIsFiledInTheAIsRegistryUntilTheAIGoes)
{
    game::GameAIManager shellAI;
    SetAIManager(&shellAI);
    // A hull box off its origin, longer than wide.
    qlr::VObject model;
    model.SetBoundingBox(qlr::AAB(-300.0f, -100.0f, -20.0f, 500.0f, 100.0f, 60.0f), 600.0f);
    ObjectRegistry& registry = *shellAI.GetObjectRegistry();
    const struct {
        const char* what;
        float heading;
        bool leaveWorldAI;
        bool destroyed = false;
    } cases[] = {
        {"torn down", 0.0f, false},
        {"turned a quarter, torn down", 90.0f, false},
        {"the object leaves the world's AI", 0.0f, true},
        {"the carrier destroyed with its AI", 0.0f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ai_test::WorldAI> worldAI;
        if (c.leaveWorldAI)
            worldAI.emplace(world);
        auto carrier = Make();
        ASSERT_NE(carrier->SetObject(&model, nullptr), nullptr);
        carrier->SetMatrix(qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, c.heading, 1.0f),
                                         qlr::Vector3(5000.0f, -3000.0f, 48.0f)));
        ASSERT_TRUE(carrier->CreateAI(false));
        const Carrier::AreaObstacle* obstacle = carrier->GetAreaObstacle();
        ASSERT_NE(obstacle, nullptr);
        EXPECT_EQ(registry.GetCount(), 1);
        // The world box of the grown local box's eight corners.
        const qlr::AAB& local = obstacle->box;
        EXPECT_EQ(local.min, qlr::Vector3(-620.0f, -420.0f, -340.0f));
        EXPECT_EQ(local.max, qlr::Vector3(820.0f, 420.0f, 380.0f));
        qlr::Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (int corner = 0; corner < 8; ++corner) {
            const qlr::Vector3 at = carrier->IGetMatrix().TransformPoint(
                qlr::Vector3(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                             corner & 4 ? local.max.z : local.min.z));
            low = qlr::Vector3(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
            high = qlr::Vector3(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
        }
        const qlr::AAB filed = obstacle->GetBoxLocked();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(filed.min[axis], low[axis], 0.05f) << axis;
            EXPECT_NEAR(filed.max[axis], high[axis], 0.05f) << axis;
        }
        if (c.leaveWorldAI) {
            worldAI->manager->RemoveObject(carrier->GetAI()->GetAgentObject());
            EXPECT_EQ(carrier->GetAreaObstacle(), nullptr);
            EXPECT_EQ(registry.GetCount(), 0);
            EXPECT_NE(carrier->GetAI(), nullptr);
        }
        if (c.destroyed) {
            carrier.reset();
            EXPECT_EQ(registry.GetCount(), 0) << "no registered object outlives its carrier";
            continue;
        }
        carrier->DestroyAI();
        EXPECT_EQ(registry.GetCount(), 0);
        carrier->SetObject(nullptr, nullptr);
    }
    SetAIManager(nullptr);
}

} // namespace
} // namespace carrier_test
