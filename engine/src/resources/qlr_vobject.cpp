#include "resources/qlr_vobject.h"

#include <algorithm>
#include <iterator>

#include "common/qlr_assert.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_serialize.h"
#include "files/qlr_filestream.h"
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

VObjectSkin::~VObjectSkin()
{
    ReleaseMaterials();
    if (m_pObject && m_iIndex >= 0 && static_cast<uint>(m_iIndex) < m_pObject->GetNumSkins() &&
        m_pObject->GetSkin(static_cast<uint>(m_iIndex)) == this)
        m_pObject->RemoveSkin(this);
}

void VObjectSkin::ReleaseMaterials()
{
    for (SkinMaterial* material : m_Materials)
        if (material)
            material->Release();
    m_Materials.Clear();
}

uint VObjectSkin::Load()
{
    if (m_iLoaded++ == 0)
        for (SkinMaterial* material : m_Materials)
            if (material)
                material->Load();
    return m_iLoaded;
}

uint VObjectSkin::Unload()
{
    if (m_iLoaded == 0)
        return 0;
    if (--m_iLoaded == 0)
        for (SkinMaterial* material : m_Materials)
            if (material)
                material->Unload();
    return m_iLoaded;
}

VObject::VObject()
    : m_BoundBox(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f)
{
}

VObject::VObject(const VObject& other)
    : VObjectResource(other), m_BoundBox(other.m_BoundBox), m_fEstimateArea(other.m_fEstimateArea),
      m_fBoundingSphere(other.m_fBoundingSphere), m_fCBoundingSphere(other.m_fCBoundingSphere),
      m_iMaxDistance(other.m_iMaxDistance), m_iNumLODs(other.m_iNumLODs), m_iMinLoaded(other.m_iMinLoaded),
      m_iMaxLoaded(other.m_iMaxLoaded), m_Skins(other.m_Skins)
{
    std::copy(std::begin(other.m_LODFactors), std::end(other.m_LODFactors), std::begin(m_LODFactors));
    for (VObjectSkin* skin : m_Skins)
        if (skin)
            skin->AddRef();
}

VObject& VObject::operator=(const VObject& other)
{
    if (this == &other)
        return *this;
    for (VObjectSkin* skin : other.m_Skins)
        if (skin)
            skin->AddRef();
    ReleaseSkins();
    VObjectResource::operator=(other);
    m_BoundBox = other.m_BoundBox;
    m_fEstimateArea = other.m_fEstimateArea;
    m_fBoundingSphere = other.m_fBoundingSphere;
    m_fCBoundingSphere = other.m_fCBoundingSphere;
    m_iMaxDistance = other.m_iMaxDistance;
    std::copy(std::begin(other.m_LODFactors), std::end(other.m_LODFactors), std::begin(m_LODFactors));
    m_iNumLODs = other.m_iNumLODs;
    m_iMinLoaded = other.m_iMinLoaded;
    m_iMaxLoaded = other.m_iMaxLoaded;
    m_Skins = other.m_Skins;
    return *this;
}

VObject::~VObject()
{
    DetachInstances();
    ReleaseSkins();
}

void VObject::ReleaseSkins()
{
    Array<VObjectSkin*> skins(m_Skins);
    m_Skins.Clear();
    for (VObjectSkin* skin : skins) {
        if (!skin)
            continue;
        if (skin->GetObject() == this) {
            skin->SetObject(nullptr);
            skin->SetIndex(-1);
        }
        skin->Release();
    }
}

void VObject::DetachInstances()
{
    while (VObjectInstance* instance = m_Instances.first) {
        instance->ReleaseSkin();
        instance->m_iFlags &= ~VIF_SHOWN;
        UnlinkInstance(instance);
        instance->m_pObject = nullptr; // its reference goes with the object
    }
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

VObjectInstance* VObject::AllocInstance(VObjectOwner* owner, CStr)
{
    return new VObjectInstance(this, owner);
}

uint VObject::GetNumMaterials() const
{
    return m_Skins.Count() && m_Skins[0] ? m_Skins[0]->GetDef().GetNumMaterials() : 0;
}

SkinMaterial* VObject::GetMaterial(uint i) const
{
    return GetMaterial(0, i);
}

SkinMaterial* VObject::GetMaterial(uint skin, uint i) const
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
    std::swap(m_Instances.count, other.m_Instances.count);
    std::swap(m_Instances.first, other.m_Instances.first);
    std::swap(m_Instances.last, other.m_Instances.last);
    Array<VObjectSkin*> skins(m_Skins);
    m_Skins.Clear();
    for (VObjectSkin* skin : other.m_Skins)
        m_Skins.Insert(skin);
    other.m_Skins.Clear();
    for (VObjectSkin* skin : skins)
        other.m_Skins.Insert(skin);
    // The skins go with their slots: each names the object that now holds it.
    for (VObjectSkin* skin : m_Skins)
        if (skin && skin->GetObject() == &other)
            skin->SetObject(this);
    for (VObjectSkin* skin : other.m_Skins)
        if (skin && skin->GetObject() == this)
            skin->SetObject(&other);
}

uint VObject::FirstLevelReached(float measure, uint from) const
{
    for (uint i = from; i < m_iMaxLoaded; ++i)
        if (measure >= m_LODFactors[i])
            return i;
    return m_iMaxLoaded;
}

uint VObject::CalculateLOD(float measure) const
{
    if (m_iMaxLoaded == 0 || m_iMinLoaded >= m_iMaxLoaded)
        return m_iMaxLoaded;
    return FirstLevelReached(measure, m_iMinLoaded);
}

void VObject::CalculateLOD(float a, float b, uint* lodA, uint* lodB) const
{
    const uint la = CalculateLOD(a);
    const uint lb = m_iMinLoaded < m_iMaxLoaded ? FirstLevelReached(b, la) : m_iMaxLoaded;
    if (lodA)
        *lodA = la;
    if (lodB)
        *lodB = lb;
}

namespace {

inline uint Elapsed16(uint time, uint since) { return (time - since) & 0xFFFFu; }

inline float BlendAt(uint elapsed)
{
    const float f = static_cast<float>(elapsed) / static_cast<float>(VObjectInstance::LOD_BLEND_TIME);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

inline uint ClampLevel(uint lod, uint lo, uint hi) { return lod < lo ? lo : (lod > hi ? hi : lod); }

} // namespace

void VObjectInstance::SetLOD(uint lod, VisibleLOD& visible, uint time)
{
    const uint coarsest = m_pObject ? m_pObject->GetMaxLoadedLOD() : 0;
    const uint finest = m_pObject ? m_pObject->GetMinLoadedLOD() : 0;
    if (lod >= coarsest) {
        // The coarsest level is shown at once, without blending, and it is
        // the instance's level from now on: children that follow their
        // parent's level read it, and the next request starts from it.
        if (m_iLOD != coarsest || m_iCurrentLOD != coarsest) {
            m_iLODSwitchTime = static_cast<ushort>(time);
            m_iCurrentLOD = m_iLOD = static_cast<ushort>(coarsest);
        }
        visible.source = visible.target = coarsest;
        visible.blend = 0.0f;
        return;
    }
    if (m_iForceLOD != 255)
        lod = m_iForceLOD;
    const uint elapsed = Elapsed16(time, m_iLODSwitchTime);
    // A new level, or a transition under way: within the blend time the
    // running (or just finished) transition holds; after it a new one
    // starts from the old target (for an unchanged level that ends it).
    if (lod != m_iLOD || m_iCurrentLOD != m_iLOD) {
        if (elapsed <= LOD_BLEND_TIME) {
            visible.blend = BlendAt(elapsed);
        } else {
            m_iLODSwitchTime = static_cast<ushort>(time);
            m_iCurrentLOD = m_iLOD;
            m_iLOD = static_cast<ushort>(lod);
            visible.blend = 0.0f;
        }
    }
    visible.source = ClampLevel(m_iCurrentLOD, finest, coarsest);
    visible.target = ClampLevel(m_iLOD, finest, coarsest);
}

void VObjectInstance::SetLOD(VisibleLOD& visible, uint time) const
{
    const uint coarsest = m_pObject ? m_pObject->GetMaxLoadedLOD() : 0;
    const uint finest = m_pObject ? m_pObject->GetMinLoadedLOD() : 0;
    if (coarsest == 0) {
        visible.source = visible.target = 0;
        return;
    }
    const uint elapsed = Elapsed16(time, m_iLODSwitchTime);
    uint source = m_iLOD;
    visible.blend = 0.0f;
    if (m_iCurrentLOD != m_iLOD && elapsed <= LOD_BLEND_TIME) {
        visible.blend = BlendAt(elapsed);
        source = m_iCurrentLOD;
    }
    visible.source = ClampLevel(source, finest, coarsest);
    visible.target = ClampLevel(m_iLOD, finest, coarsest);
}

void VObjectInstance::Serialize(SerializeOutputAdapter& out)
{
    out.WriteUInt8(m_iForceLOD);
    out.WriteUInt8(m_iRenderView);
    out.WriteUInt32(m_iCameraMask);
    out.WriteUInt32(m_iFlags);
}

void VObjectInstance::Serialize(SerializeInputAdapter& in)
{
    m_iForceLOD = in.ReadUInt8();
    m_iRenderView = in.ReadUInt8();
    m_iCameraMask = in.ReadUInt32();
    // The shown bit records a load this instance holds on its skin: it
    // stays as it is, or a restored instance would release a load it never
    // took (or keep one forever).
    const uint flags = in.ReadUInt32();
    m_iFlags = (flags & ~VIF_SHOWN) | (m_iFlags & VIF_SHOWN);
}

void VObject::LinkInstance(VObjectInstance* instance)
{
    instance->m_pNext = nullptr;
    instance->m_pPrev = m_Instances.last;
    if (m_Instances.last)
        m_Instances.last->m_pNext = instance;
    else
        m_Instances.first = instance;
    m_Instances.last = instance;
    ++m_Instances.count;
}

void VObject::UnlinkInstance(VObjectInstance* instance)
{
    if (instance->m_pPrev)
        instance->m_pPrev->m_pNext = instance->m_pNext;
    else if (m_Instances.first == instance)
        m_Instances.first = instance->m_pNext;
    else
        return; // not in this list
    if (instance->m_pNext)
        instance->m_pNext->m_pPrev = instance->m_pPrev;
    else
        m_Instances.last = instance->m_pPrev;
    instance->m_pNext = instance->m_pPrev = nullptr;
    --m_Instances.count;
}

bool VObject::Reload(CInputStream* stream)
{
    for (VObjectInstance* instance = m_Instances.first; instance; instance = instance->m_pNext)
        instance->Unload();
    Unload();
    bool loaded;
    if (stream) {
        loaded = Load(stream);
    } else {
        CFileInputStream file(GetName().cstr() ? GetName().cstr() : "");
        if (!file.IsOpen())
            return false;
        loaded = Load(&file);
    }
    if (!loaded)
        return false;
    for (VObjectInstance* instance = m_Instances.first; instance; instance = instance->m_pNext)
        instance->Init();
    return true;
}

VObjectInstance::VObjectInstance(VObject* object, VObjectOwner*) : m_pObject(object), m_iFlags(VIF_INTERACTIONSDIRTY)
{
    if (m_pObject) {
        m_pObject->AddRef();
        m_pObject->LinkInstance(this);
    }
}

VObjectInstance::~VObjectInstance()
{
    RemoveAllInteractions(true);
    if (!m_pObject)
        return;
    // The skin goes first: the last reference may take the object with it.
    ReleaseSkin();
    m_iFlags &= ~VIF_SHOWN;
    m_pObject->UnlinkInstance(this);
    VObject* object = m_pObject;
    m_pObject = nullptr;
    object->Release();
}

void VObjectInstance::ReleaseSkin()
{
    if (m_pObject && m_iSkin != 0xFFFF && m_iSkin < m_pObject->GetNumSkins()) {
        if (VObjectSkin* skin = m_pObject->GetSkin(m_iSkin)) {
            if (m_iFlags & VIF_SHOWN)
                skin->Unload();
            skin->Release();
        }
    }
    m_iSkin = 0xFFFF;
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
        skin = m_pObject->CreateSkin(def);
        if (!skin)
            return -1;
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

void VObjectInstance::AttachSkin(uint index)
{
    QLR_ASSERT(m_pObject && m_iSkin == 0xFFFF && index < m_pObject->GetNumSkins() && m_pObject->GetSkin(index));
    m_iSkin = static_cast<ushort>(index);
    m_pObject->GetSkin(index)->AddRef();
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
    for (uint i = 0; i < skin->GetDef().GetNumMaterials(); ++i)
        if (const SkinMaterial* material = skin->GetMaterial(i))
            m_iFlags |= material->GetInstanceFlags();
}

void VObjectInstance::RemoveAllInteractions(bool markDirty)
{
    while (LightInteraction* node = m_pInteractions)
        node->Destroy();
    if (markDirty)
        m_iFlags |= VIF_INTERACTIONSDIRTY;
    m_pEnvMap = nullptr;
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
