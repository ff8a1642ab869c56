// The members of visual-object skins that reach the material system.
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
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

namespace qlr {

uint VObjectSkin::Load()
{
    if (m_iLoaded++ == 0)
        for (Material* material : m_Materials)
            if (material)
                material->Load();
    return m_iLoaded;
}

uint VObjectSkin::Unload()
{
    if (m_iLoaded == 0)
        return 0;
    if (--m_iLoaded == 0)
        for (Material* material : m_Materials)
            if (material)
                material->Unload();
    return m_iLoaded;
}

int VObjectInstance::SetSkin(const VObjectSkinDef& def)
{
    if (!m_pObject)
        return -1;
    int index = m_pObject->FindSkin(def);
    if (index >= 0 && static_cast<uint>(index) == m_iSkin)
        return index;
    VObjectSkin* skin;
    if (index < 0) {
        skin = new VObjectSkin(def);
        if (!skin->CreateMaterials(m_pObject->GetName())) {
            skin->Release();
            return -1;
        }
        const uint added = m_pObject->AddSkin(skin); // the object keeps the first reference
        if (added == 0xFFFFFFFFu) {
            skin->Release();
            return -1;
        }
        index = static_cast<int>(added);
    } else {
        skin = m_pObject->GetSkin(static_cast<uint>(index));
    }
    skin->AddRef(); // the instance's
    if (m_iFlags & VIF_SHOWN)
        skin->Load();
    ReleaseSkin();
    m_iSkin = static_cast<ushort>(index);
    UpdateFlags();
    return index;
}

int VObjectInstance::SetSkin(uint index)
{
    if (!m_pObject || index >= m_pObject->GetNumSkins() || !m_pObject->GetSkin(index))
        return -1;
    return SetSkin(m_pObject->GetSkin(index)->GetDef());
}

void VObjectInstance::UpdateFlags()
{
    m_iFlags &= ~(VIF_SHADOWCASTER | VIF_SHADOWRECEIVER | VIF_NEEDENVMAP | VIF_ACCEPTSLIGHT | VIF_NEEDSAMBIENT |
                  VIF_CROSSFADE | VIF_INSTANCEINDEPENDENT);
    if (!m_pObject || m_iSkin == 0xFFFF || m_iSkin >= m_pObject->GetNumSkins())
        return;
    const VObjectSkin* skin = m_pObject->GetSkin(m_iSkin);
    if (!skin)
        return;
    for (uint i = 0; i < skin->GetDef().GetNumMaterials(); ++i) {
        const Material* m = skin->GetMaterial(i);
        if (!m)
            continue;
        const uint flags = m->GetFlags();
        if (flags & 0x1)
            m_iFlags |= VIF_SHADOWCASTER;
        if (flags & 0x2)
            m_iFlags |= VIF_SHADOWRECEIVER;
        if (flags & 0x400)
            m_iFlags |= VIF_NEEDENVMAP;
        if (m->IsPassEnabled(6))
            m_iFlags |= VIF_ACCEPTSLIGHT;
        if (m->IsPassEnabled(4))
            m_iFlags |= VIF_NEEDSAMBIENT;
        if (m->GetMaterialClass() && m->GetMaterialClass()->CanCrossfade())
            m_iFlags |= VIF_CROSSFADE;
        if (flags & 0x200000)
            m_iFlags |= VIF_INSTANCEINDEPENDENT;
    }
}

} // namespace qlr
