// The game's entity manager and what the bound classes publish: which
// sources the game state lets it create, creation through the game module,
// the events and methods published into the entity definitions with their
// signatures, the angle value of units, and the entity class
// "func_terrain".
#include <gtest/gtest.h>

#include <cstring>

#include "ZeveDed/Bridge/func_terrain.h"
#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "bridge_fixture.h"
#include "world/qlr_entitydata.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

class EntityCreation : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        std::string defs;
        for (const char* cls : {"Carrier", "Generic", "SpawnPoint", "StrategyCamera", "Trigger"})
            defs += std::string("<entdef class=\"") + cls + "\"/>\n";
        Definitions(defs);
        ASSERT_TRUE(LoadAndBind(""));
    }
    // Entity data holding one source of the class with the identifier.
    qlr::EntityData* Source(const char* cls, unsigned id)
    {
        qlr::EntityData* data = manager->CreateEntityData(qlr::CStr("test"), qlr::EntityManager::MODE_RUNTIME);
        if (data && !data->CreateEntity(manager->GetEntityDef(qlr::CStr(cls)), qlr::CStr("One"), id, nullptr)) {
            data->Release();
            return nullptr;
        }
        return data;
    }
};

TEST_F(EntityCreation, FilterOfTheGameState)
{
    StateGame game;
    struct Case {
        const char* cls;
        bool client, loading, subEntities, listed;
        bool created;
    };
    const Case cases[] = {
        // Network client: no units, buildings or spawn points; interactive
        // entities only while no save loads; everything else.
        {"Carrier", true, false, false, false, false},
        {"Generic", true, false, false, false, false},
        {"SpawnPoint", true, false, false, false, false},
        {"StrategyCamera", true, false, false, false, true},
        {"StrategyCamera", true, true, false, false, false},
        {"Trigger", true, true, false, true, true},
        // Loading a save: what it restores itself is left out, unless
        // sub-entities are being made.
        {"Carrier", false, true, false, true, false},
        {"Trigger", false, true, false, true, false},
        {"Trigger", false, true, true, true, true},
        {"Trigger", false, true, false, false, true},
        {"Carrier", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        game.client = c.client;
        game.loading = c.loading;
        game.m_creatingSubEntities = c.subEntities;
        game.m_saveEntityIds.clear();
        if (c.listed)
            game.m_saveEntityIds[7] = nullptr;
        SetGame(&game);
        qlr::EntityData* data = Source(c.cls, 7);
        ASSERT_NE(data, nullptr);
        qlr::Entity* entity = manager->CreateEntity(nullptr, data->GetEntity(0), qlr::CStr());
        EXPECT_EQ(entity != nullptr, c.created) << c.cls << " client " << c.client << " loading " << c.loading;
        if (entity) {
            // Created through the bound class, which took the identifier.
            EXPECT_EQ(entity->GetID(), 7u);
            EXPECT_STREQ(entity->GetClass()->GetName(), c.cls);
            entity->Delete();
        }
        data->Release();
    }
    // A null source is never left out by the identifier list.
    game.client = false;
    game.loading = true;
    game.m_creatingSubEntities = false;
    game.m_saveEntityIds[0] = nullptr;
    EXPECT_TRUE(GameEntityManager::ShouldCreateEntity(boundclass::Trigger, nullptr));
    // Without a game object everything is created.
    SetGame(nullptr);
    EXPECT_TRUE(GameEntityManager::ShouldCreateEntity(boundclass::Carrier, nullptr));
    qlr::Entity* entity = manager->CreateEntity(nullptr, nullptr, qlr::CStr("SpawnPoint"));
    ASSERT_NE(entity, nullptr);
    entity->Delete();
}

TEST_F(EntityCreation, UnknownAndNonEntityClassesMakeNothing)
{
    for (const char* name : {"NoSuchClass", "VHPlayer", "CGame"}) {
        EXPECT_EQ(manager->CreateEntity(nullptr, nullptr, qlr::CStr(name)), nullptr) << name;
        bool logged = false;
        for (const std::string& line : Logged(4))
            logged = logged || line == std::string("CreateEntity: Unknown class ") + name;
        EXPECT_TRUE(logged) << name;
    }
}

TEST_F(EntityCreation, NativeCodeMakesInstancesByNameOrClass)
{
    EXPECT_EQ(NewScriptInstanceByName("NoSuchClass", true, nullptr), nullptr);
    EXPECT_EQ(NewScriptInstanceByName(nullptr, true, nullptr), nullptr);
    EXPECT_EQ(NewScriptInstance(nullptr, true, nullptr), nullptr);
    auto* trigger = dynamic_cast<game::Trigger*>(NewScriptInstanceByName("Trigger", true, nullptr));
    ASSERT_NE(trigger, nullptr);
    auto* model = dynamic_cast<game::NonInteractiveEntity*>(NewScriptInstance(boundclass::NonInteractiveEntity, false, nullptr));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(identity::SerialOf(model->GetClass()), identity::SerialOf(boundclass::NonInteractiveEntity));
    trigger->Delete();
    model->Delete();
}

TEST_F(EntityCreation, FuncTerrainStandsAtItsCoordinates)
{
    fsfix::Write(folder.File("data/worlds/terrain.ent"),
                 "$ent func_terrain Ground {\n coords \"1 2 3\"\n}\n$ent func_terrain Bare {\n}\n");
    Definitions("<entdef class=\"func_terrain\"><key name=\"coords\" type=\"vector\"/></entdef>");
    qlr::EntityData* data =
        manager->LoadEntityData(qlr::CStr("worlds/terrain.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
    ASSERT_NE(data, nullptr);
    const float expected[2][3] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
    for (unsigned i = 0; i < 2; ++i) {
        auto* terrain = dynamic_cast<game::func_terrain*>(manager->CreateEntity(nullptr, data->GetEntity(i), qlr::CStr()));
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->GetEventMask(), qlr::EV_INIT);
        EXPECT_EQ(terrain->GetFlags() & 3u, 3u);
        EXPECT_EQ(terrain->GetOrigin().x, expected[i][0]);
        EXPECT_EQ(terrain->GetOrigin().y, expected[i][1]);
        EXPECT_EQ(terrain->GetOrigin().z, expected[i][2]);
        terrain->Delete();
    }
    data->Release();
}

// The data root's definitions let a world file place characters, of the
// native class and of a script class over it: the reader resolves both
// records (no "Unknown entity") and the manager makes each a character of
// the record's class, standing at its coordinates and facing its angle.
class CharacterRecords : public BridgeTest {};

TEST_F(CharacterRecords, TheDataRootsDefinitionsPlaceCharactersFromAWorldFile)
{
    delete manager;
    fsfix::Write(folder.File("data/scripts/entities.xml"), ReadDataRoot("scripts/entities.xml"));
    manager = new GameEntityManager();
    manager->SetCurrent();
    ASSERT_TRUE(manager->LoadEntityDefinitions(qlr::CStr("scripts/entities.xml")));
    ASSERT_TRUE(LoadAndBind("class TestWalker extends Character\n{\n}\n"));
    fsfix::Write(folder.File("data/worlds/walkers.ent"),
                 "$ent Character Bare {\n coords \"10 20 30\"\n angle \"90\"\n}\n"
                 "$ent TestWalker Walker {\n coords \"-5 6 0\"\n angle \"-45\"\n player \"1\"\n style \"2010\"\n"
                 " spawn \"8\"\n}\n");
    qlr::EntityData* data =
        manager->LoadEntityData(qlr::CStr("worlds/walkers.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
    ASSERT_NE(data, nullptr);
    for (const std::string& line : Logged(4))
        EXPECT_EQ(line.find("Unknown entity"), std::string::npos) << line;
    const struct {
        const char* cls;
        const char* name;
        qlr::Vector3 at;
        float heading;
    } expected[] = {
        {"Character", "Bare", {10.0f, 20.0f, 30.0f}, 90.0f},
        {"TestWalker", "Walker", {-5.0f, 6.0f, 0.0f}, 315.0f}, // the angle taken into [0, 360)
    };
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        auto* character =
            dynamic_cast<game::Character*>(manager->CreateEntity(nullptr, data->GetEntity(i), qlr::CStr()));
        ASSERT_NE(character, nullptr);
        EXPECT_STREQ(character->GetClass()->GetName(), expected[i].cls);
        EXPECT_STREQ(character->GetName(), expected[i].name);
        EXPECT_EQ(character->GetOrigin().x, expected[i].at.x);
        EXPECT_EQ(character->GetOrigin().y, expected[i].at.y);
        EXPECT_EQ(character->GetOrigin().z, expected[i].at.z);
        EXPECT_FLOAT_EQ(character->GetViewHeading(), expected[i].heading);
        character->Delete();
    }
    data->Release();
}

class Publication : public BridgeTest {};

TEST_F(Publication, EventsBecomeKeysAndDeclaredMethodsEntries)
{
    Definitions("<entdef class=\"GameEntity\"/>\n"
                "<entdef class=\"Beacon\">\n"
                "  <key name=\"OnLoad\" type=\"string\" gui=\"script\" params=\"kept\" default=\"x\"/>\n"
                "  <key name=\"OnBlink\" type=\"string\" gui=\"script\"/>\n"
                "</entdef>\n"
                "<entdef class=\"BeaconChild\"/>\n");
    ASSERT_TRUE(LoadAndBind("class Beacon extends NullObject\n{\n"
                            "    event void OnLoad(GameEntity world) {\n    }\n"
                            "    event void OnBlink(int times,float period) {\n    }\n"
                            "    event int OnHit(GameEntity other) { return 0;\n    }\n"
                            "    int Blink(int times, float period) { return times;\n    }\n"
                            "    private void Secret() {\n    }\n"
                            "}\n"
                            "class BeaconChild extends Beacon\n{\n"
                            "    int Blink(int times, float period) { return 0;\n    }\n"
                            "    void Own() {\n    }\n"
                            "}\n"
                            "class Unlisted extends Beacon\n{\n}\n"))
        << LogText();
    const qlr::EntityDef* beacon = manager->GetEntityDef(qlr::CStr("Beacon"));
    ASSERT_NE(beacon, nullptr);
    auto key = [](const qlr::EntityDef* def, const char* name) -> const qlr::EntityDef::Key* {
        const qlr::uint index = def->KeyIndex(qlr::CStr(name));
        return index == qlr::EntityDef::NONE ? nullptr : &def->GetKey(index);
    };
    // A key the file declares keeps its values; empty params are filled.
    ASSERT_NE(key(beacon, "OnLoad"), nullptr);
    EXPECT_STREQ(key(beacon, "OnLoad")->params, "kept");
    EXPECT_STREQ(key(beacon, "OnLoad")->defaultValue, "x");
    ASSERT_NE(key(beacon, "OnBlink"), nullptr);
    EXPECT_STREQ(key(beacon, "OnBlink")->params, "void OnBlink(int times,float period)");
    // A new key: string, gui "script", the signature, and an element of its
    // own appended to the definition's element.
    const qlr::EntityDef::Key* hit = key(beacon, "OnHit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->type, qlr::VT_STRING);
    EXPECT_STREQ(hit->gui, "script");
    EXPECT_STREQ(hit->params, "int OnHit(GameEntity other)");
    EXPECT_EQ(hit->defaultValue, nullptr);
    ASSERT_NE(hit->element, nullptr);
    const auto attributes = [](const qlr::TiXmlElement* element) {
        std::string text;
        for (const qlr::TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            text += std::string(a->Name()) + "=" + a->Value() + " ";
        return text;
    };
    EXPECT_EQ(attributes(hit->element), "gui=script type=string name=OnHit ");
    // The key's element is the one last appended to the definition's.
    const qlr::TiXmlNode* last = beacon->GetElement()->LastChild();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->ToElement(), nullptr);
    EXPECT_EQ(attributes(last->ToElement()), "gui=script type=string name=OnHit ");
    // Methods: the declared ones, not the private one.
    std::vector<std::string> methods;
    for (qlr::uint i = 0; i < beacon->GetNumMethodDefs(); ++i)
        methods.push_back(std::string(beacon->GetMethodDef(i).name) + " " + beacon->GetMethodDef(i).params);
    EXPECT_EQ(methods, (std::vector<std::string>{"Blink int Blink(int times,float period)"}));

    // The child gets the inherited events as keys, and only the methods it
    // declares or overrides.
    const qlr::EntityDef* child = manager->GetEntityDef(qlr::CStr("BeaconChild"));
    ASSERT_NE(child, nullptr);
    EXPECT_NE(key(child, "OnHit"), nullptr);
    EXPECT_NE(key(child, "OnLoad"), nullptr);
    methods.clear();
    for (qlr::uint i = 0; i < child->GetNumMethodDefs(); ++i)
        methods.push_back(child->GetMethodDef(i).name);
    EXPECT_EQ(methods, (std::vector<std::string>{"Blink", "Own"}));

    // The root publishes every method that is not private.
    const qlr::EntityDef* root = manager->GetEntityDef(qlr::CStr("GameEntity"));
    ASSERT_NE(root, nullptr);
    EXPECT_GT(root->GetNumMethodDefs(), 0u);
    bool health = false;
    for (qlr::uint i = 0; i < root->GetNumMethodDefs(); ++i)
        health = health || std::strcmp(root->GetMethodDef(i).params, "float GetHealth()") == 0;
    EXPECT_TRUE(health);
}

TEST_F(Publication, HookRecordsTheFamilysKeys)
{
    Definitions("<entdef class=\"GameEntity\"/>\n"
                "<entdef class=\"Carrier\"><key name=\"spawn\" type=\"int\"/><key name=\"player\" type=\"int\"/>"
                "</entdef>\n");
    ASSERT_TRUE(LoadAndBind(""));
    EXPECT_EQ(game::InteractiveEntity::s_playerKey, 1u);
    EXPECT_EQ(game::InteractiveEntity::s_spawnKey, 0u);
    EXPECT_EQ(game::InteractiveEntity::s_styleKey, qlr::EntityDef::NONE);
}

TEST(AngleValueTest, AssignmentNormalises)
{
    const std::pair<float, float> cases[] = {
        {-90.0f, 270.0f}, {720.0f, 0.0f}, {359.5f, 359.5f}, {0.0f, 0.0f}, {-360.0f, 0.0f},
        // So small a negative remainder that adding 360 gives 360.
        {-1e-6f, 0.0f},
    };
    for (const auto& [given, stored] : cases) {
        AngleValue angle;
        angle = AngleValue(given);
        EXPECT_EQ(angle.Get(), stored) << given;
    }
    AngleValue wrap(350.0f);
    wrap.Add(20.0f);
    EXPECT_EQ(wrap.Get(), 10.0f);
}

} // namespace
