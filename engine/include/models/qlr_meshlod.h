// One level of detail of a mesh model: its meshes (triangle lists with one
// material each, kept in typed main-memory streams that code may lock and
// change), the bones of the level and the bookkeeping the card upload and the
// memory statistics need.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "math/qlr_matrix.h"
#include "resources/qlr_resource.h"

namespace qlr {

class IndexBuffer;
class VertexBuffer;
class MeshObject;
class Pipeline;
struct IMesh;

// A vector with components in [-1, 1] in 32 bits: x in bits 21-31 and y in
// bits 10-20 as (v + 1) * 1023, z in bits 0-9 as (v + 1) * 511.
struct PackedVector3 {
    static constexpr uint ZERO = 0x7FEFFDFFu;
    uint value = ZERO;

    static PackedVector3 Pack(const Vector3& v);
    Vector3 Unpack() const;
    // The top eight bits of each field, as the card takes them (x, y, z, 0).
    uint ToCard() const;
};

struct XPosition {
    float x, y, z;
    uint skinInfo; // only skinned meshes use it
};

struct XTexCoord {
    short u, v; // 10 fraction bits
};

struct XTangentSpace {
    uint position;
    PackedVector3 tangent;
    PackedVector3 binormal;
};

struct XSkinInfo {
    uchar bones[4];
    float weights[3];
};

struct XMorphDelta {
    uint vertex;
    float delta[3];
    PackedVector3 normal;
};

struct XMorph {
    uint target;
    uint count;
    XMorphDelta* deltas;
};

// The plane record of a planar mesh: a basis whose first axis is the plane
// normal, the centre of the mesh's box, and the plane value.
struct XPlane {
    Matrix33 basis;
    Vector3 centre;
    float value;
};

enum XMeshFlags : ushort {
    XMF_BOUNDSSTALE = 0x1,
    XMF_VERTICESCHANGED = 0x8,
    XMF_TANGENTSCHANGED = 0x10,
    XMF_INDICESCHANGED = 0x20,
    XMF_TINDICESCHANGED = 0x40,
    XMF_DIRECTINDICES = 0x80,
    XMF_PLANAR = 0x100,
    XMF_MAINMEMORYFREED = 0x200,
    XMF_NOMAINMEMORY = 0x400,
};

enum XMeshComponents : uchar {
    XMC_POSITIONS = 1,
    XMC_NORMALS = 2,
    XMC_TEXCOORDS = 4,
    XMC_TANGENTS = 8,
    XMC_SKININFOS = 16,
};

struct XMesh {
    uchar kind = 255; // 1 skinned, 0 static
    uchar components = 0;
    ushort flags = 0;
    ushort material = 0;
    short kept = -1;
    uint faces = 0;
    ushort vertices = 0;
    ushort tangents = 0;
    ushort skinInfos = 0;
    ushort copies = 1;
    uint firstIndex = 0;
    uint plainOffset = 0;
    uint vertexOffset = 0;
    ushort paletteSize = 0;
    uchar texCoordSets = 0;
    uchar maxInfluence = 0;
    uchar* palette = nullptr;
    AAB box = AAB(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f));
    ushort* indices = nullptr;
    ushort* tangentIndices = nullptr;
    PackedVector3* normals = nullptr;
    XPosition* positions = nullptr;
    XTexCoord* texCoords = nullptr;
    XTangentSpace* tangentSpace = nullptr;
    XSkinInfo* skins = nullptr;
    const char* name = "";
    XPlane* plane = nullptr;
    XMorph* morphs = nullptr;
    uint numMorphs = 0;

    bool IsSkinned() const { return kind == 1; }
    // Strides of the two card layouts.
    uint PlainStride() const { return 16 + 8 * (kind == 1) + 4 * texCoordSets; }
    uint TangentStride() const { return 24 + 8 * (kind == 1) + 4 * texCoordSets; }
    // Bytes of main memory the mesh's streams take.
    uint StreamSize() const;
};

struct alignas(16) LODBone {
    AAB box = AAB(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f));
    int material = -1;
    uint node = 0;
};

class QLR_API MeshLOD : public ResourceRef {
public:
    MeshLOD() = default;
    ~MeshLOD() override;
    MeshLOD(const MeshLOD&) = delete;
    MeshLOD& operator=(const MeshLOD&) = delete;

    uint GetSize() override { return m_iMemorySize; }
    uint Flush(uint) override { return 0; }

    // Builds the tables of n meshes and b bones (their geometry comes later);
    // when memory refuses them, no tables and both counts 0.
    void AllocTables(uint meshes, uint bones);
    // Exchanges everything but the loaded flag, lock count and memory size.
    void Swap(MeshLOD& other);
    // The source's geometry and size become this level's, marked loaded and
    // counted in the statistics; the source keeps this level's old
    // geometry, uncounted, for its owner to free.
    void TakeOver(MeshLOD& source);

    uint GetNumMeshes() const { return m_iNumMeshes; }
    XMesh& GetMesh(uint i) { return m_pMeshes[i]; }
    const XMesh& GetMesh(uint i) const { return m_pMeshes[i]; }
    uint GetNumBones() const { return m_iNumBones; }
    LODBone& GetBone(uint i) { return m_pBones[i]; }
    const LODBone& GetBone(uint i) const { return m_pBones[i]; }
    const AAB& GetBoneLocalBounds(uint i) const { return m_pBones[i].box; }
    uint GetBoneNode(uint i) const { return m_pBones[i].node; }
    bool IsLoaded() const { return m_bLoaded; }
    int GetLockCount() const { return m_iLockCount; }

    ushort GetMeshMaterialIndex(uint i) const { return m_pMeshes[i].material; }
    uint GetMeshNumFaces(uint i) const { return m_pMeshes[i].faces; }
    uint GetMeshNumVertexes(uint i) const { return m_pMeshes[i].vertices; }
    uint GetMeshNumTangents(uint i) const { return m_pMeshes[i].tangents; }
    uint GetMeshNumSkinInfos(uint i) const { return m_pMeshes[i].skinInfos; }
    uint GetMeshNumTexCoords(uint i) const { return m_pMeshes[i].texCoordSets; }
    uint GetMeshMaxInfluence(uint i) const { return m_pMeshes[i].maxInfluence; }
    const char* GetMeshName(uint i) const { return m_pMeshes[i].name; }
    const AAB& GetMeshBoundingBox(uint i) const { return m_pMeshes[i].box; }

    // Stream locks: null without the stream; otherwise the lock count grows
    // and, unless read-only, the mesh is marked changed.
    XTexCoord* LockMeshTexCoordBuffer(uint mesh, uint first, uint count, bool readOnly);
    PackedVector3* LockMeshNormalBuffer(uint mesh, uint first, uint count, bool readOnly);
    XTangentSpace* LockMeshTangentBuffer(uint mesh, uint first, uint count, bool readOnly);
    XSkinInfo* LockMeshSkinInfoBuffer(uint mesh, uint first, uint count, bool readOnly);
    ushort* LockMeshIndexBuffer(uint mesh, uint first, uint count, bool readOnly);
    ushort* LockMeshTIndexBuffer(uint mesh, uint first, uint count, bool readOnly);
    void UnlockMeshPositionBuffer(uint) { --m_iLockCount; }
    void UnlockMeshTexCoordBuffer(uint) { --m_iLockCount; }
    void UnlockMeshNormalBuffer(uint) { --m_iLockCount; }
    void UnlockMeshTangentBuffer(uint) { --m_iLockCount; }
    void UnlockMeshSkinInfoBuffer(uint) { --m_iLockCount; }
    void UnlockMeshIndexBuffer(uint) { --m_iLockCount; }
    void UnlockMeshTIndexBuffer(uint) { --m_iLockCount; }
    void Lock() { ++m_iLockCount; }
    void Unlock() { --m_iLockCount; }

    // The box of the positions when it is stale; flat axes widen by 1/32.
    const AAB& UpdateMeshBoundBox(uint mesh);
    // Per-position normals, each triangle weighing the same.
    void UpdateMeshNormals(uint mesh);
    // Per tangent-space vertex the average of its triangles' tangents and
    // binormals, for vertices that two or more triangles use.
    void UpdateMeshTangents(uint mesh);

    // Frees every stream and the morph deltas; plane records stay.
    void Unload();
    // Frees the bone and mesh tables.
    void Free();
    void ReleaseHWBuffers();

    // What UpdateTangentHWBuffers refilled.
    enum : uint { HW_INDICES = 2, HW_VERTICES = 8 };
    // The card upload of one mesh of this level: creates the level's index
    // and vertex buffers on first use, refills the mesh's range of each when
    // its main-memory copy changed (a dynamic-vertex object writes its
    // vertices into the pipeline's vertex cache every call) and describes
    // the draw in `out`. Answers HW_INDICES | HW_VERTICES for what it wrote.
    uint UpdateTangentHWBuffers(MeshObject* object, Pipeline* pipeline, XMesh* mesh, IMesh* out);
    // The mesh's vertices in the card's tangent-space layout, into `out`
    // (tangent-space vertices x stride bytes).
    static void WriteTangentVertices(const XMesh& mesh, uchar* out);

    // Bookkeeping of the reader: the level's main-memory size grows with
    // each mesh body it will hold; marking the level loaded counts that size
    // in the engine's statistics, unloading takes it back.
    void AddMemorySize(uint bytes) { m_iMemorySize += bytes; }
    // Takes freed stream bytes off the level's size and, once the level is
    // counted, off the engine's statistics.
    void ReleaseMemorySize(uint bytes);
    void MarkLoaded();
    uint GetMemorySize() const { return m_iMemorySize; }

    ushort m_iPaletteTotal = 0;
    uint m_iInstancingFrame = 0;
    uint m_iInstancingBase = 0;
    IndexBuffer* m_pIndexBuffer = nullptr;
    VertexBuffer* m_pVertexBuffer = nullptr;
    uint m_iIndexCount = 0;
    uint m_iPlainSize = 0;
    uint m_iVertexSize = 0;
    uchar m_iMaxInfluence = 0;
    uint m_iKept = 0;
    uint m_iCompressedSize = 0;

private:
    XMesh* m_pMeshes = nullptr;
    LODBone* m_pBones = nullptr;
    ushort m_iNumMeshes = 0;
    ushort m_iNumBones = 0;
    bool m_bLoaded = false;
    bool m_bTablesCounted = false;
    short m_iLockCount = 0;
    uint m_iMemorySize = 0;
};

// The per-triangle tangent and binormal by the plane method, component by
// component; a component whose texture-space determinant is at most 1e-5 in
// magnitude is left as it is in the outputs.
void ComputeTriangleTangentSpace(const Vector3 p[3], const float uv[3][2], Vector3& tangent, Vector3& binormal);

} // namespace qlr
