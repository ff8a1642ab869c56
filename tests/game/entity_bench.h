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
    // The test's own script classes and globals, loaded with the game's.
    virtual std::string Script() { return "GameEntity Beacon;\n"; }

    void SetUp() override
    {
        BridgeTest::SetUp();
        const std::string keys = "<key name=\"coords\" type=\"vector\"/><key name=\"angle\" type=\"float\"/>"
                                 "<key name=\"angle2\" type=\"float\"/><key name=\"angle3\" type=\"float\"/>";
        std::string defs;
        for (const char* cls : {"GameEntity", "ScriptedEntity", "ScriptedFSM", "FuncGroup"})
            defs += std::string("<entdef class=\"") + cls + "\">" + keys +
                    (std::string(cls) == "ScriptedEntity" ? "<key name=\"additional\" type=\"int\"/>" : "") +
                    "</entdef>\n";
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
