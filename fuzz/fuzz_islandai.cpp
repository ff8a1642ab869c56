// The island AI's entities against outside bytes, in two forms chosen by
// the first byte:
//  - even: the rest is entity-file text, one "key value" a line, given to
//    the trigger, the group entity and the tactic binding as their source.
//    What they read is brought into range (a trigger's sizes above 0 and
//    finite, its time resolution 0 to 3, its shape 0 or 1, its place
//    finite); the volume test answers for any point without dividing by
//    zero. Each is then saved, read into a fresh entity of its class and
//    saved again: the same bytes.
//  - odd: the rest is a save of their records ("INST" objects named by
//    their class). A save read without error is saved again, read back into
//    fresh entities and saved once more: the two saves are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/islandai).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/IslandTacticBinding.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

// The trigger and group classes of the island AI; the island AI and its
// tactics come after them.
const char* const kClasses[] = {"Trigger", "GroupEntity", "IslandTacticBinding"};
constexpr int kClassCount = 3;

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    GameEntityClass* root = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
    Class* classes[kClassCount] = {};
    EntityDef def{CStr("IslandAIEntity"), nullptr, false};
    template <class T> Class* Make(const char* name)
    {
        return new EntityClassOf<T, GameEntityClass>(context, name, EntityClassOf<T, GameEntityClass>::NATIVE_SIZE,
                                                     root);
    }
    Setup()
    {
        classes[0] = Make<game::Trigger>(kClasses[0]);
        classes[1] = Make<game::GroupEntity>(kClasses[1]);
        classes[2] = Make<game::IslandTacticBinding>(kClasses[2]);
        for (const char* name : kClasses)
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
        struct KeyOfDef {
            const char* name;
            VType type;
        };
        const KeyOfDef keys[] = {
            {"coords", VT_VECTOR},      {"angle", VT_FLOAT},        {"angle2", VT_FLOAT},
            {"angle3", VT_FLOAT},       {"spawnlayer", VT_INT},     {"Interior", VT_INT},
            {"Type", VT_INT},           {"A", VT_FLOAT},            {"B", VT_FLOAT},
            {"Height", VT_FLOAT},       {"TestFromBase", VT_INT},   {"Filter", VT_INT},
            {"PlayerFilter", VT_INT},   {"TimeResolution", VT_INT}, {"Members", VT_STRING},
        };
        for (const KeyOfDef& k : keys) {
            EntityDef::Key key;
            key.name = k.name;
            key.type = k.type;
            def.AddKey(key);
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

int ClassIndex(const char* name)
{
    for (int i = 0; i < kClassCount; ++i)
        if (name && std::strcmp(name, kClasses[i]) == 0)
            return i;
    return -1;
}

// The entities of one save, in the order they were stored.
struct Entities {
    struct Made {
        int cls;
        game::GameEntity* entity;
    };
    std::vector<Made> made;

    Entities() = default;
    Entities(const Entities&) = delete;
    Entities& operator=(const Entities&) = delete;
    ~Entities()
    {
        for (const Made& m : made)
            m.entity->GetClass()->Delete(m.entity);
    }
    game::GameEntity* Make(int cls, const EntitySource* source)
    {
        if (cls < 0 || cls >= kClassCount)
            return nullptr;
        auto* entity = static_cast<game::GameEntity*>(static_cast<Entity*>(TheSetup().classes[cls]->New(source)));
        if (entity)
            made.push_back(Made{cls, entity});
        return entity;
    }
    void Write(SerializeOutputAdapter& out) const
    {
        for (const Made& m : made) {
            out.BeginObject(Entity::INSTANCE_TAG, kClasses[m.cls], static_cast<Instance*>(m.entity));
            m.entity->Serialize(out);
            out.EndObject();
        }
    }
};

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What a trigger holds after any source or record.
void CheckTrigger(game::Trigger& trigger)
{
    if (!(trigger.GetSizeA() > 0.0f) || !(trigger.GetSizeB() > 0.0f) || !std::isfinite(trigger.GetSizeA()) ||
        !std::isfinite(trigger.GetSizeB()) || !std::isfinite(trigger.GetHeight()))
        __builtin_trap();
    if (trigger.GetTimeResolution() < 0 || trigger.GetTimeResolution() > 3 ||
        (trigger.GetShape() != 0 && trigger.GetShape() != 1))
        __builtin_trap();
    if (!Finite(trigger.GetOrigin()))
        __builtin_trap();
    // The centre of a volume without a height limit is inside it.
    if (trigger.GetHeight() <= 0.0f && !trigger.Inside(trigger.GetOrigin()))
        __builtin_trap();
    const Vector3& at = trigger.GetOrigin();
    for (const Vector3& offset : {Vector3(1.0e6f, 0.0f, 0.0f), Vector3(0.0f, -3.0f, 0.0f), Vector3(7.0f, 7.0f, -900.0f)})
        (void)trigger.Inside(at + offset);
}

void CheckEntity(game::GameEntity* entity)
{
    if (auto* trigger = dynamic_cast<game::Trigger*>(entity))
        CheckTrigger(*trigger);
    if (auto* group = dynamic_cast<game::GroupEntity*>(entity)) {
        // No AI manager here: no squad, and every native answers nothing.
        if (group->GetSquad() || group->GetNumMembers() != 0 || group->BuildSquad(-1))
            __builtin_trap();
        (void)group->FindMembers();
    }
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Entities& entities)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_entities(entities)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::GameEntity* entity = m_entities.Make(ClassIndex(className), nullptr);
        return entity ? static_cast<void*>(static_cast<Instance*>(entity)) : nullptr;
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        auto* entity = static_cast<game::GameEntity*>(static_cast<Instance*>(object));
        const bool before = HasReadError();
        entity->Serialize(static_cast<SerializeInputAdapter&>(*this));
        if (before || HasReadError())
            return;
        CheckEntity(entity);
    }

private:
    Entities& m_entities;
};

bool Load(const uint8_t* data, size_t size, Entities& entities)
{
    return fuzzsave::LoadWhole<Reader>(data, size, entities);
}

std::vector<uint8_t> Save(const Entities& entities)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) { entities.Write(out); });
}

// Saved, read back and saved again: the two saves must be the same bytes.
void CheckResave(const std::vector<uint8_t>& first)
{
    if (first.empty())
        return;
    Entities again;
    if (!Load(first.data(), first.size(), again))
        __builtin_trap(); // a save the program wrote does not read back
    fuzzsave::TrapUnlessSame(first, Save(again));
}

// The trigger's and the group's half of the keys: each class made from the
// source, checked, saved and read back.
void FuzzTriggerAndGroupKeys(const EntitySource& source)
{
    for (int cls = 0; cls < kClassCount; ++cls) {
        std::vector<uint8_t> saved;
        {
            Entities entities;
            game::GameEntity* entity = entities.Make(cls, &source);
            if (!entity)
                continue;
            CheckEntity(entity);
            saved = Save(entities);
        }
        std::vector<uint8_t> settled;
        {
            Entities read;
            if (!Load(saved.data(), saved.size(), read))
                __builtin_trap();
            settled = Save(read);
        }
        CheckResave(settled);
    }
}

void FuzzKeys(const uint8_t* data, size_t size)
{
    // One "key value" a line.
    std::vector<std::string> pairs;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size() && pairs.size() < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find('\0') == std::string::npos) {
            pairs.push_back(line.substr(0, space));
            pairs.push_back(line.substr(space + 1));
        }
        start = end + 1;
    }
    std::vector<const char*> words;
    for (const std::string& p : pairs)
        words.push_back(p.c_str());
    Setup& setup = TheSetup();
    RWEntitySource source(&setup.def, CStr("IslandAI"));
    if (!source.SetKeys(static_cast<uint>(words.size() / 2), words.data()))
        return;
    FuzzTriggerAndGroupKeys(source);
}

void FuzzSave(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        Entities entities;
        if (!Load(data, size, entities))
            return;
        first = Save(entities);
    }
    CheckResave(first);
}

std::vector<uint8_t> TextInput(const char* text)
{
    std::vector<uint8_t> out{0};
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

// The canonical inputs: sources of each kind, with sizes and periods out of
// range, and a save of each record.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(TextInput("coords 100 200 50\nType 1\nA 640\nB 320\nHeight 100\nTestFromBase 1\n"));
    inputs.push_back(TextInput("angle 90\nFilter 63\nPlayerFilter -2\nTimeResolution 1\nInterior 1\n"));
    inputs.push_back(TextInput("A 0\nB -5\nTimeResolution 9\nHeight nan\nType 7\n"));
    inputs.push_back(TextInput("Members Alpha;Beta;Gamma;\ncoords 10 20 30\n"));
    inputs.push_back(TextInput("coords nan 1e30 -inf\nMembers ;;\nA inf\n"));
    Setup& setup = TheSetup();
    RWEntitySource source(&setup.def, CStr("Seed"));
    const char* const keys[] = {"coords", "1 2 3", "A", "300", "Members", "A;B;", "Type", "1", "angle", "45"};
    source.SetKeys(5, keys);
    Entities entities;
    for (int cls = 0; cls < kClassCount; ++cls)
        entities.Make(cls, &source);
    inputs.push_back(fuzzsave::WithMode(1, Save(entities)));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSeamSink([](int, const char*, void*) {}, nullptr, nullptr), true);
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs(), ".bin"), true);
    (void)quiet;
    (void)seeded;
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        FuzzKeys(data + 1, size - 1);
    else
        FuzzSave(data + 1, size - 1);
    return 0;
}
