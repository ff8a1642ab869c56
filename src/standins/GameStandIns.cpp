#include "standins/GameStandIns.h"

#include <cstdio>
#include <strings.h>

#include "ZeveDed/Core/QuellarAPI.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/GameManager.h"
#include "core/qlr_logseam.h"
#include "math/qlr_vector.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"

namespace gamestandins {

namespace {
StandInGame* g_game = nullptr;
qlr::EntityManager* g_entityManager = nullptr;
bool g_environment = false;

// The path finder's start: a busy job that has nothing to build yet.
class PathfinderJob : public BusyJob {
public:
    bool DoWork(void*) override { return true; }
};
} // namespace

unsigned GetCpuFeatures()
{
    unsigned bits = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Every 64-bit x86 processor has the time-stamp counter, conditional
    // moves, the page attribute table, MMX, SSE and SSE2.
    bits |= 1u << 0 | 1u << 1 | 1u << 2;
    if (__builtin_cpu_supports("sse"))
        bits |= 1u << 3;
    if (__builtin_cpu_supports("sse2"))
        bits |= 1u << 4;
    if (__builtin_cpu_supports("mmx"))
        bits |= 1u << 6;
#else
    bits = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
#endif
    return bits;
}

std::vector<std::string>& StepLog()
{
    static std::vector<std::string> log;
    return log;
}

void CreateControlsModule() { StepLog().push_back("CreateControlsModule"); }
namespace {
unsigned g_controlSteps = 0;
float g_controlSlice = 0.0f;
} // namespace

void UpdateControls(float timeSlice)
{
    ++g_controlSteps;
    g_controlSlice = timeSlice;
}
unsigned GetControlSteps() { return g_controlSteps; }
float GetLastControlSlice() { return g_controlSlice; }
void CreateUIManager() { StepLog().push_back("CreateUIManager"); }

namespace {
bool g_waitForKey = false;
std::string g_achievementsProfile;

void NoteValue(const char* step, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %.2f", step, value);
    StepLog().push_back(text);
}
} // namespace

void SetFade(float value) { NoteValue("SetFade", value); }
void FadeInFromBlack(GameSession* game)
{
    SetFade(1.0f);
    if (game)
        game->FadeIn(200.0f);
}
void SetLoadingScreenWaitForKey(bool wait)
{
    g_waitForKey = wait;
    StepLog().push_back(wait ? "SetWaitForKey" : "ClearWaitForKey");
}
bool LoadingScreenWantsKey() { return g_waitForKey; }
void SetMainMenuInGame(bool inGame) { StepLog().push_back(inGame ? "SetInGame" : "ClearInGame"); }
// There is no front end yet: the main menu is never open.
bool IsMainMenuOpen() { return false; }
// No splash screen is defined without the widget user interface.
bool BeginStartSplashes()
{
    StepLog().push_back("BeginStartSplashes");
    return false;
}
void BeginLoadingAnimation() { StepLog().push_back("BeginLoadingAnimation"); }
void UpdateLoadingAnimation(float step) { NoteValue("UpdateLoadingAnimation", step); }
void EndLoadingAnimation() { StepLog().push_back("EndLoadingAnimation"); }
void MarkSaveListDirty() { StepLog().push_back("MarkSaveListDirty"); }
void SelectAchievementsProfile(const std::string& profile)
{
    g_achievementsProfile = profile;
    StepLog().push_back("SelectAchievementsProfile " + profile);
}
bool AchievementsBelongTo(const std::string& profile)
{
    return !profile.empty() && g_achievementsProfile.size() == profile.size() &&
           strncasecmp(g_achievementsProfile.c_str(), profile.c_str(), profile.size()) == 0;
}
void ReloadAchievementStatistics() { StepLog().push_back("ReloadAchievementStatistics"); }
void PauseMusic(bool pause) { StepLog().push_back(pause ? "PauseMusic" : "ResumeMusic"); }
void SetSceneVolumes(float volume) { NoteValue("SetSceneVolumes", volume); }
void CreateSaveManagerAndMusic() { StepLog().push_back("CreateSaveManagerAndMusic"); }
void LoadGameConstants() { StepLog().push_back("LoadGameConstants"); }
void BuildEquipmentTables() { StepLog().push_back("BuildEquipmentTables"); }
void PreloadFonts() { StepLog().push_back("PreloadFonts"); }
void ReleasePreloadedFonts() { StepLog().push_back("ReleasePreloadedFonts"); }
void UpdateAI() {}

void InitAchievements()
{
    StepLog().push_back("InitAchievements");
    if (qlr::g_pScript)
        qlr::g_pScript->CallFunction("InitAchievements");
}

void CreateEnvironmentManager()
{
    g_environment = true;
}

void DeleteEnvironmentManager()
{
    g_environment = false;
}

void SetEntityManager(qlr::EntityManager* manager)
{
    g_entityManager = manager;
}

bool CreateGame(qlr::ScriptModule* module)
{
    ReleaseGame();
    qlr::Variable* result = module ? module->CallFunction("CreateGame") : nullptr;
    auto* script = result ? static_cast<qlr::Instance*>(result->value.p) : nullptr;
    if (!script)
        return false;
    g_game = new StandInGame(script);
    SetGame(g_game);
    return true;
}

void ReleaseGame()
{
    if (!g_game)
        return;
    g_game->DestroyWorld();
    if (GetGame() == g_game)
        SetGame(nullptr);
    delete g_game;
    g_game = nullptr;
}

bool SetUpAI(qlr::QuellarScriptContext* context)
{
    qlr::ScriptModule* module = context ? context->CreateModule("scripts/AI.c", context, 1 << 16) : nullptr;
    if (!module || !context->CompileModule("scripts/AI.c", module, true))
        return false;
    PathfinderJob job;
    job.m_showAnimation = false;
    return RunBusyJob(job, nullptr);
}

namespace {

// Reads a world file's entity data on the busy thread.
class EntityDataJob : public BusyJob {
public:
    EntityDataJob(qlr::EntityManager* manager, const std::string& file) : m_manager(manager), m_file(file) {}
    bool DoWork(void*) override
    {
        m_data = m_manager->LoadEntityData(qlr::CStr(m_file.c_str()), qlr::EntityManager::MODE_RUNTIME, nullptr);
        return m_data != nullptr;
    }

    qlr::EntityManager* m_manager;
    std::string m_file;
    qlr::EntityData* m_data = nullptr;
};

} // namespace

StandInGame::StandInGame(qlr::Instance* script) : m_script(script) {}

StandInGame::~StandInGame()
{
    DestroyWorld();
}

double StandInGame::GetWorldTimeSlice()
{
    // The stand-in has no menu world.
    return m_world ? m_world->GetTimeSlice() : 0.0;
}

void StandInGame::OnResize(unsigned width, unsigned height)
{
    StepLog().push_back("OnResize " + std::to_string(width) + "x" + std::to_string(height));
}

void StandInGame::FadeIn(float duration)
{
    NoteValue("FadeIn", duration);
}

bool StandInGame::Note(const char* step)
{
    StepLog().push_back(step);
    return true;
}

void StandInGame::DestroyWorld()
{
    if (!m_world)
        return;
    qlr::World* world = m_world;
    m_world = nullptr;
    world->UnloadEntities();
    world->Cleanup();
    world->Release();
}

bool StandInGame::ProcessWorldRequest()
{
    const std::string name = m_request;
    m_request.clear();
    qlr::LogSeamF(0, "LOADING MAP: \"%s\"", name.c_str());
    DestroyWorld();
    if (!g_entityManager || !qlr::g_pScript)
        return false;
    EntityDataJob job(g_entityManager, name);
    RunBusyJob(job, nullptr);
    qlr::EntityData* data = job.m_data;
    if (!data) {
        qlr::LogSeamF(4, "!!! Cannot load world %s", name.c_str());
        return false;
    }
    // The world's bounds, spatial tree, terrains and physics world come
    // from its world entity; the entities are created into its module.
    auto* world = new qlr::World();
    world->SetScriptModule(qlr::g_pScript->CreateModule(name.c_str(), nullptr, 1 << 16));
    world->SetCurrent();
    const bool loaded = world->Load(qlr::CStr(name.c_str()), data, true);
    data->Release();
    m_world = world;
    m_worldName = name;
    if (!loaded) {
        qlr::LogSeamF(4, "!!! Cannot load world %s", name.c_str());
        DestroyWorld();
        return false;
    }
    m_script->CallMethod("OnStart");
    return true;
}

void StandInGame::MakeActionWorldCurrent()
{
    if (m_world)
        m_world->SetCurrent();
}

void StandInGame::UpdateFrame(double engineSliceSeconds, double engineTime)
{
    if (!m_world)
        return;
    ++m_frames;
    m_world->SetCurrent();
    m_world->Play(engineSliceSeconds, engineTime);
    m_timeSlice = engineSliceSeconds;
    // The debug manager's step may end the game, which destroys the world.
    m_debug.Update(*this, static_cast<float>(engineSliceSeconds));
    if (m_world)
        m_world->SetCurrent();
}

namespace {

// The script global "setpos": three floats when the game script declares it
// as one vector, else none.
float* SetPosValue()
{
    qlr::Variable* v = qlr::g_pScript ? qlr::g_pScript->GetVariable("setpos") : nullptr;
    return qlr::native::IsSingleVector(v) ? static_cast<float*>(v->value.p) : nullptr;
}

} // namespace

bool StandInGame::GetSetPos(float out[3])
{
    const float* value = SetPosValue();
    if (!value)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = value[k];
    return true;
}

void StandInGame::ClearSetPos()
{
    if (float* value = SetPosValue())
        value[0] = value[1] = value[2] = 0.0f;
}

void StandInGame::MoveCurrentCamera(const float pos[3])
{
    // No camera entity exists yet: the move is recorded.
    Note("MoveCurrentCamera");
    qlr::LogSeamF(0, "Camera moved to %g %g %g", pos[0], pos[1], pos[2]);
}

} // namespace gamestandins
