// Set-up of the partitioned-world tests: a World made current over the
// engine's script context, and a native entity whose box the test sets and
// which records the frame events it receives.
#pragma once
#include <string>
#include <vector>

#include "world/qlr_world.h"
#include "world_fixture.h"

namespace qlr_test {

// Whether found is the node or leaf expected: a bound written in the
// expected one is read in found; it is put back after.
inline bool IsSameNode(const _WNode* found, const _WNode* expected)
{
    if (!found || !expected)
        return false;
    auto* written = const_cast<_WNode*>(expected);
    const float kept = written->bounds.max.z;
    written->bounds.max.z = found->bounds.max.z + 1.0f;
    const bool seen = found->bounds.max.z == written->bounds.max.z;
    written->bounds.max.z = kept;
    return seen;
}

class BoxEntity : public Entity {
public:
    BoxEntity(const Class* cls, const EntitySource* source) : Entity(cls, source) {}
    AAB GetUserBoundBox() override { return box; }
    void EOnFrame(Entity*, int) override
    {
        Log("frame");
        if (deleteOnFrame)
            Delete();
        if (spawn && !spawned) {
            spawned = static_cast<BoxEntity*>(spawn->New(nullptr));
            if (!spawned)
                return;
            spawned->log = log;
            spawned->name = name + "-late";
            spawned->SetFlags(TFL_ACTIVE);
            spawned->SetEventMask(EV_FRAME);
        }
    }
    void EOnPostFrame(Entity*, int) override { Log("postframe"); }
    void EOnTick(Entity*, int) override { Log("tick"); }
    void EOnPostSimulate(Entity*, float) override { Log("postsimulate"); }
    void EOnFlashlight(Entity* other, int) override
    {
        Log("flashlight");
        flashOther = other;
    }
    void Log(const std::string& call)
    {
        if (log)
            log->Add(name + ":" + call);
    }
    // Places the entity's box exactly (static or moving) and links it.
    void Place(const AAB& b)
    {
        box = b;
        SetFlags(TFL_USERBBOX | TFL_FORCEBBOX);
        DirtyFlags(TFL_RELINK);
        Update();
    }

    AAB box = AAB(0, 0, 0, 0, 0, 0);
    CallLog* log = nullptr;
    std::string name;
    bool deleteOnFrame = false;
    const Class* spawn = nullptr; // makes one active entity of it in its frame
    BoxEntity* spawned = nullptr;
    Entity* flashOther = nullptr;
};

class BoxClass : public EntityClass {
public:
    BoxClass(ScriptModule* module, const char* name) : EntityClass(module, name, sizeof(BoxEntity), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* entity = ::new (static_cast<void*>(instance)) BoxEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(entity, static_cast<const EntitySource*>(data));
    }
};

class BSPWorldTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        boxes = new BoxClass(context, "Box");
        world = new World();
        world->SetCurrent();
    }
    void TearDown() override
    {
        if (world) {
            world->Cleanup();
            world->Release();
        }
        delete boxes;
        ScriptAPITest::TearDown();
    }
    // A world of 8 x 8 x 8 cells of 32 units over [0, 256] on each axis.
    void Build8(uint params = 0xFFFFFF)
    {
        world->Create(CStr("test"), AAB(0, 0, 0, 256, 256, 256), Vector3(32, 32, 32), params, nullptr, 0, false);
    }
    BoxEntity* NewBox(const char* name, uint flags)
    {
        auto* e = static_cast<BoxEntity*>(boxes->New(nullptr));
        if (!e)
            return nullptr;
        e->log = &log;
        e->name = name;
        e->SetFlags(flags);
        return e;
    }
    // The leaves whose lists hold the entity.
    std::vector<uint> LeavesOf(const Entity* e) const
    {
        std::vector<uint> out;
        const BSPModel& m = world->GetModel();
        for (uint i = 0; i < m.GetNumLeafs(); ++i) {
            const MLeaf* leaf = m.GetLeaf(i);
            bool in = leaf->dynamics && leaf->dynamics->entities.Find(const_cast<Entity*>(e)) >= 0;
            in |= leaf->statics && leaf->statics->entities.Find(const_cast<Entity*>(e)) >= 0;
            if (in)
                out.push_back(i);
        }
        return out;
    }

    CallLog log;
    BoxClass* boxes = nullptr;
    World* world = nullptr;
};

} // namespace qlr_test
