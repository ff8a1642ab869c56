// The island AI's entities against outside entity-file keys.
//
// The island AI, its tactics and their behaviours: the input is entity-file
// text, one "key value" a line, given as the source of an island AI named
// "Isle" and of each tactic class in turn, named "Tac", in a world that
// also holds two spawn points ("Spawn1" of type 1, "Spawn3" of type 3).
// The AI scripts' tactic classes note the values the native side hands
// them. Each tactic is linked to the island AI, runs its post-init step
// (through the island AI's post-init of its children too), two ticks, and
// is deactivated with the island AI. The entities stand where their keys
// put them (finite coordinates 1600 above the authored ones), the limits
// and the missing power handed on stay within the bounds, and nothing is
// spawned for a tactic without power to miss.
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

#include "AILib/AIScriptSetUp.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/IslandAI/AmbushBehavior.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"
#include "ZeveDed/IslandAI/StrikeBackBehavior.h"
#include "ZeveDed/IslandAI/TacticUnitSpawner.h"
#include "core/qlr_logseam.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"
#include "fuzz_seeds.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "script_setup.h"
#include "world/plain_world.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

using namespace qlr;

namespace {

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
    void SpawnTacticUnits(const Request& request, game::IslandTactic& tactic) override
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
    }
    int asked = 0;
};

std::string& Folder()
{
    static std::string folder;
    return folder;
}

struct Setup {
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
    Setup()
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

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    ScriptContext::m_pCurrent = setup->context;
    return *setup;
}

Variable* AIGlobal(const char* name)
{
    return tideai::GetAIScriptModule()->GetVariable(name);
}

// The entities of one run, deleted through their classes.
struct Made {
    std::vector<game::GameEntity*> entities;
    Made() = default;
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made()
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

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An entity of the island AI stands 1600 above the authored point.
void CheckPlace(const game::GameEntity* entity, const EntitySource& source)
{
    const Vector3& at = entity->GetOrigin();
    if (!Finite(at))
        __builtin_trap();
    const Vector3 authored = source.GetVectorDef(CStr("coords"), Vector3(0.0f, 0.0f, 0.0f));
    if (Finite(authored) && Finite(authored + Vector3(0.0f, 0.0f, 1600.0f)) &&
        at.z != authored.z + 1600.0f)
        __builtin_trap();
}

std::vector<std::string> SplitKeys(const uint8_t* data, size_t size)
{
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
    return pairs;
}

void FuzzIslandAI(const uint8_t* data, size_t size)
{
    const std::vector<std::string> pairs = SplitKeys(data, size);
    std::vector<const char*> words;
    for (const std::string& p : pairs)
        words.push_back(p.c_str());
    Setup& setup = TheSetup();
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
            Made made;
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

std::vector<uint8_t> TextInput(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(TextInput("coords 10 20 5\nChildTactics Tac;Isle;Spawn1\nParent Isle\n"
                               "Bindings Spawn1;Spawn3;Gone\nTotalPower 12\nBackupPower 0\n"));
    inputs.push_back(TextInput("Counts 2.6 0.4 -1.5\nGuarded Spawn1;Tac\nRoutes Spawn1\nPriority 4\nReturnToBase 1\n"));
    inputs.push_back(TextInput("Support Tac;Isle\nStrike 6\nActivators Isle\nRelEnts Spawn3;Tac\nReinf x\n"));
    inputs.push_back(TextInput("TotalPower 2147483647\nBackupPower -1\nBindings Spawn3\nCounts 1e30 -1e30 nan\n"
                               "coords nan 1e38 -inf\nUnitTypes -5\nPrimaryAttackType 99\n"));
    inputs.push_back(TextInput("ChildTactics ;;;\nBindings ;Tac;;Tac\nParent Tac\nTotalPower -3\n"));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_seeds::WriteSeeds(CanonicalInputs());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzIslandAI(data, size);
    return 0;
}
