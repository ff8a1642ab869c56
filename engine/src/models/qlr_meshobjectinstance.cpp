#include "models/qlr_meshobjectinstance.h"

#include "common/qlr_memory.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_rttexturesource.h"

namespace qlr {

MeshObjectInstance::~MeshObjectInstance()
{
    if (m_pDecalLists) {
        const uint n = DecalListCount();
        BaseWorld* world = BaseWorld::Current();
        for (uint i = 0; i < n; ++i) {
            if (!m_pDecalLists[i])
                continue;
            if (world)
                world->DestroyDecalList(m_pDecalLists[i]);
            else
                delete m_pDecalLists[i]; // no world holds the decals any more
        }
        MemoryManager::Free(m_pDecalLists);
        m_pDecalLists = nullptr;
    }
}

MeshObject* MeshObjectInstance::GetMeshObject() const
{
    return static_cast<MeshObject*>(m_pObject);
}

void MeshObjectInstance::Unload()
{
    ReleaseSkin(); // the shown bit stays: Init loads the new skin
}

bool MeshObjectInstance::Init()
{
    if (!m_pObject || m_iSkin != 0xFFFF || m_pObject->GetNumSkins() == 0 || !m_pObject->GetSkin(0))
        return true;
    VObjectSkin* skin = m_pObject->GetSkin(0);
    skin->AddRef();
    m_iSkin = 0;
    if (m_iFlags & VIF_SHOWN)
        skin->Load();
    UpdateFlags();
    return true;
}

uint MeshObjectInstance::DecalListCount() const
{
    const MeshObject* object = GetMeshObject();
    if (!object || object->GetNumLODs() == 0 || object->GetMinLoadedLOD() >= object->GetNumLODs())
        return 0;
    return object->GetLOD(object->GetMinLoadedLOD())->GetNumMeshes();
}

List<Decal>** MeshObjectInstance::AllocDecalLists()
{
    if (!m_pDecalLists) {
        const uint n = DecalListCount();
        if (n == 0)
            return nullptr;
        m_pDecalLists = static_cast<List<Decal>**>(MemoryManager::Alloc(n * sizeof(List<Decal>*)));
        for (uint i = 0; i < n; ++i)
            m_pDecalLists[i] = nullptr;
    }
    return m_pDecalLists;
}

void MeshObjectInstance::SetVisible(bool visible)
{
    if (!visible || (m_iFlags & VIF_SHOWN) || !m_pObject)
        return;
    if (m_pObject->GetNumSkins() == 0 || !m_pObject->GetSkin(0))
        return;
    m_iFlags |= VIF_SHOWN;
    if (m_iSkin < m_pObject->GetNumSkins())
        if (VObjectSkin* skin = m_pObject->GetSkin(m_iSkin))
            skin->Load();
}

Texture* MeshObjectInstance::GetRTTexture()
{
    // A widget destroyed since it was given is let go of. Asking marks the
    // widget's texture as wanted, so the widget draws its children into it
    // at the next drawing pass.
    if (m_pRTWidget && !RTTextureSource::IsLive(m_pRTWidget, m_iRTSerial))
        m_pRTWidget = nullptr;
    return m_pRTWidget ? m_pRTWidget->GetTexture() : nullptr;
}

bool MeshObjectInstance::HasDecals() const
{
    if (!m_pDecalLists)
        return false;
    const uint n = DecalListCount();
    for (uint i = 0; i < n; ++i)
        if (m_pDecalLists[i] && m_pDecalLists[i]->Count())
            return true;
    return false;
}

AAB MeshObjectInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint flags)
{
    if (!m_pObject)
        return AAB(matrix.m[3], matrix.m[3]);
    const AAB& box = m_pObject->GetBoundingBox();
    if (flags & 0x80)
        return AAB(box.min + matrix.m[3], box.max + matrix.m[3]);
    return AAB::Transform(box, matrix);
}

AAB MeshObjectInstance::ComputeLocalBoundBox(const Matrix43& matrix, uint)
{
    if (!m_pObject)
        return AAB(matrix.m[3], matrix.m[3]);
    return m_pObject->GetBoundingBox();
}

} // namespace qlr
