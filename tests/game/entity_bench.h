// Set-up of the entity tests: the script bridge's fixture with the entity
// definitions of the game's root classes (placement keys and the scripted
// entity's "additional"), the classes bound, a headless world current, and
// entity files written by the test and loaded through the game's entity
// manager, whose sources the bound class objects build.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "bridge_fixture.h"
#include "support/bench_world.h"
#include "world/qlr_entitydata.h"

namespace bridge_test {

class EntityBenchTest : public BridgeTest {
protected:
    // The test's own script classes and globals, loaded with the game's,
    // and the classes of the entity definitions beside the game's roots.
    virtual std::string Script() { return "GameEntity Beacon;\n"; }
    virtual std::vector<std::string> DefinedClasses() { return {}; }

    void SetUp() override
    {
        BridgeTest::SetUp();
        const std::string keys = "<key name=\"coords\" type=\"vector\"/><key name=\"angle\" type=\"float\"/>"
                                 "<key name=\"angle2\" type=\"float\"/><key name=\"angle3\" type=\"float\"/>";
        std::string defs;
        std::vector<std::string> classes = {"GameEntity", "ScriptedEntity", "ScriptedFSM", "FuncGroup", "ForceField",
                                            "ForceDamager"};
        for (const std::string& cls : DefinedClasses())
            classes.push_back(cls);
        for (const std::string& cls : classes)
            defs += "<entdef class=\"" + cls + "\">" + keys + "<key name=\"additional\" type=\"int\"/></entdef>\n";
        Definitions(defs);
        ASSERT_TRUE(LoadAndBind(Script())) << LogText();
        world = new BenchWorld();
    }
    void TearDown() override
    {
        for (qlr::EntityData* data : kept)
            data->Release();
        kept.clear();
        delete world;
        world = nullptr;
        BridgeTest::TearDown();
    }

    // The entity file's sources, kept until the test ends; null when the
    // file does not load.
    qlr::EntityData* LoadEntities(const std::string& text)
    {
        fsfix::Write(folder.File("data/worlds/bench.ent"), text);
        qlr::EntityData* data =
            manager->LoadEntityData(qlr::CStr("worlds/bench.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
        return Keep(data);
    }
    qlr::EntityData* Keep(qlr::EntityData* data)
    {
        if (data)
            kept.push_back(data);
        return data;
    }
    // The entity of source index, built through its class object.
    game::GameEntity* Create(qlr::EntityData* data, unsigned index)
    {
        if (!data || index >= data->GetNumEntities())
            return nullptr;
        return dynamic_cast<game::GameEntity*>(manager->CreateEntity(nullptr, data->GetEntity(index), qlr::CStr()));
    }

    BenchWorld* world = nullptr;
    std::vector<qlr::EntityData*> kept;
};

} // namespace bridge_test
