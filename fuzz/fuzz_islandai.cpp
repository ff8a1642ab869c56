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
// The even form's keys are also the source of an island AI named "Isle"
// and of each island tactic class in turn, named "Tac", in a plain world
// that also holds two spawn points ("Spawn1" of type 1, "Spawn3" of type
// 3); the AI scripts' tactic classes note the values the native side hands
// them. Each tactic is linked to the island AI, runs its post-init step
// (through the island AI's post-init of its children too), two ticks, and
// is deactivated with the island AI. The entities stand 1600 above the
// authored point, the limits and the missing power handed on stay within
// their bounds, and nothing is spawned for a tactic without power to miss.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/islandai).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_filesystem.h"
#include "fuzz_saved_object.h"
#include "fuzz_scratch.h"
#include "fuzz_seeds.h"
#include "script_setup.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/IslandAI/AmbushBehavior.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "ZeveDed/IslandAI/IslandTacticBinding.h"
#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"
#include "ZeveDed/IslandAI/StrikeBackBehavior.h"
#include "ZeveDed/IslandAI/TacticUnitSpawner.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/plain_world.h"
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
            // The keys of the island AI and its tactics.
            {"Counts", VT_VECTOR},      {"ChildTactics", VT_STRING}, {"Parent", VT_STRING},
            {"Support", VT_STRING},     {"RelEnts", VT_STRING},     {"Reinf", VT_STRING},
            {"Bindings", VT_STRING},    {"Guarded", VT_STRING},     {"Routes", VT_STRING},
            {"Activators", VT_STRING},  {"TotalPower", VT_INT},     {"BackupPower", VT_INT},
            {"UnitTypes", VT_INT},      {"PrimaryAttackType", VT_INT}, {"Priority", VT_INT},
            {"ReturnToBase", VT_INT},   {"Strike", VT_INT},         {"SpawnType", VT_INT},
            {"style", VT_INT},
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

// ---------------------------------------------------------------------------
// The island AI, its tactics and their behaviours

std::vector<uint8_t> TextInput(const char* text);


// The tactics note the largest magnitude of every int they are handed and
// how many calls they heard.
const char* const kAIScript = "class TacticBase\n{\n}\nclass Tactic\n{\n}\n"
                              "class TacticsManagerBase\n{\n}\nclass TacticsManager\n{\n}\n"
                              "class IslandTacticsManager extends TacticsManager\n{\n}\n"
                              "int largest;\nint heard;\n"
                              "void Note(int v)\n{\n if (v < 0)\n  v = -v;\n if (v > largest)\n  largest = v;\n"
                              " heard = heard + 1;\n}\n"
                              "class FuzzTactic extends Tactic\n{\n"
                              " int Validate()\n {\n  return 1;\n }\n"
                              " void SetBasePriority(int v)\n {\n  heard = heard + 1;\n }\n"
                              " void SetReturnToBaseFlag(int v)\n {\n  heard = heard + 1;\n }\n"
                              " void SetOriginalPower(int v)\n {\n  heard = heard + 1;\n }\n"
                              " void SetFlags(int v)\n {\n  heard = heard + 1;\n }\n"
                              " void SetLimits(int x, int y, int z)\n {\n  Note(x);\n  Note(y);\n  Note(z);\n }\n"
                              "}\n"
                              "class GuardTactic extends FuzzTactic\n{\n}\n"
                              "class AmbushTactic extends FuzzTactic\n{\n}\n"
                              "class ReinforcementsTactic extends FuzzTactic\n{\n}\n"
                              "class StrikeBackTactic extends FuzzTactic\n{\n}\n";

const char* const kTacticClasses[] = {"IslandTactic", "GuardBehavior", "AmbushBehavior", "ReinforcementsBehavior",
                                      "StrikeBackBehavior"};
constexpr int kTacticCount = 5;

// Every request must ask for a missing power within the bounds.
class CheckingSpawner : public game::TacticUnitSpawner {
public:
    int SpawnTacticUnits(const Request& request, game::IslandTactic& tactic) override
    {
        if (request.missingPower < 0 || request.missingPower > game::IslandTactic::Limit ||
            tactic.GetTotalPower() <= 0)
            __builtin_trap();
        std::size_t points = 0;
        for (const auto& list : request.points)
            points += list.size();
        if (points == 0)
            __builtin_trap();
        ++asked;
        return 0;
    }
    int asked = 0;
};

std::string& Folder()
{
    static std::string folder;
    return folder;
}

struct IslandSetup {
    StaticBuffer* pool = nullptr;
    IFileSystemPosix* fs = nullptr;
    QuellarScriptContext* context = nullptr;
    fuzz_setup::QuietVM quiet;
    GameEntityClass* root = nullptr;
    Class* island = nullptr;
    Class* spawnPoint = nullptr;
    Class* tactics[kTacticCount] = {};
    EntityDef def{CStr("IslandFuzz"), nullptr, false};
    CheckingSpawner spawner;

    template <class T> Class* Make(const char* name)
    {
        return new EntityClassOf<T, GameEntityClass>(context, name, EntityClassOf<T, GameEntityClass>::NATIVE_SIZE,
                                                     root);
    }
    IslandSetup()
    {
        SetLogSeamSink(&fuzz_setup::DropLog, nullptr);
        Folder() = fuzz_scratch::Make("qlr_fuzz_islandai");
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        std::filesystem::create_directories(Folder() + "/data/scripts");
        std::ofstream(Folder() + "/data/scripts/AI.c") << kAIScript;
        fs = fuzz_fs::Make(Folder() + "/profile", 16);
        if (!fs->Add((Folder() + "/data").c_str(), 1, "data", 0))
            std::abort();
        QuellarScriptContext::SetCompilerOptions(10, false);
        pool = CreateStaticBuffer(1 << 20, 0);
        context = new QuellarScriptContext(pool);
        context->SetVMErrorHandler(&quiet);
        // The script is the program's own: a failed set-up is its fault.
        if (!tideai::InitAIScripts(context, context, nullptr))
            std::abort();
        root = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
        island = Make<game::IslandAI>("IslandAI");
        spawnPoint = Make<game::SpawnPoint>("SpawnPoint");
        tactics[0] = Make<game::IslandTactic>(kTacticClasses[0]);
        tactics[1] = Make<game::GuardBehavior>(kTacticClasses[1]);
        tactics[2] = Make<game::AmbushBehavior>(kTacticClasses[2]);
        tactics[3] = Make<game::ReinforcementsBehavior>(kTacticClasses[3]);
        tactics[4] = Make<game::StrikeBackBehavior>(kTacticClasses[4]);
        struct KeyOfDef {
            const char* name;
            VType type;
        };
        const KeyOfDef keys[] = {
            {"coords", VT_VECTOR},        {"Counts", VT_VECTOR},       {"angle", VT_FLOAT},
            {"ChildTactics", VT_STRING},  {"Parent", VT_STRING},       {"Support", VT_STRING},
            {"RelEnts", VT_STRING},       {"Reinf", VT_STRING},        {"Bindings", VT_STRING},
            {"Guarded", VT_STRING},       {"Routes", VT_STRING},       {"Activators", VT_STRING},
            {"TotalPower", VT_INT},       {"BackupPower", VT_INT},     {"UnitTypes", VT_INT},
            {"PrimaryAttackType", VT_INT}, {"Priority", VT_INT},       {"ReturnToBase", VT_INT},
            {"Strike", VT_INT},           {"SpawnType", VT_INT},       {"style", VT_INT},
            // The keys of the triggers, group entities and bindings.
            {"angle2", VT_FLOAT},         {"angle3", VT_FLOAT},        {"spawnlayer", VT_INT},
            {"Interior", VT_INT},         {"Type", VT_INT},            {"A", VT_FLOAT},
            {"B", VT_FLOAT},              {"Height", VT_FLOAT},        {"TestFromBase", VT_INT},
            {"Filter", VT_INT},           {"PlayerFilter", VT_INT},    {"TimeResolution", VT_INT},
            {"Members", VT_STRING},
        };
        for (const KeyOfDef& k : keys) {
            EntityDef::Key key;
            key.name = k.name;
            key.type = k.type;
            def.AddKey(key);
        }
        game::TacticUnitSpawner::Choose(&spawner);
    }
};

IslandSetup& TheIslandSetup()
{
    static IslandSetup* setup = new IslandSetup();
    ScriptContext::m_pCurrent = setup->context;
    return *setup;
}

Variable* AIGlobal(const char* name)
{
    return tideai::GetAIScriptModule()->GetVariable(name);
}

// The entities of one run, deleted through their classes.
struct MadeIsland {
    std::vector<game::GameEntity*> entities;
    MadeIsland() = default;
    MadeIsland(const MadeIsland&) = delete;
    MadeIsland& operator=(const MadeIsland&) = delete;
    ~MadeIsland()
    {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it)
            (*it)->GetClass()->Delete(*it);
    }
    template <class T> T* Make(Class* cls, const EntitySource* source)
    {
        auto* entity = static_cast<game::GameEntity*>(static_cast<Entity*>(cls->New(source)));
        if (entity)
            entities.push_back(entity);
        return dynamic_cast<T*>(entity);
    }
};

// An entity of the island AI stands 1600 above the authored point (brought
// into range).
void CheckPlace(const game::GameEntity* entity, const EntitySource& source)
{
    const Vector3& at = entity->GetOrigin();
    if (!Finite(at))
        __builtin_trap();
    const float limit = game::NullObject::CoordLimit;
    if (std::fabs(at.x) > limit || std::fabs(at.y) > limit || std::fabs(at.z - 1600.0f) > limit)
        __builtin_trap();
    const Vector3 authored = source.GetVectorDef(CStr("coords"), Vector3(0.0f, 0.0f, 0.0f));
    if (Finite(authored) && std::fabs(authored.z) <= limit && at.z != authored.z + 1600.0f)
        __builtin_trap();
}

// The island AI and each tactic class over the keys (key, value, ...).
void FuzzIslandAIKeys(const std::vector<const char*>& words)
{
    IslandSetup& setup = TheIslandSetup();
    RWEntitySource isleSource(&setup.def, CStr("Isle"));
    RWEntitySource tacticSource(&setup.def, CStr("Tac"));
    if (!isleSource.SetKeys(static_cast<uint>(words.size() / 2), words.data()) ||
        !tacticSource.SetKeys(static_cast<uint>(words.size() / 2), words.data()))
        return;
    const char* const spawnKeys[2][4] = {{"SpawnType", "1", "style", "3"}, {"SpawnType", "3", "style", "5"}};
    RWEntitySource spawn1(&setup.def, CStr("Spawn1"));
    RWEntitySource spawn3(&setup.def, CStr("Spawn3"));
    spawn1.SetKeys(2, spawnKeys[0]);
    spawn3.SetKeys(2, spawnKeys[1]);
    for (int cls = 0; cls < kTacticCount; ++cls) {
        PlainWorld world;
        BaseWorld::m_pCurrent = &world;
        {
            MadeIsland made;
            made.Make<game::SpawnPoint>(setup.spawnPoint, &spawn1);
            made.Make<game::SpawnPoint>(setup.spawnPoint, &spawn3);
            auto* isle = made.Make<game::IslandAI>(setup.island, &isleSource);
            AIGlobal("largest")->value.i = 0;
            AIGlobal("heard")->value.i = 0;
            auto* tactic = made.Make<game::IslandTactic>(setup.tactics[cls], &tacticSource);
            if (!isle || !tactic)
                __builtin_trap();
            CheckPlace(isle, isleSource);
            CheckPlace(tactic, tacticSource);
            // A behaviour's tactic hears its keys; a plain one has none.
            if ((cls == 0) != (tactic->GetTactic() == nullptr) || (cls != 0 && AIGlobal("heard")->value.i < 3))
                __builtin_trap();
            if (AIGlobal("largest")->value.i > game::IslandTactic::Limit)
                __builtin_trap();
            const int asked = setup.spawner.asked;
            tactic->Link(*isle);
            tactic->PostInit();
            isle->PostInitChildren();
            if (tactic->GetTotalPower() <= 0 && setup.spawner.asked != asked)
                __builtin_trap();
            tactic->EOnTick(nullptr, 0);
            tactic->EOnTick(nullptr, 0);
            isle->Deactivate();
            tactic->Deactivate();
            if (tactic->GetTactic() || tactic->GetRandomizer() || isle->GetTacticsManager())
                __builtin_trap();
        }
        BaseWorld::m_pCurrent = nullptr;
    }
}

// The island AI half's canonical sources.
void AddIslandInputs(std::vector<std::vector<uint8_t>>& inputs)
{
    inputs.push_back(TextInput("coords 10 20 5\nChildTactics Tac;Isle;Spawn1\nParent Isle\n"
                               "Bindings Spawn1;Spawn3;Gone\nTotalPower 12\nBackupPower 0\n"));
    inputs.push_back(TextInput("Counts 2.6 0.4 -1.5\nGuarded Spawn1;Tac\nRoutes Spawn1\nPriority 4\nReturnToBase 1\n"));
    inputs.push_back(TextInput("Support Tac;Isle\nStrike 6\nActivators Isle\nRelEnts Spawn3;Tac\nReinf x\n"));
    inputs.push_back(TextInput("TotalPower 2147483647\nBackupPower -1\nBindings Spawn3\nCounts 1e30 -1e30 nan\n"
                               "coords nan 1e38 -inf\nUnitTypes -5\nPrimaryAttackType 99\n"));
    inputs.push_back(TextInput("ChildTactics ;;;\nBindings ;Tac;;Tac\nParent Tac\nTotalPower -3\n"));
}


// ---------------------------------------------------------------------------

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
    FuzzIslandAIKeys(words);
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
    AddIslandInputs(inputs);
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
