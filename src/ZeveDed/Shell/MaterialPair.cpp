#include "ZeveDed/Shell/MaterialPair.h"

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"

MaterialPair::~MaterialPair()
{
    Unload();
}

void MaterialPair::Load(unsigned flags)
{
    if (m_material || m_name.empty())
        return;
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!materials)
        return;
    const qlr::CStr name(m_name.c_str());
    if (flags == 0) {
        m_material = materials->FindMaterial(name);
    } else {
        m_material = materials->FindMaterialClone(name, flags);
        if ((flags & SecondVariantFlag) && !m_altMaterial) {
            m_altMaterial = materials->FindMaterialClone(name, flags | SecondVariantExtra);
            if (m_altMaterial)
                m_altMaterial->Load();
        }
    }
    if (!m_material) {
        qlr::LogSeamF(4, "!!! Material load failed \"%s\" :-/", m_name.c_str());
        return;
    }
    m_material->Load();
}

void MaterialPair::Unload()
{
    for (qlr::Material** held : {&m_material, &m_altMaterial}) {
        if (!*held)
            continue;
        (*held)->Unload();
        (*held)->Release();
        *held = nullptr;
    }
}
