// The binding of the game's classes: the data root's declarations bind and
// link, class objects construct the native entities of their class (and of
// script subclasses), re-parenting of the rows bound before their parent,
// the natives' dispatch on the entity's own class, the unit randomizer's
// force descriptions, and the failures.
#include <gtest/gtest.h>

#include <cstring>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "bridge_fixture.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

class Binding : public BridgeTest {};

TEST_F(Binding, DataRootDeclarationsBindAndPassTheLinkCheck)
{
    ASSERT_TRUE(LoadAndBind("int probe;\n"));
    qlr::EParser parser;
    EXPECT_TRUE(context->CheckLinking(&parser));
    bool counted = false;
    for (const std::string& line : Logged(0))
        counted = counted || line == "Bound 128 script classes";
    EXPECT_TRUE(counted) << LogText();
    // Every bound class answers its name, is its reference and derives from
    // the bound root entity class.
    const std::pair<qlr::Class*, const char*> refs[] = {
        {boundclass::GameEntity, "GameEntity"}, {boundclass::Trigger, "Trigger"},
        {boundclass::Unit, "Unit"},             {boundclass::Carrier, "Carrier"},
        {boundclass::func_terrain, "func_terrain"}, {boundclass::StrategyCamera, "StrategyCamera"},
    };
    for (const auto& [cls, name] : refs) {
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(identity::SerialOf(context->FindClass(name)), identity::SerialOf(cls)) << name;
        EXPECT_TRUE(cls->IsInherited(boundclass::GameEntity)) << name;
        EXPECT_NE(dynamic_cast<GameEntityClass*>(cls), nullptr) << name;
    }
    // The game object is bound, but no reference is kept for it.
    qlr::Class* game = context->FindClass("CGame");
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game->GetFlags() & qlr::CF_BOUND, 0u);
    EXPECT_EQ(dynamic_cast<GameEntityClass*>(game), nullptr);
    EXPECT_NE(g_interactiveLightColor, 0xFFFFFFFFu);
    EXPECT_NE(g_componentLightColor, 0xFFFFFFFFu);
}

TEST_F(Binding, RowsBoundBeforeTheirParentAreReparented)
{
    ASSERT_TRUE(LoadAndBind(""));
    EXPECT_EQ(identity::SerialOf(boundclass::StrategyLink->GetSuper()),
              identity::SerialOf(boundclass::StrategyTelemetry));
    EXPECT_EQ(identity::SerialOf(boundclass::StrategyPath->GetSuper()), identity::SerialOf(boundclass::Colorizable));
    EXPECT_EQ(identity::SerialOf(boundclass::StrategyTelemetry->GetSuper()),
              identity::SerialOf(boundclass::Colorizable));
    EXPECT_EQ(identity::SerialOf(boundclass::Colorizable->GetSuper()),
              identity::SerialOf(boundclass::NonInteractiveEntity));
}

TEST_F(Binding, ClassesWithoutDataOfTheirOwnHaveTheirParentsSize)
{
    ASSERT_TRUE(LoadAndBind(""));
    const std::pair<const char*, const char*> same[] = {
        {"RoutePoint", "RoutePointBase"}, {"Component", "CPart"},  {"Barque", "NavalVehicle"},
        {"SeaBottom", "GameEntity"},      {"Generic", "Building"}, {"DefenseUnit", "Vehicle"},
    };
    for (const auto& [child, parent] : same)
        EXPECT_EQ(context->FindClass(child)->GetNativeSize(), context->FindClass(parent)->GetNativeSize()) << child;
}

TEST_F(Binding, ScriptSubclassOfTriggerMakesNativeTriggers)
{
    ASSERT_TRUE(LoadAndBind("class AlarmTrigger extends Trigger\n{\n    int rings;\n}\n"
                            "int active;\nint rings;\n"
                            "void Ring()\n{\n    AlarmTrigger t = new AlarmTrigger;\n    t.Activate();\n"
                            "    t.rings = 3;\n    active = t.IsActive();\n    rings = t.rings;\n}\n"));
    qlr::Class* alarm = context->FindClass("AlarmTrigger");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(identity::SerialOf(alarm->GetSuper()), identity::SerialOf(boundclass::Trigger));
    EXPECT_EQ(alarm->GetNativeSize(), boundclass::Trigger->GetNativeSize());
    auto* trigger = New<game::Trigger>("AlarmTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsActive()) << "a trigger watches from the start";
    trigger->Delete();
    ASSERT_TRUE(Run("Ring"));
    EXPECT_EQ(IntOf("active"), 1);
    EXPECT_EQ(IntOf("rings"), 3);
}

TEST_F(Binding, AForceTheScriptsMakeIsANativeForceDescription)
{
    ASSERT_TRUE(LoadAndBind("int first;\nint second;\nint remaining;\n"
                            "void Use()\n{\n    UnitRandomizerInstance force = new UnitRandomizerInstance;\n"
                            "    first = force.Spawn(1);\n    second = force.Spawn(4);\n"
                            "    remaining = force.GetRemainingForce();\n}\n"));
    qlr::Class* cls = context->FindClass("UnitRandomizerInstance");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetNativeSize(), sizeof(game::UnitRandomizerInstance));
    // A force without spawn groups queues nothing, and every amount still
    // comes off it.
    ASSERT_TRUE(Run("Use"));
    EXPECT_EQ(IntOf("first"), -1);
    EXPECT_EQ(IntOf("second"), -5);
    EXPECT_EQ(IntOf("remaining"), -5);
    EXPECT_TRUE(game::UnitRandomizerInstance::GetPendingList().empty());
}

TEST_F(Binding, VirtualNativesRunTheEntitysOwnOperation)
{
    ASSERT_TRUE(LoadAndBind("float health;\nfloat abs;\nint disabled;\nvector where;\n"
                            "void Ask(GameEntity e)\n{\n    health = e.GetHealth();\n    abs = e.GetAbsHealth();\n"
                            "    disabled = e.IsComplexlyDisabled();\n    where = e.GetPosition();\n}\n"));
    auto* carrier = New<game::Carrier>("Carrier");
    auto* point = New<game::NullObject>("NullObject");
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(point, nullptr);
    game::EntityBasic record(game::EntityBasic::KindCarrier, -1);
    record.SetHealth(0.4f);
    carrier->SetOwner(&record);
    point->SetOrigin(1.0f, 2.0f, 3.0f);
    point->Deactivate();

    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(carrier)), nullptr);
    EXPECT_FLOAT_EQ(FloatOf("health"), 0.4f);
    EXPECT_FLOAT_EQ(FloatOf("abs"), 0.0f) << "no style";
    EXPECT_EQ(IntOf("disabled"), 0);
    carrier->SetOwner(nullptr);

    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(point)), nullptr);
    EXPECT_FLOAT_EQ(FloatOf("health"), 1.0f);
    EXPECT_FLOAT_EQ(FloatOf("abs"), 0.0f);
    EXPECT_EQ(IntOf("disabled"), 1);
    EXPECT_EQ(FloatsOf("where", 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    point->Activate();
    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(point)), nullptr);
    EXPECT_EQ(IntOf("disabled"), 0);
    carrier->Delete();
    point->Delete();
}

TEST_F(Binding, AccessorNativesReadTheirBits)
{
    ASSERT_TRUE(LoadAndBind("int a;\nint b;\nint c;\n"
                            "void Door(Door2 d)\n{\n    a = d.IsOpened();\n    b = d.IsClosed();\n"
                            "    c = d.IsLocked();\n}\n"
                            "void Turret8(Turret t)\n{\n    t.SetIslandDefenseType(511);\n"
                            "    a = t.GetIslandDefenseType();\n}\n"
                            "void Moves(Character ch)\n{\n    ch.OverrideNoMovement(1);\n    ch.OverrideNoRotate(0);\n}\n"));
    auto* door = New<game::Door2>("Door2");
    ASSERT_NE(door, nullptr);
    door->m_doorState = game::Door2::OPENED;
    door->m_doorFlags = game::Door2::LOCKED;
    ASSERT_NE(context->CallFunction("Door", static_cast<qlr::Instance*>(door)), nullptr);
    EXPECT_EQ(IntOf("a"), 1);
    EXPECT_EQ(IntOf("b"), 0);
    EXPECT_EQ(IntOf("c"), 1);

    auto* turret = New<game::Turret>("Turret");
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(context->CallFunction("Turret8", static_cast<qlr::Instance*>(turret)), nullptr);
    EXPECT_EQ(IntOf("a"), 0xFF);

    auto* character = New<game::Character>("Character");
    ASSERT_NE(character, nullptr);
    character->m_flagsD = 0x20;
    ASSERT_NE(context->CallFunction("Moves", static_cast<qlr::Instance*>(character)), nullptr);
    // Movement forbidden (bit 3 clear), rotation allowed (bit 5 set).
    EXPECT_EQ(character->m_flagsD, 0x20);
    door->Delete();
    turret->Delete();
    character->Delete();
}

TEST_F(Binding, MissingClassFailsNamingIt)
{
    std::string header = ReadDataRoot("scripts/gameclasses.h");
    const std::string cut = "class SeaBottom extends GameEntity\n{\n}\n";
    const size_t at = header.find(cut);
    ASSERT_NE(at, std::string::npos);
    header.erase(at, cut.size());
    fsfix::Write(folder.File("data/scripts/gameclasses.h"), header);
    ASSERT_TRUE(Load(kHeader, false));
    EXPECT_FALSE(manager->BindEntityClasses());
    bool named = false;
    for (const std::string& line : Logged(4))
        named = named || line.find("SeaBottom") != std::string::npos;
    EXPECT_TRUE(named) << LogText();
}

TEST_F(Binding, DeclaredNativeThatNoStepLinksFailsTheLinkCheck)
{
    ASSERT_TRUE(LoadAndBind("class Wreck extends GameEntity\n{\n    proto native void Sink();\n}\n"
                            "void Scuttle(Wreck w)\n{\n    w.Sink();\n}\n"));
    qlr::EParser parser;
    EXPECT_FALSE(context->CheckLinking(&parser));
}

TEST_F(Binding, DeletingTwiceReportsAndRunsTheDestructorOnce)
{
    ASSERT_TRUE(LoadAndBind("int gone;\nclass Hull extends NullObject\n{\n    void ~Hull()\n    {\n"
                            "        gone = gone + 1;\n    }\n}\n"));
    auto* hull = New<game::NullObject>("Hull");
    ASSERT_NE(hull, nullptr);
    const qlr::Class* cls = hull->GetClass();
    // No world: the first deletion frees the instance; a deleted entity in
    // a world stays until the world frees it, and that is the case that
    // matters, so the entity gets a world of its own.
    qlr::PlainWorld world;
    world.AddEntity(hull);
    cls->Delete(hull);
    EXPECT_EQ(IntOf("gone"), 1);
    EXPECT_TRUE(hull->IsDeleted());
    cls->Delete(hull);
    EXPECT_EQ(IntOf("gone"), 1);
    EXPECT_EQ(errors.First(), "Entity is already deleted");
}

} // namespace
