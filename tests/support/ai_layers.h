// Recording stand-ins for the layers the AI manager and its objects call,
// all writing to one log so that a test reads the order of the calls: the
// path-finding worker, the collision monitor, the attribute registry, the
// expert sets, the tactics managers, behaviours, handlers, fight groups and
// the AI script's "NewFightGroup", sensors, a unit's
// entity, and a channel processor. AIWorld is a manager over a plain world
// whose time the test sets, with an object index of four 500-unit cells
// over (0, 0) to (1000, 1000).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../world/plain_world.h"
#include "AILib/AIAttributeRegistryFace.h"
#include "AILib/AIBehaviorFace.h"
#include "AILib/AICollisionMonitorFace.h"
#include "AILib/AIEntityFace.h"
#include "AILib/AIExpertSetFace.h"
#include "AILib/AIFightGroupFace.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/AIScriptFunctions.h"
#include "AILib/AISensorTableFace.h"
#include "AILib/AIStanceFace.h"
#include "AILib/AITacticsManagerFace.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/ControlProcessor.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "core/qlr_serialize.h"
#include "script/qlr_instance.h"

namespace ailayers {

using Log = std::vector<std::string>;

// A number to tell objects apart in a log: the order they were made in.
inline std::string Name(const Object* object)
{
    return object ? std::to_string(object->GetType()) : "none";
}

struct RecordingPathfinder : tideai::AIPathfinderFace {
    explicit RecordingPathfinder(Log& log) : log(log) {}
    void UpdateObstacles() override { log.push_back("pathfinder"); }
    void AddObstacle(ObstacleShape*) override { log.push_back("pathfinder add"); }
    int RemoveObstacle(ObstacleShape*) override
    {
        log.push_back("pathfinder remove");
        return 0;
    }
    void ForgetObject(const Object*) override {}
    void SetObstacleBlocking(ObstacleShape*, bool blocking) override
    {
        log.push_back(blocking ? "pathfinder blocking on" : "pathfinder blocking off");
    }
    void Stop() override { log.push_back("pathfinder stop"); }
    Log& log;
};

struct RecordingCollisionMonitor : tideai::AICollisionMonitorFace {
    explicit RecordingCollisionMonitor(Log& log) : log(log) {}
    void Pass() override { log.push_back("collision"); }
    void AddRecord(tideai::CollisionRecord* r) override { log.push_back("collision add " + Name(r->object)); }
    void RemoveRecord(tideai::CollisionRecord* r) override { log.push_back("collision remove " + Name(r->object)); }
    void MarkDirty() override { log.push_back("collision dirty"); }
    Log& log;
};

struct RecordingAttributes : tideai::AIAttributeRegistryFace {
    explicit RecordingAttributes(Log& log) : log(log) {}
    void Pass() override { log.push_back("attributes"); }
    Log& log;
};

struct RecordingExperts : tideai::AIExpertSetFace {
    explicit RecordingExperts(Log& log) : log(log) {}
    void Update(float t) override { log.push_back("experts " + std::to_string(int(t))); }
    Log& log;
};

struct RecordingTactics : tideai::AITacticsManagerFace {
    explicit RecordingTactics(Log& log) : log(log) {}
    void Update() override { log.push_back("tactics"); }
    void OnObjectRemove(tideai::AIHandlerFace*) override { log.push_back("tactics handler removed"); }
    Log& log;
};

struct RecordingBehavior : tideai::AIBehaviorFace {
    RecordingBehavior(Log& log, std::string name) : log(log), name(std::move(name)) {}
    const char* GetName() const override { return name.c_str(); }
    void Update() override { log.push_back("behaviour " + name); }
    void OnEnabledForAgent(Object* o) override { log.push_back(name + " enabled " + Name(o)); }
    void OnDisabledForAgent(Object* o) override { log.push_back(name + " disabled " + Name(o)); }
    void OnIdle(Object* o) override { log.push_back(name + " idle " + Name(o)); }
    void OnAction(Object* o) override { log.push_back(name + " action " + Name(o)); }
    Log& log;
    std::string name;
};

struct RecordingHandler : tideai::AIHandlerFace {
    RecordingHandler(Log& log, std::string name, bool active = true, bool parent = false)
        : log(log), name(std::move(name)), active(active), parent(parent)
    {
    }
    bool HasParent() const override { return parent; }
    bool IsActive() const override { return active; }
    void Update(float) override { log.push_back("handler " + name); }
    void AfterUpdate() override { log.push_back("handler after " + name); }
    void AfterLoad() override { log.push_back("handler loaded " + name); }
    // A class no reader makes: its block is passed over.
    const char* GetClassName() const override { return "RecordingHandler"; }
    void Write(qlr::SerializeOutputAdapter& out) override { out.WriteString(qlr::CStr(name.c_str())); }
    Log& log;
    std::string name;
    bool active;
    bool parent;
};

// A fight group is a script instance the script's "NewFightGroup" makes.
struct RecordingFightGroup : qlr::Instance, tideai::AIFightGroupFace {
    RecordingFightGroup(Log& log, const Object* target) : log(log), target(target) {}
    bool IsAlive() const override { return alive; }
    const Object* GetTarget() const override { return target; }
    void Join(Object* object) override { log.push_back("join " + Name(object)); }
    void Update() override { log.push_back("fight group " + Name(target)); }
    void Release() override { log.push_back("fight group released"); }
    Log& log;
    const Object* target;
    bool alive = true;
};

// The script's "NewFightGroup": answers what make gives (by default a new
// fight group, kept here).
struct RecordingScript : tideai::AIScriptFunctions {
    explicit RecordingScript(Log& log) : log(log) {}
    qlr::Instance* NewFightGroup(Object* target) override
    {
        log.push_back("NewFightGroup " + Name(target));
        if (make)
            return make(target);
        groups.push_back(std::make_unique<RecordingFightGroup>(log, target));
        return groups.back().get();
    }
    Log& log;
    std::function<qlr::Instance*(Object*)> make;
    std::vector<std::unique_ptr<RecordingFightGroup>> groups;
};

struct FixedSensors : tideai::AISensorTableFace {
    float range = 0.0f;
    float GetMaxRange() const override { return range; }
    bool Collect(std::vector<Object*>&) override { return false; }
    void Clear() override {}
};

struct TestStance : tideai::AIStanceFace {
    explicit TestStance(int id) : id(id) {}
    int GetIdentifier() const override { return id; }
    void Update() override {}
    int id;
};

// A unit's entity: a translation the test moves, no physics.
struct TestEntity : tideai::AIEntityFace {
    qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3&) const override { return false; }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "unit"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

// A unit's entity whose body moves at the velocity the test gives it.
struct MovingEntity : TestEntity {
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = velocity;
        return true;
    }
};

// Notes each run of the channel it processes for.
struct RecordingProcessor : ControlProcessor {
    RecordingProcessor(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void Process(ChannelOwner&, ControlInput&, ControlOutput&, float) override { log.push_back(name); }
    Log& log;
    std::string name;
};

inline ControlChannel* MakeMotionChannel(Log& log, const std::string& name)
{
    auto* channel = new ControlChannel(ControlChannel::kMotion);
    channel->SetInput(std::make_unique<MoveTarget>());
    channel->SetOutput(std::make_unique<MotionOutput>());
    channel->SetProcessor(std::make_unique<RecordingProcessor>(log, name));
    return channel;
}

inline ControlChannel* MakeAimChannel(Log& log, const std::string& name)
{
    auto* channel = new ControlChannel(ControlChannel::kAim);
    channel->SetInput(std::make_unique<AimTarget>());
    channel->SetOutput(std::make_unique<AimOutput>());
    channel->SetProcessor(std::make_unique<RecordingProcessor>(log, name));
    return channel;
}

inline AimTarget* AimOf(const Object& object)
{
    ControlChannel* channel = object.GetChannel(ControlChannel::kAim);
    return channel ? dynamic_cast<AimTarget*>(channel->GetInput()) : nullptr;
}

// A unit: its entity and its object (the unit's own reference).
struct Unit {
    Unit(int type, const qlr::Vector3& at)
    {
        entity.position = at;
        object = new Object(type, &entity);
    }
    ~Unit()
    {
        object->Detach();
        object->ReleaseReference();
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    void MoveTo(const qlr::Vector3& at)
    {
        entity.position = at;
        object->RefreshSnapshot();
    }
    TestEntity entity;
    Object* object = nullptr;
};

// The manager over a plain world, started, with recording layers.
class AIWorld {
public:
    static constexpr float kCell = 500.0f;

    AIWorld()
    {
        tideai::AIManager::ResetCollisionClock();
        manager = std::make_unique<tideai::AIManager>(&world);
        manager->Init();
        manager->GetObjectIndex()->Build(qlr::AAB(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f), {}, kCell, kCell);
        manager->SetPathfinder(std::make_unique<RecordingPathfinder>(log));
        manager->SetCollisionMonitor(std::make_unique<RecordingCollisionMonitor>(log));
        manager->SetAttributeRegistry(std::make_unique<RecordingAttributes>(log));
        manager->SetScriptFunctions(&script);
    }
    ~AIWorld()
    {
        units.clear();
        manager.reset();
        tideai::AIManager::ClearBehaviors();
        tideai::AIManager::ResetCollisionClock();
    }
    AIWorld(const AIWorld&) = delete;
    AIWorld& operator=(const AIWorld&) = delete;

    // Gives the manager a path finder of the kind (not started) in place
    // of the recording one; the manager owns it.
    template <class Finder> Finder* GivePathfinder()
    {
        auto owned = std::make_unique<Finder>();
        Finder* finder = owned.get();
        manager->SetPathfinder(std::move(owned));
        return finder;
    }

    void SetTime(float t) { world.UpdateTimer(0.05, t); }
    // Sets the time and runs one update with the next stamp.
    void Frame(float t)
    {
        SetTime(t);
        manager->Update(++stamp, 0.05f);
    }
    Object* AddUnit(const qlr::Vector3& at)
    {
        units.push_back(std::make_unique<Unit>(static_cast<int>(units.size()) + 1, at));
        return units.back()->object;
    }
    Unit& GetUnit(const Object* object)
    {
        for (auto& unit : units)
            if (unit->object == object)
                return *unit;
        return *units.front();
    }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
    qlr::PlainWorld world;
    RecordingScript script{log};
    std::unique_ptr<tideai::AIManager> manager;
    std::vector<std::unique_ptr<Unit>> units;
    int stamp = 0;
};

} // namespace ailayers
