// Set-up of the island AI tests: the bridge's game scripts with entity
// definitions of the island AI's classes and the map points they name, the
// AI scripts with a tactics manager and one script tactic class per
// behaviour that note every call the native side makes, an AI manager
// whose world time the test sets, and a headless world the entities of an
// entity file are made in. A recording spawner stands in for the spawner
// of missing forces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/TacticBase.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "ZeveDed/IslandAI/TacticUnitSpawner.h"
#include "mappoint_bench.h"
#include "support/ai_layers.h"

namespace tactic_test {

// Codes of the script calls the tactics note.
enum Call {
    SetBasePriority = 1,
    SetReturnToBaseFlag,
    SetOriginalPower,
    SetLimits,
    SetFlags,
    AssignRoute,
    RegisterChildTrigger,
    Reinforce,
    OnGuardedObjectAttacked,
    OnChildTriggerEntered,
    OnChildTriggerLeft,
    OnAssignObject,
};

struct Noted {
    int call;
    int a, b, c;
    bool operator==(const Noted&) const = default;
};

// Every script tactic notes its calls with up to three int arguments; an
// object argument is kept in the global of its kind (lastRoute,
// lastTrigger, lastReinforced, lastAgent, lastHandler).
constexpr const char* kAIScript = R"(#include "scripts/ainatives.h"
class TacticBase
{
}
class Tactic
{
    proto native string GetName();
}
class TacticsManagerBase
{
}
class TacticsManager
{
}
int calls[64];
int argA[64];
int argB[64];
int argC[64];
int callCount;
RouteInst lastRoute;
Trigger lastTrigger;
Tactic lastReinforced;
Object lastAgent;
ObjectHandlerBase lastHandler;
Tactic lastTactic;
void Note(Tactic t, int call, int a, int b, int c)
{
    if (callCount < 64)
    {
        calls[callCount] = call;
        argA[callCount] = a;
        argB[callCount] = b;
        argC[callCount] = c;
    }
    callCount = callCount + 1;
    lastTactic = t;
}
class IslandTacticsManager extends TacticsManager
{
}
class IslandScriptTactic extends Tactic
{
    UnitRandomizerInstance RandomUnit;
    int ChildTrigCnt;
    int RouteCnt;
    int ReinfTactsCnt;
    int Validate()
    {
        return 1;
    }
    void SetBasePriority(int value)
    {
        Note(this, 1, value, 0, 0);
    }
    void SetReturnToBaseFlag(int value)
    {
        Note(this, 2, value, 0, 0);
    }
    void SetOriginalPower(int value)
    {
        Note(this, 3, value, 0, 0);
    }
    void SetLimits(int x, int y, int z)
    {
        Note(this, 4, x, y, z);
    }
    void SetFlags(int value)
    {
        Note(this, 5, value, 0, 0);
    }
    void AssignRoute(RouteInst route)
    {
        lastRoute = route;
        Note(this, 6, 0, 0, 0);
    }
    void RegisterChildTrigger(Trigger trigger)
    {
        lastTrigger = trigger;
        Note(this, 7, 0, 0, 0);
    }
    void Reinforce(Tactic other)
    {
        lastReinforced = other;
        Note(this, 8, 0, 0, 0);
    }
    void OnGuardedObjectAttacked(Object agent)
    {
        lastAgent = agent;
        Note(this, 9, 0, 0, 0);
    }
    void OnChildTriggerEntered(Trigger trigger, Object agent)
    {
        lastTrigger = trigger;
        lastAgent = agent;
        Note(this, 10, 0, 0, 0);
    }
    void OnChildTriggerLeft(Trigger trigger, Object agent)
    {
        lastTrigger = trigger;
        lastAgent = agent;
        Note(this, 11, 0, 0, 0);
    }
    void OnAssignObject(ObjectHandlerBase handler)
    {
        lastHandler = handler;
        Note(this, 12, 0, 0, 0);
    }
}
class GuardTactic extends IslandScriptTactic
{
}
class AmbushTactic extends IslandScriptTactic
{
}
class ReinforcementsTactic extends IslandScriptTactic
{
}
class StrikeBackTactic extends IslandScriptTactic
{
}
)";

// The spawner's requests, answered with nothing spawned.
class RecordingSpawner : public game::TacticUnitSpawner {
public:
    struct Asked {
        Request request;
        game::IslandTactic* tactic;
    };
    int SpawnTacticUnits(const Request& request, game::IslandTactic& tactic) override
    {
        asked.push_back({request, &tactic});
        return 0;
    }
    std::vector<Asked> asked;
};

// A slot building of a fixed building type, a live instance for the
// references that hold it.
class TypedSlot : public game::SlotBuilding {
public:
    explicit TypedSlot(int type) : SlotBuilding(nullptr, nullptr), m_type(type)
    {
        qlr::ScriptContext::RegisterInstance(this);
    }
    ~TypedSlot() override { qlr::ScriptContext::UnregisterInstance(this); }
    int GetBuildingType() const override { return m_type; }

private:
    int m_type;
};

class IslandAITest : public bridge_test::BridgeTest {
protected:
    static std::string Keys()
    {
        std::string keys;
        const char* const vectors[] = {"coords", "Counts"};
        const char* const floats[] = {"angle", "angle2", "angle3"};
        const char* const ints[] = {"flags",       "player",     "spawnlayer",        "style",    "SpawnType",
                                    "FormationSizeX", "FormationSizeY", "TotalPower", "BackupPower", "UnitTypes",
                                    "PrimaryAttackType", "Priority", "ReturnToBase", "Strike"};
        const char* const strings[] = {"ChildTactics", "Parent", "Support", "RelEnts", "Reinf",
                                       "Bindings",     "Guarded", "Routes", "Activators", "NextPoint"};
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

    void SetUp() override
    {
        BridgeTest::SetUp();
        std::string defs;
        for (const char* cls : {"GameEntity", "NullObject", "SpawnPoint", "WayPoint", "RoutePoint", "Route",
                                "Trigger", "IslandAI", "IslandTactic", "GuardBehavior", "AmbushBehavior",
                                "ReinforcementsBehavior", "StrikeBackBehavior"})
            defs += std::string("<entdef class=\"") + cls + "\">" + Keys() + "</entdef>\n";
        Definitions(defs);
        fsfix::Write(folder.File("data/scripts/ainatives.h"), bridge_test::ReadDataRoot("scripts/ainatives.h"));
        ASSERT_TRUE(LoadAndBind("")) << LogText();
        fsfix::Write(folder.File("data/scripts/AI.c"), kAIScript);
        ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr)) << LogText();
        ai = std::make_unique<ailayers::AIWorld>();
        world = new BenchWorld();
        game.world = world;
        previousSpawner = game::TacticUnitSpawner::Get();
        game::TacticUnitSpawner::Choose(&spawner);
    }
    void TearDown() override
    {
        game::TacticUnitSpawner::Choose(previousSpawner);
        units.clear();
        delete world;
        world = nullptr;
        for (qlr::EntityData* data : kept)
            data->Release();
        kept.clear();
        ai.reset();
        tideai::ReleaseAIScripts();
        BridgeTest::TearDown();
    }

    // The entities of an entity file, built through their class objects.
    std::vector<game::GameEntity*> Load(const std::string& text)
    {
        world->SetCurrent();
        fsfix::Write(folder.File("data/worlds/island.ent"), text);
        qlr::EntityData* data =
            manager->LoadEntityData(qlr::CStr("worlds/island.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
        std::vector<game::GameEntity*> made;
        if (!data)
            return made;
        kept.push_back(data);
        for (unsigned i = 0; i < data->GetNumEntities(); ++i)
            made.push_back(
                dynamic_cast<game::GameEntity*>(manager->CreateEntity(nullptr, data->GetEntity(i), qlr::CStr())));
        return made;
    }
    // The entities made so far are left behind with their world.
    void NewWorld()
    {
        units.clear();
        delete world;
        world = new BenchWorld();
        game.world = world;
    }
    template <class T> T* Named(const char* name) const
    {
        return dynamic_cast<T*>(world->FindNamedEntity(qlr::CStr(name)));
    }
    // A unit of the world under the name, with an AI object whose handler
    // a tactic can take.
    game::Unit* AddUnit(const char* name, const qlr::Vector3& at = qlr::Vector3(0.0f, 0.0f, 0.0f))
    {
        world->SetCurrent();
        units.emplace_back(New<game::Unit>("Unit"));
        game::Unit* unit = units.back().get();
        if (!unit)
            return nullptr;
        unit->InitFromSource(nullptr);
        unit->ISetOrigin(at);
        unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
        world->InsertNamedEntity(qlr::CStr(name), unit);
        return unit;
    }
    static ::Object* AgentOf(game::Unit* unit) { return unit->GetAI() ? unit->GetAI()->GetAgentObject() : nullptr; }

    static qlr::Variable* AIGlobal(const char* name) { return tideai::GetAIScriptModule()->GetVariable(name); }
    static qlr::Instance* AIObjectGlobal(const char* name)
    {
        const qlr::Variable* v = AIGlobal(name);
        return v ? static_cast<qlr::Instance*>(v->value.p) : nullptr;
    }
    // The calls noted since the last time, in order.
    static std::vector<Noted> TakeCalls()
    {
        std::vector<Noted> out;
        const int count = AIGlobal("callCount")->value.i;
        auto ints = [](const char* name) { return static_cast<const int*>(AIGlobal(name)->value.p); };
        for (int i = 0; i < count && i < 64; ++i)
            out.push_back({ints("calls")[i], ints("argA")[i], ints("argB")[i], ints("argC")[i]});
        AIGlobal("callCount")->value.i = 0;
        return out;
    }
    // The calls of one kind among those noted since the last time.
    static std::vector<Noted> TakeCalls(int call)
    {
        std::vector<Noted> out;
        for (const Noted& n : TakeCalls())
            if (n.call == call)
                out.push_back(n);
        return out;
    }
    std::vector<std::string> Level4() const { return Logged(4); }

    mappoint_test::PointGame game;
    RecordingSpawner spawner;
    game::TacticUnitSpawner* previousSpawner = nullptr;
    std::unique_ptr<ailayers::AIWorld> ai;
    BenchWorld* world = nullptr;
    std::vector<qlr::EntityData*> kept;
    // Owner records the units hold; they outlive the units.
    std::vector<std::unique_ptr<game::EntityBasic>> records;
    // Units of the scripts' class, deleted through it.
    struct Deleter {
        void operator()(game::Unit* unit) const { unit->Delete(); }
    };
    std::vector<std::unique_ptr<game::Unit, Deleter>> units;
};

} // namespace tactic_test
