// Reads arbitrary bytes as one of three saves, chosen by the first byte
// (modulo 3): 0 island memories, 1 a unit's plan, 2 the game save's plan
// blocks. Every stored object of type "ISLM"
// is read by a fresh memory: a refused read leaves the memory empty; an
// accepted one is saved, read into another memory and saved again to the
// same bytes, and its records then recover and come back through a world
// that knows no entities, with every island's values read back past their
// end. Every object of type "AIGL" is made by its class name as an action
// and reads its record (its reader vouches for no target or plan); a plan
// read without error saves, reads back and saves again to the same bytes.
// The game save's AI blocks (an AI object, its handler with the embedded
// plan "AIPL" and actions "AIGL", and the entity blocks they name) are read
// as the game's reader reads them, without a world: no entity takes an AI
// object, so no handler or plan is handed out.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical saves there (the seeds of tests/fuzz/island_memory).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/IslandMemoryWorld.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/UnitAI/ActionPlan.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

using namespace qlr;
using game::IslandMemory;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kMemory = MakeTypeCode('I', 'S', 'L', 'M');

void Quiet(int, const char*, void*) {}

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    Setup()
    {
        g_pStatic = pool;
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        for (const char* name : {"IslandMemory", "AttackAction", "CarrierLandAction", "HelpAction", "TurnAction",
                                 "UndockAction", "ReplenishAction", "HackBuildAction", "RizirGrabAction"})
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
    }
};

void TheSetup()
{
    static Setup* setup = new Setup();
    (void)setup;
}

// Islands 0 to 3 with uneven repair rates; no entity is found, every
// rebuild and recovery is accepted.
class EmptyWorld : public game::IslandMemoryWorld {
public:
    int current = 0;
    IslandMemory* memory = nullptr;
    int GetCurrentIsland() override { return current; }
    float GetRepairRateMultiplier(int island) override { return 0.5f + static_cast<float>(island & 3); }
    float GetGameParameter(int row) override { return static_cast<float>(row % 7); }
    bool GetCommandCenterBuildMinutes(float& minutes) override
    {
        minutes = 2.0f;
        return true;
    }
    float GetGlobalForceMultiplier() override { return 1.0f; }
    std::vector<ForceGroup> groups;
    std::vector<ForceGroup> GetForceGroups() override { return groups; }
    std::vector<AIObject> GetAIObjects() override { return {}; }
    bool DescribeEntity(game::GameEntity*, game::MemoryEntityView&) override { return false; }
    game::GameEntity* FindEntity(std::uint32_t) override { return nullptr; }
    game::GameEntity* GetCommandCenter() override { return nullptr; }
    void DeactivateUnit(game::GameEntity*) override {}
    void RestoreEntity(game::GameEntity*, const game::RememberedEntity&, float) override {}
    void RebuildBuilding(int, const game::RememberedEntity&) override {}
    std::vector<game::RememberedEntity> TakeRebuiltBuildings() override { return {}; }
    void ApplyNamedRecovery(const std::string&, float, float) override {}
    void RunCustomData(const char*) override
    {
        for (size_t i = 0; i <= memory->GetValueCount(current); ++i)
            (void)memory->LoadInt(current);
    }
};

std::vector<uint8_t> Save(const std::vector<std::unique_ptr<IslandMemory>>& memories)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const auto& memory : memories) {
            out.BeginObject(kMemory, "IslandMemory", static_cast<const void*>(memory.get()));
            memory->Write(out);
            out.EndObject();
        }
    });
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<std::unique_ptr<IslandMemory>>& memories)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_memories(memories)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kMemory || m_memories.size() >= 8)
            return nullptr;
        m_memories.push_back(std::make_unique<IslandMemory>());
        return m_memories.back().get();
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object || type != kMemory)
            return;
        auto* memory = static_cast<IslandMemory*>(object);
        memory->SaveInt(99, 1);
        if (!memory->Read(*this)) {
            m_refused = true;
            if (memory->GetRecordCount() != 0)
                __builtin_trap();
        }
    }
    bool Refused() const { return m_refused; }

private:
    std::vector<std::unique_ptr<IslandMemory>>& m_memories;
    bool m_refused = false;
};

bool Load(const uint8_t* data, size_t size, std::vector<std::unique_ptr<IslandMemory>>& memories)
{
    return fuzzsave::LoadWhole<Reader>(data, size, memories);
}

using Plan = std::vector<std::unique_ptr<game::AgentAction>>;

std::vector<uint8_t> SavePlan(const Plan& plan)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const auto& action : plan) {
            out.BeginObject(game::AgentAction::TAG_ACTION, action->GetTypeName(), action.get());
            action->Write(out);
            out.EndObject();
        }
    });
}

class PlanReader : public SerializeInputAdapter {
public:
    PlanReader(CInputStream* stream, StaticBuffer* pool, Plan& plan)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_plan(plan)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != game::AgentAction::TAG_ACTION || m_plan.size() >= 64)
            return nullptr;
        std::unique_ptr<game::AgentAction> action = game::AgentAction::Create(className);
        if (!action)
            return nullptr;
        m_plan.push_back(std::move(action));
        return m_plan.back().get();
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (object && type == game::AgentAction::TAG_ACTION)
            static_cast<game::AgentAction*>(object)->Read(*this);
    }

private:
    Plan& m_plan;
};

bool LoadPlan(const uint8_t* data, size_t size, Plan& plan)
{
    return fuzzsave::LoadWhole<PlanReader>(data, size, plan);
}

void PlanSave(const uint8_t* data, size_t size)
{
    Plan plan;
    if (!LoadPlan(data, size, plan) || plan.empty())
        return;
    const std::vector<uint8_t> first = SavePlan(plan);
    Plan again;
    if (!LoadPlan(first.data(), first.size(), again) || SavePlan(again) != first)
        __builtin_trap();
    // Without an agent an action asks nothing and reports no waypoints.
    for (const auto& action : again) {
        std::vector<qlr::Vector3> points;
        (void)action->IsDone();
        action->Update(0.0f);
        if (action->GetWaypoints(points))
            __builtin_trap();
    }
}

// The blocks of the game save's reader that the plans use: the entities the
// actions name, and the AI objects with their handlers, plans and actions.
struct PlanBlockSides {
    SavedPlans plans;
    SaveGameAIBlocks ai;
};

class PlanBlocksReader : public SerializeInputAdapter, public game::AnchorResolver, public AIPlanResolver {
public:
    PlanBlocksReader(CInputStream* stream, StaticBuffer* pool, PlanBlockSides& sides)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_sides(sides)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (SavedPlans::Accepts(type, className))
            return m_sides.plans.CreateObject(type, className);
        return m_sides.ai.CreateObject(type, className);
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!m_sides.ai.Read(object, type, *this))
            m_sides.plans.Read(object, type, *this, nullptr);
    }
    game::ReferenceAnchor* ResolveAnchor(void* object, uint tag) override
    {
        return m_sides.plans.ResolveAnchor(object, tag);
    }
    ActionPlan* ResolveActionPlan(void* object) override { return m_sides.ai.ResolveActionPlan(object); }
    Object* ResolveAIObject(void* reference) override { return m_sides.ai.ResolveAIObject(reference); }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override
    {
        return m_sides.ai.TakeUnitAction(reference);
    }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override
    {
        m_sides.ai.ReturnUnitAction(std::move(action));
    }

private:
    PlanBlockSides& m_sides;
};

void PlanBlocks(const uint8_t* data, size_t size)
{
    PlanBlockSides sides;
    fuzzsave::LoadWhole<PlanBlocksReader>(data, size, sides);
    // No entity takes an AI object without a world: none is handed out.
    if (sides.ai.Finish() != 0 || sides.ai.GetPlansRestored() != 0)
        __builtin_trap();
}

// A unit's AI object (entity 7 in the world that is not there) whose plan
// holds a grab of entity 9, as the game's save writes it; with `more`, a
// wait and a move around the grab.
std::vector<uint8_t> SavePlanBlocks(bool more)
{
    game::EntityAI ai(nullptr, nullptr);
    game::ReferenceAnchor cargo;
    if (more)
        ai.PlanAction(std::make_unique<WaitAction>(1500.0f), 1);
    ai.PlanAction(std::make_unique<game::RizirGrabAction>(&cargo), 1);
    if (more)
        ai.PlanAction(std::make_unique<WPMoveAction>(Vector3(1.0f, 2.0f, 3.0f)), 1);
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(game::AgentAction::TAG_INSTANCE, nullptr, &cargo);
        out.WriteUInt32(9);
        out.EndObject();
        out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", ai.ObjectKey());
        ai.WriteRecord(out, {&ai});
        out.EndObject();
        out.BeginObject(SaveGameAIBlocks::TAG_HANDLER, SingleObjectHandler::kClassName, ai.HandlerKey());
        ai.WriteHandlerRecord(out);
        out.EndObject();
    });
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    EmptyWorld world;
    auto memory = std::make_unique<IslandMemory>();
    world.memory = memory.get();
    memory->SetWorld(&world);
    memory->SaveInt(0, 5);
    memory->SaveFloat(0, 2.5f);
    memory->StartCommandCenterBuild(2, 1, 17);
    memory->SaveInt(3, -1);
    // A depleted group of island 1, left with nothing of its strength.
    world.current = 1;
    world.groups = {{"Harbour", 20.0f, {}}};
    memory->RecordOnLeave();
    std::vector<std::unique_ptr<IslandMemory>> memories;
    memories.push_back(std::move(memory));
    inputs.push_back(Save(memories));
    memories.push_back(std::make_unique<IslandMemory>());
    inputs.push_back(Save(memories));
    // Named recoveries come only from saves: a record of island 2 with a
    // group and two of them.
    const int marker = 0;
    inputs.push_back(fuzzsave::SaveWhole(kSave, [&marker](SerializeOutputAdapter& out) {
        out.BeginObject(kMemory, "IslandMemory", &marker);
        out.WriteUInt32(1);
        out.WriteUInt32(2);
        out.WriteUInt32(0);
        out.WriteUInt32(0);
        out.WriteUInt32(1);
        out.WriteString(CStr("Hill"));
        out.WriteFloat(20.0f);
        out.WriteFloat(12.0f);
        out.WriteUInt32(2);
        out.WriteString(CStr("Bridge"));
        out.WriteFloat(0.6f);
        out.WriteFloat(0.95f);
        out.WriteString(CStr("Mill"));
        out.WriteFloat(0.0f);
        out.WriteFloat(0.0f);
        out.EndObject();
    }));
    for (std::vector<uint8_t>& input : inputs)
        input.insert(input.begin(), 0);
    Plan plan;
    for (const char* name : {"AttackAction", "CarrierLandAction", "HelpAction", "TurnAction", "UndockAction",
                             "ReplenishAction", "HackBuildAction", "RizirGrabAction"})
        plan.push_back(game::AgentAction::Create(name));
    inputs.push_back(fuzzsave::WithMode(1, SavePlan(plan)));
    inputs.push_back(fuzzsave::WithMode(2, SavePlanBlocks(false)));
    inputs.push_back(fuzzsave::WithMode(2, SavePlanBlocks(true)));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0)
        return 0;
    if (data[0] % 3 == 1) {
        PlanSave(data + 1, size - 1);
        return 0;
    }
    if (data[0] % 3 == 2) {
        PlanBlocks(data + 1, size - 1);
        return 0;
    }
    ++data;
    --size;
    std::vector<uint8_t> first;
    std::vector<std::unique_ptr<IslandMemory>> memories;
    if (!Load(data, size, memories) || memories.empty())
        return 0;
    first = Save(memories);
    std::vector<std::unique_ptr<IslandMemory>> again;
    if (!Load(first.data(), first.size(), again) || Save(again) != first)
        __builtin_trap();
    // The records recover away from each island and come back on it.
    EmptyWorld world;
    for (auto& memory : memories) {
        world.memory = memory.get();
        memory->SetWorld(&world);
        for (int island = 0; island < 4; ++island) {
            world.current = island;
            memory->Recover(30.0f);
            memory->RestoreOnEnter();
            for (const game::IslandMemoryRecord& record : memory->GetRecords())
                if (const game::RememberedEntity* build = memory->FindCommandCenterBuild(record.island))
                    (void)memory->GetBuildProgress(*build);
        }
        memory->SetWorld(nullptr);
    }
    return 0;
}
