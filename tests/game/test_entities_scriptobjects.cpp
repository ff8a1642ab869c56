// The objects an interactive entity hands to the scripts besides entities:
// its unit record as the scripts' "EntityBasic" and its AI object as their
// "Object", each a script object of its bound class that the scripts call
// on.
#include <gtest/gtest.h>

#include <memory>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/EquipmentItem.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "interactive_bench.h"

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
               "void Hold(InteractiveEntity e)\n{\n    held = e.GetCurrentItem();\n    heldHealth = -1;\n"
               "    if (held)\n        heldHealth = held.GetHealth();\n}\n";
    }
    void* PointerOf(const char* name)
    {
        const qlr::Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.p : nullptr;
    }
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
    EXPECT_EQ(PointerOf("record"), static_cast<qlr::Instance*>(&record));
    ASSERT_NE(record.GetClass(), nullptr);
    EXPECT_TRUE(record.InstanceOf(context->FindClass("EntityBasic")));
    EXPECT_FLOAT_EQ(FloatOf("health"), 0.4f);
    EXPECT_EQ(IntOf("active"), 1);
    EXPECT_EQ(PointerOf("unit"), static_cast<qlr::Instance*>(unit.get()));
    // The script's deploy request reached the record.
    EXPECT_TRUE(record.GetFlags() & game::EntityBasic::DeployRequested);
    EXPECT_EQ(IntOf("deployable"), 0) << "an active record is not deployable";
    EXPECT_EQ(PointerOf("brain"), static_cast<qlr::Instance*>(ai));
    EXPECT_TRUE(ai->InstanceOf(context->FindClass("Object")));
    EXPECT_FLOAT_EQ(FloatOf("relHealth"), 0.75f);
    EXPECT_EQ(PointerOf("side"), static_cast<qlr::Instance*>(&side));

    unit->DeleteAI();
    unit->SetOwner(nullptr);
    record.Unbind();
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
    unit->ResolveTypeRecord();
    game::EquipmentItem* item = unit->Equip(0, 501, true);
    ASSERT_NE(item, nullptr) << LogText();
    ASSERT_EQ(unit->GetCurrentItem(), item);
    const qlr::uint listed = world->GetNumEntities();
    ASSERT_TRUE(Call("Hold", *unit)) << LogText();
    auto* held = static_cast<qlr::Instance*>(PointerOf("held"));
    ASSERT_NE(held, nullptr);
    // An entity of the item's class, outside every world, that the
    // scripts call on.
    auto* entity = dynamic_cast<game::Item*>(held);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(held->InstanceOf(context->FindClass(item->GetClassName().c_str())));
    EXPECT_EQ(entity->GetWorld(), nullptr);
    EXPECT_EQ(world->GetNumEntities(), listed) << "the world lists no item";
    EXPECT_FLOAT_EQ(FloatOf("heldHealth"), 1.0f);
    // The same item answers the same object.
    ASSERT_TRUE(Call("Hold", *unit));
    EXPECT_EQ(PointerOf("held"), held);
    // The item's object goes with the item (the unit's deletion frees both).
}

} // namespace
