#include "ZeveDed/Entities/StandIns/CameraSmartGamma.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/PostProcessSlot.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"

namespace game {

namespace {

// A material of the class, named, with the class's defaults; null when the
// class does not take it.
qlr::Material* MakeOfClass(qlr::Material& like, const char* name)
{
    auto* made = new qlr::Material(like.GetMaterialSystem(), qlr::CStr(name));
    if (!made->SetMaterialClass(like.GetMaterialClass())) {
        made->Release();
        return nullptr;
    }
    made->Finalize();
    return made;
}

} // namespace

CameraSmartGamma::~CameraSmartGamma()
{
    Drop();
}

void CameraSmartGamma::Drop()
{
    for (qlr::Material** material : {&m_target, &m_own, &m_blend}) {
        if (*material)
            (*material)->Release();
        *material = nullptr;
    }
}

void CameraSmartGamma::SetMaterial(qlr::BaseWorld* world, const char* name)
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!materials || !name || !*name)
        return;
    qlr::Material* found = materials->FindMaterial(qlr::CStr(name));
    if (!found)
        return;
    if (!found->GetMaterialClass()) {
        found->Release();
        return;
    }
    // The blend's own picture and the blend itself are of the material's
    // class: variables blend slot by slot.
    if (!m_own || m_own->GetMaterialClass() != found->GetMaterialClass()) {
        Drop();
        m_own = MakeOfClass(*found, "_cameraSmartGammaOwn");
        m_blend = m_own ? MakeOfClass(*found, BLEND_MATERIAL) : nullptr;
    } else if (m_target) {
        m_target->Release();
    }
    m_target = found;
    m_name = name;
    Apply(world);
}

void CameraSmartGamma::SetLerp(qlr::BaseWorld* world, float value)
{
    m_lerp = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    Apply(world);
}

void CameraSmartGamma::Apply(qlr::BaseWorld* world)
{
    if (!m_target || !m_own || !m_blend)
        return;
    m_own->LerpVariables(m_blend, m_target, m_lerp);
    InstallPostProcessEffect(world, 3, "SmartGammaEffect", m_blend, -3);
}

} // namespace game
