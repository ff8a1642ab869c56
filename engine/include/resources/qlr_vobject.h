// Visual objects: the loadable things an entity can show (mesh models,
// terrains, sprites, particle effects, the world's brush models), the
// per-entity instance of one, and the skins that choose the materials an
// object is drawn with. The base classes hold the fields the engine's shared
// code reads and answer neutrally where a concrete object does not override.
// What the world asks of an object beyond this (drawing, lights, traces,
// decals) is world/qlr_worldvisual.h; the materials, the entities and the
// environment maps of the higher layers are held here through SkinMaterial,
// VObjectOwner and InstanceEnvMap, which those layers implement.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "math/qlr_matrix.h"
#include "resources/qlr_instanceenvmap.h"
#include "resources/qlr_skinmaterial.h"
#include "resources/qlr_vobjectowner.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

class VObject;
class VObjectInstance;
class VObjectSkin;
struct LightInteraction;


// The materials a skin names, each with its flags. Names are interned in
// the engine's string pool (when there is one) and compared by content.
class QLR_API VObjectSkinDef {
public:
    QLR_SMALLBLOCK_OPERATORS
    struct Entry {
        const char* material;
        uint flags;
    };
    uint GetNumMaterials() const { return m_Entries.Count(); }
    const char* GetMaterialName(uint i) const { return m_Entries[i].material; }
    uint GetMaterialFlags(uint i) const { return m_Entries[i].flags; }
    // The first entry of equal name (with case) and flags, else a new one;
    // answers its index (0xFFFFFFFF when the array cannot grow).
    uint AddMaterial(CStr name, uint flags);
    // Renames every entry named from (without case) to; answers whether one
    // changed.
    bool RemapMaterial(CStr from, CStr to);
    bool operator==(const VObjectSkinDef& other) const;

private:
    Array<Entry> m_Entries;
};

// The materials of one skin of an object, one per name of its definition.
// The material system fills them (materials/qlr_skinmaterials.h); the skin
// holds one reference on each.
class QLR_API VObjectSkin : public RefCountObject {
public:
    QLR_SMALLBLOCK_OPERATORS

    VObjectSkin() = default;
    explicit VObjectSkin(const VObjectSkinDef& def) : m_Def(def) {}
    // Releases the materials and leaves the owner's slot.
    ~VObjectSkin() override;
    void ReleaseMaterials();
    // The first load loads every material, the last unload unloads them;
    // both answer the new load count.
    uint Load();
    uint Unload();

    const VObjectSkinDef& GetDef() const { return m_Def; }
    void SetObject(VObject* object) { m_pObject = object; }
    VObject* GetObject() const { return m_pObject; }
    Array<SkinMaterial*>& GetMaterials() { return m_Materials; }
    SkinMaterial* GetMaterial(uint i) const { return i < m_Materials.Count() ? m_Materials[i] : nullptr; }
    bool IsLoaded() const { return m_iLoaded != 0; }
    void SetLoaded(bool loaded) { m_iLoaded = loaded ? 1 : 0; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }

private:
    VObjectSkinDef m_Def;
    Array<SkinMaterial*> m_Materials;
    VObject* m_pObject = nullptr;
    int m_iIndex = -1;
    uint m_iLoaded = 0;
};

// A visual object: bounds, distance and level-of-detail settings and skins.
class QLR_API VObject : public VObjectResource {
    QLR_TYPE_INFO(VObject, VObjectResource, TYPEID_VOBJECT)
public:
    static constexpr uint NUM_LOD_FACTORS = 6;
    // The lowest model level of detail loaded (0-2), from "modeldetail".
    static uint m_iMinLoadedLOD;

    VObject();
    // A copy has no instances of its own; assignment keeps the target's.
    // The skins are shared: a copy holds a reference on each.
    VObject(const VObject& other);
    VObject& operator=(const VObject& other);
    // Instances still listed let go of their skin and forget the object, so
    // that an object that goes first (one on the stack, or one its owner
    // deletes) leaves no instance pointing at it; then the object gives up
    // its own reference on every skin it still holds.
    ~VObject() override;

    // Adds a skin and answers its index.
    virtual uint AddSkin(VObjectSkin* skin);
    // A new skin of the definition with its materials, with one reference
    // for the caller; null when they cannot be made. The base makes none:
    // the objects drawn with materials (mesh models) make their own.
    virtual VObjectSkin* CreateSkin(const VObjectSkinDef&) { return nullptr; }
    // The first skin whose definition equals the given one, else -1.
    int FindSkin(const VObjectSkinDef& def) const;
    // Empties the skin's slot and detaches it.
    void RemoveSkin(VObjectSkin* skin);
    // The definition of skin 0, or null.
    const VObjectSkinDef* GetDefaultSkin() const;
    virtual void* GetGeometry() { return nullptr; }
    virtual const AAB& GetOriginalBoundingBox() const { return m_BoundBox; }
    // A new instance of this object for its owner (the name picks nothing
    // here).
    virtual VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name);
    virtual bool LoadTriangleMeshGeometryFromMaterial(uint, void*) { return true; }
    // The number of material names of skin 0; 0 without skins.
    virtual uint GetNumMaterials() const;
    // Material i of skin 0, or of the given skin; null without skins.
    virtual SkinMaterial* GetMaterial(uint i) const;
    virtual SkinMaterial* GetMaterial(uint skin, uint i) const;

    const AAB& GetBoundingBox() const { return m_BoundBox; }
    float GetBoundingSphere() const { return m_fBoundingSphere; }
    float GetCBoundingSphere() const { return m_fCBoundingSphere; }
    int GetMaxDistance() const { return m_iMaxDistance; }
    void SetMaxDistance(int distance) { m_iMaxDistance = distance; }
    float GetEstimateArea() const { return m_fEstimateArea; }
    uint GetNumLODs() const { return m_iNumLODs; }
    uint GetMinLoadedLOD() const { return m_iMinLoaded; }
    uint GetMaxLoadedLOD() const { return m_iMaxLoaded; }
    float GetLODFactor(uint i) const { return m_LODFactors[i]; }
    void SetLODFactor(uint i, float f) { m_LODFactors[i] = f; }
    uint GetNumSkins() const { return m_Skins.Count(); }
    VObjectSkin* GetSkin(uint i) { return m_Skins[i]; }
    const VObjectSkin* GetSkin(uint i) const { return m_Skins[i]; }
    // Stores the box and sets both sphere radii.
    void SetBoundingBox(const AAB& box, float radius);
    // The level for a size measure (larger: nearer or bigger, a finer
    // level): the first loaded level whose factor the measure reaches, else
    // the coarsest loaded one.
    uint CalculateLOD(float measure) const;
    // The level for a, and for b the first level from a's on that b
    // reaches.
    void CalculateLOD(float a, float b, uint* lodA, uint* lodB) const;
    // Exchanges bounds, area, radii, distance, the instance lists and the
    // skins; LOD settings and the resource part stay.
    void Swap(VObject& other);

    // Unloads every instance and the object, loads it again from the stream
    // (or from its file when none is given) and re-initialises the
    // instances; false when the file cannot be opened or the load fails.
    bool Reload(CInputStream* stream) override;

    uint GetNumInstances() const { return m_Instances.count; }
    VObjectInstance* GetFirstInstance() const { return m_Instances.first; }
    // Joins and leaves the instance list (instances do this as they are
    // made and destroyed).
    void LinkInstance(VObjectInstance* instance);
    void UnlinkInstance(VObjectInstance* instance);

protected:
    // The first level from `from` on (below the coarsest loaded one) whose
    // factor the measure reaches, else the coarsest loaded level.
    uint FirstLevelReached(float measure, uint from) const;

    AAB m_BoundBox;
    float m_fEstimateArea = 0.0f;
    float m_fBoundingSphere = 0.0f;
    float m_fCBoundingSphere = 0.0f;
    int m_iMaxDistance = 0x7FFFFFFF;
    // Lets every listed instance go (see the destructor).
    void DetachInstances();
    // Gives up the object's reference on each of its skins and empties the
    // list; a skin this object owns is detached first.
    void ReleaseSkins();

    // Every live instance, linked through their previous/next fields,
    // newest last. The list is the object's own: copies start empty.
    struct InstanceList {
        uint count = 0;
        VObjectInstance* first = nullptr;
        VObjectInstance* last = nullptr;
        InstanceList() = default;
        InstanceList(const InstanceList&) {}
        InstanceList& operator=(const InstanceList&) { return *this; }
    } m_Instances;
    float m_LODFactors[NUM_LOD_FACTORS] = {0, 0, 0, 0, 0, 0};
    uint m_iNumLODs = 0;
    ushort m_iMinLoaded = 0;
    ushort m_iMaxLoaded = 0;
    Array<VObjectSkin*> m_Skins;
};

// Instance flag bits the shared code reads.
enum VObjectInstanceFlags : uint {
    VIF_SHOWN = 0x80000000,           // holds a load on its skin
    VIF_CROSSFADE = 0x01000000,
    VIF_INSTANCEINDEPENDENT = 0x02000000,
    VIF_NOLIGHT = 0x00000008,         // vetoes accepting light and ambient light
    VIF_INTERACTIONSDIRTY = 0x00020000,
    VIF_SHADOWCASTER = 0x00080000,
    VIF_SHADOWRECEIVER = 0x00100000,
    VIF_NEEDENVMAP = 0x00200000,
    VIF_ACCEPTSLIGHT = 0x00400000,
    VIF_NEEDSAMBIENT = 0x00800000,
};

// The levels an entity is drawn with in one frame: the level being left,
// the level being entered, and how far the blend between them has gone
// (0 to 1).
struct VisibleLOD {
    uint source = 0;
    uint target = 0;
    float blend = 0.0f;
};

// One entity's instance of a visual object.
class QLR_API VObjectInstance : public BaseItem {
    QLR_TYPE_INFO_MEMBERS(VObjectInstance, BaseItem, TYPEID_VOBJECTINSTANCE)
    friend class VObject; // lets its instances go when it dies first
public:
    QLR_SMALLBLOCK_OPERATORS

    VObjectInstance() = default;
    // Takes a reference on the object and joins its instance list; light
    // interactions start stale. The owner is the instance's entity.
    VObjectInstance(VObject* object, VObjectOwner* owner);
    // Removes the instance's light interactions from both their lists, lets
    // go of its skin, leaves the object's list and releases the object.
    ~VObjectInstance() override;

    virtual bool Init() { return true; }
    virtual void Unload() {}
    virtual void Destroy() { delete this; }
    virtual void SetVisible(bool) {}
    // The owner's frame update, after it has moved.
    virtual void Update(VObjectOwner*) {}
    // The object's box under the matrix; a point box at the translation
    // without an object or with an empty box.
    virtual AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags);
    // The object's box under the matrix, not moved by its translation.
    virtual AAB ComputeLocalBoundBox(const Matrix43& matrix, uint flags);

    AAB ComputeWorldBoundBox(const Matrix43& matrix) { return ComputeWorldBoundBox(matrix, m_iFlags); }
    AAB ComputeLocalBoundBox(const Matrix43& matrix) { return ComputeLocalBoundBox(matrix, m_iFlags); }

    VObject* GetVObject() const { return m_pObject; }
    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint bits) const { return (m_iFlags & bits) != 0; }
    uint SetFlags(uint bits) { return m_iFlags |= bits; }
    uint ClearFlags(uint bits)
    {
        const uint was = m_iFlags & bits;
        m_iFlags &= ~bits;
        return was;
    }
    uint GetSkinIndex() const { return m_iSkin; }
    void SetForceLOD(uint lod) { m_iForceLOD = static_cast<uchar>(lod); }
    uint GetForceLOD() const { return m_iForceLOD; }
    uint GetLOD() const { return m_iLOD; }
    uint GetCurrentLOD() const { return m_iCurrentLOD; }
    uint GetCameraMask() const { return m_iCameraMask; }
    void SetCameraMask(uint mask) { m_iCameraMask = mask; }
    bool IsVisibleInCamera(uint camera) const { return (m_iCameraMask & (1u << (camera & 31))) != 0; }
    uint GetRenderView() const { return m_iRenderView; }
    // Shows the instance through camera `view` of its entity's world (the
    // world gives the camera its render target).
    void SetRenderView(uint view) { m_iRenderView = static_cast<uchar>(view); }
    uint GetCameraIndex() const { return m_iRenderView; }
    InstanceEnvMap* GetEnvMap() const { return m_pEnvMap; }
    void SetEnvMap(InstanceEnvMap* map) { m_pEnvMap = map; }
    LightInteraction* GetInteractions() const { return m_pInteractions; }
    float GetEstimateArea() const { return m_pObject ? m_pObject->GetEstimateArea() : 0.0f; }

    bool AcceptsLight() const { return (m_iFlags & (VIF_ACCEPTSLIGHT | VIF_NOLIGHT)) == VIF_ACCEPTSLIGHT; }
    bool NeedsAmbientLight() const { return (m_iFlags & (VIF_NEEDSAMBIENT | VIF_NOLIGHT)) == VIF_NEEDSAMBIENT; }
    bool IsShadowCaster() const { return (m_iFlags & VIF_SHADOWCASTER) != 0; }
    bool IsShadowReceiver() const { return (m_iFlags & VIF_SHADOWRECEIVER) != 0; }
    bool NeedEnvMap() const { return (m_iFlags & VIF_NEEDENVMAP) != 0; }
    bool InteractionsAreDirty() const { return (m_iFlags & VIF_INTERACTIONSDIRTY) != 0; }
    void MakeInteractionsDirty()
    {
        m_iFlags |= VIF_INTERACTIONSDIRTY;
        m_pEnvMap = nullptr;
    }
    // Removes the light interactions of the instance from its list and from
    // their lights' lists, and frees them, and forgets the env map; marked
    // dirty, the world finds the instance's lights again.
    void RemoveAllInteractions(bool markDirty);
    // The head of the instance's interaction list, where the world adds.
    LightInteraction*& InteractionHead() { return m_pInteractions; }

    // The dynamic lights touching the instance in one frame.
    void SetDLight(uint frame, uint bits)
    {
        if (frame == m_iDLightFrame) {
            m_iDLights |= bits;
        } else {
            m_iDLights = bits;
            m_iDLightFrame = frame;
        }
    }
    uint GetDLights(uint frame) const { return frame == m_iDLightFrame ? m_iDLights : 0; }
    bool IsDLightSet(uint frame, uint bits) const { return frame == m_iDLightFrame && (m_iDLights & bits) != 0; }

    SkinMaterial* GetMaterial(uint i) const { return m_pObject ? m_pObject->GetMaterial(m_iSkin, i) : nullptr; }
    // Shows the skin of that definition, made by the object (CreateSkin)
    // when it has none equal; answers its index, or -1 (instance unchanged)
    // when the object cannot make it.
    int SetSkin(const VObjectSkinDef& def);
    // Shows an existing skin of the object; -1 for a missing one.
    int SetSkin(uint index);
    // Starts a new instance on skin `index` of its object, taking a
    // reference on it; the skin is not loaded (the instance is not shown
    // yet). The instance must hold no skin and the skin must exist.
    void AttachSkin(uint index);
    // The render flags derived from the materials of the current skin.
    void UpdateFlags();
    // Lets go of the current skin: unloads it when the instance is shown,
    // drops the instance's reference and leaves the instance without a
    // skin (the shown bit stays).
    void ReleaseSkin();

    // Level changes blend over LOD_BLEND_TIME units of the caller's clock
    // (milliseconds); a level stays at least that long after a switch.
    static constexpr uint LOD_BLEND_TIME = 350;
    // Asks for a level at `time`: starts, keeps or ends a transition and
    // fills the levels to draw.
    void SetLOD(uint lod, VisibleLOD& visible, uint time);
    // The levels to draw at `time` from the stored state, unchanged.
    void SetLOD(VisibleLOD& visible, uint time) const;

    // Force LOD, render view, camera mask and flags.
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;

    VObjectInstance* m_pNext = nullptr; // the object's instance list
    VObjectInstance* m_pPrev = nullptr;

protected:
    VObject* m_pObject = nullptr;
    uint m_iFlags = 0;
    uint m_iCameraMask = 0xFFFFFFFFu;
    ushort m_iSkin = 0xFFFF;
    uchar m_iForceLOD = 255;
    uchar m_iRenderView = 0;
    short m_iReserved = 0;
    ushort m_iLODSwitchTime = 0;
    ushort m_iCurrentLOD = 0;
    ushort m_iLOD = 0;
    LightInteraction* m_pInteractions = nullptr;
    uint m_iDLights = 0;
    uint m_iDLightFrame = 0;
    InstanceEnvMap* m_pEnvMap = nullptr;
};

} // namespace qlr
