// Decals: marks laid on the surfaces of visual objects. A decal is built
// once by clipping the surface's triangles against a box-shaped projector
// (DecalBase) into a build buffer, and then drawn every frame with its
// surface until its lifetime runs out or newer decals displace it. Static
// decals own their clipped geometry, dynamic decals name vertices of the
// model they lie on, landmark decals are strips (qlr_landmarkdecal.h). The
// DecalManager module recycles decal objects through one pool per type.
#pragma once
#include "core/qlr_handleserial.h"
#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "math/qlr_matrix.h"
#include "render/qlr_vcache.h"

namespace qlr {

class BaseWorld;
class Entity;
class Material;

enum DecalType : uint {
    DECAL_STATIC = 0,
    DECAL_DYNAMIC = 1,
    DECAL_LANDMARK = 2,
};

// The creation flag of the decal variant of a material (the mesh format
// word of decal meshes).
constexpr uint MATVARIANT_DECAL = 0x80;

// Decal flag bits; the others are the creator's and mean nothing here.
enum : uint {
    DECALF_LIFETIME = 0x1,   // with the lifetime, decides whether the decal is alive
    DECALF_FINALIZED = 0x2,  // the geometry is complete
    DECALF_REMOVE = 0x80000000u, // marked for removal
};

class QLR_API Decal : public ListNode<Decal> {
public:
    QLR_MEMORY_OPERATORS
    Decal(DecalType type, Material* material, Entity* entity, uint flags);
    Decal(const Decal&) = delete;
    Decal& operator=(const Decal&) = delete;
    // Unloads and releases the material when one is held.
    virtual ~Decal();
    // Re-initialisation for a new use: lifetime 60, fade time 2, the flags
    // given, no parent, list or children, the material held (one reference,
    // loaded), radius, position and links zero.
    virtual void Init(Material* material, Entity* entity, uint flags);

    DecalType GetType() const { return m_Type; }
    Material* GetMaterial() const { return m_pMaterial; }
    Entity* GetEntity() const { return m_pEntity; }
    Decal* GetParent() const { return m_pParent; }
    List<Decal>* GetList() const { return m_pList; }
    void SetList(List<Decal>* list) { m_pList = list; }
    float GetRadius() const { return m_fRadius; }
    const Vector3& GetLocalPos() const { return m_LocalPos; }
    float GetSize() const { return m_fSize; }
    uint GetFlags() const { return m_iFlags; }
    bool IsFinalized() const { return (m_iFlags & DECALF_FINALIZED) != 0; }
    bool IsValid() const { return (m_iFlags & DECALF_REMOVE) == 0; }
    bool IsMarked() const { return !IsValid(); }
    // Alive: the lifetime bit is clear, or the lifetime is above 0.
    bool IsTemporal() const { return !(m_iFlags & DECALF_LIFETIME) || m_fLifeTime > 0.0f; }
    void SetParms(float fadeTime) { m_fFadeTime = fadeTime; }
    float GetFadeTime() const { return m_fFadeTime; }
    // The parent's lifetime when there is a parent, else the own.
    float GetLifeTime() const { return m_pParent ? m_pParent->m_fLifeTime : m_fLifeTime; }
    float GetOwnLifeTime() const { return m_fLifeTime; }
    void SetLifeTime(float t) { m_fLifeTime = t; }
    // lifetime -= dt; true while it stays above 0.
    bool UpdateLifeTime(float dt)
    {
        m_fLifeTime -= dt;
        return m_fLifeTime > 0.0f;
    }
    float GetFadeFactor() const;
    // Marks the parent when there is one, else this decal.
    void MarkForRemove();
    void AddChild(Decal* child);
    uint GetNumChildren() const { return m_Children.Count(); }
    Decal* GetChild(uint i) const { return m_Children[i]; }
    // Links the decal at the tail of a surface list of at most maxCount
    // decals (made when missing), displacing older decals, and hands a
    // parentless decal to the world.
    void Link(BaseWorld* world, List<Decal>** list, uint maxCount);
    // What scripts hold for the decal (see HandleSerial): each use of a
    // pooled decal has a serial of its own.
    uint GetHandleSerial() const { return m_Serial.Get(); }
    void* GetScriptHandle() const { return m_Serial.ToHandle(); }

protected:
    friend class DecalManager;
    friend class BaseWorld;
    friend struct DecalAccess;
    void BaseInit(Material* material, Entity* entity, uint flags);
    void DropMaterial();

    DecalType m_Type;
    List<Decal>* m_pList = nullptr;
    Decal* m_pParent = nullptr;
    Set<Decal*> m_Children;
    Entity* m_pEntity = nullptr;
    Material* m_pMaterial = nullptr;
    uint m_iFlags = 0;
    float m_fSize = 0.0f;
    float m_fLifeTime = 60.0f;
    float m_fFadeTime = 2.0f;
    HandleSerial m_Serial;
    float m_fRadius = 0.0f;
    Vector3 m_LocalPos = Vector3(0.0f, 0.0f, 0.0f);
};

// One vertex of a static decal, in the entity's space.
struct DecalVertex {
    Vector3 position;
    float u, v;
};

class QLR_API StaticDecal : public Decal {
public:
    StaticDecal(Material* material, Entity* entity, uint flags, uint vertexCapacity, uint indexCapacity);
    void Init(Material* material, Entity* entity, uint flags) override;

    Array<DecalVertex>& GetVertices() { return m_Vertices; }
    const Array<DecalVertex>& GetVertices() const { return m_Vertices; }
    Array<ushort>& GetIndices() { return m_Indices; }
    const Array<ushort>& GetIndices() const { return m_Indices; }
    const Vector3& GetNormal() const { return m_Normal; }
    const Vector3& GetTangent() const { return m_Tangent; }
    const Vector3& GetBinormal() const { return m_Binormal; }
    // Forgets where the geometry was uploaded, so that it is written again.
    void InvalidateCaches()
    {
        m_iIndexOffset = -1;
        m_iIndexStamp = -1;
        InvalidateVertexCache();
    }
    void InvalidateVertexCache() { m_CacheEntry = VCacheEntry{0, 0xFFFFFFFFu}; }
    int GetIndexOffset() const { return m_iIndexOffset; }
    int GetIndexStamp() const { return m_iIndexStamp; }
    const VCacheEntry& GetCacheEntry() const { return m_CacheEntry; }

protected:
    StaticDecal(DecalType type, Material* material, Entity* entity, uint flags, uint vertexCapacity,
                uint indexCapacity);
    friend class BaseWorld;
    friend struct DecalAccess;
    void StaticInit();

    int m_iIndexOffset = -1;
    int m_iIndexStamp = -1;
    VCacheEntry m_CacheEntry{0, 0xFFFFFFFFu};
    Vector3 m_Normal = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_Tangent = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_Binormal = Vector3(0.0f, 0.0f, 0.0f);
    Array<DecalVertex> m_Vertices;
    Array<ushort> m_Indices;
};

// One vertex of a dynamic decal: a vertex of the model and its texture
// coordinates.
struct DynamicDecalEntry {
    uint vertex; // 16-bit model vertex index in a 32-bit word
    float u, v;
};

class QLR_API DynamicDecal : public Decal {
public:
    DynamicDecal(Material* material, Entity* entity, uint flags, uint capacity);
    void Init(Material* material, Entity* entity, uint flags) override;
    Array<DynamicDecalEntry>& GetEntries() { return m_Entries; }
    const Array<DynamicDecalEntry>& GetEntries() const { return m_Entries; }

private:
    friend struct DecalAccess;
    Array<DynamicDecalEntry> m_Entries;
};

// A plane {n, d}; a point p is inside when n.p - d >= 0.
struct DecalPlane {
    float x, y, z, w;
    float Distance(const Vector3& p) const { return x * p.x + y * p.y + z * p.z - w; }
};

// The projector: a box of `size` across, from `backDepth` behind to the
// front depth in front of the plane through the centre, along N.
struct DecalBase {
    Vector3 N;
    Vector3 U;
    Vector3 V;
    Vector3 corners[4];
    DecalPlane uPlane;
    DecalPlane vPlane;
    int reserved = -1;
    uint flags = 0;
    float size = 0.0f;
    float lifetime = 0.0f;
    Material* material = nullptr;
    Entity* entity = nullptr;
    Vector3 centre;
    Vector3 front;
    Vector3 back;
    float backDepth = 0.0f;
    float frontDepth = 0.0f;
    uint numPlanes = 0;
    DecalPlane planes[6];

    float GetU(const Vector3& p) const { return uPlane.x * p.x + uPlane.y * p.y + uPlane.z * p.z - uPlane.w; }
    float GetV(const Vector3& p) const { return vPlane.x * p.x + vPlane.y * p.y + vPlane.z * p.z - vPlane.w; }
};

// The scratch record a visual object collects a decal's clipped geometry
// in. Dynamic decals keep the model vertex index of each vertex in the
// index array instead.
struct DecalBuildBuffer {
    static constexpr uint MAX_VERTICES = 1024;
    static constexpr uint MAX_INDICES = 1024;
    uint vertexCount = 0;
    Vector3 vertices[MAX_VERTICES];
    uint indexCount = 0;
    ushort indices[MAX_INDICES];
};

// The most vertices one clip emits.
constexpr uint DECAL_MAX_CLIP_VERTICES = 31;

QLR_API void BuildDecalProjector(const Vector3& direction, uint flags, DecalBase& projector, const Vector3& centre,
                                 float size, float backDepth);
QLR_API AAB GetProjectorBounds(const DecalBase& projector);
QLR_API void BuildProjectorPlanes(DecalBase& projector);
// Sutherland-Hodgman against one plane; output needs room for 31 points.
QLR_API uint ClipPolygonByPlane(const DecalPlane& plane, const Vector3* polygon, uint count, Vector3* output);
QLR_API bool AddClippedTriangle(DecalBuildBuffer& buffer, const DecalBase& projector, const Vector3* triangle);
QLR_API bool AddSourceTriangle(const Vector3* triangle, DecalBuildBuffer& buffer, const DecalBase& projector,
                               const ushort* vertexIndices);
QLR_API StaticDecal* BuildStaticDecal(const DecalBuildBuffer& buffer, const DecalBase& projector);
QLR_API DynamicDecal* BuildDynamicDecal(const DecalBuildBuffer& buffer, const DecalBase& projector);

// A texture coordinate as the 16-bit value of a decal vertex: 1024 times
// the coordinate, truncated, keeping the low 16 bits (long strips pass the
// 16-bit range and wrap, the same on every coordinate).
QLR_API short PackDecalTexCoord(float c);
// A unit-vector component as a byte: trunc(clamp(127 + 127c, 0, 255)).
QLR_API uchar PackDecalNormal(float c);

// The module that recycles decals: one pool of at most 32 free decals per
// type. One instance is current; the decal operations do nothing without
// it.
class QLR_API DecalManager : public Module {
    QLR_TYPE_INFO(DecalManager, Module, MODULE_DECALMANAGER)
public:
    static constexpr uint POOL_SIZE = 32;
    static constexpr uint NUM_POOLS = 3;

    DecalManager();
    // Deletes every pooled decal.
    ~DecalManager() override;
    DecalManager(const DecalManager&) = delete;
    DecalManager& operator=(const DecalManager&) = delete;

    static DecalManager* GetCurrent() { return s_pCurrent; }

    // A pooled decal of the type with room for the counts, or a new one;
    // null for an unknown type.
    Decal* AllocDecal(uint vertices, DecalType type, Material* material, Entity* entity, uint indices);
    // Takes the decal out of its surface list, drops its material and its
    // children, and pools it (deletes it when the pool is full).
    void ReleaseDecal(Decal* decal);
    // Whether the decal was handed out by AllocDecal and not given back:
    // what tells a live decal from any other value a script may pass.
    bool IsHandedOut(Decal* decal) const { return decal && m_HandedOut.Find(decal) >= 0; }
    // The decal handed out and not given back whose handle a script holds
    // (its serial, never its address), or null: a handle of a decal given
    // back names nothing, even when the pool hands the decal out again.
    Decal* FindHandedOut(const void* handle) const;
    uint GetPoolCount(DecalType type) const { return type < NUM_POOLS ? m_Pools[type].Count() : 0; }
    Decal* GetPoolHead(DecalType type) const { return type < NUM_POOLS ? m_Pools[type].GetFirst() : nullptr; }

private:
    static DecalManager* s_pCurrent;
    List<Decal> m_Pools[NUM_POOLS];
    Set<Decal*> m_HandedOut;
};

} // namespace qlr
