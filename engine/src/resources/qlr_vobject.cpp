#include "resources/qlr_vobject.h"

#include "common/qlr_staticbuffer.h"
#include "resources/qlr_lightinteraction.h"

#include <cstring>
#include <utility>

namespace qlr {

uint VObject::m_iMinLoadedLOD = 0;

namespace {

bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return a == b || std::strcmp(a, b) == 0;
}

} // namespace

uint VObjectSkinDef::AddMaterial(CStr name, uint flags)
{
    for (uint i = 0; i < m_Entries.Count(); ++i)
        if (m_Entries[i].flags == flags && SameName(m_Entries[i].material, name.cstr()))
            return i;
    const char* text = name.cstr();
    if (text && g_pStatic)
        text = g_pStatic->AddString(text);
    const int index = m_Entries.Insert(Entry{text, flags});
    return index < 0 ? 0xFFFFFFFFu : static_cast<uint>(index);
}

bool VObjectSkinDef::RemapMaterial(CStr from, CStr to)
{
    const char* target = to.cstr();
    if (target && g_pStatic)
        target = g_pStatic->AddString(target);
    bool changed = false;
    for (uint i = 0; i < m_Entries.Count(); ++i) {
        const char* n = m_Entries[i].material;
        if (n && from.cstr() && qlr_strcmpi(n, from.cstr()) == 0) {
            m_Entries[i].material = target;
            changed = true;
        }
    }
    return changed;
}

bool VObjectSkinDef::operator==(const VObjectSkinDef& other) const
{
    if (m_Entries.Count() != other.m_Entries.Count())
        return false;
    for (uint i = 0; i < m_Entries.Count(); ++i)
        if (m_Entries[i].flags != other.m_Entries[i].flags ||
            !SameName(m_Entries[i].material, other.m_Entries[i].material))
            return false;
    return true;
}

VObject::VObject()
    : m_BoundBox(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f)
{
}

int VObject::UpdateAnim(Entity*, VObjectInstance*, float, uint, AnimMovement* movement)
{
    // The movement record is two vectors the animation fills; none here.
    if (movement)
        std::memset(static_cast<void*>(movement), 0, 2 * sizeof(Vector3));
    return 1;
}

uint VObject::AddSkin(VObjectSkin* skin)
{
    // The first empty slot, else a new one at the end.
    int index = -1;
    for (uint i = 0; i < m_Skins.Count() && index < 0; ++i)
        if (!m_Skins[i])
            index = static_cast<int>(i);
    if (index >= 0)
        m_Skins[static_cast<uint>(index)] = skin;
    else
        index = m_Skins.Insert(skin);
    if (index < 0)
        return 0xFFFFFFFFu;
    if (skin) {
        skin->SetObject(this);
        skin->SetIndex(index);
    }
    return static_cast<uint>(index);
}

int VObject::FindSkin(const VObjectSkinDef& def) const
{
    for (uint i = 0; i < m_Skins.Count(); ++i)
        if (m_Skins[i] && m_Skins[i]->GetDef() == def)
            return static_cast<int>(i);
    return -1;
}

void VObject::RemoveSkin(VObjectSkin* skin)
{
    if (!skin)
        return;
    for (uint i = 0; i < m_Skins.Count(); ++i)
        if (m_Skins[i] == skin)
            m_Skins[i] = nullptr;
    skin->SetObject(nullptr);
    skin->SetIndex(-1);
}

const VObjectSkinDef* VObject::GetDefaultSkin() const
{
    return m_Skins.Count() && m_Skins[0] ? &m_Skins[0]->GetDef() : nullptr;
}

VObjectInstance* VObject::AllocInstance(Entity* entity, CStr)
{
    return new VObjectInstance(this, entity);
}

uint VObject::GetNumMaterials() const
{
    return m_Skins.Count() && m_Skins[0] ? m_Skins[0]->GetDef().GetNumMaterials() : 0;
}

Material* VObject::GetMaterial(uint i) const
{
    return GetMaterial(0, i);
}

Material* VObject::GetMaterial(uint skin, uint i) const
{
    if (skin >= m_Skins.Count() || !m_Skins[skin])
        return nullptr;
    return m_Skins[skin]->GetMaterial(i);
}

void VObject::SetBoundingBox(const AAB& box, float radius)
{
    m_BoundBox = box;
    m_fBoundingSphere = radius;
    m_fCBoundingSphere = radius;
}

void VObject::Swap(VObject& other)
{
    std::swap(m_BoundBox, other.m_BoundBox);
    std::swap(m_fEstimateArea, other.m_fEstimateArea);
    std::swap(m_fBoundingSphere, other.m_fBoundingSphere);
    std::swap(m_fCBoundingSphere, other.m_fCBoundingSphere);
    std::swap(m_iMaxDistance, other.m_iMaxDistance);
    for (int i = 0; i < 3; ++i)
        std::swap(m_Words[i], other.m_Words[i]);
    Array<VObjectSkin*> skins(m_Skins);
    m_Skins.Clear();
    for (VObjectSkin* skin : other.m_Skins)
        m_Skins.Insert(skin);
    other.m_Skins.Clear();
    for (VObjectSkin* skin : skins)
        other.m_Skins.Insert(skin);
}

VObjectInstance::VObjectInstance(VObject* object, Entity*) : m_pObject(object) {}

VObjectInstance::~VObjectInstance()
{
    RemoveAllInteractions(true);
    if (m_pObject && m_iSkin != 0xFFFF && m_iSkin < m_pObject->GetNumSkins()) {
        if (VObjectSkin* skin = m_pObject->GetSkin(m_iSkin)) {
            if (m_iFlags & VIF_SHOWN)
                skin->Unload();
            skin->Release();
        }
    }
}

void VObjectInstance::RemoveAllInteractions(bool)
{
    while (LightInteraction* node = m_pInteractions)
        node->Destroy();
}

namespace {

bool IsEmpty(const AAB& box)
{
    return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

} // namespace

AAB VObjectInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint)
{
    if (!m_pObject || IsEmpty(m_pObject->GetBoundingBox()))
        return AAB(matrix.m[3], matrix.m[3]);
    return AAB::Transform(m_pObject->GetBoundingBox(), matrix);
}

AAB VObjectInstance::ComputeLocalBoundBox(const Matrix43& matrix, uint flags)
{
    Matrix43 rotation = matrix;
    rotation.m[3] = Vector3(0.0f, 0.0f, 0.0f);
    return ComputeWorldBoundBox(rotation, flags);
}

} // namespace qlr
