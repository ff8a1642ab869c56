#include "ZeveDed/Cutscene/CutsceneEffects.h"

#include <string>

#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Entities/PostProcessSlot.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_worldmanager.h"

namespace {

constexpr qlr::uint kNoVariable = 0xFFFFFFFFu;
constexpr float kDefaultFar = 160000.0f;

// The named effect with the material (found, not made) in the slot of the
// world; nothing when one of them is missing.
void InstallEffect(qlr::BaseWorld* world, qlr::uint slot, const char* effectName, const std::string& material,
                   int priority)
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!world || !materials || material.empty())
        return;
    qlr::Material* found = materials->FindMaterial(qlr::CStr(material.c_str()));
    if (!found)
        return;
    game::InstallPostProcessEffect(world, slot, effectName, found, priority);
    found->Release();
}

} // namespace

CutsceneEffects::~CutsceneEffects()
{
    DropSavedDOF();
    ReleaseDOF();
}

bool CutsceneEffects::FindDepthOfField()
{
    if (m_dof)
        return true;
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    m_dof = materials ? materials->FindMaterial(qlr::CStr(DOF_MATERIAL)) : nullptr;
    if (m_dof && !m_dof->GetMaterialClass()) {
        m_dof->Release();
        m_dof = nullptr;
    }
    return m_dof != nullptr;
}

float CutsceneEffects::GetFocusScale() const
{
    const qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    return materials ? materials->GetScalar(qlr::MV_DEPTH_RANGE) : 0.0f;
}

float CutsceneEffects::GetFarDistance() const
{
    const qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    const float far = materials ? materials->GetScalar(qlr::MV_FARPLANE) : 0.0f;
    return far > 0.0f ? far : kDefaultFar;
}

unsigned CutsceneEffects::VariableIndex(const char* name) const
{
    const qlr::MaterialClass* cls = m_dof ? m_dof->GetMaterialClass() : nullptr;
    return cls && name ? cls->GetVariableIndex(qlr::CStr(name)) : kNoVariable;
}

float CutsceneEffects::GetDOFVariable(const char* name) const
{
    const unsigned index = VariableIndex(name);
    return index == kNoVariable ? 0.0f : m_dof->GetScalarDef(index, 0.0f);
}

void CutsceneEffects::SetDOFVariable(const char* name, float value)
{
    const unsigned index = VariableIndex(name);
    if (index != kNoVariable)
        m_dof->SetScalar(index, value);
}

bool CutsceneEffects::CopyToDOF(const char* material)
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!m_dof || !materials || !material || !*material)
        return false;
    qlr::Material* source = materials->FindMaterial(qlr::CStr(material));
    if (!source)
        return false;
    // Variables are copied slot by slot: only a material of the same class
    // has the same slots.
    const bool same = source->GetMaterialClass() == m_dof->GetMaterialClass();
    if (same && source != m_dof)
        source->CopyVariables(m_dof);
    source->Release();
    return same;
}

void CutsceneEffects::SaveDOF()
{
    if (!m_dof)
        return;
    if (!m_saved) {
        m_saved = new qlr::Material(m_dof->GetMaterialSystem(), qlr::CStr(SAVED_DOF));
        if (!m_saved->SetMaterialClass(m_dof->GetMaterialClass())) {
            m_saved->Release();
            m_saved = nullptr;
            return;
        }
        m_saved->Finalize();
    }
    m_dof->CopyVariables(m_saved);
}

void CutsceneEffects::RestoreDOF()
{
    if (m_dof && m_saved)
        m_saved->CopyVariables(m_dof);
}

void CutsceneEffects::DropSavedDOF()
{
    if (m_saved)
        m_saved->Release();
    m_saved = nullptr;
}

void CutsceneEffects::ReleaseDOF()
{
    if (m_dof)
        m_dof->Release();
    m_dof = nullptr;
}

void CutsceneEffects::SetFilmGrain(qlr::BaseWorld* world, const char* material, bool bridgeWorld)
{
    const std::string name = material && *material
                                 ? material
                                 : (bridgeWorld ? "postprocess/filmgrainHUD" : "postprocess/filmgrainPC");
    InstallEffect(world, 5, "FilmGrainEffect", name, -5);
}

void CutsceneEffects::ApplySSAO(const char* material)
{
    CutsceneDirector* director = CutsceneDirector::Get();
    if (CutsceneHost* host = director ? director->GetHost() : nullptr)
        host->ApplySSAOMaterial(material ? material : "", true, -1);
}
