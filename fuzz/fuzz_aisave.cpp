// Reads arbitrary bytes as the AI's section of a save into an AI manager
// with an object index: the manager's block and the objects' blocks. A load
// that fails hands the manager no object; one that succeeds lists no more
// objects than the save has blocks, each object's target is one of them,
// and a second load of the same bytes into a new manager gives the same
// objects. Every object is gone once the manager is.
//
// Handler blocks ride along: single-object handlers over the save's
// objects, groups holding them. A load that fails leaves the manager no
// handler; one that succeeds lists only top-level handlers, each handler
// under exactly one owner, naming only objects of the manager, and the
// second load lists as many handlers with as many objects.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/aisave).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIStanceFace.h"
#include "AILib/AIStateReader.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/SingleObjectHandler.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "fuzz_seeds.h"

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
};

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
        a->ReleaseReference();
        b->ReleaseReference();
    }
    WriteHandlerSeeds(inputs);
    fuzz_seeds::WriteSeeds(inputs);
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
        tideai::AIManager::RegisterBehavior(new Behavior);
        std::atexit([] { tideai::AIManager::ClearBehaviors(); });
        WriteSeeds();
        return true;
    }();
    (void)ready;
    if (size > (1u << 16))
        return 0;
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
