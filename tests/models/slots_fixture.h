// Set-up of the slot tests: the three-node model of instance_save.h loaded,
// a native entity class that counts end events, an action handler that
// notes the hooks it is asked to carry out (and may run a step of the
// test's own), and animations built in code from keys by bone name.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "models/instance_save.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/xob6_fixture.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr_test {

// Links hook k of any info to action k and notes each action it handles,
// with the slot frame the test asks it to read.
class NotingHandler : public AnimActionHandler {
public:
    NotingHandler() : AnimActionHandler("noting") {}
    bool LinkActions(Entity*, const AnimInfo* info, uint* actions) override
    {
        for (uint k = 0; info && k < info->GetAnimHooks().Count(); ++k)
            actions[k] = k;
        return true;
    }
    bool HandleAction(Entity* entity, uint action, const AnimHook&) override
    {
        handled.push_back(action);
        if (step)
            step(entity, action);
        return true;
    }
    std::vector<uint> handled;
    std::function<void(Entity*, uint)> step;
};

// An entity that counts the end events it receives.
class ActorEntity : public Entity {
public:
    ActorEntity(const Class* cls, const EntitySource* source) : Entity(cls, source) {}
    void EOnAnimEnd(Entity*, int slot) override
    {
        ++ends;
        endSlot = slot;
    }
    int ends = 0;
    int endSlot = -1;
};

class ActorClass : public EntityClass {
public:
    ActorClass(ScriptModule* module, const char* name) : EntityClass(module, name, sizeof(ActorEntity), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* entity = ::new (static_cast<void*>(instance)) ActorEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(entity, static_cast<const EntitySource*>(data));
    }
};

class SlotsTest : public Xob6Test {
protected:
    void SetUp() override
    {
        Xob6Test::SetUp();
        BaseWorld::m_pCurrent = nullptr;
        ASSERT_TRUE(Load(xob6::Write(instance_save::SlotModel()))) << LogText();
        actors = new ActorClass(context, "Actor");
        system->AddActionHandler(&handler);
        instance = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
        const Skeleton& s = object->GetSkeleton();
        layer = static_cast<uint>(s.ExternNodeIndex(0));
        spine = static_cast<uint>(s.ExternNodeIndex(1));
        head = static_cast<uint>(s.ExternNodeIndex(2));
    }
    void TearDown() override
    {
        for (Entity* e : entities) {
            if (e->GetInstance() == instance)
                instance = nullptr;
            e->SetObject(nullptr, nullptr);
        }
        if (instance)
            instance->Destroy();
        for (Animation* a : animations)
            a->Release();
        for (Entity* e : entities)
            e->Delete();
        system->RemoveActionHandler(&handler);
        delete actors;
        Xob6Test::TearDown();
    }

    struct Track {
        const char* bone;
        std::vector<std::pair<uint, QKey>> keys;
    };
    // An animation of the tracks (the fixture's reference); its frame count
    // is its last key's frame.
    Animation* Make(std::initializer_list<Track> tracks)
    {
        AnimationSource source;
        for (const Track& t : tracks) {
            AnimChannelSource* channel = source.AddChannel(t.bone);
            for (const auto& [frame, key] : t.keys)
                channel->AddKeyframe(key, frame);
        }
        auto* a = new Animation();
        EXPECT_TRUE(a->Build(&source));
        animations.push_back(a);
        return a;
    }
    static QKey At(float x, float y, float z)
    {
        QKey k;
        k.SetIdentity();
        k.translation = Vector3(x, y, z);
        return k;
    }
    // A turn about the Y axis whose heading is h degrees.
    static QKey Heading(float h, float x = 0.0f)
    {
        const double theta = (90.0 - h) * 3.14159265358979 / 180.0;
        QKey k;
        k.rotation = Quaternion(0.0f, static_cast<float>(std::sin(theta / 2)), 0.0f,
                                static_cast<float>(std::cos(theta / 2)));
        k.translation = Vector3(x, 0, 0);
        return k;
    }
    // An entity showing the model; its instance becomes the fixture's.
    ActorEntity* Spawn()
    {
        auto* e = static_cast<ActorEntity*>(actors->New(nullptr));
        if (!e || !e->SetObject(object, ""))
            return nullptr;
        bool owned = false;
        for (Entity* other : entities)
            owned = owned || other->GetInstance() == instance;
        if (instance && !owned)
            instance->Destroy();
        entities.push_back(e);
        instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
        return e;
    }
    const QKey& Key(uint node) const { return instance->GetNodeTargets()[node].key; }
    int Bump(Entity* e, float dt, AnimMovement* m = nullptr)
    {
        return object->GetSkeleton().BumpAnim(e, instance, dt, 0, m);
    }

    MeshObjectAnimatedInstance* instance = nullptr;
    ActorClass* actors = nullptr;
    NotingHandler handler;
    std::vector<Animation*> animations;
    std::vector<Entity*> entities;
    uint layer = 0, spine = 0, head = 0;
};

} // namespace qlr_test
