// The members of visual-object skins that reach the material system.
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "resources/qlr_vobject.h"

namespace qlr {

VObjectSkin::~VObjectSkin()
{
    ReleaseMaterials();
    if (m_pObject && m_iIndex >= 0 && static_cast<uint>(m_iIndex) < m_pObject->GetNumSkins() &&
        m_pObject->GetSkin(static_cast<uint>(m_iIndex)) == this)
        m_pObject->RemoveSkin(this);
}

bool VObjectSkin::CreateMaterials(CStr objectName)
{
    ReleaseMaterials();
    MaterialSystem* system = GetMaterialSystem();
    bool failed = false;
    for (uint i = 0; i < m_Def.GetNumMaterials(); ++i) {
        const char* name = m_Def.GetMaterialName(i);
        Material* material = system && name ? system->FindMaterialClone(name, m_Def.GetMaterialFlags(i)) : nullptr;
        if (!material) {
            LogSeamF(4, "Object %s cannot create material %s", objectName.cstr() ? objectName.cstr() : "",
                     name ? name : "");
            failed = true;
        }
        m_Materials.Insert(material);
    }
    if (failed)
        ReleaseMaterials();
    return !failed;
}

void VObjectSkin::ReleaseMaterials()
{
    for (Material* material : m_Materials)
        if (material)
            material->Release();
    m_Materials.Clear();
}

} // namespace qlr
