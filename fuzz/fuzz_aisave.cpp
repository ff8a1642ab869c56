// Reads arbitrary bytes as the AI's section of a save into an AI manager
// with an object index: the manager's block and the objects' blocks. A load
// that fails hands the manager no object; one that succeeds lists no more
// objects than the save has blocks, each object's target is one of them,
// and a second load of the same bytes into a new manager gives the same
// objects. Every object is gone once the manager is.
//
// The same bytes are also read as plans and their unit actions ("AIPL",
// "AIGL" by type name, over plain "AIOB" objects): a load that fails hands
// out no plan, and after one that succeeds every action of
// a plan is that plan's, its current action is one of its own, and the
// plans written again read back to the same bytes.
// Tactic records too ("TCTC" over "AIHN" groups, and "TCMG" managers): a
// tactic names only handlers of the save, each once, and written again
// reads back the same. A manager block of the class "TacticsManager" holds
// two tactics of its own, as the scripts make them again before a load:
// its record reads their records after the count, which must be 2.
// Handler blocks ride along: single-object handlers over the save's
// objects, groups holding them. A load that fails leaves the manager no
// handler; one that succeeds lists only top-level handlers, each handler
// under exactly one owner, naming only objects of the manager, and the
// second load lists as many handlers with as many objects. Squads come
// back with their flags and formation id and build themselves again.
//
// And as an expert set's record ("EXPT" blocks of script experts nested
// in a block of the set) over an AI script module of its own: a load that
// succeeds leaves a memory that names only the set's experts and a
// controlling expert of the set (or none), and the set written again reads
// back to the same bytes. Experts the set did not take go with the load.
// Expert blocks standing alone (as the game writes the experts its scripts'
// globals hold) read too, each into an expert of its class, and written
// again read back to the same bytes. The seeds hold experts' records of
// both layouts: with the last solution, and the older one that ends with
// the script instance's own. The AI section's seeds hold custom-instance
// blocks ("CSTM"), which its reader passes over.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/aisave).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/AIPlanBlocks.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/ExpertBase.h"
#include "AILib/ExpertClass.h"
#include "AILib/ExpertResolver.h"
#include "AILib/ExpertSet.h"
#include "AILib/Memory.h"
#include "AILib/AIStanceFace.h"
#include "AILib/AIStateReader.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/AIActionMaker.h"
#include "AILib/IRouteFollowAction.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/RizirHooverAction.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/UnitReadyAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "AILib/TacticBase.h"
#include "AILib/TacticsManagerBase.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"
#include "fuzz_seeds.h"
#include "script/qlr_scriptmodule.h"
#include "script_setup.h"
#include "scriptapi/qlr_quellarscript.h"

namespace {

constexpr qlr::uint kSave = qlr::MakeTypeCode('E', 'V', 'A', 'S');

void Quiet(int, const char*, void*) {}

struct Behavior : tideai::AIBehaviorFace {
    const char* GetName() const override { return "Patrol"; }
    void Update() override {}
    void OnEnabledForAgent(Object*) override {}
    void OnDisabledForAgent(Object*) override {}
    void OnIdle(Object*) override {}
    void OnAction(Object*) override {}
};

struct Handler : tideai::AIHandlerFace {
    bool HasParent() const override { return false; }
    bool IsActive() const override { return false; }
    void Update(float) override {}
    void AfterUpdate() override {}
    void AfterLoad() override {}
    const char* GetClassName() const override { return "SingleObjectHandler"; }
    void Write(qlr::SerializeOutputAdapter& out) override { out.WriteUInt32(0); }
};

struct Stance : tideai::AIStanceFace {
    int GetIdentifier() const override { return 2; }
    void Update() override {}
};

// An action with a field of each kind a record holds, done when its count
// runs out.
class CountAction : public UnitAction {
public:
    CountAction() : UnitAction(KIND_MOVEMENT) {}
    explicit CountAction(int count) : UnitAction(KIND_MOVEMENT), m_count(count) {}
    bool IsDone() override { return m_count <= 0; }
    bool IsActive() override { return m_count > 0; }
    void Update(float) override { --m_count; }
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<CountAction>(m_count); }
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        UnitAction::Write(out);
        out.WriteInt32(m_count);
        out.WriteString(qlr::CStr("count"));
    }
    void Read(qlr::SerializeInputAdapter& in) override
    {
        UnitAction::Read(in);
        m_count = in.ReadInt32();
        in.ReadString();
    }
    const char* GetTypeName() const override { return "CountAction"; }

private:
    int m_count = 0;
};

class CountMaker : public UnitActionMaker {
public:
    std::unique_ptr<UnitAction> Create(const char* typeName) const override
    {
        if (typeName && std::string(typeName) == "CountAction")
            return std::make_unique<CountAction>();
        // The AI library's own actions (moves, routes, waits, idling).
        return AIActionMaker().Create(typeName);
    }
};

// Plans over plain objects: each "AIOB" block makes an object of its own.
class PlanReader : public qlr::SerializeInputAdapter, public AIPlanResolver {
public:
    PlanReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, const UnitActionMaker& maker)
        : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool), blocks(maker)
    {
    }
    ~PlanReader() override
    {
        // The plans let their objects go before the reader does.
        plans.clear();
        for (Object* object : objects)
            object->ReleaseReference();
    }
    PlanReader(const PlanReader&) = delete;
    PlanReader& operator=(const PlanReader&) = delete;

    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == AIPlan::TAG_OBJECT) {
            objects.push_back(new Object());
            return objects.back();
        }
        if (!AIPlanBlocks::Accepts(type, className))
            return nullptr;
        void* made = blocks.CreateObject(type, className);
        if (!made)
            failed = true;
        return made;
    }
    void RestoreObject(void* object, qlr::uint type, const char* className) override
    {
        if (object && AIPlanBlocks::Accepts(type, className) && !blocks.Read(object, type, *this))
            failed = true;
    }
    Object* ResolveAIObject(void* reference) override
    {
        for (Object* object : objects)
            if (object == reference)
                return object;
        return nullptr;
    }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return blocks.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { blocks.ReturnUnitAction(std::move(action)); }
    ActionPlan* ResolveActionPlan(void* reference) override { return blocks.ResolveActionPlan(reference); }

    // The plans read, taken from the blocks; none when the load failed.
    bool Load()
    {
        if (!IsValid() || !CreateAllObjects())
            return false;
        RestoreAllObjects();
        if (failed || HasReadError())
            return false;
        for (AIPlan* plan : blocks.GetPlans())
            plans.push_back(blocks.TakePlan(plan));
        for (const auto& plan : plans)
            plan->PostLoad();
        return true;
    }

    AIPlanBlocks blocks;
    std::vector<Object*> objects;
    std::vector<std::unique_ptr<AIPlan>> plans;
    bool failed = false;
};

std::vector<uint8_t> WritePlans(const std::vector<const AIPlan*>& plans)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    std::vector<const Object*> written;
    for (const AIPlan* plan : plans) {
        const Object* object = plan->GetObject();
        if (!object)
            continue;
        bool seen = false;
        for (const Object* w : written)
            seen = seen || w == object;
        if (seen)
            continue;
        written.push_back(object);
        out.BeginObject(AIPlan::TAG_OBJECT, nullptr, object);
        out.EndObject();
    }
    for (const AIPlan* plan : plans) {
        out.BeginObject(AIGoal::TAG_PLAN, nullptr, static_cast<const ActionPlan*>(plan));
        plan->Write(out);
        out.EndObject();
    }
    out.Close();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool Owns(const AIPlan& plan, const UnitAction* action)
{
    if (action && action == plan.GetDefaultAction())
        return true;
    for (size_t i = 0; i < plan.GetActionCount(); ++i)
        if (plan.GetAction(static_cast<int>(i)) == action)
            return true;
    return false;
}

// Reads the bytes as plans; traps on a plan that breaks its rules. The
// plans written again when they loaded.
bool LoadPlans(const uint8_t* data, size_t size, std::vector<uint8_t>* again)
{
    static const CountMaker maker;
    qlr::CBufferInputStream input(data, static_cast<int>(size));
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    PlanReader reader(&input, pool.get(), maker);
    if (!reader.Load()) {
        // Nothing is handed out; what the blocks hold goes with them. A plan
        // whose own record was whole may hold actions, but only its own.
        if (!reader.plans.empty())
            __builtin_trap();
        for (AIPlan* plan : reader.blocks.GetPlans())
            if (plan->GetCurrent() && !Owns(*plan, plan->GetCurrent()))
                __builtin_trap();
        return false;
    }
    std::vector<const AIPlan*> plans;
    for (const auto& plan : reader.plans) {
        if (plan->GetCurrent() && !Owns(*plan, plan->GetCurrent()))
            __builtin_trap();
        if (plan->GetDefaultAction() && plan->GetDefaultAction()->GetPlan() != plan.get())
            __builtin_trap();
        for (size_t i = 0; i < plan->GetActionCount(); ++i)
            if (plan->GetAction(static_cast<int>(i))->GetPlan() != plan.get())
                __builtin_trap();
        plans.push_back(plan.get());
    }
    if (again)
        *again = WritePlans(plans);
    // A few ticks of each plan run on what was read.
    for (const auto& plan : reader.plans)
        for (int tick = 0; tick < 3; ++tick)
            plan->Update(0.1f);
    return true;
}

std::unique_ptr<tideai::AIManager> NewManager()
{
    auto manager = std::make_unique<tideai::AIManager>(nullptr);
    manager->Init();
    manager->GetObjectIndex()->Build(qlr::AAB(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f), {}, 500.0f, 500.0f);
    return manager;
}

std::vector<uint8_t> Write(tideai::AIManager& manager)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    manager.WriteSection(out);
    out.Close();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Loads the bytes into the manager; the number of objects it lists after.
bool Load(const uint8_t* data, size_t size, tideai::AIManager& manager)
{
    qlr::CBufferInputStream input(data, static_cast<int>(size));
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    tideai::AIStateReader reader(kSave, 1, 0, &input, pool.get(), manager);
    return reader.Load();
}

// Two units' handlers, one in a group with a third unit's, and an empty
// group inside the first.
void WriteHandlerSeeds(std::vector<std::vector<uint8_t>>& inputs)
{
    auto manager = NewManager();
    std::vector<Object*> objects;
    for (int i = 1; i <= 3; ++i) {
        objects.push_back(new Object(i, nullptr));
        manager->AddObject(objects.back());
    }
    auto* lone = new SingleObjectHandler(objects[0]);
    auto* group = new MultiObjectHandler();
    auto* inner = new MultiObjectHandler();
    for (Object* object : {objects[1], objects[2]})
        (new SingleObjectHandler(object))->SetParent(group);
    inner->SetParent(group);
    (void)lone;
    inputs.push_back(Write(*manager));
    for (Object* object : objects)
        object->ReleaseReference();
}

// A squad of two units' handlers broken up by its script, with a group
// inside it, asking for formation 1; and a squad that never had members.
void WriteSquadSeeds(std::vector<std::vector<uint8_t>>& inputs)
{
    auto manager = NewManager();
    std::vector<Object*> objects;
    for (int i = 1; i <= 2; ++i) {
        objects.push_back(new Object(i, nullptr));
        manager->AddObject(objects.back());
    }
    auto* squad = new SquadHandler();
    for (Object* object : objects)
        (new SingleObjectHandler(object))->SetParent(squad);
    (new MultiObjectHandler())->SetParent(squad);
    squad->Build(1);
    squad->TempDisband();
    (void)new SquadHandler();
    inputs.push_back(Write(*manager));
    for (Object* object : objects)
        object->ReleaseReference();
}

// The handlers' shape: per top-level handler its object count, and
// whether every object it names is one of the manager's.
std::vector<int> CheckHandlers(const tideai::AIManager& manager)
{
    std::vector<int> shape;
    std::vector<const ObjectHandlerBase*> seen;
    for (const tideai::AIHandlerFace* face : manager.GetHandlers()) {
        const auto* handler = dynamic_cast<const ObjectHandlerBase*>(face);
        if (!handler || handler->HasParent())
            __builtin_trap();
        std::vector<Object*> objects;
        handler->BuildObjectList(objects);
        for (const Object* object : objects)
            if (!manager.IsListed(object))
                __builtin_trap();
        shape.push_back(handler->CountObjects());
    }
    return shape;
}

// ---- tactic records: "AIHN" blocks make empty groups, "TCTC" blocks
// tactics (their record alone: these tactics have no script class), and
// "TCMG" blocks a manager: one of the class "TacticsManager" with two
// tactics of its own (its saved count must be 2), any other without
// tactics (its saved count must be 0).

constexpr qlr::uint kTacticTag = qlr::MakeTypeCode('C', 'T', 'C', 'T');
constexpr qlr::uint kTacticsManagerTag = qlr::MakeTypeCode('G', 'M', 'C', 'T');
constexpr const char* kManagerWithTactics = "TacticsManager";
constexpr int kManagersTactics = 2;

qlr::ScriptModule* AIModule();

// A manager as the scripts leave it before a load: with its tactics (script
// instances of the class "Tactic", which the manager deletes) when its
// class is the one that makes them.
std::unique_ptr<TacticsManagerBase> NewTacticsManager(const char* className)
{
    auto manager = std::make_unique<TacticsManagerBase>();
    if (className && std::string(className) == kManagerWithTactics)
        for (int i = 0; i < kManagersTactics; ++i) {
            auto* tactic = dynamic_cast<TacticBase*>(AIModule()->New("Tactic", true, nullptr));
            if (!tactic)
                std::abort();
            manager->AddTactic(tactic);
        }
    return manager;
}

class TacticReader : public qlr::SerializeInputAdapter {
public:
    TacticReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool)
    {
    }
    ~TacticReader() override
    {
        // The managers' and the loose tactics go before the handlers they
        // name.
        managers.clear();
        tactics.clear();
    }
    TacticReader(const TacticReader&) = delete;
    TacticReader& operator=(const TacticReader&) = delete;

    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == tideai::AIManager::kHandlerTag) {
            handlers.push_back(std::make_unique<MultiObjectHandler>());
            return handlers.back().get();
        }
        if (type == kTacticTag) {
            tactics.push_back(std::make_unique<TacticBase>());
            return tactics.back().get();
        }
        if (type == kTacticsManagerTag) {
            managers.push_back(NewTacticsManager(className));
            return managers.back().get();
        }
        return nullptr;
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        const HandlerLoadResolver resolver;
        if (object && type == kTacticTag && !static_cast<TacticBase*>(object)->ReadRecord(*this, resolver))
            SetReadError();
        if (object && type == kTacticsManagerTag)
            static_cast<TacticsManagerBase*>(object)->Serialize(*this);
    }
    bool Load()
    {
        if (!IsValid() || !CreateAllObjects())
            return false;
        RestoreAllObjects();
        return !HasReadError();
    }
    bool IsHandler(const ObjectHandlerBase* handler) const
    {
        for (const auto& made : handlers)
            if (made.get() == handler)
                return true;
        return false;
    }

    std::vector<std::unique_ptr<TacticsManagerBase>> managers;
    std::vector<std::unique_ptr<TacticBase>> tactics;
    std::vector<std::unique_ptr<MultiObjectHandler>> handlers;
};

std::vector<uint8_t> WriteTactics(const std::vector<const ObjectHandlerBase*>& handlers,
                                  const std::vector<const TacticBase*>& tactics,
                                  const std::vector<TacticsManagerBase*>& managers)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    for (const ObjectHandlerBase* handler : handlers) {
        out.BeginObject(tideai::AIManager::kHandlerTag, nullptr, handler->GetSaveKey());
        out.EndObject();
    }
    for (const TacticBase* tactic : tactics) {
        out.BeginObject(kTacticTag, nullptr, tactic);
        tactic->WriteRecord(out);
        out.EndObject();
    }
    for (TacticsManagerBase* manager : managers) {
        out.BeginObject(kTacticsManagerTag, manager->GetTactics().empty() ? nullptr : kManagerWithTactics, manager);
        manager->Serialize(out);
        out.EndObject();
    }
    out.Close();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Reads the bytes as tactic records; traps on a tactic that names a
// handler the save did not make or names one twice, or whose records
// written again do not read back the same.
// Every tactic the reader holds: the loose ones, then each manager's.
std::vector<const TacticBase*> AllTactics(const TacticReader& reader)
{
    std::vector<const TacticBase*> all;
    for (const auto& tactic : reader.tactics)
        all.push_back(tactic.get());
    for (const auto& manager : reader.managers)
        for (const TacticBase* tactic : manager->GetTactics())
            all.push_back(tactic);
    return all;
}

void LoadTactics(const uint8_t* data, size_t size)
{
    qlr::CBufferInputStream input(data, static_cast<int>(size));
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    TacticReader reader(&input, pool.get());
    if (!reader.Load())
        return;
    const std::vector<const TacticBase*> all = AllTactics(reader);
    for (const TacticBase* tactic : all)
        for (const std::vector<ObjectHandlerBase*>* set : {&tactic->GetAssigned(), &tactic->GetBorrowed()})
            for (size_t i = 0; i < set->size(); ++i) {
                if (!reader.IsHandler((*set)[i]))
                    __builtin_trap();
                for (size_t j = 0; j < i; ++j)
                    if ((*set)[j] == (*set)[i])
                        __builtin_trap();
            }
    // A manager read whole holds the tactics its class makes.
    for (const auto& manager : reader.managers)
        if (manager->GetTactics().size() != 0 && manager->GetTactics().size() != size_t(kManagersTactics))
            __builtin_trap();
    std::vector<const TacticBase*> tactics;
    for (const auto& tactic : reader.tactics)
        tactics.push_back(tactic.get());
    std::vector<const ObjectHandlerBase*> handlers;
    for (const auto& handler : reader.handlers)
        handlers.push_back(handler.get());
    std::vector<TacticsManagerBase*> managers;
    for (const auto& manager : reader.managers)
        managers.push_back(manager.get());
    const std::vector<uint8_t> written = WriteTactics(handlers, tactics, managers);
    qlr::CBufferInputStream again(written.data(), static_cast<int>(written.size()));
    TacticReader second(&again, pool.get());
    if (!second.Load())
        __builtin_trap();
    const std::vector<const TacticBase*> read = AllTactics(second);
    if (read.size() != all.size())
        __builtin_trap();
    for (size_t i = 0; i < all.size(); ++i)
        if (std::string(read[i]->GetName()) != all[i]->GetName() ||
            read[i]->GetAssigned().size() != all[i]->GetAssigned().size() ||
            read[i]->GetBorrowed().size() != all[i]->GetBorrowed().size())
            __builtin_trap();
}

// Two groups, a tactic holding one and borrowing both, a nameless empty
// tactic and a manager; a lone tactic beside two managers; and a manager
// whose two tactics hold and borrow the groups, beside one without tactics.
void WriteTacticSeeds(std::vector<std::vector<uint8_t>>& inputs)
{
    MultiObjectHandler first;
    MultiObjectHandler second;
    TacticBase holding;
    holding.SetName("hold the quay");
    holding.AddAssignedSilently(&first);
    holding.BorrowObject(&first);
    holding.BorrowObject(&second);
    TacticBase empty;
    // Each block needs a key of its own: the managers live side by side.
    TacticsManagerBase bare[3];
    inputs.push_back(WriteTactics({&first, &second}, {&holding, &empty}, {&bare[0]}));
    inputs.push_back(WriteTactics({}, {&empty}, {&bare[1], &bare[2]}));
    std::unique_ptr<TacticsManagerBase> managing = NewTacticsManager(kManagerWithTactics);
    const std::vector<TacticBase*> own = managing->GetTactics();
    if (own.size() != size_t(kManagersTactics))
        std::abort();
    own[0]->SetName("guard");
    own[0]->AddAssignedSilently(&second);
    own[1]->SetName("strike back");
    own[1]->BorrowObject(&first);
    own[1]->BorrowObject(&second);
    TacticsManagerBase alone;
    inputs.push_back(WriteTactics({&first, &second}, {}, {managing.get(), &alone}));
    // The tactics let the groups go before the groups go.
    managing.reset();
}

void WriteExpertSeeds(std::vector<std::vector<uint8_t>>& inputs);

void WriteSeeds()
{
    if (!std::getenv("QLR_WRITE_SEEDS"))
        return;
    std::vector<std::vector<uint8_t>> inputs;
    {
        auto manager = NewManager();
        manager->NewTicket();
        inputs.push_back(Write(*manager));
        // Two objects, one static, the first aiming at the second, with a
        // stance, a behaviour, a pause and a handler.
        auto* a = new Object(1, nullptr);
        auto* b = new Object(2, nullptr);
        manager->AddObject(a);
        manager->AddObject(b);
        manager->RemoveObject(b);
        a->AddStance(new Stance, true);
        a->SetBehavior(tideai::AIManager::FindBehavior("Patrol"));
        a->Pause(250.0f);
        a->IgnoreObstacleCategory(3);
        a->GetTargeting().SetTarget(b);
        a->GetTargeting().SetHealth(0.5f);
        auto* handler = new Handler;
        manager->AddHandler(handler);
        a->SetHandler(handler);
        inputs.push_back(Write(*manager));
        // The same with two custom instances, one of an AI script class:
        // their "CSTM" blocks follow the handlers'.
        qlr::Instance plain;
        qlr::Instance* probe = AIModule()->New("Probe", true, nullptr);
        tideai::AIManager::AddCustomInstance(&plain);
        tideai::AIManager::AddCustomInstance(probe);
        inputs.push_back(Write(*manager));
        tideai::AIManager::RemoveCustomInstance(probe);
        tideai::AIManager::RemoveCustomInstance(&plain);
        probe->Delete();
        a->ReleaseReference();
        b->ReleaseReference();
    }
    {
        // Plans: one with a default action that is current and held, one
        // with a queue whose front runs, one without object or actions.
        auto* a = new Object(1, nullptr);
        auto* b = new Object(2, nullptr);
        AIPlan held(a);
        held.SetDefaultAction(std::make_unique<CountAction>(5));
        held.Append(std::make_unique<CountAction>(2));
        held.SetHold(true);
        held.SelectCurrent();
        AIPlan busy(b);
        busy.SetDefaultAction(std::make_unique<CountAction>(1));
        busy.Append(std::make_unique<CountAction>(3));
        busy.Append(std::make_unique<CountAction>(4));
        busy.Append(std::make_unique<CountAction>(0));
        busy.SelectCurrent();
        AIPlan empty(nullptr);
        inputs.push_back(WritePlans({&held, &busy, &empty}));
        inputs.push_back(WritePlans({&busy}));
        a->ReleaseReference();
        b->ReleaseReference();
    }
    WriteHandlerSeeds(inputs);
    WriteSquadSeeds(inputs);
    {
        // A plan holding the AI library's own actions: idling by default, a
        // wait, a move with waypoints, a direct move and two route
        // followings of a route of three nodes.
        auto* a = new Object(1, nullptr);
        RouteInst route(nullptr, "patrol");
        for (int i = 0; i < 3; ++i)
            route.AddNode("node", qlr::Vector3(100.0f * float(i), 0.0f, 0.0f));
        AIPlan own(a);
        own.SetDefaultAction(std::make_unique<RizirHooverAction>());
        auto move = std::make_unique<WPMoveAction>(qlr::Vector3(500.0f, 0.0f, 0.0f));
        move->AddWaypoint(qlr::Vector3(200.0f, 10.0f, 0.0f));
        own.Append(std::move(move));
        own.Append(std::make_unique<WaitAction>(250.0f));
        own.Append(std::make_unique<IWPMoveAction>(qlr::Vector3(50.0f, 0.0f, 0.0f)));
        own.Append(std::make_unique<RouteFollowAction>(&route, false, true, route.GetNode(2), route.GetNode(0)));
        own.Append(std::make_unique<IRouteFollowAction>(&route, true, false, nullptr, nullptr));
        own.Append(std::make_unique<UnitReadyAction>());
        own.SelectCurrent();
        inputs.push_back(WritePlans({&own}));
        a->ReleaseReference();
    }
    WriteTacticSeeds(inputs);
    WriteExpertSeeds(inputs);
    fuzz_seeds::WriteSeeds(inputs);
}

// The experts' script: a memory, the expert pair, a scripted and a plain
// expert class.
const char* const kExpertScript = "class Memory\n{\n}\nclass ExpertBase\n{\n}\nclass Expert\n{\n}\n"
                                  "class Probe extends Expert\n{\n int level;\n}\nclass Quiet extends ExpertBase\n{\n}\n"
                                  "class TacticBase\n{\n}\nclass Tactic\n{\n}\n";

struct ExpertScripts {
    std::string folder;
    qlr::StaticBuffer* pool = nullptr;
    qlr::IFileSystemPosix* fs = nullptr;
    qlr::QuellarScriptContext* context = nullptr;
    fuzz_setup::QuietVM quiet;
    qlr::ScriptModule* module = nullptr;

    ExpertScripts()
    {
        folder = fuzz_scratch::Make("qlr_fuzz_aisave");
        std::filesystem::create_directories(folder + "/data/scripts");
        std::ofstream(folder + "/data/scripts/AI.c") << kExpertScript;
        fs = fuzz_fs::Make(folder + "/profile", 16);
        if (!fs->Add((folder + "/data").c_str(), 1, "data", 0))
            std::abort();
        qlr::QuellarScriptContext::SetCompilerOptions(10, false);
        pool = qlr::CreateStaticBuffer(1 << 20, 0);
        context = new qlr::QuellarScriptContext(pool);
        context->SetVMErrorHandler(&quiet);
        if (!tideai::InitAIScripts(context, context, nullptr))
            std::abort();
        module = tideai::GetAIScriptModule();
        for (const char* name : {"Probe", "Quiet"})
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
        std::filesystem::remove_all(folder);
    }
};

ExpertScripts& Experts()
{
    static ExpertScripts* scripts = new ExpertScripts();
    return *scripts;
}

qlr::ScriptModule* AIModule()
{
    return Experts().module;
}

constexpr qlr::uint kSetTag = qlr::MakeTypeCode('T', 'E', 'S', 'X');

// An expert block's object: an expert of its class, of the experts' kind
// only, kept in `made`; none for any other block or class.
qlr::Instance* MakeExpert(qlr::uint type, const char* className, std::vector<qlr::Instance*>& made)
{
    if (type != Memory::kExpertTag || !className)
        return nullptr;
    qlr::ScriptModule* module = Experts().module;
    if (!dynamic_cast<ExpertClass*>(module->FindClass(className)))
        return nullptr;
    qlr::Instance* expert = module->New(className, true, nullptr);
    if (expert)
        made.push_back(expert);
    return expert;
}

// The set's block and the experts' blocks: the first set block reads into
// the set, each expert block makes an expert of its class (of the experts'
// kind only).
class ExpertSetReader : public qlr::SerializeInputAdapter, public ExpertResolver {
public:
    ExpertSetReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, ExpertSet& set)
        : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool), m_set(set)
    {
    }
    ~ExpertSetReader() override
    {
        // What the set did not take goes with the reader.
        const std::vector<ExpertBase*>& kept = m_set.GetExperts();
        for (qlr::Instance* expert : made)
            if (std::find(kept.begin(), kept.end(), expert) == kept.end())
                expert->Delete();
    }
    ExpertSetReader(const ExpertSetReader&) = delete;
    ExpertSetReader& operator=(const ExpertSetReader&) = delete;

    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == kSetTag && !m_setMade) {
            m_setMade = true;
            return &m_set;
        }
        return MakeExpert(type, className, made);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (!object)
            return;
        if (type == kSetTag)
            read = static_cast<ExpertSet*>(object)->Read(*this, *this);
        else if (type == Memory::kExpertTag)
            static_cast<qlr::Instance*>(object)->Serialize(*this);
    }

    // Only the experts made here: a reference may name any block's object.
    ExpertBase* ResolveExpert(void* object) override
    {
        for (qlr::Instance* expert : made)
            if (static_cast<void*>(expert) == object)
                return dynamic_cast<ExpertBase*>(expert);
        return nullptr;
    }

    std::vector<qlr::Instance*> made;
    bool read = false;

private:
    ExpertSet& m_set;
    bool m_setMade = false;
};

std::vector<uint8_t> WriteExpertSet(const ExpertSet& set)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    out.BeginObject(kSetTag, nullptr, &set);
    set.Write(out);
    out.EndObject();
    if (!out.Close())
        __builtin_trap();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool LoadExpertSet(const uint8_t* data, size_t size, std::vector<uint8_t>* again)
{
    ExpertSet set(Experts().module);
    qlr::MemoryBuffer buffer;
    if (size)
        buffer.Write(data, static_cast<qlr::uint>(size));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    ExpertSetReader reader(&input, pool.get(), set);
    if (!reader.IsValid() || !reader.CreateAllObjects() || !reader.RestoreAllObjects() || !reader.read)
        return false;
    const std::vector<ExpertBase*>& experts = set.GetExperts();
    const auto isExpert = [&experts](const ExpertBase* expert) {
        return std::find(experts.begin(), experts.end(), expert) != experts.end();
    };
    for (const auto* list : {&set.GetMemory().GetNeeds(), &set.GetMemory().GetSolutions()})
        for (const MemoryEntry& entry : *list)
            if (!isExpert(entry.expert))
                __builtin_trap();
    if (set.GetControllingExpert() && !isExpert(set.GetControllingExpert()))
        __builtin_trap();
    if (again)
        *again = WriteExpertSet(set);
    return true;
}

// The set's record as it was written before experts kept their last
// solution: each expert's block ends with the script instance's own.
std::vector<uint8_t> WriteOlderExpertSet(ExpertSet& set)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    out.BeginObject(kSetTag, nullptr, &set);
    set.GetMemory().Write(out);
    out.WriteFloat(set.GetLastRunTime());
    out.WriteUInt32(static_cast<qlr::uint>(set.GetExperts().size()));
    for (ExpertBase* expert : set.GetExperts()) {
        const qlr::Class* cls = expert->GetClass();
        out.BeginObject(Memory::kExpertTag, cls ? cls->GetName() : nullptr, static_cast<const qlr::Instance*>(expert));
        expert->qlr::Instance::Serialize(out);
        out.EndObject();
        out.WriteReference(Memory::kExpertTag, static_cast<const qlr::Instance*>(expert));
    }
    out.WriteReference(Memory::kExpertTag, static_cast<const qlr::Instance*>(set.GetControllingExpert()));
    out.EndObject();
    if (!out.Close())
        __builtin_trap();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// ---- experts standing alone, as the game writes those its scripts'
// globals hold: one "EXPT" block each with its class name and record.

std::vector<uint8_t> WriteLooseExperts(const std::vector<qlr::Instance*>& experts, bool older)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
    for (qlr::Instance* expert : experts) {
        const qlr::Class* cls = expert->GetClass();
        out.BeginObject(Memory::kExpertTag, cls ? cls->GetName() : nullptr, expert);
        if (older)
            expert->qlr::Instance::Serialize(out);
        else
            expert->Serialize(out);
        out.EndObject();
    }
    if (!out.Close())
        __builtin_trap();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class LooseExpertReader : public qlr::SerializeInputAdapter {
public:
    LooseExpertReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool)
    {
    }
    ~LooseExpertReader() override
    {
        for (qlr::Instance* expert : made)
            expert->Delete();
    }
    LooseExpertReader(const LooseExpertReader&) = delete;
    LooseExpertReader& operator=(const LooseExpertReader&) = delete;

    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        return MakeExpert(type, className, made);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (object && type == Memory::kExpertTag)
            static_cast<qlr::Instance*>(object)->Serialize(*this);
    }

    std::vector<qlr::Instance*> made;
};

// Reads the bytes as loose experts; the experts written again when they
// all read whole.
bool LoadLooseExperts(const uint8_t* data, size_t size, std::vector<uint8_t>* again)
{
    qlr::MemoryBuffer buffer;
    if (size)
        buffer.Write(data, static_cast<qlr::uint>(size));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    LooseExpertReader reader(&input, pool.get());
    if (!reader.IsValid() || !reader.CreateAllObjects() || !reader.RestoreAllObjects() || reader.HasReadError() ||
        reader.made.empty())
        return false;
    for (qlr::Instance* expert : reader.made)
        if (!dynamic_cast<ExpertBase*>(expert))
            __builtin_trap();
    if (again)
        *again = WriteLooseExperts(reader.made, false);
    return true;
}

void WriteExpertSeeds(std::vector<std::vector<uint8_t>>& inputs)
{
    ExpertSet set(Experts().module);
    ExpertBase* experts[3] = {};
    const char* const classes[] = {"Probe", "Probe", "Quiet"};
    for (int i = 0; i < 3; ++i) {
        experts[i] = dynamic_cast<ExpertBase*>(Experts().module->New(classes[i], true, nullptr));
        if (!experts[i] || !set.AddExpert(experts[i]))
            std::abort();
    }
    experts[0]->GetIVariable("level")->SetInt(4);
    Memory& memory = set.GetMemory();
    memory.WriteNeed(experts[0], ExpertSolution{1, 2, 3, 5});
    memory.WriteNeed(experts[1], ExpertSolution{1, 0, 0, 5});
    memory.WriteNeed(experts[2], ExpertSolution{2, 0, 0, -3});
    memory.WriteSolution(experts[1], ExpertSolution{6, 7, 8, 9});
    memory.WriteSolution(experts[0], ExpertSolution{1, 1, 1, 2});
    set.Update(300.0f);
    inputs.push_back(WriteExpertSet(set));
    inputs.push_back(WriteOlderExpertSet(set));
    // The set's experts standing alone, in both layouts: the winner of the
    // cycle above has a last solution to write.
    const std::vector<qlr::Instance*> loose(set.GetExperts().begin(), set.GetExperts().end());
    inputs.push_back(WriteLooseExperts(loose, false));
    inputs.push_back(WriteLooseExperts(loose, true));
}

// The objects' serials do not match between loads; their saved fields do.
std::vector<std::string> Fields(const tideai::AIManager& manager)
{
    std::vector<std::string> fields;
    for (const std::vector<Object*>* list : {&manager.GetDynamicObjects(), &manager.GetStaticObjects()})
        for (const Object* o : *list) {
            char text[128];
            std::snprintf(text, sizeof text, "%02x %d %a %08x %u %d", o->GetFlags(), o->GetPendingStance(),
                          double(o->GetPauseEnd()), o->GetObstacleIgnoreMask(), o->GetSavedReferences(),
                          o->GetTargeting().GetTarget() != nullptr);
            fields.push_back(text);
        }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qlr::SetLogSeamSink(&Quiet, nullptr);
        qlr::g_pStatic = qlr::CreateStaticBuffer(1 << 20, 0);
        tideai::AIStateReader::RegisterClasses();
        for (const char* name : {"CountAction", "IdleAction", "RizirHooverAction", "WaitAction", "SoldierIdleAction",
                                 "UnitSelectAction", "UnitReadyAction", "WPMoveAction", "IWPMoveAction",
                                 "RouteFollowAction", "IRouteFollowAction", kManagerWithTactics})
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
        // The AI script module first: its set-up starts the behaviours
        // afresh.
        AIModule();
        tideai::AIManager::RegisterBehavior(new Behavior);
        std::atexit([] { tideai::AIManager::ClearBehaviors(); });
        WriteSeeds();
        return true;
    }();
    (void)ready;
    if (size > (1u << 16))
        return 0;
    LoadTactics(data, size);
    std::vector<uint8_t> plans;
    if (LoadPlans(data, size, &plans)) {
        std::vector<uint8_t> twice;
        if (!LoadPlans(plans.data(), plans.size(), &twice) || twice != plans)
            __builtin_trap();
    }
    std::vector<uint8_t> experts;
    if (LoadExpertSet(data, size, &experts)) {
        std::vector<uint8_t> twice;
        if (!LoadExpertSet(experts.data(), experts.size(), &twice) || twice != experts)
            __builtin_trap();
    }
    std::vector<uint8_t> loose;
    if (LoadLooseExperts(data, size, &loose)) {
        std::vector<uint8_t> twice;
        if (!LoadLooseExperts(loose.data(), loose.size(), &twice) || twice != loose)
            __builtin_trap();
    }
    std::vector<std::string> first;
    std::vector<int> handlers;
    {
        auto manager = NewManager();
        const bool loaded = Load(data, size, *manager);
        const size_t objects = manager->GetDynamicObjects().size() + manager->GetStaticObjects().size();
        if (!loaded && (objects != 0 || !manager->GetHandlers().empty()))
            __builtin_trap();
        // Each object came from a block of the save's table of contents.
        if (objects * qlr::SerializeAdapter::TOC_ITEM_SIZE > size)
            __builtin_trap();
        for (const std::vector<Object*>* list : {&manager->GetDynamicObjects(), &manager->GetStaticObjects()})
            for (const Object* object : *list) {
                const Object* target = object->GetTargeting().GetTarget();
                if (target && !manager->IsListed(target))
                    __builtin_trap();
            }
        if (!loaded)
            return 0;
        first = Fields(*manager);
        handlers = CheckHandlers(*manager);
    }
    auto again = NewManager();
    if (!Load(data, size, *again) || Fields(*again) != first || CheckHandlers(*again) != handlers)
        __builtin_trap();
    return 0;
}
