#include "shell/qlr_shellmodules.h"

#include <cstring>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_postprocessclasses.h"
#include "materials/qlr_terrainskyclasses.h"
#include "render/qlr_irenderer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "standins/qlr_shellstandins.h"
#include "world/qlr_decal.h"

namespace qlr {

namespace {

const ShellModuleFactory* g_pFactory = nullptr; // null: the default table

// The engine's material system over the renderer the shell created.
Module* CreateMaterialSystemModule(RendererService* renderer, QuellarScriptContext* script, bool flag)
{
    RecordShellModuleCall(flag ? "MaterialSystem(1)" : "MaterialSystem(0)");
    return CreateMaterialSystem(static_cast<Renderer*>(renderer), script, flag);
}

template <class T> MaterialClass* MakeClass(MaterialSystem* system)
{
    return new T(system);
}

// The material classes the engine registers, by table order (from 1); a
// row without a maker is a class not built yet, only recorded.
struct MaterialClassRow {
    const char* name;
    MaterialClass* (*make)(MaterialSystem* system);
};
const MaterialClassRow s_MaterialClassRows[] = {
    {"MatGeneric", nullptr},
    {"MatVertexLitPerpixDX9", nullptr},
    {"MatDoubleSideDX9", nullptr},
    {"MatVertexLitPerpix2DDX9", nullptr},
    {"MatGenericSprite", nullptr},
    {"MatSprite", nullptr},
    {"MatSkinnedPerpixDX9", nullptr},
    {"MatDoubleSideSkinnedDX9", nullptr},
    {"MatHumanSkin", nullptr},
    {"MatFresnelDX9", nullptr},
    {"MatTreeDX9", nullptr},
    {"MatPlantsDX9", nullptr},
    {"MatRefract", nullptr},
    {"MatSimpleRefract", nullptr},
    {"TerrainGenMaterial", MakeClass<TerrainGenMaterial>},
    {"GrassMaterialClass", MakeClass<GrassMaterialClass>},
    {"MatSkyDome", MakeClass<MatSkyDome>},
    {"MatSkyDomePlanet", MakeClass<MatSkyDomePlanet>},
    {"MatLensFlare", MakeClass<MatLensFlare>},
    {"MatDecal", nullptr},
    {"MatDecalTree", nullptr},
    {"MatVolLight", nullptr},
    {"OccluderMat", nullptr},
    {"MatEngineCommon", nullptr},
    {"OceanMat", nullptr},
    {"OceanMatUnderwater", nullptr},
    {"OceanMatDecal", nullptr},
    {"MatWaterPool", nullptr},
    {"MatParticle", nullptr},
    {"MatParticleSprite", nullptr},
    {"MatParticlePoint", nullptr},
    {"MatParticleStreak", nullptr},
    {"MatFilmGrain", MakeClass<MatFilmGrain>},
    {"MatDepthOfField", MakeClass<MatDepthOfField>},
    {"MatRain", MakeClass<MatRain>},
    {"MatFXAA", MakeClass<MatFXAA>},
    {"MatSmartGamma", MakeClass<MatSmartGamma>},
    {"MatSSAO", MakeClass<MatSSAO>},
};

// Constructs the class of that name and registers it with the system (a
// class it refuses is deleted); a class not built yet is only recorded.
bool RegisterMaterialClassModule(Module* materialSystem, const char* className)
{
    RecordShellModuleCall(className ? className : "");
    auto* system = dynamic_cast<MaterialSystem*>(materialSystem);
    if (!system || !className)
        return false;
    for (const MaterialClassRow& row : s_MaterialClassRows) {
        if (std::strcmp(row.name, className) != 0)
            continue;
        if (!row.make)
            return true;
        MaterialClass* cls = row.make(system);
        if (system->RegisterMaterialClass(cls))
            return true;
        delete cls;
        return false;
    }
    return false;
}

// The engine's own script context and material system with the stand-ins
// for the modules not written yet.
const ShellModuleFactory& DefaultFactory()
{
    static const ShellModuleFactory table = [] {
        ShellModuleFactory t = GetStandInShellModuleFactory();
        t.createScriptContext = CreateQuellarScriptContext;
        t.setCompilerOptions = SetScriptCompilerOptions;
        t.createMaterialSystem = CreateMaterialSystemModule;
        t.registerMaterialClass = RegisterMaterialClassModule;
        t.createDecalManager = CreateDecalManagerModule;
        return t;
    }();
    return table;
}

} // namespace

Module* CreateDecalManagerModule()
{
    RecordShellModuleCall("DecalManager");
    return new DecalManager();
}

const ShellModuleFactory& GetShellModuleFactory()
{
    return g_pFactory ? *g_pFactory : DefaultFactory();
}

const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory)
{
    const ShellModuleFactory* old = &GetShellModuleFactory();
    g_pFactory = factory;
    return old;
}

} // namespace qlr
