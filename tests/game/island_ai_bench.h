// Set-up of the island AI tests: the unit bench with the keys the island
// AI's entities read, a started AI of the game over an object index that
// covers the test's ground, units with AI objects, and triggers and group
// entities of the scripts' classes made from entity keys.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "unit_bench.h"

namespace islandai_test {

// A unit whose AI object has a type the triggers' filters know: it answers
// as a drone (type 8, filter bit 0x20).
class WatchedUnit : public unit_test::BenchUnit {
public:
    bool IsDrone() override { return true; }
};
using BenchUnit = WatchedUnit;

class IslandAITest : public unit_test::UnitTest {
protected:
    std::string ExtraKeys() const override
    {
        std::string keys;
        for (const char* k : {"Interior", "Type", "TestFromBase", "Filter", "PlayerFilter", "TimeResolution"})
            keys += std::string("<key name=\"") + k + "\" type=\"int\"/>";
        for (const char* k : {"A", "B", "Height"})
            keys += std::string("<key name=\"") + k + "\" type=\"float\"/>";
        keys += "<key name=\"Members\" type=\"string\"/>";
        return keys;
    }
    void TearDown() override
    {
        game.deferred.FlushAllCalls();
        for (qlr::Instance* instance : made)
            instance->Delete();
        made.clear();
        units.clear();
        game.deferred.FlushAllCalls();
        tideai::AIManager::DestroyInstance();
        UnitTest::TearDown();
    }

    // The game's AI of the test's world over an index from -32000 to 32000.
    tideai::AIManager& StartAI()
    {
        tideai::AIManager* manager = AI::CreateInstance(world);
        EXPECT_TRUE(manager->Init());
        const qlr::AAB ground(qlr::Vector3(-32000.0f, -32000.0f, -8000.0f),
                              qlr::Vector3(32000.0f, 32000.0f, 8000.0f));
        manager->GetObjectIndex()->Build(ground, std::span<const qlr::AAB>(), ObjectIndex::kWorldCellSize,
                                         ObjectIndex::kRefinementCellSize);
        manager->Start();
        return *manager;
    }
    // A unit at the point with its AI object (keys as MakeUnit takes them).
    BenchUnit& UnitAt(const qlr::Vector3& at, const std::string& keys = "")
    {
        units.push_back(MakeUnit<WatchedUnit>(keys));
        BenchUnit& unit = *units.back();
        unit.ISetOrigin(at);
        EXPECT_TRUE(unit.CreateAI(false));
        return unit;
    }
    static Object& AgentOf(BenchUnit& unit) { return *unit.GetAI()->GetAgentObject(); }
    // Moves the unit and lets its AI object take the new position.
    static void Move(BenchUnit& unit, const qlr::Vector3& to)
    {
        unit.ISetOrigin(to);
        AgentOf(unit).RefreshSnapshot();
    }
    // An entity of the script class read from the keys.
    template <class T> T* Make(const char* cls, const std::string& keys)
    {
        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        auto* entity = New<T>(cls);
        EXPECT_NE(entity, nullptr) << LogText();
        if (!entity || !data)
            return nullptr;
        made.push_back(entity);
        entity->InitFromSource(data->GetEntity(0));
        return entity;
    }

    std::vector<std::unique_ptr<BenchUnit>> units;
    std::vector<qlr::Instance*> made;
};

} // namespace islandai_test
