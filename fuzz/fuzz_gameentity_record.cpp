// Reads arbitrary bytes as a save of game records: every stored object of
// type "INST" named "ScriptedEntity" becomes a scripted entity, any other
// "INST" a game entity, and every object of type "TEXT" a text record; each
// reads its own record. An entity whose record was read whole is
// consistent (no engine deletion mark, a finite matrix); a scripted entity
// holds no more subsidiaries than the save had bytes. A save read without
// error is saved again, read back into fresh objects and saved once more:
// the two saves are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical saves there (the seeds of tests/fuzz/gameentity_record).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/ScriptedEntity.h"
#include "ZeveDed/Entities/TextWithArgs.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kText = MakeTypeCode('T', 'E', 'X', 'T');

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    GameEntityClass* entityClass = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
    Class* scriptedClass = new EntityClassOf<game::ScriptedEntity, GameEntityClass>(
        context, "ScriptedEntity", EntityClassOf<game::ScriptedEntity, GameEntityClass>::NATIVE_SIZE, entityClass);
    Setup()
    {
        for (const char* name : {"GameEntity", "ScriptedEntity", "TextWithArgs"}) {
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
        }
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    ScriptContext::m_pCurrent = setup->context;
    BaseWorld::m_pCurrent = nullptr;
    return *setup;
}

// The objects of one save, in the order they were stored.
struct Records {
    struct Object {
        uint type;
        bool scripted;
        void* object;
    };
    std::vector<Object> objects;

    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records()
    {
        for (const Object& o : objects) {
            if (o.type == kText) {
                delete static_cast<TextWithArgs*>(o.object);
            } else {
                auto* entity = static_cast<game::GameEntity*>(o.object);
                entity->GetClass()->Delete(entity);
            }
        }
    }
    void* Make(uint type, bool scripted)
    {
        Setup& setup = TheSetup();
        void* object = nullptr;
        if (type == kText)
            object = new TextWithArgs();
        else if (type == Entity::INSTANCE_TAG)
            object = static_cast<game::GameEntity*>(
                static_cast<Entity*>((scripted ? setup.scriptedClass : setup.entityClass)->New(nullptr)));
        if (object)
            objects.push_back(Object{type, scripted, object});
        return object;
    }
    void Write(SerializeOutputAdapter& out) const
    {
        for (const Object& o : objects) {
            if (o.type == kText) {
                out.BeginObject(kText, "TextWithArgs", o.object);
                static_cast<TextWithArgs*>(o.object)->Write(out);
            } else {
                out.BeginObject(Entity::INSTANCE_TAG, o.scripted ? "ScriptedEntity" : "GameEntity",
                                static_cast<Instance*>(static_cast<game::GameEntity*>(o.object)));
                static_cast<game::GameEntity*>(o.object)->Serialize(out);
            }
            out.EndObject();
        }
    }
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Records& records, size_t size)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_records(records), m_size(size)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        const bool scripted = className && std::string(className) == "ScriptedEntity";
        void* object = m_records.Make(type, scripted);
        return type == kText ? object : static_cast<void*>(static_cast<Instance*>(static_cast<game::GameEntity*>(object)));
    }
    void RestoreObject(void* object, uint type, const char* className) override
    {
        if (!object)
            return;
        if (type == kText) {
            static_cast<TextWithArgs*>(object)->Read(*this);
            return;
        }
        auto* entity = static_cast<game::GameEntity*>(static_cast<Instance*>(object));
        const bool before = HasReadError();
        entity->Serialize(static_cast<SerializeInputAdapter&>(*this));
        if (before || HasReadError())
            return;
        const Matrix43& m = entity->IGetMatrix();
        for (const Vector3& row : m.m) {
            if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z))
                __builtin_trap();
        }
        if (entity->IsDeleted())
            __builtin_trap();
        if (className && std::string(className) == "ScriptedEntity" &&
            static_cast<game::ScriptedEntity*>(entity)->GetSubsidiaries().size() > m_size)
            __builtin_trap();
    }

private:
    Records& m_records;
    size_t m_size;
};

// Reads a save into records; false on a read error or a refused save.
bool Load(const uint8_t* data, size_t size, Records& records)
{
    return fuzzsave::LoadWhole<Reader>(data, size, records, size);
}

std::vector<uint8_t> Save(const Records& records)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        records.Write(out);
    });
}

// The canonical saves: a plain record, one with a tick-less parent link to
// another entity of the save, a scripted entity with subsidiaries, and text
// records with none and with arguments.
std::vector<std::vector<uint8_t>> CanonicalSaves()
{
    std::vector<std::vector<uint8_t>> saves;
    {
        Records r;
        auto* e = static_cast<game::GameEntity*>(r.Make(Entity::INSTANCE_TAG, false));
        e->SetOrigin(Vector3(1.0f, 2.0f, 3.0f));
        e->SetFlags(TFL_SOLID | TFL_USER1);
        saves.push_back(Save(r));
    }
    {
        Records r;
        auto* parent = static_cast<game::GameEntity*>(r.Make(Entity::INSTANCE_TAG, false));
        auto* child = static_cast<game::GameEntity*>(r.Make(Entity::INSTANCE_TAG, false));
        child->SetAngles(Vector3(10.0f, 20.0f, 0.0f));
        parent->AddChild(child, 0xFFFFFFFFu);
        saves.push_back(Save(r));
    }
    {
        Records r;
        auto* hall = static_cast<game::ScriptedEntity*>(
            static_cast<game::GameEntity*>(r.Make(Entity::INSTANCE_TAG, true)));
        for (uint id : {4u, 2u, 3u})
            hall->AddChildID(id);
        hall->DisableComplex();
        saves.push_back(Save(r));
    }
    {
        Records r;
        static const char* const args[] = {"Medusa", "3", nullptr};
        static_cast<TextWithArgs*>(r.Make(kText, false))->Set("island %s taken in %s days", args);
        static_cast<TextWithArgs*>(r.Make(kText, false))->Set("no arguments", nullptr);
        saves.push_back(Save(r));
    }
    return saves;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalSaves(), ".sav"), true);
    (void)seeded;
    TheSetup();
    std::vector<uint8_t> first;
    {
        Records records;
        if (!Load(data, size, records))
            return 0;
        first = Save(records);
    }
    if (first.empty())
        return 0;
    Records again;
    if (!Load(first.data(), first.size(), again))
        __builtin_trap(); // a save the program wrote does not read back
    const std::vector<uint8_t> second = Save(again);
    fuzzsave::TrapUnlessSame(first, second);
    return 0;
}
