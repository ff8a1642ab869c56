// Mesh models: the visual object read from XOB6 model files (or built from
// code), owning its skeleton, levels of detail, skins, pivots, occluders,
// path meshes, morph target names and occlusion volumes.
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "models/qlr_meshlod.h"
#include "models/qlr_skeleton.h"
#include "resources/qlr_stagedload.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class IFFInput;
class Material;
class CInputStream;
class Entity;
class ModelContext;
class ObjectGeometry;
class PhysicsManager;
class MeshObjectInstance;
class ModelContext;
class ILight;
class Decal;
class DynamicDecal;
struct MeshItem;
struct InstancedMesh;
template <class T> class List;

// A pivot of the model: its name as the animation system knows it (null
// when unknown) and its global pivot index (-1 when unknown).
struct XPivot {
    const char* name = nullptr;
    int index = -1;
};

struct XOccluder {
    float values[6];
    Matrix43 transform;
};

struct XPathPoint {
    float x, y, z;
    uint value;
};

struct XPathLink {
    ushort a, b;
    uint value;
};

// A path mesh for the game's navigation code, carried as the file gives it.
struct XPathMesh {
    QLR_MEMORY_OPERATORS

    BaseString<CStrTraits> name;
    Array<ushort> values;
    Array<XPathPoint> points;
    Array<ushort> quads; // four per quad
    Array<XPathLink> links;
    uint value1 = 0, value2 = 0;
    AAB box;
};

// An ellipsoid through which the AI cannot see: centre and the inverse
// half-extents of the mesh box it stands for.
struct XOcclusionVolume {
    Vector3 centre;
    Vector3 inverseHalfExtent;
};

enum MeshObjectFlags : uint {
    MOF_CREATED = 0x4,
    MOF_DYNAMIC = 0x8,
    MOF_DYNAMICVERTICES = 0x10,
    MOF_BOUNDSSTALE = 0x80,
};

class QLR_API MeshObject : public VObject, public WorldVisual {
    QLR_TYPE_INFO(MeshObject, VObject, TYPEID_MESHOBJECT)

public:
    static constexpr uint MAX_LODS = 6;

    MeshObject();
    ~MeshObject() override;
    MeshObject(const MeshObject&) = delete;
    MeshObject& operator=(const MeshObject&) = delete;

    void Init();
    void Unload() override;

    // Reads a "FORM" of type "XOB6"; false (the object empty) when the file
    // is damaged.
    bool Load(CInputStream* stream) override;
    bool LoadXOB3(IFFInput& input, uint version);
    // Inflates one level's geometry of the given compressed size.
    bool LoadLOD(IFFInput& input, uint level, uint size, uint version);

    // The finest level that loading keeps, for every model loaded later.
    static void SetMinLoadedLOD(uint lod) { m_iMinLoadedLOD = lod; }
    // Levels inflated by every model since the start (statistics).
    static uint GetInflatedLevels() { return m_iInflatedLevels.load(); }

    // A one-level object built from code: mesh i has vertexCounts[i]
    // vertices (as many tangent-space vertices), indexCounts[i] indices and
    // material materialNames[i]; the streams start zeroed for the caller to
    // fill. 1 on success, 0 (and no levels) when a material is missing.
    int Create(uint meshCount, const uint* vertexCounts, const uint* indexCounts, const char** materialNames,
               uint flags);
    LoadResource* CreateResourceLoader() override;
    // An animated instance for a model with nodes or morph targets (its keys
    // the rest pose), else a plain one, on skin 0; "$remap 'from' 'to'"
    // directives in the parameters give it a skin with those materials
    // renamed.
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr parameters) override;
    // A skin with the definition's materials from the material system.
    VObjectSkin* CreateSkin(const VObjectSkinDef& def) override;
    // Plays the slots of an animated instance (the skeleton's BumpAnim);
    // 0 for any other instance, the movement untouched.
    int UpdateAnim(Entity* entity, VObjectInstance* instance, float dt, uint flags, AnimMovement* movement) override;
    // Applies the "$remap" directives of the parameters to the definition;
    // answers how many complete directives it found.
    uint ApplyRemaps(CStr parameters, VObjectSkinDef& def) const;
    // Exchanges the visual data (the skeleton has its own Swap); names,
    // references and instance lists stay.
    void Swap(MeshObject& other);
    // The box of every mesh of every level after a position lock.
    void UpdateBoundBox(Entity* entity);
    // The entity's node transform of the pivot's node times its world
    // matrix; false for a pivot the model does not carry.
    bool MultiplyPivot(const Entity* entity, uint pivot, Matrix43& out) const override;
    // Position locks mark the object's bounds stale.
    XPosition* LockMeshPositionBuffer(uint level, uint mesh, uint first, uint count, bool readOnly);

    // Called once a mesh is on the card: frees the main-memory streams the
    // object no longer needs. Created, dynamic and dynamic-vertex objects
    // keep everything; the finest loaded level keeps what traces, decals
    // and collision read (unless the mesh asks to keep nothing).
    void FreeMainMemory(MeshLOD* level, XMesh* mesh);
    // The index stream of the given mesh (an XMesh of one of the object's
    // levels), null when it is not in main memory.
    void* GetShadowIndices(void* mesh) override;
    bool DecalsSupport() const override { return true; }

    // ---- Skinning and traces --------------------------------------------------------
    // The skinning palette of a mesh: per bone-palette entry, the node's
    // inverse bind transform followed by its transform in `nodes` (nodeCount
    // entries; the short form takes the skeleton's count). An entry naming
    // a node past either count gets the identity; an empty palette writes
    // nothing.
    void PrepareMatrices(const MeshLOD* level, const XMesh* mesh, const Matrix43* nodes, uint nodeCount,
                         Matrix34* out) const;
    void PrepareMatrices(const MeshLOD* level, const XMesh* mesh, const Matrix43* nodes, Matrix34* out) const;
    // The skinned positions (w = 0) of one mesh of one level, one per
    // vertex. 1 on success; 0, with the level's lock count as it was, for a
    // mesh without positions or skin infos or with influences outside 1..4.
    int GetSkinnedMesh(uint level, uint mesh, const Matrix34* palette, Vector4* out);
    // The same for mesh `mesh` of level 0 with the palette the pipeline
    // holds for the draw: each position twice into `paired` (w = 0, then
    // w = 1) and once into `plain` (w = 0). The paired stream bypasses the
    // cache where the processor can.
    int GetShadowSkinnedMesh(Pipeline* pipeline, const ModelContext* context, const IMesh* draw, uint mesh,
                             Vector4* paired, Vector4* plain);
    // The first triangle of the finest loaded level that the segment
    // crosses between its ends, skinned meshes posed by the instance.
    bool TraceLine(const Entity* entity, const Vector3& start, const Vector3& end, TraceContact* contact) override;
    // The bone boxes of level 0 against the trace: 0 not handled, 1 hit
    // (the trace filled), 2 no box hit.
    int ClipMovement(Entity* entity, BaseTrace* trace) override;
    // How much of the segment runs through the occlusion volumes, times
    // the weight per volume.
    float TraceOccluders(Entity* entity, const Vector3& start, const Vector3& end, float weight) override;
    // One debug sphere per occlusion volume.
    void DrawOccluders(Entity* entity) override;
    // The item part and the flags word.
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;

    uint GetSize() override;
    uint Flush(uint) override { return 0; }

    Skeleton& GetSkeleton() { return m_Skeleton; }
    const Skeleton& GetSkeleton() const { return m_Skeleton; }
    uint GetFlags() const { return m_iFlags; }
    uint SetFlags(uint flags)
    {
        const uint old = m_iFlags;
        m_iFlags = flags;
        return old;
    }
    MeshLOD* GetLOD(uint i) { return &m_pLODs[i]; }
    const MeshLOD* GetLOD(uint i) const { return &m_pLODs[i]; }
    const AAB& GetOriginalBoundingBox() const override { return m_OriginalBox; }
    uint GetNumPivots() const { return m_Pivots.Count(); }
    const XPivot& GetPivot(uint i) const { return m_Pivots[i]; }
    uint GetPivotNodeCount() const { return m_PivotToNode.Count(); }
    uint GetPivotNode(uint pivot) const { return m_PivotToNode[pivot]; }
    uint GetNumPathMeshes() const { return m_PathMeshes.Count(); }
    const XPathMesh* GetPathMesh(uint i) const { return m_PathMeshes[i]; }
    uint GetMorphCount() const { return m_MorphNames.Count(); }
    const char* GetMorphName(uint i) const { return m_MorphNames[i]; }
    // The index of the morph target of that name (with case), or -1.
    int FindMorphDef(const char* name) const;
    uint GetNumOccluders() const { return m_Occluders.Count(); }
    const XOccluder& GetOccluder(uint i) const { return m_Occluders[i]; }
    uint GetNumOcclusionVolumes() const { return m_Volumes.Count(); }
    const XOcclusionVolume& GetOcclusionVolume(uint i) const { return m_Volumes[i]; }
    // The collision geometry read from the model's "COLL" chunk (an
    // ObjectGeometry), null when the model has none or was loaded without
    // a physics manager.
    void* GetGeometry() override { return m_pGeometry; }
    // HEAD's geometry reference point, kept with the skeleton.
    const Vector3& GetReferencePoint() const { return m_Skeleton.GetReferencePoint(); }
    uint GetKeptFlag() const { return m_iKeptFlag; }

    // ---- Drawing and decals (qlr_meshrender.cpp) ----------------------------------------
    // One entity: a group of one.
    bool Render(const TVisibleEntity& visible, Pipeline* pipeline) override;
    // Draws the visible entities from `first` to the group's end with the
    // levels the render pass chose for the first of them; false when
    // nothing can be drawn or the pipeline refuses an object.
    bool RenderGroup(TVisibleEntity* visibles, uint first, VisibleGroup* group, Pipeline* pipeline) override;
    // Projects the decal onto the entity's meshes of the finest loaded
    // level; answers the first decal made (the others are its children).
    void* AddDecal(DecalBase& decal, Entity* entity) override;

protected:
    // Files the meshes of one level of one entity into the pipeline.
    bool RenderLOD(Pipeline* pipeline, ModelContext* context, const SArray<const ILight*, 64>* lights, MeshLOD* lod,
                   uint skin, const Entity* entity, MeshObjectInstance* instance, const Matrix43* nodes, int distance,
                   uint passFlags, InstancedMesh* instanced);
    // Registers the mesh's plane as a mirror of the frame (while the frame
    // has room for one); always true.
    bool RenderMirror(Pipeline* pipeline, ModelContext* context, const Material* material, MeshLOD* lod, uint mesh);
    // Runs the material's vertex deformation from the level's card copy
    // into the frame's vertex cache and points the draw record there.
    void ApplyVertexProcessing(Pipeline* pipeline, const Entity* entity, MeshItem* item, MeshLOD* lod, uint mesh,
                               const Material* material);
    // The dynamic decals of one skinned mesh, skinned with its palette.
    void RenderDecals(Pipeline* pipeline, const Matrix43& matrix, const XMesh* mesh, const List<Decal>* list,
                      const Matrix34* palette, const SArray<const ILight*, 64>* lights);
    void RenderDecal(DynamicDecal* decal, Pipeline* pipeline, const Matrix43& matrix, const XMesh* mesh,
                     const Matrix34* palette, const SArray<const ILight*, 64>* lights);

private:
    struct LoadState;
    bool ReadHead(IFFInput& input, LoadState& state);
    bool ReadLodRecord(IFFInput& input, LoadState& state, uint level);
    bool ReadPaths(IFFInput& input, LoadState& state, uint length);
    bool ReadCollision(PhysicsManager* physics, IFFInput& input, LoadState& state);
    bool ReadLods(IFFInput& input, LoadState& state);
    bool CheckHierarchy(LoadState& state);
    // These three answer false when memory refuses to grow a table.
    bool MapBone(LoadState& state, uint node, const char* name);
    bool EnterPivot(uint pivot, uint node);
    void GenerateLODFactors(bool anyFactor);
    bool CollectOcclusionVolumes();
    void FreeLevels();
    void FreePathMeshes();

    Skeleton m_Skeleton;
    uint m_iFlags = 0;
    MeshLOD* m_pLODs = nullptr;
    Array<uchar> m_PivotToNode;
    Array<XPivot> m_Pivots;
    Array<XPathMesh*> m_PathMeshes;
    AAB m_OriginalBox;
    Array<const char*> m_MorphNames;
    Array<XOccluder> m_Occluders;
    ObjectGeometry* m_pGeometry = nullptr;
    Array<XOcclusionVolume> m_Volumes;
    uint m_iKeptFlag = 1;

    static std::atomic<uint> m_iInflatedLevels;
};

// The background load of a model: read into a private object on the loader
// thread; on the main thread the skeletons and then the visual data are
// exchanged with the target, whose instances stay as they are.
class QLR_API LoadMeshObjectResource : public StagedLoadResource<MeshObject> {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADMESHOBJECTRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadMeshObjectResource"; }

    using StagedLoadResource::StagedLoadResource;
    void Apply() override;
    uint GetDataSize() override { return m_Staging.GetSize(); }
    MeshObject* GetObject() const { return m_pTarget; }
};

// One level of a model handed in ready-made: the caller fills the request's
// level and queues it; on the main thread the level takes the place of the
// target's level at the index, marked loaded. There is nothing to read on
// the loader thread, so DoLoad answers false.
class QLR_API LoadMeshLODResource : public LoadResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADMESHLODRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadMeshLODResource"; }

    // Holds a reference on the target while the request lives.
    LoadMeshLODResource(MeshObject* target, uint level);
    // Releases the target; the level it gave back (the target's old one)
    // is freed with the request.
    ~LoadMeshLODResource() override;
    LoadMeshLODResource(const LoadMeshLODResource&) = delete;
    LoadMeshLODResource& operator=(const LoadMeshLODResource&) = delete;

    CStr GetName() override;
    bool DoLoad() override { return false; }
    // A level index the target does not have changes nothing.
    void Apply() override;
    uint GetDataSize() override { return m_LOD.GetSize(); }

    MeshObject* GetObject() const { return m_pTarget; }
    MeshLOD& GetLOD() { return m_LOD; }
    uint GetLevel() const { return m_iLevel; }

private:
    MeshObject* m_pTarget; // counted
    MeshLOD m_LOD;
    uint m_iLevel;
};

} // namespace qlr
