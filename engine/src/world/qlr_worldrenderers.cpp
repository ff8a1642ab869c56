#include "materials/qlr_material.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

Renderable::~Renderable()
{
    SetMaterial(nullptr);
}

void Renderable::SetMaterial(Material* material)
{
    if (material) {
        material->AddRef();
        material->Load();
    }
    if (m_pMaterial) {
        m_pMaterial->Unload();
        m_pMaterial->Release();
    }
    m_pMaterial = material;
}

} // namespace qlr
