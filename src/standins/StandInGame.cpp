#include "standins/StandInGame.h"

#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/ImpactManager.h"
#include "core/qlr_logseam.h"
#include "math/qlr_vector.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"
#include "standins/GameStandIns.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"
#include "world/qlr_worldmanager.h"

namespace gamestandins {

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
    // The impact pools go with the world their entities live in.
    if (ImpactManager* impacts = GetImpactManager())
        impacts->EmptyPools();
    qlr::World* world = m_world;
    m_world = nullptr;
    m_worldObjects.Clear();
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
    if (!qlr::g_pEntityManager || !qlr::g_pScript)
        return false;
    EntityDataJob job(qlr::g_pEntityManager, name);
    RunBusyJob(job, nullptr);
    qlr::EntityData* data = job.m_data;
    if (!data) {
        qlr::LogSeamF(4, "!!! Cannot load world %s", name.c_str());
        return false;
    }
    // The world's bounds, spatial tree, terrains and physics world come
    // from its world entity; the entities are created into its module.
    // An action world from the game's world manager (its script module and
    // effects); a plain world with a module of its own without one.
    qlr::BaseWorld* made = qlr::g_pWorldManager
                               ? qlr::g_pWorldManager->CreateWorld(qlr::CStr("ActionWorld"), qlr::CStr(name.c_str()))
                               : nullptr;
    auto* world = dynamic_cast<qlr::World*>(made);
    if (!world) {
        if (made)
            made->Release();
        world = new qlr::World();
        world->SetScriptModule(qlr::g_pScript->CreateModule(name.c_str(), nullptr, 1 << 16));
    }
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
    if (ImpactManager* impacts = GetImpactManager())
        impacts->FillPools();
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

GameSession* MakeGame(qlr::ScriptModule* module)
{
    qlr::Variable* result = module ? module->CallFunction("CreateGame") : nullptr;
    auto* script = result ? static_cast<qlr::Instance*>(result->value.p) : nullptr;
    return script ? new StandInGame(script) : nullptr;
}

} // namespace gamestandins
