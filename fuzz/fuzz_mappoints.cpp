// The map points against outside bytes, in two forms chosen by the first
// byte:
//  - even: the rest is entity-file text, one "key value" a line, given to
//    every map point class as its source. The points bring what they read
//    into range (coordinates finite and bounded, the dock's player and arc,
//    the spawn point's formation and type); each is then saved, read into a
//    fresh point of its class and saved again: the same bytes.
//  - odd: the rest is a save of map point and building records ("INST"
//    objects named by their class). A building read whole holds a state of
//    the nine, a progress in 0..1, a finite rest pose and damage-particle
//    anchors of known definitions only. A save read without error is saved
//    again, read back into fresh objects and saved once more: the two saves
//    are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/mappoints).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_damage_particles.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/DockPoint.h"
#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/DummyPoint.h"
#include "ZeveDed/Entities/KeyPoint.h"
#include "ZeveDed/Entities/Route.h"
#include "ZeveDed/Entities/RoutePoint.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/WayPoint.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

using namespace qlr;

namespace {

// The warnings about data logged since the count was last cleared.
int g_warnings = 0;
void CountWarnings(int, const char* text, void*)
{
    if (text && std::strncmp(text, "!!! ", 4) == 0)
        ++g_warnings;
}

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

const char* const kClasses[] = {"NullObject", "DummyPoint", "DockPoint",  "SpawnPoint", "WayPoint",
                                "KeyPoint",   "RoutePoint", "Route",      "Building"};
// The map points have class objects; the building is made on its own.
constexpr int kPointClasses = 8;
constexpr int kClassCount = 9;

// The damage-particle definitions a building record may name: two of type
// 617.
constexpr std::uint32_t kParticleType = 617;

std::vector<DamageParticleDefinition> BuildingParticles()
{
    std::vector<DamageParticleDefinition> definitions;
    for (std::uint32_t id = 0; id < 2; ++id) {
        DamageParticleDefinition definition;
        definition.listId = kParticleType;
        definition.id = id;
        definition.fireParticle = 31;
        definition.zone = id == 0 ? -1 : 7;
        definitions.push_back(definition);
    }
    return definitions;
}

struct Setup {
    FuzzDamageParticles particles{kParticleType, BuildingParticles()};
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    GameEntityClass* root = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
    Class* classes[kPointClasses] = {};
    EntityDef def{CStr("MapPoint"), nullptr, false};
    template <class T> Class* Make(const char* name)
    {
        return new EntityClassOf<T, GameEntityClass>(context, name, EntityClassOf<T, GameEntityClass>::NATIVE_SIZE,
                                                     root);
    }
    Setup()
    {
        SetDamageParticleServices(&particles);
        classes[0] = Make<game::NullObject>(kClasses[0]);
        classes[1] = Make<game::DummyPoint>(kClasses[1]);
        classes[2] = Make<game::DockPoint>(kClasses[2]);
        classes[3] = Make<game::SpawnPoint>(kClasses[3]);
        classes[4] = Make<game::WayPoint>(kClasses[4]);
        classes[5] = Make<game::KeyPoint>(kClasses[5]);
        classes[6] = Make<game::RoutePoint>(kClasses[6]);
        classes[7] = Make<game::Route>(kClasses[7]);
        for (const char* name : kClasses)
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
        struct KeyOfDef {
            const char* name;
            VType type;
        };
        const KeyOfDef keys[] = {
            {"coords", VT_VECTOR},       {"angle", VT_FLOAT},          {"angle2", VT_FLOAT},
            {"angle3", VT_FLOAT},        {"flags", VT_INT},            {"Flags", VT_INT},
            {"player", VT_INT},          {"anglearc", VT_INT},         {"spawnlayer", VT_INT},
            {"style", VT_INT},           {"SpawnType", VT_INT},        {"FormationSizeX", VT_INT},
            {"FormationSizeY", VT_INT},  {"horizontalFOV", VT_FLOAT},  {"verticalFOV", VT_FLOAT},
            {"Connections", VT_STRING},  {"NextPoint", VT_STRING},     {"Utility", VT_INT},
            {"UnitFilter", VT_INT},      {"PingPong", VT_INT},         {"Capacity", VT_INT},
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

// The points of one save, in the order they were stored.
struct Points {
    struct Point {
        int cls;
        game::GameEntity* entity;
    };
    std::vector<Point> points;

    Points() = default;
    Points(const Points&) = delete;
    Points& operator=(const Points&) = delete;
    ~Points()
    {
        for (const Point& p : points) {
            if (p.cls == kPointClasses)
                delete static_cast<game::Building*>(p.entity);
            else
                p.entity->GetClass()->Delete(p.entity);
        }
    }
    game::GameEntity* Make(int cls, const EntitySource* source)
    {
        if (cls < 0 || cls >= kClassCount)
            return nullptr;
        game::GameEntity* entity = nullptr;
        if (cls == kPointClasses)
            entity = new game::Building(nullptr, nullptr);
        else
            entity = static_cast<game::GameEntity*>(static_cast<Entity*>(TheSetup().classes[cls]->New(source)));
        if (entity)
            points.push_back(Point{cls, entity});
        return entity;
    }
    void Write(SerializeOutputAdapter& out) const
    {
        for (const Point& p : points) {
            out.BeginObject(Entity::INSTANCE_TAG, kClasses[p.cls], static_cast<Instance*>(p.entity));
            p.entity->Serialize(out);
            out.EndObject();
        }
    }
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Points& points)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_points(points)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::GameEntity* entity = m_points.Make(ClassIndex(className), nullptr);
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
        if (entity->IsDeleted())
            __builtin_trap();
        if (auto* building = dynamic_cast<game::Building*>(entity)) {
            const Vector3& angles = building->GetRestAngles();
            const Vector3& at = building->GetRestPosition();
            if (building->GetState() > game::Building::Collapsing || !(building->GetProgress() >= 0.0f) ||
                !(building->GetProgress() <= 1.0f) || !std::isfinite(angles.x + angles.y + angles.z) ||
                !std::isfinite(at.x + at.y + at.z))
                __builtin_trap();
            for (const auto& anchor : building->GetDamageParticleAnchors())
                if (anchor->GetDefinition().listId != kParticleType || anchor->GetDefinition().id > 1 ||
                    anchor->HasParticle())
                    __builtin_trap();
        }
    }

private:
    Points& m_points;
};

bool Load(const uint8_t* data, size_t size, Points& points)
{
    return fuzzsave::LoadWhole<Reader>(data, size, points);
}

std::vector<uint8_t> Save(const Points& points)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        points.Write(out);
    });
}

// Saved, read back and saved again: the two saves must be the same bytes.
void CheckResave(const std::vector<uint8_t>& first)
{
    if (first.empty())
        return;
    Points again;
    if (!Load(first.data(), first.size(), again))
        __builtin_trap(); // a save the program wrote does not read back
    const std::vector<uint8_t> second = Save(again);
    fuzzsave::TrapUnlessSame(first, second);
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What every point holds after reading any source.
void CheckPoint(int cls, game::GameEntity* entity)
{
    const Vector3& at = entity->GetOrigin();
    if (!Finite(at))
        __builtin_trap();
    const float limit = game::NullObject::CoordLimit + game::KeyPoint::Lift;
    if (std::fabs(at.x) > limit || std::fabs(at.y) > limit || std::fabs(at.z) > limit)
        __builtin_trap();
    if (cls == 2) {
        auto* dock = static_cast<game::DockPoint*>(entity);
        const float arc = dock->GetApproachArc();
        if (dock->GetDockPlayer() < 0 || dock->GetDockPlayer() > game::DockPoint::MaxPlayerIndex + 1 ||
            !(arc >= 0.52f && arc <= 2.62f) || at.z != 0.0f)
            __builtin_trap();
    }
    if (cls == 3) {
        auto* spawn = static_cast<game::SpawnPoint*>(entity);
        if (spawn->GetSpawnType() < 0 || spawn->GetSpawnType() > 3 || spawn->GetFormationWidth() < 1 ||
            spawn->GetFormationDepth() < 1)
            __builtin_trap();
        Vector3 box;
        for (int index : {0, 1, 7, 1 << 20})
            if (!Finite(spawn->GetFormationPosition(index, box)))
                __builtin_trap();
    }
    if (cls == 5) {
        Entity* found[4] = {};
        if (static_cast<game::KeyPoint*>(entity)->CollectNeighbors(found, 4) > 4)
            __builtin_trap();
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
    RWEntitySource source(&setup.def, CStr("Point"));
    if (!source.SetKeys(static_cast<uint>(words.size() / 2), words.data()))
        return;
    for (int cls = 0; cls < kPointClasses; ++cls) {
        std::vector<uint8_t> saved;
        {
            Points points;
            g_warnings = 0;
            game::GameEntity* entity = points.Make(cls, &source);
            if (!entity)
                continue;
            // At most one warning for each key.
            if (g_warnings > int(words.size() / 2))
                __builtin_trap();
            CheckPoint(cls, entity);
            saved = Save(points);
        }
        // The engine's transient update flag is saved as it stands: the
        // bytes settle after one reading.
        std::vector<uint8_t> settled;
        {
            Points read;
            if (!Load(saved.data(), saved.size(), read))
                __builtin_trap();
            settled = Save(read);
        }
        CheckResave(settled);
    }
}

void FuzzSave(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        Points points;
        if (!Load(data, size, points))
            return;
        first = Save(points);
    }
    CheckResave(first);
}


std::vector<uint8_t> Tagged(uint8_t mode, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out{mode};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> TextInput(const char* text)
{
    std::vector<uint8_t> out{0};
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

// The canonical inputs: sources for the points, and a save of each kind
// of point record.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(TextInput("coords 10 20 5\nangle 90\nplayer 2\nanglearc 10\nflags 1\n"));
    inputs.push_back(TextInput("style 42\nSpawnType 2\nFormationSizeX 4\nFormationSizeY 0\nspawnlayer 3\n"));
    inputs.push_back(TextInput("Connections A;B;C\nFlags 6\nhorizontalFOV 60\nverticalFOV 30\n"));
    inputs.push_back(TextInput("NextPoint Far\nUtility 2\nUnitFilter 4\nPingPong 1\nCapacity 6\n"));
    inputs.push_back(TextInput("coords nan 1e30 -inf\nplayer 99\nanglearc 500\nSpawnType 9\n"));
    Setup& setup = TheSetup();
    RWEntitySource source(&setup.def, CStr("Seed"));
    const char* const keys[] = {"coords", "1 2 3", "flags", "1", "NextPoint", "Next", "Utility", "3",
                                "horizontalFOV", "45", "Capacity", "2"};
    source.SetKeys(6, keys);
    Points points;
    for (int cls = 0; cls < kPointClasses; ++cls)
        points.Make(cls, &source);
    inputs.push_back(Tagged(1, Save(points)));
    // Buildings: one standing, one a ruin growing at a third of its stage.
    Points buildings;
    buildings.Make(kPointClasses, nullptr);
    auto* growing = static_cast<game::Building*>(buildings.Make(kPointClasses, nullptr));
    growing->SetOrigin(Vector3(100.0f, 200.0f, 50.0f));
    growing->SetRestPose(growing->IGetMatrix());
    growing->ApplyState(game::Building::Growing, true);
    inputs.push_back(Tagged(1, Save(buildings)));
    // A standing building with both damage-particle anchors.
    Points holder;
    game::GameEntity* anchored = holder.Make(kPointClasses, nullptr);
    inputs.push_back(Tagged(1, fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "Building", static_cast<Instance*>(anchored));
        out.WriteUInt8(game::Building::Standing);
        out.WriteUInt32(0xFFFFFFFFu);
        out.WriteUInt32(0);
        out.WriteFloat(0.0f);
        out.WriteVector3(Vector3(0.0f, 0.0f, 0.0f));
        out.WriteVector3(Vector3(100.0f, 200.0f, 50.0f));
        static_cast<game::Building*>(anchored)->game::InteractiveEntity::Serialize(out);
        out.WriteUInt8(255);
        out.WriteReference(Entity::INSTANCE_TAG, nullptr);
        out.WriteBool(false);
        out.WriteUInt8(2);
        for (std::uint32_t id = 0; id < 2; ++id) {
            out.WriteUInt32(kParticleType);
            out.WriteUInt32(id);
            out.WriteUInt32(game::DamageParticleAnchor::NoIndex);
            out.WriteUInt32(game::DamageParticleAnchor::NoIndex);
            out.WriteReference(Entity::INSTANCE_TAG, nullptr);
        }
        out.EndObject();
    })));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSeamSink(&CountWarnings, nullptr, nullptr), true);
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
