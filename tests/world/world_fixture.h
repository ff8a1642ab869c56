// Set-up of the world tests: the engine's script context (from the script
// API fixture), a world without spatial structure that records what the
// entities ask of it, a native entity class whose entities record their
// hooks, a visual object whose instances record what they are told, and a
// save round trip for entities.
#pragma once
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "entity_reader.h"
#include "resources/qlr_vobject.h"
#include "scriptapi/scriptapi_fixture.h"
#include "world/qlr_entitysource.h"
#include "plain_world.h"

namespace qlr_test {

using namespace qlr;

// Everything the entities and the world report, in order, as "name" or
// "name:value" entries.
struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

// A run-time entity source with the keys given, each declared by a key of
// its own in a private definition (so a name may come twice, with two
// types). The keys are set when the source is first asked for.
class KeyedSource {
public:
    explicit KeyedSource(const char* name = "") : m_Def("Keyed", nullptr, false), m_Source(&m_Def, name) {}
    KeyedSource& Add(const char* key, qlr::VType type, const char* text)
    {
        m_Names.push_back(key);
        m_Texts.push_back(text);
        m_Types.push_back(type);
        return *this;
    }
    const qlr::EntitySource* Get()
    {
        if (!m_bBuilt) {
            m_bBuilt = true;
            std::vector<qlr::RTEntitySource::RTValue> values;
            qlr::uint payload = 0;
            for (size_t i = 0; i < m_Names.size(); ++i) {
                qlr::EntityDef::Key key;
                key.name = m_Names[i].c_str();
                key.type = m_Types[i];
                const qlr::uint index = m_Def.AddKey(key);
                qlr::uint size = m_Types[i] == qlr::VT_VECTOR ? 12u : 0u;
                if (m_Types[i] == qlr::VT_STRING)
                    size = (static_cast<qlr::uint>(m_Texts[i].size()) + 4) & ~3u;
                values.push_back({index, m_Texts[i].c_str(), size});
                payload += size;
            }
            m_Source.SetKeys(static_cast<qlr::uint>(values.size()), values.data(), payload);
        }
        return &m_Source;
    }

private:
    std::vector<std::string> m_Names, m_Texts;
    std::vector<qlr::VType> m_Types;
    qlr::EntityDef m_Def;
    qlr::RTEntitySource m_Source;
    bool m_bBuilt = false;
};

class RecordingInstance : public VObjectInstance {
public:
    RecordingInstance(VObject* object, VObjectOwner* owner, CallLog* log) : VObjectInstance(object, owner), m_pLog(log)
    {
    }
    void SetVisible(bool visible) override { m_pLog->Add(visible ? "SetVisible:1" : "SetVisible:0"); }
    void Update(VObjectOwner*) override { m_pLog->Add("InstanceUpdate"); }

private:
    CallLog* m_pLog;
};

class RecordingObject : public VObject {
public:
    explicit RecordingObject(CallLog* log) : m_pLog(log) {}
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override
    {
        return new RecordingInstance(this, owner, m_pLog);
    }

private:
    CallLog* m_pLog;
};

class RecordingWorld : public PlainWorld {
public:
    explicit RecordingWorld(CallLog* log) : m_pLog(log) {}
    void Link(Entity*, const AAB&) override { m_pLog->Add("Link"); }
    void Unlink(Entity*, bool freeLink) override { m_pLog->Add(freeLink ? "Unlink:free" : "Unlink"); }
    void PVSChanged() override { m_pLog->Add("PVSChanged"); }
    VObject* GetInternalObject(CStr name) override
    {
        return name.cstr() && std::string(name.cstr()) == "*0" ? internal : nullptr;
    }
    void RenderPass(Pipeline* pipeline, uint camera, const ViewFrustum*, RenderType) override
    {
        m_pLog->Add("RenderPass");
        if (nested)
            m_pLog->Add(Render(pipeline, camera) ? "nested:drawn" : "nested:refused");
    }

    VObject* internal = nullptr;
    bool nested = false;

private:
    CallLog* m_pLog;
};

// A native entity that records its hooks.
class HookEntity : public Entity {
public:
    HookEntity(const Class* cls, const EntitySource* source) : Entity(cls, source) {}
    void EOnTouch(Entity*, int extra) override { Log("EOnTouch:" + std::to_string(extra)); }
    void EOnSimulate(Entity*, float value) override { Log("EOnSimulate:" + std::to_string(value)); }
    void EOnContact(Entity*, const Contact* contact) override
    {
        seenContact = contact;
        Log("EOnContact");
    }
    void EOnEvent(Entity*, uint event, int) override { Log("EOnEvent:" + std::to_string(event)); }
    void EOnWorldProcess(Entity*, int frame) override { Log("EOnWorldProcess:" + std::to_string(frame)); }
    void Log(const std::string& call)
    {
        if (log)
            log->Add(call);
    }

    CallLog* log = nullptr;
    const Contact* seenContact = nullptr;
};

class HookClass : public EntityClass {
public:
    HookClass(ScriptModule* module, const char* name) : EntityClass(module, name, sizeof(HookEntity), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* entity = ::new (static_cast<void*>(instance)) HookEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(entity, static_cast<const EntitySource*>(data));
    }
};

// Hands every entity event on, recording it.
struct RecordingHandler : EventHandler {
    explicit RecordingHandler(CallLog* log) : m_pLog(log) {}
    int HandleEvent(const Event& event) override
    {
        const EntityEvent* e = EntityEvent::SafeCast(&event);
        if (e) {
            m_pLog->Add("handler:" + std::to_string(e->m_iEvent));
            lastExtra = e->m_Extra;
        } else {
            m_pLog->Add(std::string("handler:") + event.GetTypeName());
        }
        return 9;
    }
    std::uintptr_t lastExtra = 0;
    CallLog* m_pLog;
};

class WorldTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        hooks = new HookClass(context, "Hook");
        world = new RecordingWorld(&log);
        world->SetCurrent();
    }
    void TearDown() override
    {
        if (world) {
            world->UnloadEntities();
            world->Release();
        }
        delete hooks;
        ScriptAPITest::TearDown();
    }
    HookEntity* NewHook(const EntitySource* source = nullptr)
    {
        auto* e = static_cast<HookEntity*>(hooks->New(source));
        if (e)
            e->log = &log;
        return e;
    }

    CallLog log;
    HookClass* hooks = nullptr;
    RecordingWorld* world = nullptr;
};

// Saves entities, each as one object of the save; reading makes a fresh
// entity of the given class for each and restores it.
constexpr uint kEntityType = Entity::INSTANCE_TAG; // entities are saved as instances

inline std::vector<uchar> SaveEntities(const std::vector<Entity*>& entities, StaticBuffer* pool)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
    out.SetStaticBuffer(pool);
    const char* name = pool->AddString("Entity");
    for (Entity* e : entities) {
        out.BeginObject(kEntityType, name, e);
        e->Serialize(&out);
        out.EndObject();
    }
    out.Close();
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

} // namespace qlr_test
