// The world manager: the engine module that creates worlds, sky renderers
// and water renderers by class name, keeps the set of live worlds, and
// owns the sky presets it applies to every world's sky.
#pragma once
#include "core/qlr_module.h"
#include "core/qlr_thread.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_skypresetmanager.h"

namespace qlr {

class QLR_API WorldManager : public Module {
    QLR_TYPE_INFO(WorldManager, Module, MODULE_WORLDMANAGER)
public:
    static constexpr const char* PRESETS_FAILED = SkyPresetManager::LOAD_FAILED_MESSAGE;

    // Registers the "World" factory, then those of the entered class
    // registrars (the sky subsystem's "SkyDomeRenderer" and "OceanRenderer").
    WorldManager();
    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;
    // Releases its reference to every world, frees the presets and stops
    // being the current manager.
    ~WorldManager() override;

    void SetCurrent() override;

    // Classes of higher subsystems (the sky dome and ocean renderers) enter
    // the world manager's factories through registrars; every manager calls
    // them in its constructor. False (nothing entered) for null, a
    // registrar entered already or a full table.
    using ClassRegistrar = void (*)(WorldManager& manager);
    static bool AddClassRegistrar(ClassRegistrar registrar);

    // A world of the class, named and added to the set; null for a class
    // that is unknown or makes no world.
    virtual BaseWorld* CreateWorld(CStr className, CStr worldName);
    // A sky renderer of the class with the material (when given); null for
    // a class that is unknown or makes no sky renderer.
    virtual SkyRenderer* CreateSky(CStr className, Material* material);
    // A water renderer of the class with the material (also null); null for
    // a class that is unknown or makes no water renderer.
    virtual WaterSurfaceRenderer* CreateWaterRenderer(CStr className, Material* material);

    uint GetNumWorlds() const { return m_Worlds.Count(); }
    BaseWorld* GetWorld(uint i) const { return m_Worlds[i]; }
    SkyPresetManager* GetSkyPresets() { return m_pSkyPresets; }
    const SkyPresetManager* GetSkyPresets() const { return m_pSkyPresets; }
    CMutex& GetMutex() { return m_Mutex; }

    // Reads the presets file (an empty name: the default preset alone) and
    // applies the presets to every sky. A failed load is reported once, by
    // the next look-up or notification.
    bool LoadSkyPresets(CStr fileName, bool keep);
    // Applies a preset at a time of day (wrapped into [0, 1)) with two blend
    // factors (clamped to [0, 1]) to every world's sky; without a preset
    // found (or with time -1) each sky re-reads the presets itself.
    void OnSkyPresetsChange(float time, float blend1, float blend2, CStr presetName);
    void OnSkyPresetsPlanetsChange();

protected:
    friend class BaseWorld;
    void AddWorld(BaseWorld* world);
    void RemoveWorld(BaseWorld* world);

private:
    Set<BaseWorld*> m_Worlds;
    SkyPresetManager* m_pSkyPresets = nullptr;
    CMutex m_Mutex;
};

QLR_API extern WorldManager* g_pWorldManager;

} // namespace qlr
