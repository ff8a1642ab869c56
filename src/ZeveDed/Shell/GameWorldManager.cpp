#include "ZeveDed/Shell/GameWorldManager.h"

#include <cstring>

#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameParts.h"
#include "core/qlr_item.h"
#include "core/qlr_services.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_log.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_postprocesseffect.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "widgets/qlr_widgetmanager.h"
#include "world/qlr_world.h"

namespace {

constexpr qlr::uint kScriptModuleSize = 0xA0000;

bool Is(const char* name, const char* what)
{
    return name && std::strcmp(name, what) == 0;
}

// Attaches the named effect with the material to the slot; an effect the
// manager cannot make is skipped.
void Attach(qlr::BaseWorld* world, qlr::PostProcessManagerBase* effects, qlr::uint slot, const char* effect,
            const char* material, int priority)
{
    GameWorldManager::AttachEffect(world, effects, slot, effect, material, priority, false);
}

} // namespace

bool GameWorldManager::AttachEffect(qlr::BaseWorld* world, qlr::PostProcessManagerBase* effects, qlr::uint slot,
                                    const char* effect, const char* material, int priority, bool needMaterial)
{
    qlr::PostProcessEffect* made = effects ? effects->FindOrCreate(qlr::CStr(effect)) : nullptr;
    if (!made)
        return false;
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    qlr::Material* held = materials ? materials->FindMaterial(qlr::CStr(material)) : nullptr;
    if (!held && materials) {
        held = materials->GetMaterial(qlr::CStr(material));
        if (held)
            held->AddRef();
    }
    const bool attach = held || !needMaterial;
    if (attach && world)
        world->SetPostprocessEffect(slot, made, static_cast<qlr::uint>(priority), held);
    if (held)
        held->Release();
    made->Release();
    return attach;
}

void GameWorldManager::InitGUI(qlr::WidgetManagerService* widgets)
{
    qlr::WidgetManager* manager = qlr::WidgetManager::SafeCast(widgets);
    const GameParts& parts = GetGameParts();
    if (manager && parts.registerWidgetClasses)
        qlr::LogF(0, "GUI: %d widget classes registered", parts.registerWidgetClasses(manager));
    if (qlr::g_pScript)
        qlr::g_pScript->CallFunction("InitGUI");
}

GameWorldManager::GameWorldManager()
{
    LoadSkyPresets(qlr::CStr("worlds/sky.xml"), false);
}

GameWorldManager::~GameWorldManager() = default;

qlr::BaseWorld* GameWorldManager::CreateWorld(qlr::CStr className, qlr::CStr scriptFile)
{
    const char* name = className.cstr() ? className.cstr() : "";
    // The game's own world classes come from its parts; every other class
    // is an engine world.
    qlr::World* world = GetGameParts().createWorld ? GetGameParts().createWorld(name) : nullptr;
    if (!world)
        world = new qlr::World();
    if (!world)
        return nullptr;
    world->SetName(name);
    if (Is(name, "ActionWorld") || Is(name, "BridgeWorld") || Is(name, "GameEditorWorld")) {
        Framework* framework = GetFramework();
        qlr::ScriptModule* parent = framework && framework->m_gameModule
                                        ? framework->m_gameModule
                                        : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
        if (qlr::g_pScript && scriptFile.cstr())
            world->SetScriptModule(qlr::g_pScript->CreateModule(scriptFile.cstr(), parent, kScriptModuleSize));
    }
    SetEffects(world, name);
    AddWorld(world);
    return world;
}

void GameWorldManager::SetEffects(qlr::BaseWorld* world, const char* name)
{
    qlr::PostProcessManagerBase* effects = qlr::PostProcessManagerBase::GetCurrent();
    if (!effects)
        return;
    if (Is(name, "StrategyWorld")) {
        Attach(world, effects, 5, "FilmGrainEffect", "postprocess/filmgrainSM", -3);
        Attach(world, effects, 3, "SmartGammaEffect", "postprocess/smartgamma_map", -3);
        return;
    }
    if (Is(name, "TimewarpWorld")) {
        Attach(world, effects, 3, "SmartGammaEffect", "postprocess/smartgamma_timewarp", -1);
        return;
    }
    if (Is(name, "BridgeWorld")) {
        Attach(world, effects, 3, "SmartGammaEffect", "postprocess/smartgamma_bridge", -1);
        return;
    }
    if (Is(name, "HUDWorld") || Is(name, "GuiWorld"))
        return;
    GameApplication* application = GetGameApplication();
    const bool headless = application && application->IsHeadless();
    if (headless)
        Attach(world, effects, 2, "RainEffect2", "postprocess/rain", -3);
    static const char* const kSsao[3] = {"postprocess/ssao_medium", "postprocess/ssao_high", "postprocess/ssao"};
    int index = 2;
    if (!headless) {
        int setting = static_cast<int>(effects->GetRenderSettings());
        setting = setting < 2 ? 2 : (setting > 3 ? 3 : setting);
        index = setting - 2;
    }
    m_ssaoMaterial = kSsao[index];
    m_ssaoHigh = index == 1;
    Attach(world, effects, 0, "SSAOEffect", kSsao[index], -3);
    Attach(world, effects, 1, "DepthOfFieldEffect", "postprocess/depthoffield", -3);
    Attach(world, effects, 3, "SmartGammaEffect", "postprocess/smartgamma", -3);
    Attach(world, effects, 5, "FilmGrainEffect", "postprocess/filmgrainPC", -3);
}
