#include "models/qlr_meshobject.h"

#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/qlr_memory.h"
#include "common/qlr_poolstring.h"
#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_skinmaterials.h"
#include "models/qlr_animationsystem.h"
#include "physicsapi/qlr_physics.h"

namespace qlr {

std::atomic<uint> MeshObject::m_iInflatedLevels{0};

namespace {

constexpr uint HEAD_SIZE = 60;
constexpr uint LOD_HEADER_SIZE = 24;
constexpr uint MESH_HEADER_SIZE = 72;
constexpr uint BONE_RECORD_SIZE = 28;
constexpr uint NODE_RECORD_SIZE = 36;
constexpr uint OCCLUDER_SIZE = 52;
constexpr uint PATH_HEADER_SIZE = 20;
constexpr uint NONE16 = 0xFFFF;

// Fields inside chunk bodies are little-endian.
inline uint U16(const uchar* p) { return p[0] | (uint(p[1]) << 8); }
inline uint U32(const uchar* p) { return U16(p) | (U16(p + 2) << 16); }
inline float F32(const uchar* p)
{
    const uint v = U32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline Vector3 V3(const uchar* p) { return Vector3(F32(p), F32(p + 4), F32(p + 8)); }

bool Get(IFFInput& in, void* buffer, uint size)
{
    return size == 0 || in.Read(buffer, static_cast<int>(size)) == static_cast<int>(size);
}

template <class T> void FreeBlock(T*& p)
{
    if (p)
        MemoryManager::Free(p);
    p = nullptr;
}

// Inflates one level's zlib stream, taking at most its compressed size
// from the container through a fixed buffer.
class Inflater {
public:
    Inflater(IFFInput& in, uint size) : m_In(in), m_iLeft(size)
    {
        std::memset(&m_Z, 0, sizeof(m_Z));
        m_bOpen = inflateInit(&m_Z) == Z_OK;
    }
    ~Inflater()
    {
        if (m_bOpen)
            inflateEnd(&m_Z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Exactly size bytes more of the stream; false when it ends early or is
    // damaged.
    bool Read(void* out, uint size)
    {
        if (!m_bOpen)
            return false;
        m_Z.next_out = static_cast<Bytef*>(out);
        m_Z.avail_out = size;
        while (m_Z.avail_out) {
            if (m_bEnded || !Step())
                return false;
        }
        return true;
    }
    // The stream must end here; the rest of its compressed bytes is
    // skipped so that the container stands at the next level.
    bool Finish()
    {
        if (!m_bOpen)
            return false;
        uchar extra;
        while (!m_bEnded) {
            m_Z.next_out = &extra;
            m_Z.avail_out = 1;
            if (!Step() || m_Z.avail_out == 0)
                return false; // damaged, short, or more data than the level holds
        }
        return m_iLeft == 0 || m_In.Skip(static_cast<int>(m_iLeft)) == static_cast<int>(m_iLeft);
    }

private:
    bool Step()
    {
        if (m_Z.avail_in == 0 && m_iLeft) {
            const uint n = m_iLeft < sizeof(m_Buffer) ? m_iLeft : static_cast<uint>(sizeof(m_Buffer));
            if (!Get(m_In, m_Buffer, n))
                return false;
            m_iLeft -= n;
            m_Z.next_in = m_Buffer;
            m_Z.avail_in = n;
        }
        const uInt before = m_Z.avail_out;
        const uInt inBefore = m_Z.avail_in;
        const int r = inflate(&m_Z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            m_bEnded = true;
            return true;
        }
        if (r != Z_OK && r != Z_BUF_ERROR)
            return false;
        // No progress and nothing more to give: the stream is cut short.
        return !(m_Z.avail_out == before && m_Z.avail_in == inBefore && m_iLeft == 0);
    }

    IFFInput& m_In;
    uint m_iLeft;
    z_stream m_Z;
    bool m_bOpen = false;
    bool m_bEnded = false;
    uchar m_Buffer[8192];
};

Vector3 Unit(const Vector3& v)
{
    const float len2 = Vector3::Dot(v, v);
    return len2 > 0.0f ? v * (1.0f / std::sqrt(len2)) : v;
}

// A basis whose first axis is the given vector as it is.
Matrix33 BasisFromXAxis(const Vector3& x)
{
    const float len2 = Vector3::Dot(x, x);
    auto perpendicular = [&](const Vector3& axis) {
        return len2 > 0.0f ? axis - x * (Vector3::Dot(axis, x) / len2) : axis;
    };
    Vector3 y, z;
    if (std::fabs(x.y) < std::fabs(x.z)) {
        y = Unit(perpendicular(Vector3(0.0f, 1.0f, 0.0f)));
        z = Unit(Vector3::Cross(x, y));
    } else {
        z = Unit(perpendicular(Vector3(0.0f, 0.0f, 1.0f)));
        y = Unit(Vector3::Cross(z, x));
    }
    return Matrix33::FromRows(x, y, z);
}

template <class T> T* AllocItems(uint count, bool aligned)
{
    const uint bytes = count * sizeof(T);
    void* p = aligned ? MemoryManager::Alloc16(bytes ? bytes : 16) : MemoryManager::Alloc(bytes ? bytes : 1);
    return static_cast<T*>(p);
}

} // namespace

// What one load keeps between the chunks.
struct MeshObject::LoadState {
    const char* model = "";
    char* table = nullptr;
    Array<const char*> names;
    Array<ushort> materials;
    VObjectSkinDef skin;
    uint numNodes = 0;
    uint numLods = 0;
    uint headLength = 0;
    bool anyFactor = false;
    bool seen[4] = {false, false, false, false};

    ~LoadState() { FreeBlock(table); }

    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char reason[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, sizeof(reason), format, args);
        va_end(args);
        LogSeamF(4, "Cannot load model '%s': %s", model, reason);
        return false;
    }
    bool Name(uint index, const char* what, const char*& out)
    {
        if (index >= names.Count())
            return Fail("%s name index %u out of range", what, index);
        out = names[index];
        return true;
    }
};

MeshObject::MeshObject()
    : m_OriginalBox(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f))
{
    Init();
}

MeshObject::~MeshObject()
{
    DetachInstances(); // while the skins they hold are still here
    Unload();
}

void MeshObject::Init()
{
    m_iMaxDistance = 0x7FFFFFFF;
    m_BoundBox = AAB(Vector3(0, 0, 0), Vector3(0, 0, 0));
    m_fEstimateArea = 0.0f;
    m_fBoundingSphere = 0.0f;
    m_fCBoundingSphere = 0.0f;
    m_Skeleton.Free();
    m_Skeleton.Init();
    m_iFlags = 0;
    FreeLevels();
    m_iNumLODs = 0;
    m_iMinLoaded = 0;
    m_iMaxLoaded = 0;
    m_PivotToNode.Clear();
    m_MorphNames.Clear();
}

void MeshObject::FreeLevels()
{
    delete[] m_pLODs;
    m_pLODs = nullptr;
}

void MeshObject::FreePathMeshes()
{
    for (XPathMesh* path : m_PathMeshes) {
        const uint bytes = sizeof(XPathMesh) + 2 * path->values.Count() + 16 * path->points.Count() +
                           2 * path->quads.Count() + 8 * path->links.Count();
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, -static_cast<int>(bytes));
        delete path;
    }
    m_PathMeshes.Clear();
}

void MeshObject::Unload()
{
    m_MorphNames.Clear();
    for (uint i = 0; i < m_Skins.Count(); ++i) {
        VObjectSkin* skin = m_Skins[i];
        m_Skins[i] = nullptr;
        if (skin) {
            skin->SetObject(nullptr);
            skin->SetIndex(-1);
            skin->Release();
        }
    }
    m_Skins.Clear();
    // A level's destructor unloads it, releases its card buffers and frees
    // its tables.
    FreeLevels();
    m_iNumLODs = 0;
    m_iMinLoaded = 0;
    m_iMaxLoaded = 0;
    FreePathMeshes();
    m_Pivots.Clear();
    m_PivotToNode.Clear();
    m_Occluders.Clear();
    m_Volumes.Clear();
    // The model's reference on its collision geometry; the physics
    // manager's registry keeps it while bodies use it.
    if (m_pGeometry)
        m_pGeometry->Release();
    m_pGeometry = nullptr;
    m_Skeleton.Free();
    m_Skeleton.Init();
}

uint MeshObject::GetSize()
{
    uint size = 0;
    for (uint i = 0; m_pLODs && i < m_iNumLODs; ++i)
        if (m_pLODs[i].IsLoaded())
            size += m_pLODs[i].GetSize();
    return size;
}

bool MeshObject::Load(CInputStream* stream)
{
    IFFInput input;
    HunkID form;
    if (!stream || !input.Open(stream, form) || form != HunkID("XOB6"))
        return false;
    return LoadXOB3(input, 6);
}

bool MeshObject::LoadXOB3(IFFInput& input, uint version)
{
    LoadState state;
    state.model = GetName().cstr() ? GetName().cstr() : "";
    bool ok = true;
    HunkID id;
    int length;
    while (ok && (length = input.BeginHunk(id)) >= 0) {
        int kind = -1;
        static const char* const kinds[4] = {"HEAD", "COLL", "PATH", "LODS"};
        for (int k = 0; k < 4; ++k)
            if (id == HunkID(kinds[k]))
                kind = k;
        if (kind < 0) {
            // Not ours: skipped whole.
            input.EndHunk(true);
            continue;
        }
        if (kind != 0 && !state.seen[0]) {
            ok = state.Fail("chunk %s before HEAD", kinds[kind]);
            break;
        }
        if (state.seen[kind]) {
            ok = state.Fail("second %s chunk", kinds[kind]);
            break;
        }
        state.seen[kind] = true;
        switch (kind) {
        case 0:
            state.headLength = static_cast<uint>(length);
            ok = ReadHead(input, state);
            if (!input.EndHunk(true) && ok)
                ok = state.Fail("HEAD chunk not consumed");
            break;
        case 1:
            // Collision geometry is read by the engine's physics manager;
            // without one the chunk is skipped whole.
            if (PhysicsManager* physics = PhysicsManager::GetEngineManager()) {
                ok = ReadCollision(physics, input, state);
                if (!input.EndHunk(true) && ok)
                    ok = state.Fail("COLL chunk not consumed");
            } else {
                input.EndHunk(true);
            }
            break;
        case 2:
            ok = ReadPaths(input, state, static_cast<uint>(length));
            input.EndHunk(true);
            break;
        case 3:
            ok = ReadLods(input, state);
            if (!input.EndHunk(true) && ok && state.numLods == 1)
                ok = state.Fail("LODS chunk not consumed");
            break;
        }
    }
    if (ok && !state.seen[0])
        ok = state.Fail("no HEAD chunk");

    if (ok) {
        bool bones = false;
        for (uint i = 0; i < m_iNumLODs; ++i)
            bones = bones || m_pLODs[i].GetNumBones() > 0;
        if (state.numNodes && bones && !m_Skeleton.ComputeInverseBindPose())
            ok = state.Fail("no memory for the bind pose");
    }
    if (ok) {
        GenerateLODFactors(state.anyFactor);
        auto* skin = new VObjectSkin(state.skin);
        // The copy of the definition comes out empty when memory refuses it.
        if (skin && skin->GetDef().GetNumMaterials() != state.skin.GetNumMaterials()) {
            skin->Release();
            skin = nullptr;
        }
        if (!skin) {
            ok = state.Fail("no memory for the default skin");
        } else if (!CreateSkinMaterials(*skin, state.model)) {
            skin->Release();
            ok = false;
        } else {
            int distance = -1;
            for (uint i = 0; i < skin->GetMaterials().Count(); ++i) {
                const int d = AsMaterial(skin->GetMaterial(i))->GetMaxDistance();
                if (d > distance)
                    distance = d;
            }
            m_iMaxDistance = distance;
            if (AddSkin(skin) == 0xFFFFFFFFu) {
                skin->Release();
                ok = state.Fail("no memory for the default skin");
            } else if (!CollectOcclusionVolumes()) {
                ok = state.Fail("no memory for the occlusion volumes");
            }
        }
    }
    if (!ok) {
        Unload();
        return false;
    }
    (void)version;
    return true;
}

// The physics manager reads the chunk and registers the geometry under the
// model's name; the model keeps the reference it answers.
bool MeshObject::ReadCollision(PhysicsManager* physics, IFFInput& input, LoadState& state)
{
    // The geometry reader takes the name table ended by a null entry.
    Array<const char*> names;
    if (!names.SetCapacity(state.names.Count() + 1))
        return state.Fail("no memory for the COLL name table");
    for (uint i = 0; i < state.names.Count(); ++i)
        names.Insert(state.names[i]);
    names.Insert(nullptr);
    ObjectGeometry* geometry =
        physics->LoadGeometry(GetName(), &input, names.GetData(), m_Skeleton.GetReferencePoint());
    if (!geometry)
        return state.Fail("damaged collision geometry");
    if (m_pGeometry)
        m_pGeometry->Release();
    m_pGeometry = geometry;
    return true;
}

bool MeshObject::ReadHead(IFFInput& input, LoadState& state)
{
    uchar h[HEAD_SIZE];
    if (!Get(input, h, HEAD_SIZE))
        return state.Fail("short HEAD header");
    const AAB box(V3(h + 4), V3(h + 16));
    const uint numMaterials = U16(h + 44);
    state.numNodes = U16(h + 46);
    state.numLods = U16(h + 48);
    const uint numOccluders = h[52], numPivots = h[53], numMorphs = h[54];
    const uint tableSize = U32(h + 56);
    if (state.numNodes > Skeleton::MAX_NODES)
        return state.Fail("%u nodes, at most %u", state.numNodes, Skeleton::MAX_NODES);
    if (state.numLods < 1 || state.numLods > MAX_LODS)
        return state.Fail("%u levels of detail, 1 to %u", state.numLods, MAX_LODS);

    m_BoundBox = box;
    m_OriginalBox = box;
    const Vector3 extent = box.max - box.min;
    m_fBoundingSphere = 0.5f * std::sqrt(Vector3::Dot(extent, extent));
    m_fCBoundingSphere = F32(h + 40);
    m_Skeleton.SetReferencePoint(V3(h + 28));
    m_iKeptFlag = h[50];

    // The name table: k zero bytes make k names.
    if (tableSize > state.headLength)
        return state.Fail("name table of %u bytes in a HEAD of %u", tableSize, state.headLength);
    state.table = static_cast<char*>(MemoryManager::Alloc(tableSize + 1));
    if (!state.table || !Get(input, state.table, tableSize))
        return state.Fail("short name table");
    state.table[tableSize] = 0;
    uint start = 0;
    for (uint i = 0; i < tableSize; ++i)
        if (state.table[i] == 0) {
            if (state.names.Insert(state.table + start) < 0)
                return state.Fail("no memory for the name table");
            start = i + 1;
        }

    uchar two[2];
    for (uint i = 0; i < numMaterials; ++i) {
        if (!Get(input, two, 2))
            return state.Fail("short material list");
        const uint name = U16(two);
        if (name >= state.names.Count())
            return state.Fail("material %u names entry %u of %u", i, name, state.names.Count());
        if (state.materials.Insert(static_cast<ushort>(name)) < 0)
            return state.Fail("no memory for the material list");
    }

    m_Skeleton.AllocHierarchy(state.numNodes);
    if (m_Skeleton.GetNumNodes() != state.numNodes)
        return state.Fail("no memory for %u nodes", state.numNodes);
    for (uint n = 0; n < state.numNodes; ++n) {
        uchar r[NODE_RECORD_SIZE];
        if (!Get(input, r, NODE_RECORD_SIZE))
            return state.Fail("short node record");
        const char* name = nullptr;
        if (!state.Name(U32(r), "node", name))
            return false;
        QKey& key = m_Skeleton.GetRestKey(n);
        key.translation = V3(r + 4);
        key.rotation = Quaternion(F32(r + 16), F32(r + 20), F32(r + 24), F32(r + 28));
        const uint sibling = U16(r + 32), child = U16(r + 34);
        if ((sibling != NONE16 && sibling >= state.numNodes) || (child != NONE16 && child >= state.numNodes))
            return state.Fail("node %u links outside the %u nodes", n, state.numNodes);
        Skeleton::Node& node = m_Skeleton.GetNode(n);
        node.sibling = sibling == NONE16 ? -1 : static_cast<int>(sibling);
        node.child = child == NONE16 ? -1 : static_cast<int>(child);
        if (!MapBone(state, n, name))
            return state.Fail("no memory for the pivots of node %u", n);
    }
    if (!CheckHierarchy(state))
        return false;

    for (uint i = 0; i < numMorphs; ++i) {
        uchar four[4];
        if (!Get(input, four, 4))
            return state.Fail("short morph names");
        const char* name = nullptr;
        if (!state.Name(U32(four), "morph", name))
            return false;
        const char* interned = PoolString(name);
        if (!interned || m_MorphNames.Insert(interned) < 0)
            return state.Fail("no memory for the morph names");
    }

    m_pLODs = new MeshLOD[state.numLods];
    if (!m_pLODs)
        return state.Fail("no memory for %u levels of detail", state.numLods);
    m_iNumLODs = state.numLods;
    for (uint level = 0; level < state.numLods; ++level)
        if (!ReadLodRecord(input, state, level))
            return false;
    // Bones name material slots of the finished default skin.
    for (uint level = 0; level < state.numLods; ++level)
        for (uint b = 0; b < m_pLODs[level].GetNumBones(); ++b) {
            const int slot = m_pLODs[level].GetBone(b).material;
            if (slot >= 0 && static_cast<uint>(slot) >= state.skin.GetNumMaterials())
                return state.Fail("bone %u of level %u names material slot %d of %u", b, level, slot,
                                  state.skin.GetNumMaterials());
        }

    for (uint i = 0; i < numOccluders; ++i) {
        uchar r[OCCLUDER_SIZE];
        if (!Get(input, r, OCCLUDER_SIZE))
            return state.Fail("short occluder");
        XOccluder o;
        for (int k = 0; k < 6; ++k)
            o.values[k] = F32(r + 4 * k);
        o.transform.SetQuaternion(Quaternion(F32(r + 36), F32(r + 40), F32(r + 44), F32(r + 48)));
        o.transform.m[3] = V3(r + 24);
        if (m_Occluders.Insert(o) < 0)
            return state.Fail("no memory for the occluders");
    }

    for (uint i = 0; i < numPivots; ++i) {
        uchar r[4];
        if (!Get(input, r, 4))
            return state.Fail("short pivot");
        const char* name = nullptr;
        if (!state.Name(U16(r), "pivot", name))
            return false;
        const uint node = r[2];
        if (node >= state.numNodes)
            return state.Fail("pivot %u on node %u of %u", i, node, state.numNodes);
        XPivot pivot;
        const uint index = g_pAnimationSystem ? g_pAnimationSystem->GetPivotIndex(name) : 0xFFFFFFFFu;
        if (index < 256) {
            pivot.name = PoolString(name);
            pivot.index = static_cast<int>(index);
            if (!pivot.name || !EnterPivot(index, node))
                return state.Fail("no memory for the pivots");
        }
        if (m_Pivots.Insert(pivot) < 0)
            return state.Fail("no memory for the pivots");
    }
    return true;
}

bool MeshObject::MapBone(LoadState& state, uint node, const char* name)
{
    AnimationSystem* system = g_pAnimationSystem;
    const uint position = system ? system->GetBoneIndex(name) : 0xFFFFFFFFu;
    if (position == 0xFFFFFFFFu)
        return true;
    Skeleton::Node& n = m_Skeleton.GetNode(node);
    n.name = system->GetBoneName(position);
    const uint pivot = system->GetBonePivotIndex(position);
    if (pivot < 256 && !EnterPivot(pivot, node))
        return false;
    const uint bone = system->GetBoneExternIndex(position);
    // A bone the registry could give no extern index to stays off the map.
    if (bone < Skeleton::MAX_BONES) {
        n.externIndex = static_cast<int>(bone);
        const int old = m_Skeleton.MapBone(bone, node);
        if (old >= 0)
            LogSeamF(4, "Bone '%s' mapped over '%s' in model '%s'", n.name ? n.name : "",
                     m_Skeleton.GetNode(static_cast<uint>(old)).name ? m_Skeleton.GetNode(static_cast<uint>(old)).name
                                                                       : "",
                     state.model);
    }
    if (n.name && qlr_strcmpi(n.name, "Layer1") == 0)
        m_Skeleton.SetLayerNode(static_cast<int>(node));
    return true;
}

bool MeshObject::EnterPivot(uint pivot, uint node)
{
    while (m_PivotToNode.Count() <= pivot)
        if (m_PivotToNode.Insert(255) < 0)
            return false;
    m_PivotToNode[pivot] = static_cast<uchar>(node);
    return true;
}

bool MeshObject::CheckHierarchy(LoadState& state)
{
    // Every node once from node 0 through child and sibling links: a node
    // reached twice means a cycle or a shared child, one never reached is
    // cut off. The walk uses the same bounded stack as the transforms.
    const uint n = state.numNodes;
    if (n == 0)
        return true;
    bool seen[Skeleton::MAX_NODES] = {};
    uint stack[Skeleton::MAX_NODES];
    uint depth = 0, visited = 0;
    stack[depth++] = 0;
    while (depth) {
        const uint node = stack[--depth];
        if (seen[node])
            return state.Fail("node %u is reached twice", node);
        seen[node] = true;
        ++visited;
        for (int c = m_Skeleton.GetNode(node).child; c >= 0; c = m_Skeleton.GetNode(static_cast<uint>(c)).sibling) {
            if (seen[c] || depth >= Skeleton::MAX_NODES)
                return state.Fail("node %d is reached twice", c);
            stack[depth++] = static_cast<uint>(c);
        }
    }
    if (visited != n)
        return state.Fail("%u of %u nodes unreached from node 0", n - visited, n);
    // Node 0 is the root: it has no siblings.
    if (m_Skeleton.GetNode(0).sibling >= 0)
        return state.Fail("the root node has a sibling");
    return true;
}

bool MeshObject::ReadLodRecord(IFFInput& input, LoadState& state, uint level)
{
    uchar h[LOD_HEADER_SIZE];
    if (!Get(input, h, LOD_HEADER_SIZE))
        return state.Fail("short header of level %u", level);
    MeshLOD& lod = m_pLODs[level];
    const uint numMeshes = U16(h), skipA = U16(h + 2), skipB = U16(h + 4), numBones = U16(h + 14);
    const float factor = F32(h + 8);
    m_LODFactors[level] = factor;
    if (factor != 0.0f)
        state.anyFactor = true;
    lod.m_iKept = U32(h + 16);
    lod.m_iCompressedSize = U32(h + 20);
    lod.AllocTables(numMeshes, numBones);
    if (lod.GetNumMeshes() != numMeshes || lod.GetNumBones() != numBones)
        return state.Fail("no memory for the tables of level %u", level);

    for (uint i = 0; i < numMeshes; ++i) {
        uchar m[MESH_HEADER_SIZE];
        if (!Get(input, m, MESH_HEADER_SIZE))
            return state.Fail("short header of mesh %u of level %u", i, level);
        XMesh& mesh = lod.GetMesh(i);
        const uint fileFlags = U16(m + 4);
        mesh.components = m[6];
        mesh.faces = U16(m + 48);
        mesh.vertices = static_cast<ushort>(U16(m + 50));
        mesh.tangents = static_cast<ushort>(U16(m + 52));
        mesh.skinInfos = static_cast<ushort>(U16(m + 54));
        mesh.texCoordSets = m[58];
        mesh.kept = static_cast<short>(U16(m + 60));
        const uint material = U16(m + 62);
        mesh.paletteSize = m[64];
        mesh.maxInfluence = m[65];
        const uint numMorphRefs = m[66];
        const bool skinned = mesh.skinInfos != 0;
        mesh.kind = skinned ? 1 : 0;
        mesh.box = AAB(V3(m + 8), V3(m + 20));

        if (material >= state.materials.Count())
            return state.Fail("mesh %u of level %u names material %u of %u", i, level, material,
                              state.materials.Count());
        if (skinned != ((mesh.components & XMC_SKININFOS) != 0) || (skinned && !(mesh.components & XMC_POSITIONS)))
            return state.Fail("mesh %u of level %u: components 0x%x disagree with %u skin infos", i, level,
                              mesh.components, mesh.skinInfos);
        if ((mesh.components & XMC_TEXCOORDS) && mesh.texCoordSets == 0)
            return state.Fail("mesh %u of level %u has texture coordinates in no set", i, level);
        if (skinned && (mesh.maxInfluence < 1 || mesh.maxInfluence > 4))
            return state.Fail("mesh %u of level %u: %u influences, 1 to 4", i, level, mesh.maxInfluence);
        if (mesh.paletteSize > Skeleton::MAX_BONES)
            return state.Fail("mesh %u of level %u: bone palette of %u entries", i, level, mesh.paletteSize);

        if (fileFlags & 0x1) {
            const Vector3 normal = V3(m + 32);
            mesh.plane = AllocItems<XPlane>(1, false);
            if (!mesh.plane)
                return state.Fail("no memory for mesh %u of level %u", i, level);
            new (mesh.plane) XPlane{BasisFromXAxis(normal), (mesh.box.min + mesh.box.max) * 0.5f, F32(m + 44)};
            mesh.flags |= XMF_PLANAR;
        }
        if (fileFlags & 0x8)
            mesh.flags |= XMF_NOMAINMEMORY;

        if (mesh.paletteSize) {
            mesh.palette = AllocItems<uchar>(mesh.paletteSize, false);
            if (!mesh.palette)
                return state.Fail("no memory for mesh %u of level %u", i, level);
            if (!Get(input, mesh.palette, mesh.paletteSize))
                return state.Fail("short bone palette of mesh %u of level %u", i, level);
            for (uint p = 0; p < mesh.paletteSize; ++p)
                if (mesh.palette[p] >= state.numNodes)
                    return state.Fail("palette entry %u of mesh %u of level %u names node %u of %u", p, i, level,
                                      mesh.palette[p], state.numNodes);
        }
        if (numMorphRefs) {
            mesh.morphs = AllocItems<XMorph>(numMorphRefs, false);
            if (!mesh.morphs)
                return state.Fail("no memory for mesh %u of level %u", i, level);
            for (uint r = 0; r < numMorphRefs; ++r)
                mesh.morphs[r] = XMorph{0, 0, nullptr};
            mesh.numMorphs = numMorphRefs;
            for (uint r = 0; r < numMorphRefs; ++r) {
                uchar e[8];
                if (!Get(input, e, 8))
                    return state.Fail("short morph references of mesh %u of level %u", i, level);
                mesh.morphs[r].target = U32(e);
                mesh.morphs[r].count = U32(e + 4);
                if (mesh.morphs[r].target >= m_MorphNames.Count())
                    return state.Fail("mesh %u of level %u names morph target %u of %u", i, level,
                                      mesh.morphs[r].target, m_MorphNames.Count());
                if (mesh.morphs[r].count > 0x10000u)
                    return state.Fail("mesh %u of level %u: %u morph deltas", i, level, mesh.morphs[r].count);
            }
        }
        lod.m_iPaletteTotal = static_cast<ushort>(lod.m_iPaletteTotal + mesh.paletteSize);

        const uint skinFlags = (mesh.texCoordSets > 1 ? 0x100u : 0u) + (skinned ? 4u : 0u);
        const uint slot = state.skin.AddMaterial(state.names[state.materials[material]], skinFlags);
        if (slot == 0xFFFFFFFFu)
            return state.Fail("no room for material slots");
        mesh.material = static_cast<ushort>(slot);

        // Each mesh starts at a whole vertex of its own stride in both layouts.
        mesh.copies = 1;
        mesh.firstIndex = lod.m_iIndexCount;
        lod.m_iIndexCount += 3 * mesh.faces * mesh.copies;
        const uint plain = mesh.PlainStride(), tangent = mesh.TangentStride();
        mesh.plainOffset = (lod.m_iPlainSize + plain - 1) / plain * plain;
        lod.m_iPlainSize = mesh.plainOffset + mesh.vertices * plain;
        mesh.vertexOffset = (lod.m_iVertexSize + tangent - 1) / tangent * tangent;
        lod.m_iVertexSize = mesh.vertexOffset + mesh.tangents * tangent;
        lod.AddMemorySize(mesh.StreamSize());
        if (mesh.maxInfluence > lod.m_iMaxInfluence)
            lod.m_iMaxInfluence = mesh.maxInfluence;
    }
    if (numMeshes) {
        const uint skip = 2 * (skipA + skipB);
        if (skip && input.Skip(static_cast<int>(skip)) != static_cast<int>(skip))
            return state.Fail("short level %u", level);
    }
    for (uint b = 0; b < numBones; ++b) {
        uchar r[BONE_RECORD_SIZE];
        if (!Get(input, r, BONE_RECORD_SIZE))
            return state.Fail("short bone record of level %u", level);
        LODBone& bone = lod.GetBone(b);
        bone.node = U16(r);
        if (bone.node >= state.numNodes)
            return state.Fail("bone %u of level %u on node %u of %u", b, level, bone.node, state.numNodes);
        const uint material = U16(r + 2);
        bone.material = material == NONE16 ? -1 : static_cast<int>(material);
        bone.box = AAB(V3(r + 4), V3(r + 16));
    }
    return true;
}

bool MeshObject::ReadPaths(IFFInput& input, LoadState& state, uint length)
{
    uint left = length;
    while (left) {
        uchar h[PATH_HEADER_SIZE];
        if (left < PATH_HEADER_SIZE || !Get(input, h, PATH_HEADER_SIZE))
            return state.Fail("path record runs past the PATH chunk");
        left -= PATH_HEADER_SIZE;
        const uint a = U16(h + 4), p = U16(h + 6), q = U16(h + 8), l = U16(h + 10);
        const uint body = 2 * a + 16 * p + 8 * q + 8 * l;
        if (body > left)
            return state.Fail("path record runs past the PATH chunk");
        const char* name = nullptr;
        if (!state.Name(U32(h), "path mesh", name))
            return false;
        uchar* data = AllocItems<uchar>(body, false);
        if (!data)
            return state.Fail("no memory for a path record");
        if (!Get(input, data, body)) {
            FreeBlock(data);
            return state.Fail("short path record");
        }
        left -= body;
        XPathMesh* path = new XPathMesh;
        if (path) {
            if (!path->name.Assign(name, static_cast<uint>(std::strlen(name))) || !path->values.SetCapacity(a) || !path->points.SetCapacity(p) ||
                !path->quads.SetCapacity(4 * q) || !path->links.SetCapacity(l) ||
                !m_PathMeshes.SetCapacity(m_PathMeshes.Count() + 1)) {
                delete path;
                path = nullptr;
            }
        }
        if (!path) {
            FreeBlock(data);
            return state.Fail("no memory for a path record");
        }
        path->value1 = U32(h + 12);
        path->value2 = U32(h + 16);
        // The arrays hold their whole counts already: no insert below fails.
        const uchar* at = data;
        for (uint i = 0; i < a; ++i, at += 2)
            path->values.Insert(static_cast<ushort>(U16(at)));
        Vector3 mn(9999999.0f, 9999999.0f, 9999999.0f), mx(-9999999.0f, -9999999.0f, -9999999.0f);
        for (uint i = 0; i < p; ++i, at += 16) {
            const XPathPoint point{F32(at), F32(at + 4), F32(at + 8), U32(at + 12)};
            path->points.Insert(point);
            const float c[3] = {point.x, point.y, point.z};
            for (int k = 0; k < 3; ++k) {
                mn[k] = c[k] < mn[k] ? c[k] : mn[k];
                mx[k] = c[k] > mx[k] ? c[k] : mx[k];
            }
        }
        for (uint i = 0; i < 4 * q; ++i, at += 2)
            path->quads.Insert(static_cast<ushort>(U16(at)));
        for (uint i = 0; i < l; ++i, at += 8)
            path->links.Insert(XPathLink{static_cast<ushort>(U16(at)), static_cast<ushort>(U16(at + 2)), U32(at + 4)});
        FreeBlock(data);
        path->box = AAB(mn - Vector3(1.0f, 1.0f, 1.0f), mx + Vector3(1.0f, 1.0f, 1.0f));
        m_PathMeshes.Insert(path);
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, static_cast<int>(sizeof(XPathMesh) + body));
    }
    return true;
}

bool MeshObject::ReadLods(IFFInput& input, LoadState& state)
{
    const uint last = state.numLods - 1;
    m_iMaxLoaded = static_cast<ushort>(last);
    m_iMinLoaded = static_cast<ushort>(m_iMinLoadedLOD < last ? m_iMinLoadedLOD : last);
    // Coarsest level first: the finer levels that are not kept are the
    // tail of the chunk and stay unread.
    for (int level = static_cast<int>(last); level >= static_cast<int>(m_iMinLoaded); --level)
        if (!LoadLOD(input, static_cast<uint>(level), m_pLODs[level].m_iCompressedSize, 6))
            return false;
    return true;
}

bool MeshObject::LoadLOD(IFFInput& input, uint level, uint size, uint)
{
    if (!m_pLODs || level >= m_iNumLODs)
        return false;
    if (level < m_iMinLoaded)
        m_iMinLoaded = static_cast<ushort>(level);
    if (level > m_iMaxLoaded)
        m_iMaxLoaded = static_cast<ushort>(level);
    MeshLOD& lod = m_pLODs[level];
    const char* model = GetName().cstr() ? GetName().cstr() : "";
    auto fail = [&](const char* what, uint mesh) {
        LogSeamF(4, "Cannot load model '%s': level %u mesh %u: %s", model, level, mesh, what);
        return false;
    };
    ++m_iInflatedLevels;
    Inflater z(input, size);
    for (uint i = 0; i < lod.GetNumMeshes(); ++i) {
        XMesh& m = lod.GetMesh(i);
        const uint indexCount = 3 * m.faces;
        m.indices = AllocItems<ushort>(indexCount, false);
        m.tangentIndices = AllocItems<ushort>(indexCount, false);
        if (!m.indices || !m.tangentIndices)
            return fail("out of memory", i);
        if (!z.Read(m.indices, 2 * indexCount) || !z.Read(m.tangentIndices, 2 * indexCount))
            return fail("damaged geometry", i);
        m.flags |= XMF_INDICESCHANGED | XMF_TINDICESCHANGED;
        if (m.components & XMC_POSITIONS) {
            m.positions = AllocItems<XPosition>(m.vertices, true);
            if (!m.positions)
                return fail("out of memory", i);
            if (m.IsSkinned()) {
                if (!z.Read(m.positions, 16u * m.vertices))
                    return fail("damaged geometry", i);
            } else {
                // Stored as 12 bytes, kept as 16: widened from the end.
                uchar* raw = reinterpret_cast<uchar*>(m.positions);
                if (!z.Read(raw, 12u * m.vertices))
                    return fail("damaged geometry", i);
                for (uint v = m.vertices; v-- > 0;) {
                    float xyz[3];
                    std::memcpy(xyz, raw + 12 * v, 12);
                    m.positions[v] = XPosition{xyz[0], xyz[1], xyz[2], 0};
                }
            }
            m.flags |= XMF_VERTICESCHANGED;
        }
        if (m.components & XMC_NORMALS) {
            m.normals = AllocItems<PackedVector3>(m.vertices, false);
            if (!m.normals)
                return fail("out of memory", i);
            if (!z.Read(m.normals, 4u * m.vertices))
                return fail("damaged geometry", i);
            m.flags |= XMF_VERTICESCHANGED;
        }
        if (m.components & XMC_TEXCOORDS) {
            m.texCoords = AllocItems<XTexCoord>(m.vertices * m.texCoordSets, false);
            if (!m.texCoords)
                return fail("out of memory", i);
            if (!z.Read(m.texCoords, 4u * m.vertices * m.texCoordSets))
                return fail("damaged geometry", i);
        }
        if (m.components & XMC_TANGENTS) {
            m.tangentSpace = AllocItems<XTangentSpace>(m.tangents, false);
            if (!m.tangentSpace)
                return fail("out of memory", i);
            if (!z.Read(m.tangentSpace, 12u * m.tangents))
                return fail("damaged geometry", i);
            m.flags |= XMF_TANGENTSCHANGED;
        }
        if (m.components & XMC_SKININFOS) {
            m.skins = AllocItems<XSkinInfo>(m.skinInfos, true);
            if (!m.skins)
                return fail("out of memory", i);
            if (!z.Read(m.skins, 16u * m.skinInfos))
                return fail("damaged geometry", i);
        }
        for (uint r = 0; r < m.numMorphs; ++r) {
            m.morphs[r].deltas = AllocItems<XMorphDelta>(m.morphs[r].count, false);
            if (!m.morphs[r].deltas)
                return fail("out of memory", i);
            if (!z.Read(m.morphs[r].deltas, 20u * m.morphs[r].count))
                return fail("damaged geometry", i);
        }

        // Every index must stay inside the stream it addresses.
        for (uint k = 0; k < indexCount; ++k) {
            if (m.indices[k] >= m.vertices)
                return fail("vertex index out of range", i);
            if (m.tangentSpace && m.tangentIndices[k] >= m.tangents)
                return fail("tangent-space index out of range", i);
        }
        if (m.tangentSpace)
            for (uint t = 0; t < m.tangents; ++t)
                if (m.tangentSpace[t].position >= m.vertices)
                    return fail("tangent-space position out of range", i);
        if (m.IsSkinned()) {
            for (uint v = 0; v < m.vertices; ++v)
                if (m.positions[v].skinInfo >= m.skinInfos)
                    return fail("skin-info index out of range", i);
            for (uint s = 0; s < m.skinInfos; ++s)
                for (uint k = 0; k < m.maxInfluence; ++k)
                    if (m.skins[s].bones[k] >= m.paletteSize)
                        return fail("bone-palette index out of range", i);
        }
        for (uint r = 0; r < m.numMorphs; ++r)
            for (uint d = 0; d < m.morphs[r].count; ++d)
                if (m.morphs[r].deltas[d].vertex >= m.vertices)
                    return fail("morph-delta vertex out of range", i);
    }
    if (!z.Finish())
        return fail("geometry size differs from its meshes", lod.GetNumMeshes());
    lod.MarkLoaded();
    return true;
}

void MeshObject::GenerateLODFactors(bool anyFactor)
{
    if (m_iNumLODs <= 1 || anyFactor)
        return;
    static const float table[6] = {0.7f, 0.5f, 0.35f, 0.25f, 0.1f, 0.045f};
    float r = m_fCBoundingSphere;
    r = r < 32.0f ? 32.0f : (r > 400.0f ? 400.0f : r);
    float base = 0.075f + 1.425f * (r - 32.0f) / 368.0f;
    base = base < 0.075f ? 0.075f : (base > 1.5f ? 1.5f : base);
    for (uint i = 0; i + 1 < m_iNumLODs; ++i) {
        uint step = (6 * i) / (m_iNumLODs - 1);
        if (step > 5 || i == m_iNumLODs - 2)
            step = 5;
        m_LODFactors[i] = table[step] * base;
    }
}

bool MeshObject::CollectOcclusionVolumes()
{
    m_Volumes.Clear();
    if (!m_pLODs || !m_iNumLODs || !m_Skins.Count() || !m_Skins[0])
        return true;
    const MeshLOD& lod = m_pLODs[0];
    for (uint i = 0; i < lod.GetNumMeshes(); ++i) {
        const XMesh& mesh = lod.GetMesh(i);
        const Material* material = AsMaterial(m_Skins[0]->GetMaterial(mesh.material));
        const MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
        if (!cls)
            continue;
        const uint index = cls->GetVariableIndex("ai_transparency");
        const MaterialVarDef* def = cls->GetVariableDef(index);
        if (!def)
            continue;
        float value = CStr(def->m_Default).ToFloat(0.0f);
        if (const MaterialVar* own = material->GetVariable(index)) {
            switch (cls->GetVariableType(index)) {
            case DVT_FLOAT:
                value = static_cast<const MaterialVarScalar*>(own)->value;
                break;
            case DVT_INT:
                value = static_cast<float>(static_cast<const MaterialVarInteger*>(own)->value);
                break;
            case DVT_BOOL:
                value = static_cast<const MaterialVarBoolean*>(own)->value;
                break;
            default:
                break;
            }
        }
        const Vector3 half = (mesh.box.max - mesh.box.min) * 0.5f;
        if (value == 0.0f || half.x == 0.0f || half.y == 0.0f || half.z == 0.0f)
            continue;
        if (m_Volumes.Insert(XOcclusionVolume{(mesh.box.min + mesh.box.max) * 0.5f,
                                              Vector3(1.0f / half.x, 1.0f / half.y, 1.0f / half.z)}) < 0)
            return false;
    }
    return true;
}

} // namespace qlr
