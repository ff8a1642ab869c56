// The objects an interactive entity hands to the scripts besides entities:
// its unit record as the scripts' "EntityBasic" and its AI object as their
// "Object", each a script object of its bound class that the scripts call
// on.
#include <gtest/gtest.h>

#include <memory>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "interactive_bench.h"
#include "island_identity.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

class ScriptObjectsTest : public InteractiveTest {
protected:
    std::string Script() const override
    {
        return "EntityBasic record;\nObject brain;\n_entity unit;\nVHPlayer side;\nfloat health;\nint active;\n"
               "int deployable;\nfloat relHealth;\n"
               "void Ask(InteractiveEntity e)\n{\n    record = e.GetAssembly();\n    brain = e.GetAI();\n"
               "    health = -1;\n    active = -1;\n    deployable = -1;\n    relHealth = -1;\n"
               "    if (record)\n    {\n        health = record.GetHealth();\n        active = record.IsActive();\n"
               "        unit = record.GetEntity();\n        record.RequestDeploy();\n"
               "        deployable = record.IsDeployable();\n    }\n"
               "    if (brain)\n    {\n        relHealth = brain.GetRelHealth();\n        side = brain.GetPlayer();\n"
               "    }\n}\n"
               "GameEntity held;\nfloat heldHealth;\n"
               "float fuel;\nint slot;\nint rizir;\nint roridu;\nint turret;\nvector centre;\nVHPlayer owner;\n"
               "int count;\nint first;\nint second;\nint past;\nint before;\n"
               "void Probe(EntityBasic r)\n{\n    fuel = r.GetFuel();\n    slot = r.GetSlot();\n"
               "    rizir = r.IsRizir();\n    roridu = r.IsRoridu();\n    turret = r.IsTurret();\n"
               "    centre = r.GetCenter();\n    owner = r.GetPlayer();\n    r.ClearAllEquipmentGeneric();\n"
               "    count = r.GetEquipmentCount();\n    first = r.GetEquipment(0);\n"
               "    second = r.GetEquipment(1);\n    past = r.GetEquipment(count);\n"
               "    before = r.GetEquipment(-1);\n}\n"
               "void Heal(EntityBasic r, float h)\n{\n    r.SetHealth(h);\n    health = r.GetHealth();\n}\n"
               "void Hold(InteractiveEntity e)\n{\n    held = e.GetCurrentItem();\n    heldHealth = -1;\n"
               "    if (held)\n        heldHealth = held.GetHealth();\n}\n";
    }
    void* PointerOf(const char* name)
    {
        const qlr::Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.p : nullptr;
    }
    // Which object a script global holds.
    std::string HeldBy(const char* name) { return InstanceIdOf(static_cast<const qlr::Instance*>(PointerOf(name))); }
    bool Ask(game::InteractiveEntity& entity) { return Call("Ask", entity); }
};

TEST_F(ScriptObjectsTest, TheScriptsGetTheUnitsRecordAndAIObjectAndCallOnThem)
{
    VHPlayer side(3, "Side", VHPlayerClass::Find(context));
    ASSERT_NE(side.GetClass(), nullptr);
    game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
    record.SetHealth(0.4f);
    record.SetFlags(game::EntityBasic::FlagActive);
    Made unit = Character();
    ASSERT_NE(unit, nullptr) << LogText();

    // Neither a record nor an AI object: the scripts get none.
    unit->SetOwner(nullptr);
    unit->DeleteAI();
    ASSERT_TRUE(Ask(*unit)) << LogText();
    EXPECT_EQ(PointerOf("record"), nullptr);
    EXPECT_EQ(PointerOf("brain"), nullptr);
    EXPECT_FLOAT_EQ(FloatOf("health"), -1.0f);
    EXPECT_FLOAT_EQ(FloatOf("relHealth"), -1.0f);

    // Both: the scripts hold the objects themselves and their natives
    // answer from them.
    unit->SetOwner(&record);
    record.Adopt(unit.get());
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    ai->SetHealth(0.75f);
    ai->m_owner = &side;
    ASSERT_TRUE(Ask(*unit)) << LogText();
    EXPECT_EQ(HeldBy("record"), InstanceIdOf(&record));
    ASSERT_NE(record.GetClass(), nullptr);
    EXPECT_TRUE(record.InstanceOf(context->FindClass("EntityBasic")));
    EXPECT_FLOAT_EQ(FloatOf("health"), 0.4f);
    EXPECT_EQ(IntOf("active"), 1);
    EXPECT_EQ(HeldBy("unit"), InstanceIdOf(unit.get()));
    // The script's deploy request reached the record.
    EXPECT_TRUE(record.GetFlags() & game::EntityBasic::DeployRequested);
    EXPECT_EQ(IntOf("deployable"), 0) << "an active record is not deployable";
    EXPECT_EQ(HeldBy("brain"), InstanceIdOf(ai));
    EXPECT_TRUE(ai->InstanceOf(context->FindClass("Object")));
    EXPECT_FLOAT_EQ(FloatOf("relHealth"), 0.75f);
    EXPECT_EQ(HeldBy("side"), InstanceIdOf(&side));

    unit->DeleteAI();
    unit->SetOwner(nullptr);
    record.Unbind();
}

TEST_F(ScriptObjectsTest, TheScriptsReadAndHealTheUnitsRecordThroughItsNatives)
{
    VHPlayer side(4, "Side", VHPlayerClass::Find(context));
    game::EntityBasic record(game::EntityBasic::KindRizir, -1);
    ASSERT_NE(identity::SerialOf(&record), 0u);
    ASSERT_EQ(identity::SerialOf(game::EntityBasicClass::Hand(&record)), identity::SerialOf(&record));
    auto probe = [&] { return context->CallFunction("Probe", static_cast<qlr::Instance*>(&record)) != nullptr; };

    // A free-standing record: outside storage, off the map, no owner, no
    // entity, nothing held.
    record.SetFuel(0.5f);
    ASSERT_TRUE(probe()) << LogText();
    EXPECT_FLOAT_EQ(FloatOf("fuel"), 0.5f) << "a full tank holds one unit until its capacity is set";
    EXPECT_EQ(IntOf("slot"), -1);
    EXPECT_EQ(IntOf("rizir"), 1);
    EXPECT_EQ(IntOf("roridu"), 0);
    EXPECT_EQ(IntOf("turret"), 0);
    EXPECT_EQ(FloatsOf("centre", 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(PointerOf("owner"), nullptr);
    EXPECT_EQ(IntOf("count"), 0);
    EXPECT_EQ(IntOf("first"), 0);

    // Stored in slot 3, placed on the map, owned, and bound to a unit
    // holding two items (501 on mount point 70, 502 on 71).
    record.SetFuelCapacity(80.0f);
    record.SetSlot(3);
    record.m_center = qlr::Vector3(5.0f, 6.0f, 7.0f);
    game::StandInStrategyMapObject mapObject;
    record.HoldMapObject(&mapObject);
    record.BindPlayer(&side);
    auto unit = FromKeys("");
    ASSERT_NE(unit, nullptr);
    unit->SetOwner(nullptr);
    record.Adopt(unit.get());
    ASSERT_NE(unit->Equip(1, 502, true), nullptr) << LogText();
    ASSERT_NE(unit->Equip(0, 501, true), nullptr) << LogText();
    ASSERT_TRUE(probe()) << LogText();
    EXPECT_FLOAT_EQ(FloatOf("fuel"), 40.0f);
    EXPECT_EQ(IntOf("slot"), 3);
    EXPECT_EQ(FloatsOf("centre", 3), (std::vector<float>{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(HeldBy("owner"), InstanceIdOf(&side));
    EXPECT_EQ(IntOf("turret"), 0) << "an interactive entity is no turret";
    EXPECT_EQ(IntOf("count"), 2);
    EXPECT_EQ(IntOf("first"), 501);
    EXPECT_EQ(IntOf("second"), 502);
    EXPECT_EQ(IntOf("past"), 0) << "past the last item";
    EXPECT_EQ(IntOf("before"), 0) << "a negative index";
    EXPECT_EQ(record.GetHealth(), 1.0f);

    // The scripts' health is clamped to 0..1.
    const struct {
        float given;
        float stored;
    } heals[] = {{1.5f, 1.0f}, {0.25f, 0.25f}, {-0.5f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& heal : heals) {
        ASSERT_NE(context->CallFunction("Heal", static_cast<qlr::Instance*>(&record), double(heal.given)), nullptr);
        EXPECT_FLOAT_EQ(record.GetHealth(), heal.stored) << heal.given;
        EXPECT_FLOAT_EQ(FloatOf("health"), heal.stored) << heal.given;
    }

    // Taken off the map and out of storage again.
    record.ForgetMapObject();
    record.SetSlot(game::EntityBasic::NoSlot);
    ASSERT_TRUE(probe());
    EXPECT_EQ(FloatsOf("centre", 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(IntOf("slot"), -1);
    unit->SetOwner(nullptr);
    record.Unbind();
}

TEST_F(ScriptObjectsTest, ATurretsRecordSaysSoAndTheUnitKindsAreTold)
{
    world->SetCurrent();
    auto* turret = New<game::InteractiveEntity>("Turret");
    ASSERT_NE(turret, nullptr) << LogText();
    const struct {
        int kind;
        game::InteractiveEntity* entity;
        int rizir, roridu, isTurret;
    } cases[] = {
        {game::EntityBasic::KindRoridu, turret, 0, 1, 1},
        {game::EntityBasic::KindRizir, nullptr, 1, 0, 0},
        {game::EntityBasic::KindCarrier, nullptr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        game::EntityBasic record(c.kind, -1);
        ASSERT_NE(identity::SerialOf(&record), 0u);
        ASSERT_EQ(identity::SerialOf(game::EntityBasicClass::Hand(&record)), identity::SerialOf(&record));
        if (c.entity) {
            c.entity->SetOwner(nullptr);
            record.Adopt(c.entity);
        }
        ASSERT_TRUE(context->CallFunction("Probe", static_cast<qlr::Instance*>(&record))) << LogText();
        EXPECT_EQ(IntOf("rizir"), c.rizir) << c.kind;
        EXPECT_EQ(IntOf("roridu"), c.roridu) << c.kind;
        EXPECT_EQ(IntOf("turret"), c.isTurret) << c.kind;
        if (c.entity)
            c.entity->SetOwner(nullptr);
    }
    turret->Delete();
}

TEST_F(ScriptObjectsTest, ObjectsTheScriptsMakeThemselvesAreWholeNativeObjects)
{
    auto* record = New<game::EntityBasic>("EntityBasic");
    ASSERT_NE(record, nullptr) << LogText();
    EXPECT_EQ(record->GetEntity(), nullptr);
    EXPECT_FALSE(record->IsActive());
    EXPECT_FLOAT_EQ(record->GetHealth(), 1.0f);
    record->Delete();
    auto* ai = New<game::EntityAI>("Object");
    ASSERT_NE(ai, nullptr) << LogText();
    EXPECT_EQ(ai->GetEntity(), nullptr);
    EXPECT_EQ(ai->GetPlayer(), nullptr);
    ai->Delete();
}

TEST_F(ScriptObjectsTest, TheScriptsGetTheCurrentItemAsAnEntityOfItsClass)
{
    Made unit = Character();
    ASSERT_NE(unit, nullptr) << LogText();
    // No rack: no item.
    ASSERT_TRUE(Call("Hold", *unit)) << LogText();
    EXPECT_EQ(PointerOf("held"), nullptr);
    EXPECT_FLOAT_EQ(FloatOf("heldHealth"), -1.0f);

    // Characters are of template list 108: one slot for item 501.
    Store({{"Entity", {{108, {{"DefaultStyle", 11}}}}},
           {"EntityStyle", {{11, {{"Entity", 108}}}}},
           {"MountPoint", {{70, {}}}},
           {"EntityMountPoint", {{1, {{"Entity", 108}, {"MountPoint", 70}}}}},
           {"Item", {{501, {{"Selectable", 1.0f}}}}},
           {"ItemMountPoint", {{1, {{"Item", 501}, {"MountPoint", 70}}}}}});
    unit->ResolveDescriptor();
    game::Item* item = unit->Equip(0, 501, true);
    ASSERT_NE(item, nullptr) << LogText();
    ASSERT_NE(identity::SerialOf(item), 0u);
    ASSERT_EQ(identity::SerialOf(unit->GetCurrentItem()), identity::SerialOf(item));
    const qlr::uint listed = world->GetNumEntities();
    ASSERT_TRUE(Call("Hold", *unit)) << LogText();
    auto* held = static_cast<qlr::Instance*>(PointerOf("held"));
    ASSERT_NE(held, nullptr);
    // An entity of the item's class, outside every world, that the
    // scripts call on.
    auto* entity = dynamic_cast<game::Item*>(held);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(held->InstanceOf(context->FindClass("Gear")));
    EXPECT_EQ(entity->GetWorld(), nullptr);
    EXPECT_EQ(world->GetNumEntities(), listed) << "the world lists no item";
    EXPECT_FLOAT_EQ(FloatOf("heldHealth"), 1.0f);
    // The same item answers the same object.
    ASSERT_TRUE(Call("Hold", *unit));
    EXPECT_EQ(HeldBy("held"), InstanceIdOf(held));
    // The item's object goes with the item (the unit's deletion frees both).
}

} // namespace
