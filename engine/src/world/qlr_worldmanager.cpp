#include "world/qlr_worldmanager.h"

#include <cmath>

#include "common/qlr_entrytable.h"
#include "core/qlr_logseam.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_world.h"

namespace qlr {

WorldManager* g_pWorldManager = nullptr;

namespace {

InstanceFactory<World> s_WorldFactory("World");

// Entered while the library loads, before any manager exists.
constinit EntryTable<WorldManager::ClassRegistrar, 8> g_Registrars;

float Clamp01(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

} // namespace

bool WorldManager::AddClassRegistrar(ClassRegistrar registrar)
{
    return g_Registrars.Add(registrar);
}

WorldManager::WorldManager()
{
    GetFactories().Register(s_WorldFactory);
    for (uint i = 0; i < g_Registrars.Count(); ++i)
        g_Registrars[i](*this);
}

WorldManager::~WorldManager()
{
    while (m_Worlds.Count()) {
        BaseWorld* world = m_Worlds[m_Worlds.Count() - 1];
        world->Release();
        // A world someone else still holds stays alive: it leaves the set
        // here so that the loop ends and it forgets this manager.
        if (m_Worlds.Count() && m_Worlds[m_Worlds.Count() - 1] == world)
            RemoveWorld(world);
    }
    if (g_pWorldManager == this)
        g_pWorldManager = nullptr;
    delete m_pSkyPresets;
    m_pSkyPresets = nullptr;
}

void WorldManager::SetCurrent()
{
    g_pWorldManager = this;
}

BaseWorld* WorldManager::CreateWorld(CStr className, CStr worldName)
{
    BaseItem* item = GetFactories().Create(className);
    if (!item)
        return nullptr;
    if (!item->HasType(TYPEID_BASEWORLD)) {
        delete item;
        return nullptr;
    }
    auto* world = static_cast<BaseWorld*>(item);
    world->SetName(worldName.cstr() ? worldName.cstr() : "");
    AddWorld(world);
    return world;
}

SkyRenderer* WorldManager::CreateSky(CStr className, Material* material)
{
    BaseItem* item = GetFactories().Create(className);
    if (!item)
        return nullptr;
    if (!item->HasType(TYPEID_SKYRENDERER)) {
        delete item;
        return nullptr;
    }
    auto* sky = static_cast<SkyRenderer*>(item);
    if (material)
        sky->SetMaterial(material);
    return sky;
}

WaterSurfaceRenderer* WorldManager::CreateWaterRenderer(CStr className, Material* material)
{
    BaseItem* item = GetFactories().Create(className);
    if (!item)
        return nullptr;
    if (!item->HasType(TYPEID_WATERSURFACERENDERER)) {
        delete item;
        return nullptr;
    }
    auto* water = static_cast<WaterSurfaceRenderer*>(item);
    water->SetMaterial(material);
    return water;
}

void WorldManager::AddWorld(BaseWorld* world)
{
    if (!world)
        return;
    m_Worlds.Insert(world);
    world->m_pManager = this;
}

void WorldManager::RemoveWorld(BaseWorld* world)
{
    if (!world)
        return;
    m_Worlds.Remove(world);
    if (world->m_pManager == this)
        world->m_pManager = nullptr;
}

bool WorldManager::LoadSkyPresets(CStr fileName, bool keep)
{
    if (!m_pSkyPresets) {
        m_pSkyPresets = new SkyPresetManager();
        if (!m_pSkyPresets)
            return false;
    }
    bool result = true;
    if (!fileName.IsEmpty()) {
        result = m_pSkyPresets->Load(fileName, keep);
        if (!result)
            m_pSkyPresets->SetFatalError();
    } else {
        m_pSkyPresets->InitWithDefaultPreset();
    }
    OnSkyPresetsChange(-1.0f, 0.0f, 0.0f, CStr());
    return result;
}

void WorldManager::OnSkyPresetsChange(float time, float blend1, float blend2, CStr presetName)
{
    const AtmosphereSetting* preset = nullptr;
    if (m_pSkyPresets) {
        m_pSkyPresets->TestFatalError();
        const uint at = m_pSkyPresets->FindPresetI(presetName);
        if (at != SkyPresetManager::NOT_FOUND && time != -1.0f)
            preset = &m_pSkyPresets->GetPreset(at);
    }
    float day = time - std::trunc(time);
    if (time < 0.0f)
        day += 1.0f;
    blend1 = Clamp01(blend1);
    blend2 = Clamp01(blend2);
    for (BaseWorld* world : m_Worlds) {
        SkyRenderer* sky = world->GetSkyRenderer();
        if (!sky)
            continue;
        if (preset && sky->GetTypeID() == TYPEID_SKYDOMERENDERER)
            sky->OnPresetsChange(day, blend1, blend2, preset, false);
        else
            sky->OnPresetsChange();
    }
}

void WorldManager::OnSkyPresetsPlanetsChange()
{
    for (BaseWorld* world : m_Worlds) {
        SkyRenderer* sky = world->GetSkyRenderer();
        if (sky && sky->GetTypeID() == TYPEID_SKYDOMERENDERER)
            sky->ReloadPresetPlanets();
    }
}

} // namespace qlr
