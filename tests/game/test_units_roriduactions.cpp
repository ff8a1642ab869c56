// The Roridu's actions and views: the cargo it uses at a building, the
// hack, the return to the carrier, its linked object's check, the wheels
// it makes and throws off, the AI it builds, the mounted aim from the
// mouse, the AI's weapon aim, the cockpit and third-person cameras and
// the wake it leaves at sea.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIAttribute.h"
#include "AILib/AIAttributeListener.h"
#include "AILib/AIManager.h"
#include "AILib/SensorTable.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitController.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/HackBuildAction.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "roridu_bench.h"
#include "support/identity.h"

namespace unit_test {
namespace {

using game::Item;
using game::Roridu;

// Which component row: its ID, -1 for none.
int RowIdOf(const CComponentTemplate* row)
{
    return row ? row->ID : -1;
}

// A Roridu whose view state the test sets.
class ViewRoridu : public BenchRoridu {
public:
    void SetCameraMode(int mode) { m_cameraMode = mode; }
    void SetView(float heading, float pitch)
    {
        m_viewHeading = heading;
        m_viewPitch = pitch;
    }
    void SetSpeed(float kmh) { m_speedKmh = kmh; }
};

// An object whose activator the test names.
class ActivatedObject : public BenchUnit {
public:
    game::GameEntity* GetActivator() override { return activator; }
    game::GameEntity* activator = nullptr;
};

class RoriduActionTest : public RoriduTest {
protected:
    std::unique_ptr<ViewRoridu> MakeViewRoridu()
    {
        auto roridu = MakeUnit<ViewRoridu>();
        roridu->BuildGroundContacts();
        roridu->GiveWheels(6);
        return roridu;
    }
    void SetUp() override
    {
        RoriduTest::SetUp();
        Store(ActionTables());
    }
    // The Roridu's tables with the items the actions carry: the weapons 700
    // and 701 (row 45, as plain as it comes), 710 (row 45, seen through cameras 161 and 162) and
    // 712 (row 46, turned in absolute angles).
    static std::map<std::string, Rows> ActionTables()
    {
        auto tables = RoriduTables();
        tables["Item"][700] = {{"Weapon", 45}};
        tables["Item"][701] = {{"Weapon", 45}};
        tables["Weapon"][45] = {};
        tables["Weapon"][46] = {{"AbsAngle", 1.0f}};
        tables["Camera"][161] = {{"Z", 10.0f}};
        tables["Camera"][162] = {{"X", -200.0f}, {"Z", 100.0f}, {"VMin", -40.0f}, {"ZClip", -1000.0f}};
        tables["Item"][710] = {{"Weapon", 45}, {"Camera", 161}, {"CameraExterior", 162}};
        tables["Item"][712] = {{"Weapon", 46}};
        return tables;
    }
    // An item of that template in the Roridu's rack (made first): a weapon
    // for a row with a Weapon link, else a gear.
    Item* Carry(Roridu& roridu, int templateId)
    {
        if (!roridu.GetRack())
            roridu.AddEquipmentByTemplate(501, true);
        const CItemTemplate* row = store->GetItemList()->GetById(templateId);
        Item* item = nullptr;
        if (row && row->Weapon > 0)
            item = MakeWeapon(templateId);
        else
            item = MakeItem(templateId);
        EXPECT_NE(item, nullptr);
        roridu.GetRack()->RackAdd(-1, item, false, true);
        return item;
    }
    // The Roridu's current item, for the aim: an active weapon.
    game::Weapon* Arm(Roridu& roridu, int templateId = 710)
    {
        if (!roridu.GetRack())
            roridu.AddEquipmentByTemplate(501, true);
        game::Weapon* weapon = MakeWeapon(templateId);
        EXPECT_NE(weapon, nullptr);
        roridu.GetRack()->RackAdd(-1, weapon, false, true);
        roridu.GetRack()->m_current = weapon;
        game::EquipmentRack::SetActive(weapon, true);
        return weapon;
    }
};

TEST_F(RoriduActionTest, CargoIsUsedAtABuildingThatAcceptsThePosition)
{
    auto building = MakeUnit<BenchUnit>();
    const struct {
        std::vector<int> carried;
        bool building;
        bool capture;
        bool here;
        bool at;
    } cases[] = {
        {{3520}, true, false, true, false},  // the capture test refuses
        {{3520}, true, true, true, true},
        {{7028, 3520}, true, false, false, true}, // the capsule first: always at, never here
        {{3520}, false, true, false, false},
        {{}, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carried.size());
        GroundServices().Reset();
        GroundServices().building = c.building ? building.get() : nullptr;
        GroundServices().captureAllowed = c.capture;
        auto roridu = MakeRoridu();
        roridu->SetOrigin(qlr::Vector3(10.0f, 20.0f, 3.0f));
        std::vector<Item*> items;
        for (int id : c.carried)
            items.push_back(Carry(*roridu, id));
        EXPECT_EQ(roridu->CanUseEquipmentHere(), c.here);
        EXPECT_EQ(roridu->CanUseEquipmentAt(qlr::Vector3(0.0f, 0.0f, 0.0f), false), c.at);
        if (!GroundServices().buildingQueries.empty()) {
            EXPECT_EQ(GroundServices().buildingQueries.back().first, roridu->GetOrigin()) << "zero: its own place";
        }
        roridu->UseEquipmentHere(false);
        // A use spends one of the cargo's two charges.
        for (Item* item : items) {
            const bool first = identity::SerialOf(item) == identity::SerialOf(items.front());
            const bool used = c.building && first && item->GetTemplateId() != 7028;
            if (item->GetTemplateId() != 7028) {
                EXPECT_EQ(item->GetAmmo(), used ? 1 : 2);
            }
        }
    }
    // A point given is asked as it is.
    GroundServices().building = building.get();
    auto roridu = MakeRoridu();
    Carry(*roridu, 7028);
    EXPECT_TRUE(roridu->CanUseEquipmentAt(qlr::Vector3(5.0f, 6.0f, 7.0f), true));
    EXPECT_EQ(GroundServices().buildingQueries.back().first, qlr::Vector3(5.0f, 6.0f, 7.0f));
    EXPECT_TRUE(GroundServices().buildingQueries.back().second);
}

TEST_F(RoriduActionTest, SpentCargoIsPassedOverAndTheUseKeyPrefersCargoToTheCapsule)
{
    auto building = MakeUnit<BenchUnit>();
    auto centre = MakeUnit<BenchUnit>();
    GroundServices().building = building.get();
    GroundServices().commandCenter = centre.get();
    GroundServices().standing = true;
    auto roridu = MakeRoridu();
    // A disposable cargo without charges is spent.
    Item* spent = Carry(*roridu, 3218);
    spent->SetAmmo(0);
    Item* cargo = Carry(*roridu, 3521);
    EXPECT_EQ(identity::SerialOf(roridu->FirstAliveCargoItem()), identity::SerialOf(cargo));
    roridu->ToggleCargoHook(nullptr);
    EXPECT_EQ(cargo->GetAmmo(), 1);
    EXPECT_EQ(spent->GetAmmo(), 0);
}

TEST_F(RoriduActionTest, HackIsOrderedUnlessACommandCentreRefuses)
{
    const struct {
        bool centre;
        bool permitted;
        bool issued;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        GroundServices().Reset();
        auto building = MakeUnit<BenchUnit>();
        GroundServices().commandCenter = c.centre ? building.get() : nullptr;
        GroundServices().hackPermitted = c.permitted;
        GroundServices().hackPoint = qlr::Vector3(40.0f, 50.0f, 0.0f);
        auto roridu = MakeRoridu();
        ASSERT_TRUE(roridu->CreateAI(false));
        EXPECT_EQ(roridu->InvokeHackOfBuilding(building.get()), c.issued ? 1 : 0);
        const std::vector<UnitAction*> plan = roridu->GetAI()->GetActions();
        ASSERT_EQ(plan.size(), c.issued ? 1u : 0u) << c.centre << c.permitted;
        if (c.issued) {
            const auto* hack = dynamic_cast<const game::HackBuildAction*>(plan.back());
            ASSERT_NE(hack, nullptr);
            EXPECT_EQ(hack->GetKind(), UnitAction::KIND_HACK_BUILD);
            std::vector<game::AgentAction::SavedReference> references;
            hack->CollectReferences(references);
            ASSERT_FALSE(references.empty());
            EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(references[0].anchor)),
                      identity::SerialOf(building.get()));
        }
    }
    auto roridu = MakeRoridu();
    EXPECT_EQ(roridu->InvokeHackOfBuilding(nullptr), 0);
}

// In a world with an AI, the Roridu's AI object aims through the AI's unit
// controller, whose reaction lag is the Roridu's aim error.
TEST_F(RoriduActionTest, ItsAIObjectAimsWithAUnitControllerOfItsAimError)
{
    tideai::AIManager* manager = AI::CreateInstance(world);
    ASSERT_TRUE(manager->Init());
    {
        auto roridu = MakeRoridu();
        ASSERT_TRUE(roridu->CreateAI(false));
        const ControlChannel* aim = roridu->GetAI()->GetAgentObject()->GetChannel(ControlChannel::kAim);
        const auto* controller = aim ? dynamic_cast<const UnitController*>(aim->GetProcessor()) : nullptr;
        ASSERT_NE(controller, nullptr);
        EXPECT_FLOAT_EQ(controller->GetReactionTime(), roridu->GetAimError());
    }
    tideai::AIManager::DestroyInstance();
}

// Away from any bay of the carrier (the bench's carrier has none; the
// docks near a bay are the bay tests'): a quiet use does nothing, another
// drives the Roridu back.
TEST_F(RoriduActionTest, UseOnTheCarrierAwayFromItsBayDrivesThere)
{
    auto carrier = MakeUnit<BenchUnit>();
    const struct {
        bool quiet;
        bool force;
        bool answer;
        bool docked;
        bool ordered;
    } cases[] = {
        {true, false, false, false, false},
        {false, true, true, false, true},
        {false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quiet << c.force);
        GroundServices().Reset();
        auto roridu = MakeRoridu();
        ASSERT_TRUE(roridu->CreateAI(false));
        roridu->GetOwner()->MakePathLine();
        EXPECT_EQ(roridu->UseItemOn(carrier.get(), c.quiet, c.force), c.answer);
        EXPECT_EQ(GroundServices().dockRequests.size(), c.docked ? 1u : 0u);
        EXPECT_EQ(roridu->GetOwner()->GetPathLine() == nullptr, c.answer) << "the map line goes with any use";
        const std::vector<UnitAction*> plan = roridu->GetAI()->GetActions();
        ASSERT_EQ(plan.size(), c.ordered ? 1u : 0u);
        if (c.ordered) {
            EXPECT_NE(dynamic_cast<const game::CarrierLandAction*>(plan.back()), nullptr);
            EXPECT_TRUE(plan.back()->IsQueued());
            EXPECT_TRUE(roridu->IsAIDriven());
        }
    }
}

TEST_F(RoriduActionTest, TheLinkHoldsOnlyWhileItsActivatorIsTheNearestEntity)
{
    auto roridu = MakeRoridu();
    auto object = MakeUnit<ActivatedObject>();
    auto activator = MakeUnit<BenchUnit>();
    auto stranger = MakeUnit<BenchUnit>();
    object->activator = activator.get();
    roridu->SetLinkedObject(object.get());
    GroundServices().nearest = activator.get();
    roridu->CheckLink();
    EXPECT_EQ(identity::SerialOf(roridu->GetLinkedObject()), identity::SerialOf(object.get()));
    EXPECT_EQ(GroundServices().nearestRadius, 512.0f);
    GroundServices().nearest = stranger.get();
    roridu->CheckLink();
    EXPECT_EQ(roridu->GetLinkedObject(), nullptr);
}

TEST_F(RoriduActionTest, WheelsAreMadeFromTheRowAndThrownOffAsDebris)
{
    auto tables = RoriduTables();
    tables["GroundVehicle"][55]["WheelModel"] = 95;
    Store(tables);
    const CComponentTemplate* wheelModel = store->GetComponentList()->Get(95);
    ASSERT_NE(wheelModel, nullptr);
    auto roridu = MakeRoridu();
    // In the world, as a spawned unit is: its wheels are of its world.
    roridu->SetWorld(world);
    roridu->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    GroundServices().makeWheels = true;
    roridu->CreateWheelEntities();
    ASSERT_EQ(GroundServices().wheels.size(), 6u);
    std::vector<qlr::Vector3> places;
    for (unsigned i = 0; i < 6; ++i) {
        const auto& wheel = GroundServices().wheels[i];
        EXPECT_EQ(wheel.slot, 10u + i);
        EXPECT_EQ(identity::SerialOf(wheel.owner), identity::SerialOf(roridu.get()));
        EXPECT_EQ(RowIdOf(wheel.model), RowIdOf(wheelModel));
        EXPECT_EQ(identity::SerialOf(roridu->GetWheelEntity(i)), identity::SerialOf(wheel.entity.get()));
        EXPECT_FALSE(wheel.entity->IsFlagSet(512));
        places.push_back(qlr::Vector3(100.0f + ((i & 1) ? 10.0f : -10.0f), float(i) * 8.0f, 0.0f));
        wheel.entity->SetOrigin(places.back());
    }
    // A second call keeps the wheels it has.
    roridu->CreateWheelEntities();
    EXPECT_EQ(GroundServices().wheels.size(), 6u);

    // Each wheel becomes a piece of the world: a Component of the wheel's
    // model where the wheel was, its lifetime drawn below 30 s.
    roridu->OnUnitDestroyed();
    std::vector<game::Component*> pieces;
    for (qlr::Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr))
        if (auto* piece = dynamic_cast<game::Component*>(e))
            pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), 6u) << LogText();
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowIdOf(pieces[i]->GetComponentStyle()), RowIdOf(wheelModel));
        EXPECT_EQ(pieces[i]->GetOrigin(), places[i]);
        EXPECT_GT(pieces[i]->GetLifetime(), 15.0f);
        EXPECT_LE(pieces[i]->GetLifetime(), 30.0f);
        EXPECT_EQ(identity::SerialOf(pieces[i]->GetRootLink()), identity::SerialOf(pieces[i]))
            << "a piece has no root";
        EXPECT_EQ(roridu->GetWheelEntity(i), nullptr);
    }
    EXPECT_TRUE(GroundServices().wheels.empty());
    for (game::Component* piece : pieces)
        piece->Delete();
    game.deferred.FlushAllCalls();

    // A wreck makes none.
    GroundServices().makeWheels = false;
    auto wreck = MakeRoridu();
    wreck->AddTraits(game::InteractiveEntity::Wreck);
    GroundServices().makeWheels = true;
    wreck->CreateWheelEntities();
    EXPECT_TRUE(GroundServices().wheels.empty());
}

TEST_F(RoriduActionTest, ARemapReachesTheBodyTheSixWheelsAndTheUsableItem)
{
    GroundServices().makeWheels = true;
    auto roridu = MakeRoridu();
    roridu->m_matRemap = "$remap 'paint' 'paint_red'";
    roridu->CreateWheelEntities();
    ASSERT_EQ(GroundServices().wheels.size(), 6u);
    // The type-one item is not usable: the type-two item takes the remap.
    // Each item shows on its own entity.
    Item* gunOne = Carry(*roridu, 700);
    Item* gunTwo = Carry(*roridu, 701);
    Item* one = gunOne;
    Item* two = gunTwo;
    one->SetActive(false);
    two->SetActive(true);
    roridu->GetRack()->m_typeOneItem = one;
    roridu->GetRack()->m_typeTwoItem = two;

    SkinnedModel model;
    ASSERT_TRUE(model.built);
    std::vector<qlr::Entity*> shown = {roridu.get(), gunOne, gunTwo};
    for (const auto& wheel : GroundServices().wheels)
        shown.push_back(wheel.entity.get());
    for (qlr::Entity* entity : shown)
        ASSERT_TRUE(model.Show(entity));
    auto allShow = [&](const char* material) {
        for (qlr::Entity* entity : shown)
            if (model.MaterialOf(entity) != material)
                return false;
        return true;
    };

    // The same side on both ends: nothing, the request is taken all the same.
    roridu->EnableMaterialRemap();
    EXPECT_FALSE(roridu->ApplyMaterialRemap(10, 10));
    EXPECT_EQ(roridu->GetTraits() & game::InteractiveEntity::RemapPending, 0u);
    EXPECT_TRUE(allShow("paint"));

    // A wreck keeps its look.
    const unsigned traits = roridu->GetTraits();
    roridu->AddTraits(game::InteractiveEntity::Wreck);
    EXPECT_FALSE(roridu->ApplyMaterialRemap(10, 20));
    EXPECT_TRUE(allShow("paint"));
    roridu->SetTraits(traits);

    EXPECT_TRUE(roridu->ApplyMaterialRemap(10, 20));
    EXPECT_EQ(model.MaterialOf(roridu.get()), "paint_red");
    EXPECT_EQ(model.MaterialOf(gunTwo), "paint_red");
    EXPECT_EQ(model.MaterialOf(gunOne), "paint") << "not usable";
    const int wheelSkin = SkinnedModel::SkinOf(roridu->GetWheelEntity(0));
    EXPECT_GT(wheelSkin, 0);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(model.MaterialOf(roridu->GetWheelEntity(i)), "paint_red") << i;
        EXPECT_EQ(SkinnedModel::SkinOf(roridu->GetWheelEntity(i)), wheelSkin) << "one skin for the six";
    }
    EXPECT_STREQ(model.mesh->GetDefaultSkin()->GetMaterialName(0), "paint") << "the default skin stays";
}

TEST_F(RoriduActionTest, AForcedOwnerChangeRemapsAndAPlainOneDoesNot)
{
    auto roridu = MakeRoridu();
    roridu->m_matRemap = "$remap 'paint' 'paint_red'";
    SkinnedModel model;
    ASSERT_TRUE(model.built);
    ASSERT_TRUE(model.Show(roridu.get()));

    roridu->ChangeOwner(game.players[2]->object);
    EXPECT_EQ(model.MaterialOf(roridu.get()), "paint") << "no remap asked for";
    roridu->ForcePlayer(game.players[2]->object);
    EXPECT_EQ(model.MaterialOf(roridu.get()), "paint") << "the same side";
    EXPECT_EQ(roridu->GetTraits() & game::InteractiveEntity::RemapPending, 0u);
    roridu->ForcePlayer(game.players[0]->object);
    EXPECT_EQ(model.MaterialOf(roridu.get()), "paint_red");
    EXPECT_EQ(roridu->GetTraits() & game::InteractiveEntity::RemapPending, 0u);
}

TEST_F(RoriduActionTest, CargoIsDeployedFromAStorageSlotAndNotWhileHooked)
{
    auto roridu = MakeRoridu();
    ASSERT_NE(roridu->GetOwner(), nullptr);
    EXPECT_FALSE(roridu->CanDeployCargo()) << "no storage slot";
    roridu->GetOwner()->SetSlot(0);
    EXPECT_TRUE(roridu->CanDeployCargo());
    auto rizir = MakeUnit<BenchUnit>();
    roridu->OnHooked(rizir.get());
    EXPECT_FALSE(roridu->CanDeployCargo()) << "hanging from a hook";
    roridu->OnUnhooked();
    EXPECT_TRUE(roridu->CanDeployCargo());
    roridu->GetOwner()->SetSlot(game::EntityBasic::NoSlot);
    EXPECT_FALSE(roridu->CanDeployCargo());
}

TEST_F(RoriduActionTest, TheAIIsBuiltInOrderAndClientsGetOnlyTheSelector)
{
    auto tables = RoriduTables();
    tables["EntityStyle"][11]["OverAim"] = 2.0f;
    Store(tables);
    const struct {
        bool client;
        std::vector<std::string> lines;
    } cases[] = {
        {false,
         {"solver RoriduCombatSolver", "plan 32", "tuning 1 size 116 48", "avoidance 3 4 lookahead 2.5", "reaction 1",
          "navedge 0 nodes 104 edges 96 pilot 8 driver 256 behaviours 12 92",
          "navedge 2 nodes 36 edges 36 UnitController aim 1", "speed 533.333 turn 6.28319",
          "perception 3 range 5, 2, 8", "obstacle 116 at 10 20 30 kind 3 flag 4", "sensor 0 size 28 flag 1",
          "sensor 1 size 16", "sensor 2 size 8", "sensor 3 size 12", "ai-enabled hook", "noise attribute 40 kind 1",
          "filter 0 threat 76 radius 0 helper", "filter 1 target 32 linked threat",
          "filter 2 range 36 record 40 range 640", "selection table", "selector RoriduTargetSelector"}},
        {true,
         {"tuning 1 size 116 48", "avoidance 3 4 lookahead 2.5", "reaction 1", "selection table",
          "selector RoriduTargetSelector"}},
    };
    for (const auto& c : cases) {
        GroundServices().Reset();
        auto roridu = MakeRoridu();
        roridu->SetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
        roridu->SetSkill(0.5f);
        ASSERT_TRUE(roridu->CreateAI(c.client));
        EXPECT_EQ(roridu->GetAI()->m_assembly, c.lines) << c.client;
        EXPECT_EQ(roridu->GetAIHelper() != nullptr, !c.client);
        EXPECT_EQ(GroundServices().aiUnits.size(), 1u);
        // Its own search, its presence and the listener of radius 640 only
        // where it fights.
        const game::EntityAI& ai = *roridu->GetAI();
        EXPECT_EQ(ai.GetSensorTable().Find(0) != nullptr, !c.client) << c.client;
        ASSERT_EQ(ai.GetPresence() != nullptr, !c.client) << c.client;
        if (!c.client) {
            EXPECT_EQ(ai.GetPresence()->GetKind(), AIAttribute::kUnit);
            EXPECT_FLOAT_EQ(ai.GetPresenceListener()->GetRadius(), 640.0f);
        }
        // In water the agent slows to 0.7 of the forward speed.
        if (!c.client) {
            roridu->EnterWater(0.0f, 0.0f);
            EXPECT_NEAR(roridu->GetAI()->m_movement.speedSetting, 60.0f * Roridu::KmhToUnits * 0.7f, 1e-3f);
            roridu->LeaveWater();
            EXPECT_NEAR(roridu->GetAI()->m_movement.speedSetting, 60.0f * Roridu::KmhToUnits, 1e-3f);
        }
        roridu->DestroyAI();
        EXPECT_EQ(roridu->GetAIHelper(), nullptr);
    }
}

TEST_F(RoriduActionTest, TheMountedAimFollowsTheMouseWithinTheMountsLimits)
{
    CMountPointTemplate limited;
    limited.HAMin = -30.0f;
    limited.HAMax = 30.0f;
    limited.VAMin = -10.0f;
    limited.VAMax = 20.0f;
    CMountPointTemplate open;
    open.HAMin = -180.0f;
    open.HAMax = 180.0f;
    open.VAMin = -90.0f;
    open.VAMax = 90.0f;
    const struct {
        const CMountPointTemplate* mount;
        float dx, dy, zoom;
        bool absolute;
        float yaw, pitch;
    } cases[] = {
        {&limited, 100.0f, 0.0f, 0.0f, false, -30.0f, 0.0f},
        {&limited, -100.0f, 100.0f, 0.0f, false, 30.0f, -20.0f},
        {&limited, 0.0f, -100.0f, 0.0f, false, 0.0f, 10.0f},
        {&limited, 10.0f, 0.0f, 0.5f, false, -1.65f, 0.0f},   // half the zoom, half the turn
        {&limited, 10.0f, 0.0f, 0.95f, false, -0.33f, 0.0f},  // never below a tenth
        {&open, 1000.0f, -1000.0f, 0.0f, false, -330.0f, 85.0f}, // no yaw limit; pitch within 85
        {&open, 10.0f, 0.0f, 0.0f, true, -3.3f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.zoom);
        auto roridu = MakeViewRoridu();
        game::Weapon* item = Arm(*roridu, c.absolute ? 712 : 710);
        item->SetMount(nullptr, c.mount);
        GroundServices().mouseDx = c.dx;
        GroundServices().mouseDy = c.dy;
        GroundServices().zoom = c.zoom;
        roridu->UpdateMountAim();
        EXPECT_NEAR(roridu->GetMountAim().yaw, c.yaw, 1e-3f);
        EXPECT_NEAR(roridu->GetMountAim().pitch, c.pitch, 1e-3f);
        EXPECT_NEAR(roridu->GetViewPitch(), -c.pitch, 1e-3f);
        EXPECT_NEAR(roridu->GetViewHeading(), c.absolute ? -c.yaw - roridu->GetHeading() : -c.yaw, 1e-3f);
        EXPECT_EQ(GroundServices().mouseDx, 0.0f) << "the deltas are taken";
    }
    // Under the AI the mouse moves nothing; the record's view lock keeps
    // the heading.
    auto roridu = MakeViewRoridu();
    Arm(*roridu)->SetMount(nullptr, &limited);
    ASSERT_TRUE(roridu->CreateAI(false));
    roridu->GetAI()->Enable(true);
    GroundServices().mouseDx = 50.0f;
    roridu->UpdateMountAim();
    EXPECT_EQ(roridu->GetMountAim().yaw, 0.0f);
    roridu->GetAI()->Enable(false);
    roridu->GetOwner()->SetFlags(0x4000);
    roridu->SetView(12.0f, 0.0f);
    GroundServices().mouseDx = 50.0f;
    roridu->UpdateMountAim();
    EXPECT_NEAR(roridu->GetMountAim().yaw, -16.5f, 1e-3f);
    EXPECT_EQ(roridu->GetViewHeading(), 12.0f);
}

TEST_F(RoriduActionTest, TheAIsWeaponAimFollowsTheTargetUnlessCarriedOrOverturned)
{
    auto target = MakeUnit<BenchUnit>();
    auto rizir = MakeUnit<BenchUnit>();
    ASSERT_TRUE(target->CreateAI(false));
    const struct {
        bool cargo;
        bool overturned;
        bool targeted;
        qlr::Vector3 point;
    } cases[] = {
        {false, false, false, qlr::Vector3(3200.0f, 0.0f, 0.0f)},
        {false, false, true, qlr::Vector3(0.0f, 500.0f, 0.0f)},
        {true, false, true, qlr::Vector3(3200.0f, 0.0f, 0.0f)},
        {false, true, true, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cargo << c.overturned << c.targeted);
        auto roridu = MakeRoridu();
        game::Weapon* item = Arm(*roridu);
        // The weapon stands 100 units behind the Roridu's origin and
        // points at 45 degrees before the step.
        item->SetOrigin(qlr::Vector3(-100.0f, 0.0f, 0.0f));
        item->AimAt(qlr::Vector3(900.0f, 1000.0f, 0.0f), 0.0f, 1.0f, false);
        ASSERT_NEAR(item->GetYaw(), 45.0f, 1e-3f);
        if (c.targeted)
            item->SetTarget(target->GetAI(), qlr::Vector3(0.0f, 500.0f, 0.0f));
        if (c.cargo)
            roridu->OnHooked(rizir.get());
        if (c.overturned) {
            qlr::Matrix43 m(true);
            m.m[1] = qlr::Vector3(0.0f, -1.0f, 0.0f);
            m.m[2] = qlr::Vector3(0.0f, 0.0f, -1.0f);
            roridu->SetMatrix(m);
        }
        Tick(0.1f);
        roridu->UpdateAIWeaponAim();
        if (c.overturned) {
            EXPECT_NEAR(item->GetYaw(), 45.0f, 1e-3f) << "an overturned Roridu lets its weapon go unturned";
            continue;
        }
        // A step of 0.1 s turns the weapon all the way: to the point's
        // bearing from the weapon less the heading, which is the point's
        // from the Roridu, or the Roridu's own while carried.
        const float heading = (c.targeted && !c.cargo) ? 90.0f : roridu->GetHeading();
        const qlr::Vector3 d = c.point - item->GetOrigin();
        const float expected = std::atan2(d.y, d.x) * 180.0f / 3.14159265f - heading;
        EXPECT_NEAR(AngleDifference(item->GetYaw(), expected), 0.0f, 1e-2f);
    }
}

TEST_F(RoriduActionTest, TheCockpitSitsAboveAndBehindWithItsPitchHeld)
{
    auto roridu = MakeViewRoridu();
    roridu->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    roridu->SetView(0.0f, 50.0f);
    const qlr::Matrix43 camera = roridu->GetCameraMatrix();
    EXPECT_NEAR((camera.m[3] - qlr::Vector3(52.0f, 0.0f, 128.0f)).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(roridu->GetViewPitch(), 30.0f);
    roridu->SetView(0.0f, -40.0f);
    roridu->GetCameraMatrix();
    EXPECT_EQ(roridu->GetViewPitch(), -20.0f);
    // The record's view lock lets the view angles fall back towards 0.
    roridu->GetOwner()->SetFlags(0x8000);
    roridu->SetView(20.0f, 10.0f);
    Tick(0.1f);
    roridu->GetCameraMatrix();
    EXPECT_NEAR(roridu->GetViewHeading(), 10.0f, 1e-3f);
    EXPECT_NEAR(roridu->GetViewPitch(), 5.0f, 1e-3f);
}

TEST_F(RoriduActionTest, TheThirdPersonCameraBlendsOutQuicklyAndBackSlowly)
{
    CCameraTemplate nearRow;
    nearRow.Z = 10.0f;
    CCameraTemplate farRow;
    farRow.X = -200.0f;
    farRow.Z = 100.0f;
    farRow.RadiusMin = 0.0f;
    farRow.VMin = -40.0f;
    farRow.ZClip = -1000.0f;
    // The weapon's Item row names the two camera rows.
    auto roridu = MakeViewRoridu();
    game::Weapon* item = Arm(*roridu);
    roridu->GetRack()->m_typeOneItem = item;
    ASSERT_NE(item->GetCameraTemplate(false), nullptr);
    ASSERT_EQ(item->GetCameraTemplate(false)->Z, nearRow.Z);
    ASSERT_EQ(item->GetCameraTemplate(true)->X, farRow.X);
    roridu->SetCameraMode(2);
    Tick(0.1f);
    const qlr::Vector3 nearPoint(0.0f, 0.0f, 10.0f);
    const qlr::Vector3 farPoint(-200.0f, 0.0f, 100.0f);
    const struct {
        float pitch;
        float blend;
    } frames[] = {
        {0.0f, 0.0f},
        {-40.0f, 1.0f}, // looking down to VMin: out at once (rate 30)
        {0.0f, 0.7f},   // back in at rate 3
        {0.0f, 0.49f},
        {-20.0f, 0.5f}, // half way: out again quickly
    };
    for (const auto& f : frames) {
        roridu->SetView(0.0f, f.pitch);
        const qlr::Matrix43 camera = roridu->GetCameraMatrix();
        EXPECT_NEAR(roridu->GetCameraBlend(), f.blend, 1e-4f) << f.pitch;
        const qlr::Vector3 expected = nearPoint + (farPoint - nearPoint) * f.blend;
        EXPECT_NEAR((camera.m[3] - expected).Length(), 0.0f, 1e-2f) << f.pitch;
    }
    // Without a usable item the third-person mode falls back to the cockpit.
    roridu->GetRack()->m_typeOneItem = nullptr;
    roridu->SetView(0.0f, 0.0f);
    EXPECT_NEAR(roridu->GetCameraMatrix().m[3].z, 128.0f, 1e-3f);
}

TEST_F(RoriduActionTest, TheWakeIsLaidEverySixtyFourUnitsAtSpeed)
{
    auto tables = RoriduTables();
    tables["NavalVehicleWave"] = {{59, {{"MinSpeed", 5.0f}, {"MaxSpeed", 20.0f}, {"Power", 0.5f}}}};
    tables["NavalVehicle"][58]["Wave"] = 59;
    Store(tables);
    GroundServices().waterDecals[Roridu::WakeDecalId] = {{10.0f, 20.0f}, 3.0f, nullptr};
    auto roridu = MakeViewRoridu();
    game.localUnit = roridu.get();
    const struct {
        float x;
        float kmh;
        float throttle;
        bool laid;
    } steps[] = {
        {100.0f, 10.0f, 0.0f, true},
        {150.0f, 10.0f, 0.0f, false}, // 50 units on: too close
        {170.0f, 10.0f, 0.0f, true},
        {300.0f, 2.0f, 0.2f, false},  // slow and little throttle
        {300.0f, 2.0f, -0.8f, true},  // the throttle alone is enough
    };
    qlr::Vector3 last(0.0f, 0.0f, 0.0f);
    for (const auto& s : steps) {
        roridu->SetOrigin(qlr::Vector3(s.x, 0.0f, 0.0f));
        roridu->SetSpeed(s.kmh);
        roridu->UpdateWake(s.throttle);
        if (s.laid)
            last = roridu->GetOrigin();
        EXPECT_EQ(roridu->GetLastWakePosition(), last) << s.x;
    }
    ASSERT_FALSE(GroundServices().waterSpeeds.empty());
    EXPECT_NEAR(GroundServices().waterSpeeds.front(), 0.5f, 1e-5f) << "10 of 20 km/h";
    // Not amphibious: no wake.
    roridu->SetAmphibious(false);
    roridu->SetOrigin(qlr::Vector3(900.0f, 0.0f, 0.0f));
    roridu->SetSpeed(10.0f);
    roridu->UpdateWake(0.0f);
    EXPECT_EQ(roridu->GetLastWakePosition(), last);
    game.localUnit = nullptr;
}

TEST_F(RoriduActionTest, ReadyForABayItStopsItsDustAndPhysicsEvents)
{
    auto roridu = MakeRoridu();
    roridu->SetEventMask(0x84000000u | 0x40u);
    roridu->PrepareForBay();
    EXPECT_EQ(roridu->GetEventMask() & 0x84000000u, 0u);
    EXPECT_NE(roridu->GetEventMask() & 0x40u, 0u);
}

TEST_F(RoriduActionTest, ThePlayersAimRunsAlongTheCameraToThePickedTarget)
{
    // The camera stands behind and above, looking along +x; the Roridu
    // faces +y (heading 90).
    auto camera = MakeUnit<BenchUnit>();
    camera->SetOrigin(qlr::Vector3(-100.0f, 0.0f, 50.0f));
    game.controlledEntity = camera.get();
    auto target = MakeUnit<BenchUnit>();
    target->SetOrigin(qlr::Vector3(300.0f, 0.0f, 50.0f));
    qlr::Matrix43 facing(true);
    facing.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    facing.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    qlr::Matrix43 tipped(true); // on its side: the up axis is level
    tipped.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    tipped.m[1] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    tipped.m[2] = qlr::Vector3(1.0f, 0.0f, 0.0f);
    const qlr::Vector3 eye(-100.0f, 0.0f, 50.0f);
    const qlr::Vector3 turned(std::cos(120.0f / 57.2957795f), std::sin(120.0f / 57.2957795f), 0.0f);
    const struct {
        bool selected, tilted, targeted, ai;
        bool aims;
        float heading;
        qlr::Vector3 point;
    } cases[] = {
        // Not selected: the camera's line, 8000 long or to the target, and
        // the Roridu's heading (0 while tilted).
        {false, false, false, false, true, 90.0f, eye + qlr::Vector3(8000.0f, 0.0f, 0.0f)},
        {false, false, true, false, true, 90.0f, qlr::Vector3(300.0f, 0.0f, 50.0f)},
        {false, true, false, false, true, 0.0f, eye + qlr::Vector3(8000.0f, 0.0f, 0.0f)},
        // Selected: the view angles turn the line; the item aims with 45.
        {true, false, false, false, true, 45.0f, eye + turned * 8000.0f},
        {true, false, true, false, true, 45.0f, eye + turned * 400.0f},
        // Under the AI nothing is aimed here.
        {false, false, false, true, false, 0.0f, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.tilted << c.targeted << c.ai);
        auto roridu = MakeViewRoridu();
        roridu->SetMatrix(c.tilted ? tipped : facing);
        roridu->SetView(30.0f, 0.0f);
        game::Weapon* item = Arm(*roridu);
        Services().pick = c.targeted ? target.get() : nullptr;
        game.localUnit = c.selected ? roridu.get() : nullptr;
        if (c.ai) {
            ASSERT_TRUE(roridu->CreateAI(false));
            roridu->GetAI()->Enable(true);
        }
        Tick(0.1f);
        roridu->SetAimItem(item);
        EXPECT_EQ(identity::SerialOf(roridu->GetAimItem()), identity::SerialOf(item))
            << "the item is kept as the aim item";
        if (!c.aims) {
            EXPECT_EQ(item->GetYaw(), 0.0f) << "not turned";
            continue;
        }
        EXPECT_EQ(identity::SerialOf(roridu->GetTarget()), identity::SerialOf(c.targeted ? target.get() : nullptr));
        // A step of 0.1 s turns the weapon (at the origin) all the way to
        // the point's bearing less the heading it was given.
        const float expected = std::atan2(c.point.y, c.point.x) * 180.0f / 3.14159265f - c.heading;
        EXPECT_NEAR(AngleDifference(item->GetYaw(), expected), 0.0f, 1e-2f);
        game.localUnit = nullptr;
    }
    // Selected and tilted, the view angles, wrapped, become the servo's
    // target and nothing is aimed at a point.
    auto roridu = MakeViewRoridu();
    roridu->SetMatrix(tipped);
    roridu->SetView(370.0f, 200.0f);
    game::Weapon* item = Arm(*roridu);
    game.localUnit = roridu.get();
    roridu->SetAimItem(item);
    EXPECT_NEAR(item->GetYaw(), 100.0f, 1e-3f);
    EXPECT_NEAR(item->GetPitch(), -160.0f, 1e-3f);
    // Without an item nothing at all happens.
    Services().pick = target.get();
    auto bare = MakeViewRoridu();
    bare->SetAimItem(nullptr);
    EXPECT_EQ(bare->GetTarget(), nullptr);
    game.localUnit = nullptr;
    game.controlledEntity = nullptr;
}

TEST_F(RoriduActionTest, TheCamerasShowThePlayersViewOnTheHUD)
{
    auto roridu = MakeViewRoridu();
    roridu->SetView(20.0f, 10.0f);
    roridu->SetSpeed(12.0f);
    roridu->GetCameraMatrix();
    EXPECT_TRUE(GroundServices().hudTargets.empty()) << "only the player's unit";

    game.localUnit = roridu.get();
    roridu->SetCameraMode(0);
    roridu->GetCameraMatrix();
    ASSERT_EQ(GroundServices().hudTargets.size(), 1u);
    EXPECT_NEAR(GroundServices().hudTargets[0].heading, 20.0f, 1e-3f);
    EXPECT_NEAR(GroundServices().hudTargets[0].pitch, 10.0f, 1e-3f);
    EXPECT_NEAR(GroundServices().hudTargets[0].speed, 12.0f, 1e-3f);

    // The first-person camera on the item: the Roridu's heading plus the
    // view heading, wrapped.
    qlr::Matrix43 facing(true);
    facing.m[0] = qlr::Vector3(0.0f, -1.0f, 0.0f);
    facing.m[1] = qlr::Vector3(1.0f, 0.0f, 0.0f);
    roridu->SetMatrix(facing);
    Item* item = Carry(*roridu, 700);
    item->Activate();
    roridu->GetRack()->m_typeOneItem = item;
    roridu->SetCameraMode(1);
    roridu->GetCameraMatrix();
    ASSERT_EQ(GroundServices().hudTargets.size(), 2u);
    EXPECT_NEAR(GroundServices().hudTargets[1].heading, 290.0f, 1e-3f);
    game.localUnit = nullptr;
}

TEST_F(RoriduActionTest, OnlyTheServerRefreshesTheNetworkObjectAfterAPhysicsStep)
{
    auto roridu = MakeRoridu();
    roridu->UpdateWheels();
    EXPECT_TRUE(GroundServices().netUpdates.empty()) << "single play";
    game.server = true;
    roridu->UpdateWheels();
    ASSERT_EQ(GroundServices().netUpdates.size(), 1u);
    EXPECT_EQ(identity::SerialOf(GroundServices().netUpdates[0].first), identity::SerialOf(roridu.get()));
    EXPECT_EQ(GroundServices().netUpdates[0].second, roridu->GetNetObjectId());
    // A wreck sends nothing more.
    roridu->AddTraits(game::InteractiveEntity::Wreck);
    roridu->UpdateWheels();
    EXPECT_EQ(GroundServices().netUpdates.size(), 1u);
    game.server = false;
}

} // namespace
} // namespace unit_test
