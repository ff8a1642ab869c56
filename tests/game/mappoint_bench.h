// Set-up of the map point tests: the interactive bench's game, which also
// records the units the spawn points ask for, the environment manager's
// stand-in holding the spawn-point list, and one entity definition per map
// point class with every key the points read.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "interactive_bench.h"
#include "standins/StandInEnvironmentManager.h"
#include "support/log_capture.h"

namespace mappoint_test {

class PointGame : public interactive_test::InteractiveGame {
public:
    struct Spawn {
        qlr::Instance* player;
        int style;
        qlr::Matrix43 matrix;
    };
    game::GameEntity* SpawnUnitFor(qlr::Instance* player, int style, const qlr::Matrix43& matrix, unsigned) override
    {
        spawns.push_back({player, style, matrix});
        return spawned;
    }
    std::vector<Spawn> spawns;
    game::GameEntity* spawned = nullptr;
};

class MapPointTest : public bridge_test::BridgeTest {
protected:
    static std::string Keys()
    {
        std::string keys;
        const char* const vectors[] = {"coords"};
        const char* const floats[] = {"angle", "angle2", "angle3", "horizontalFOV", "verticalFOV"};
        const char* const ints[] = {"flags",     "player",         "anglearc",       "spawnlayer", "style",
                                    "SpawnType", "FormationSizeX", "FormationSizeY", "Utility",    "UnitFilter",
                                    "PingPong",  "Capacity",       "Flags"};
        const char* const strings[] = {"Connections", "NextPoint"};
        for (const char* k : vectors)
            keys += std::string("<key name=\"") + k + "\" type=\"vector\"/>";
        for (const char* k : floats)
            keys += std::string("<key name=\"") + k + "\" type=\"float\"/>";
        for (const char* k : ints)
            keys += std::string("<key name=\"") + k + "\" type=\"int\"/>";
        for (const char* k : strings)
            keys += std::string("<key name=\"") + k + "\" type=\"string\"/>";
        return keys;
    }
    virtual std::string Script() const { return ""; }

    void SetUp() override
    {
        BridgeTest::SetUp();
        std::string defs;
        for (const char* cls : {"GameEntity", "NullObject", "DummyPoint", "DockPoint", "SpawnPoint", "WayPoint",
                                "KeyPoint", "RoutePoint", "Route"})
            defs += std::string("<entdef class=\"") + cls + "\">" + Keys() + "</entdef>\n";
        Definitions(defs);
        ASSERT_TRUE(LoadAndBind(Script())) << LogText();
        world = new BenchWorld();
        game.world = world;
        SetEnvironmentManager(&environment);
    }
    void TearDown() override
    {
        for (qlr::EntityData* data : kept)
            data->Release();
        kept.clear();
        delete world;
        world = nullptr;
        SetEnvironmentManager(nullptr);
        BridgeTest::TearDown();
    }

    // The entities of an entity file, built through their class objects.
    std::vector<game::GameEntity*> Load(const std::string& text)
    {
        fsfix::Write(folder.File("data/worlds/points.ent"), text);
        qlr::EntityData* data =
            manager->LoadEntityData(qlr::CStr("worlds/points.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
        std::vector<game::GameEntity*> made;
        if (!data)
            return made;
        kept.push_back(data);
        for (unsigned i = 0; i < data->GetNumEntities(); ++i)
            made.push_back(
                dynamic_cast<game::GameEntity*>(manager->CreateEntity(nullptr, data->GetEntity(i), qlr::CStr())));
        return made;
    }
    // The one entity of a class with these keys.
    template <class T> T* One(const char* cls, const std::string& keys)
    {
        std::vector<game::GameEntity*> made = Load(std::string("$ent ") + cls + " {\n" + keys + "}\n");
        return made.size() == 1 ? dynamic_cast<T*>(made[0]) : nullptr;
    }

    PointGame game;
    gamestandins::StandInEnvironmentManager environment;
    BenchWorld* world = nullptr;
    std::vector<qlr::EntityData*> kept;
};

// The lines of a capture that begin with "!!! ".
inline std::vector<std::string> Warnings(const LogCapture& log)
{
    std::vector<std::string> out;
    for (const std::string& line : log.lines)
        if (line.find("!!! ") != std::string::npos)
            out.push_back(line);
    return out;
}

} // namespace mappoint_test
