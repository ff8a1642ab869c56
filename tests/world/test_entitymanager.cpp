// The entity manager: loading entity files, templates, creating entities
// through their script classes, loading a world's entities, and the game
// scripts generated from script keys.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "entity_fixture.h"
#include "support/fs_fixture.h"
#include "support/identity.h"

namespace {

using namespace qlr_test;

std::string Str(CStr text)
{
    return text.cstr() ? text.cstr() : "<null>";
}

const char* kEntityScript = "int built;\n"
                            "int baseBuilt;\n"
                            "class _entity\n{\n    string _name;\n}\n"
                            "class Door extends _entity\n{\n"
                            "    int opened;\n"
                            "    void Door()\n    {\n        baseBuilt = baseBuilt + 1;\n    }\n"
                            "    void OnOpen(int how)\n    {\n        opened = -1;\n    }\n"
                            "}\n"
                            "class Light extends Door\n{\n    int lit;\n}\n"
                            "class Crate extends _entity\n{\n    int health;\n}\n"
                            "class world extends _entity\n{\n}\n"
                            "class func_terrain extends _entity\n{\n}\n"
                            "class Plain\n{\n    int x;\n}\n";

struct RecordingScriptErrors : GameScriptErrorHandler {
    void Error(const char* format, ...) override
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.push_back(std::string("Error: ") + text);
    }
    void ScriptError(const char* entity, const char* script, int line, const char* message) override
    {
        lines.push_back(std::string(entity) + "/" + script + "/" + std::to_string(line) + ": " + message);
    }
    std::vector<std::string> lines;
};

class EntityManagerTest : public EntityDataTest {
protected:
    void SetUp() override
    {
        EntityDataTest::SetUp();
        ASSERT_TRUE(Load(kEntityScript)) << LogText();
        module = context->CreateModule("world", nullptr, 1 << 16);
        ASSERT_NE(module, nullptr);
        world->SetScriptModule(module);
        ScriptContext::m_pCurrent = context;
        manager->SetGameScriptHandler(&scriptErrors);
    }
    EntityData* ReadWorld(const std::string& text)
    {
        fsfix::Write(folder.File("data/worlds/test.ent"), text);
        return manager->LoadEntityData(CStr("worlds/test.ent"), 0, nullptr);
    }
    Entity* Global(const char* name)
    {
        Variable* v = module->GetVariable(name);
        return v ? static_cast<Entity*>(v->value.p) : nullptr;
    }

    ScriptModule* module = nullptr;
    RecordingScriptErrors scriptErrors;
};

TEST_F(EntityManagerTest, LoadingFilesAndTemplates)
{
    EXPECT_TRUE(manager->HasType(100023) && manager->HasType(100000) && manager->HasType(0));
    EXPECT_STREQ(manager->GetTypeName(), "EntityManager");
    manager->SetCurrent();
    // The current manager is this one: its handler is the one set on it.
    ASSERT_NE(g_pEntityManager, nullptr);
    ASSERT_NE(g_pEntityManager->GetGameScriptHandler(), nullptr);
    g_pEntityManager->GetGameScriptHandler()->Error("%s", "through the current manager");
    EXPECT_EQ(scriptErrors.lines, (std::vector<std::string>{"Error: through the current manager"}));
    scriptErrors.lines.clear();

    EXPECT_EQ(manager->LoadEntityData(CStr("worlds/none.ent"), 0, nullptr), nullptr);
    EXPECT_TRUE(Logged(4).empty());
    EXPECT_EQ(ReadWorld("$ent Crate a {\n label x\n}\n"), nullptr);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Cannot parse entity file 'worlds/test.ent'"}));
    fsfix::Write(folder.File("data/worlds/test.ent"), "$ent Crate a {\n}\n");
    EXPECT_EQ(manager->LoadEntityData(CStr("worlds/test.ent"), 7, nullptr), nullptr);
    EntityData* rw = manager->LoadEntityData(CStr("worlds/test.ent"), 1, nullptr);
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(rw->GetNumEntities(), 1u);
    rw->Release();

    ScriptAPITest::log.lines.clear();
    EXPECT_EQ(manager->GetTemplate(CStr("heavy")), nullptr);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"!!! No entity for template \"heavy\" found"}));
    EntityData* first = manager->LoadEntityData(CStr(EntityFixture("templates.ent").c_str()), 0, nullptr);
    EntityData* second = manager->LoadEntityData(CStr(EntityFixture("templates.ent").c_str()), 0, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(manager->SetEntityTemplates(first));
    EXPECT_FALSE(manager->SetEntityTemplates(second));
    // The first stays: an ID drawn from it shows through the manager's
    // templates (the second, read from the same file, is an ID behind).
    const uint drawn = first->CreateID();
    ASSERT_NE(manager->GetEntityTemplates(), nullptr);
    EXPECT_EQ(manager->GetEntityTemplates()->CreateID(), drawn + 1);
    second->Release();
    ASSERT_NE(manager->GetTemplate(CStr("heavy_door")), nullptr);
    // A template lends its definition and its keys.
    EntityData* data = ReadWorld("$ent heavy_door d {\n label \"own\"\n}\n");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetEntity(0)->GetIntDef(CStr("health"), 0), 7);
    EXPECT_EQ(Str(data->GetEntity(0)->GetClass()), "Door");
    data->Release();
}

// Why a read of an entity file falls short, in both modes: only a text cut
// inside an entity's body still gives data (its last entity without keys).
TEST_F(EntityManagerTest, AReadTellsWhyItFellShort)
{
    const struct Case {
        const char* what;
        const char* text; // null: no file
        EntityFileFault fault;
        int entities; // -1: no data
    } cases[] = {
        {"whole", "$ent Crate a {\n health \"3\"\n}\n", EntityFileFault::NONE, 1},
        {"no file", nullptr, EntityFileFault::MISSING, -1},
        {"plain text", "Crates to load: 3\n", EntityFileFault::NOT_ENTITY, -1},
        {"a broken trailer alone", "<crates\n", EntityFileFault::NOT_ENTITY, -1},
        {"cut inside a body", "$ent Crate a {\n}\n$ent Crate b {\n health \"", EntityFileFault::ENDS_EARLY, 2},
        {"cut inside a nested body", "$ent Door d {\n $ent Light l {\n", EntityFileFault::ENDS_EARLY, 2},
        {"cut before the brace", "$ent Crate a {\n}\n$ent Crate b", EntityFileFault::ENDS_EARLY, -1},
        {"cut after the keyword", "$ent Crate a {\n}\n$ent", EntityFileFault::ENDS_EARLY, -1},
        {"cut inside a group", "$grp Crate {\n a {\n }\n", EntityFileFault::ENDS_EARLY, -1},
        {"unknown class", "$ent Crate a {\n}\n$ent Barrel b {\n}\n", EntityFileFault::UNKNOWN_CLASS, -1},
        {"stray token after an item", "$ent Crate a {\n}\n}\n", EntityFileFault::UNREADABLE, -1},
        {"key without a value", "$ent Crate a {\n health 3\n}\n", EntityFileFault::UNREADABLE, -1},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (mode ? " (editable)" : " (run-time)"));
            std::filesystem::remove(folder.File("data/worlds/test.ent"));
            if (c.text)
                fsfix::Write(folder.File("data/worlds/test.ent"), c.text);
            EntityFileFault fault = EntityFileFault::NONE;
            EntityData* data = manager->ReadEntityFile(CStr("worlds/test.ent"), mode, nullptr, fault);
            EXPECT_EQ(fault, c.fault);
            EXPECT_EQ(data ? static_cast<int>(data->GetNumEntities()) : -1, c.entities);
            if (data)
                data->Release();
        }
    }
}

TEST_F(EntityManagerTest, CreatingEntitiesThroughTheirClasses)
{
    EntityData* data = ReadWorld("$ent Light lamp {\n}\n$ent Crate c {\n}\n");
    ASSERT_NE(data, nullptr);
    // No constructor of its own: the base class's run.
    Entity* lamp = manager->CreateEntity(world, data->GetEntity(0), CStr());
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->GetClass()->GetName(), "Light");
    EXPECT_EQ(IntOf("baseBuilt"), 1);
    EXPECT_EQ(lamp->GetID(), 1u);
    // A chain without constructors runs none.
    Entity* crate = manager->CreateEntity(world, data->GetEntity(1), CStr());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(IntOf("baseBuilt"), 1);
    // Names that are no class, and classes that make no entity.
    for (const char* name : {"built", "Plain", "Nothing"})
        EXPECT_EQ(manager->CreateEntity(world, data->GetEntity(1), CStr(name)), nullptr) << name;
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"CreateEntity: Unknown class built",
                                                   "CreateEntity: Unknown class Plain",
                                                   "CreateEntity: Unknown class Nothing"}));
    data->Release();
}

TEST_F(EntityManagerTest, LoadEntitiesSkipsTerrainAndFillsGlobals)
{
    ASSERT_TRUE(Load("Door gate;\nCrate box;\nint count;\nLight lamp;\n", true, "scripts/globals.c"))
        << LogText();
    EntityData* data = ReadWorld("$ent world {\n}\n$ent func_terrain ground {\n}\n$ent Door gate {\n}\n"
                                 "$ent Crate count {\n}\n$ent Door box {\n}\n$ent Light lamp {\n}\n");
    ASSERT_NE(data, nullptr);
    // Globals of the context, reached through the world's module.
    ASSERT_TRUE(manager->LoadEntities(world, *data)) << LogText();
    EXPECT_EQ(world->FindEntityByID(2), nullptr); // the terrain
    Entity* gate = world->FindEntityByID(3);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(identity::SerialOf(Global("gate")), identity::SerialOf(gate));
    EXPECT_EQ(IntOf("count"), 0);         // no class global: untouched
    EXPECT_EQ(Global("box"), nullptr);    // a Door is no Crate
    EXPECT_EQ(identity::SerialOf(Global("lamp")), identity::SerialOf(world->FindEntityByID(6)));
    // The generated globals clash with the context's; the entities are
    // created all the same.
    ASSERT_FALSE(scriptErrors.lines.empty());
    EXPECT_EQ(scriptErrors.lines.back(), "Error: Cannot load game scripts for worlds/test.ent");
    data->Release();
}

TEST_F(EntityManagerTest, GeneratedScriptText)
{
    EntityData* data = ReadWorld("$ent Door gate1 {\n Main \"int extra;\"\n OnOpen \"opened = how;\"\n"
                                 " label \"not code\"\n}\n");
    ASSERT_NE(data, nullptr);
    const EntitySource* gate = data->GetEntity(0);
    const Class* door = context->FindClass("Door");
    const String body = GameScriptText::Body(door, gate);
    EXPECT_STREQ(body.cstr(), "\t\tint extra;\n\tvoid OnOpen(int how);\n");
    EXPECT_STREQ(GameScriptText::Declaration(CStr("Door"), CStr("gate1"), CStr("Door_gate1"), body).cstr(),
                 "\nclass Door_gate1 extends Door\n{\n\t\tint extra;\n\tvoid OnOpen(int how);\n};\nDoor_gate1 gate1;\n");
    EXPECT_STREQ(GameScriptText::Declaration(CStr("Crate"), CStr("box"), CStr(), String()).cstr(), "Crate box;\n");
    const Funct* onOpen = door->GetMethod("OnOpen");
    EXPECT_STREQ(GameScriptText::Method(onOpen, CStr("Door_gate1"), CStr("opened = how;")).cstr(),
                 "\nvoid Door_gate1::OnOpen(int how)\n{\n\topened = how;\n}\n");
    data->Release();
}

TEST_F(EntityManagerTest, GeneratedClassesCompileAndRun)
{
    EntityData* data = ReadWorld("$ent world {\n Global \"int total;\"\n}\n"
                                 "$ent Door gate1 {\n Main \"int extra;\"\n OnOpen \"opened = how + extra;\"\n}\n"
                                 "$ent Crate box {\n}\n$ent Door {\n Main \"int unnamed;\"\n}\n");
    ASSERT_NE(data, nullptr);
    {
        ScriptModule* fresh = context->CreateModule("fresh", nullptr, 1 << 16);
        GameScriptContext generated;
        ASSERT_TRUE(manager->LoadGameScript(fresh, *data, generated, &scriptErrors)) << LogText();
        ASSERT_EQ(generated.GetNumPairs(), 1u);
        EXPECT_STREQ(generated.FindClass(1), "Door_gate1");
        EXPECT_EQ(generated.FindClass(2), nullptr);
        fresh->_Release();
    }
    // A class of the generated name exists already: the next number.
    ASSERT_TRUE(Load("class Door_gate1 extends Door\n{\n}\n", true, "scripts/taken.c")) << LogText();
    ASSERT_TRUE(manager->LoadEntities(world, *data)) << LogText();
    Entity* gate = Global("gate1");
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->GetClass()->GetName(), "Door1_gate1");
    EXPECT_NE(Global("box"), nullptr);
    EXPECT_NE(module->GetVariable("total"), nullptr);
    gate->GetIVariable("extra")->SetInt(5);
    gate->CallMethod("OnOpen", 2);
    EXPECT_EQ(gate->GetIVariable("opened")->GetInt(), 7);
    EXPECT_TRUE(scriptErrors.lines.empty()) << scriptErrors.lines[0];
    data->Release();
}

TEST_F(EntityManagerTest, ScriptErrorsEmptyTheContextAndReportOnce)
{
    const struct {
        const char* what;
        const char* text;
        const char* first;
    } cases[] = {
        {"error in the first Main line", "$ent Door gate1 {\n Main \"int ;\"\n}\n", "gate1/Main/1: "},
        {"error in a method body", "$ent Door gate1 {\n OnOpen \"opened = ;\"\n}\n", "gate1/OnOpen/1: "},
        {"error in the Global text", "$ent world w {\n Global \"int ;\"\n}\n", "w/Global/1: "},
        {"name that is no identifier", "$ent Door gate-1 {\n Main \"int x;\"\n}\n", "gate-1/Main/0: "},
    };
    for (const auto& c : cases) {
        scriptErrors.lines.clear();
        ScriptModule* fresh = context->CreateModule("fresh", nullptr, 1 << 16);
        EntityData* data = ReadWorld(c.text);
        ASSERT_NE(data, nullptr) << c.what;
        GameScriptContext generated;
        EXPECT_FALSE(manager->LoadGameScript(fresh, *data, generated, &scriptErrors)) << c.what;
        EXPECT_EQ(generated.GetNumPairs(), 0u) << c.what;
        EXPECT_EQ(generated.GetNumClasses(), 0u) << c.what;
        ASSERT_GE(scriptErrors.lines.size(), 2u) << c.what;
        EXPECT_EQ(scriptErrors.lines[0].rfind(c.first, 0), 0u) << c.what << ": " << scriptErrors.lines[0];
        EXPECT_EQ(scriptErrors.lines.back(), "Error: Cannot load game scripts for worlds/test.ent") << c.what;
        data->Release();
        fresh->_Release();
    }
}

} // namespace
