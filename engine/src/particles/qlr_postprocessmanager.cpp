#include "particles/qlr_postprocessmanager.h"

#include <cstring>

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"
#include "files/qlr_xml.h"
#include "particles/qlr_depthoffieldeffect.h"
#include "particles/qlr_filmgraineffect.h"
#include "particles/qlr_fxaaeffect.h"
#include "particles/qlr_postprocesssettings.h"
#include "particles/qlr_raineffect2.h"
#include "particles/qlr_smartgammaeffect.h"
#include "particles/qlr_ssaoeffect.h"

namespace qlr {

namespace {

InstanceFactory<SmartGammaEffect> g_SmartGammaFactory("SmartGammaEffect");
InstanceFactory<FilmGrainEffect> g_FilmGrainFactory("FilmGrainEffect");
InstanceFactory<FXAAEffect> g_FXAAFactory("FXAAEffect");
InstanceFactory<DepthOfFieldEffect> g_DepthOfFieldFactory("DepthOfFieldEffect");
InstanceFactory<SSAOEffect> g_SSAOFactory("SSAOEffect");
InstanceFactory<RainEffect2> g_RainFactory("RainEffect2");

// The module the shell's module table makes under the manager's type id.
[[maybe_unused]] const bool g_bPostProcessManagerMaker = SetModuleMaker(MODULE_POSTPROCESSMANAGER, []() -> Module* {
    RecordShellModuleCall("PostProcessManager");
    return new PostProcessManager();
});

bool SameTypeName(const char* own, const char* name)
{
    return own == name || (own && name && std::strcmp(own, name) == 0);
}

} // namespace

PostProcessManager::PostProcessManager()
{
    ClassFactoryCollection& factories = GetFactories();
    factories.Register(g_SmartGammaFactory);
    factories.Register(g_FilmGrainFactory);
    factories.Register(g_FXAAFactory);
    factories.Register(g_DepthOfFieldFactory);
    factories.Register(g_SSAOFactory);
    factories.Register(g_RainFactory);
}

PostProcessManager::~PostProcessManager()
{
    if (GetCurrent() == this)
        PostProcessManagerBase::SetCurrent(nullptr);
    // The set holds no reference: releasing one here would free effects
    // that worlds still hold in their slots.
    for (uint i = m_Effects.Count(); i-- > 0;)
        m_Effects[i]->SetManager(nullptr);
    m_Effects.Clear();
}

PostProcessEffect* PostProcessManager::FindOrCreate(CStr name)
{
    for (PostProcessEffect* effect : m_Effects) {
        if (SameTypeName(effect->GetTypeName(), name.cstr())) {
            effect->AddRef();
            return effect;
        }
    }
    BaseItem* made = GetFactories().Create(name);
    PostProcessEffect* effect = PostProcessEffect::SafeCast(made);
    if (!effect) {
        delete made;
        return nullptr;
    }
    Insert(effect);
    return effect;
}

bool PostProcessManager::Insert(PostProcessEffect* effect)
{
    if (!effect || effect->GetManager())
        return false;
    m_Effects.Insert(effect);
    effect->SetManager(this);
    return true;
}

bool PostProcessManager::Remove(PostProcessEffect* effect)
{
    if (!effect || effect->GetManager() != this)
        return false;
    m_Effects.Remove(effect);
    effect->SetManager(nullptr);
    return true;
}

void PostProcessManager::SetCurrent()
{
    PostProcessManagerBase::SetCurrent(this);
}

void PostProcessManager::OnInsert(SettingsElement* settingsRoot)
{
    OnChangeSettings(settingsRoot);
}

bool PostProcessManager::OnChangeSettings(SettingsElement* settingsRoot)
{
    TiXmlElement* root = TiXmlElement::From(settingsRoot);
    m_iRenderSettings = ReadPostProcessLevel(root, "postprocess", "1", PP_SETTINGS_MAX_LEVEL);
    bool all = true;
    for (uint i = 0; i < m_Effects.Count(); ++i)
        all = m_Effects[i]->OnChangeSettings(root) && all;
    return all;
}

void PostProcessManager::OnEvent(const Event& event)
{
    if (!event.HasType(TYPEID_RELOADSHADERSEVENT))
        return;
    for (uint i = 0; i < m_Effects.Count(); ++i)
        m_Effects[i]->OnReloadShaders();
}

} // namespace qlr
