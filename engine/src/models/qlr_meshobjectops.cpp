// Mesh objects built from code, exchanged after a background load, and
// their bounds and pivots.
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "materials/qlr_material.h"
#include "materials/qlr_skinmaterials.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

template <class A> void SwapArrays(A& a, A& b)
{
    A aside(a);
    a = b;
    b = aside;
}

} // namespace

int MeshObject::Create(uint meshCount, const uint* vertexCounts, const uint* indexCounts, const char** materialNames,
                       uint flags)
{
    VObjectSkinDef def;
    for (uint i = 0; i < meshCount; ++i)
        def.AddMaterial(materialNames[i], 0);
    VObjectSkin* skin = CreateSkin(def);
    if (!skin)
        return 0;
    FreeLevels();
    m_iNumLODs = 1;
    m_iMinLoaded = 0;
    m_iMaxLoaded = 0;
    m_pLODs = new MeshLOD[1];
    MeshLOD& lod = m_pLODs[0];
    lod.AllocTables(meshCount, 0);
    for (uint i = 0; i < meshCount; ++i) {
        XMesh& m = lod.GetMesh(i);
        const uint vertices = vertexCounts[i];
        const uint indices = indexCounts[i];
        m.kind = 0;
        m.components = XMC_POSITIONS | XMC_NORMALS | XMC_TEXCOORDS | XMC_TANGENTS;
        m.texCoordSets = 1;
        m.vertices = static_cast<ushort>(vertices);
        m.tangents = static_cast<ushort>(vertices);
        m.faces = indices / 3;
        // Meshes of one material share its slot: the slot the name was given.
        const uint slot = def.AddMaterial(materialNames[i], 0);
        m.material = static_cast<ushort>(slot < def.GetNumMaterials() ? slot : 0);
        m.firstIndex = lod.m_iIndexCount;
        lod.m_iIndexCount += indices;
        m.vertexOffset = lod.m_iVertexSize;
        lod.m_iVertexSize += vertices * 28;
        m.box = AAB(Vector3(0, 0, 0), Vector3(0, 0, 0));
        m.flags = XMF_DIRECTINDICES;
        m.positions = static_cast<XPosition*>(MemoryManager::Alloc16(vertices ? vertices * 16 : 16));
        m.texCoords = static_cast<XTexCoord*>(MemoryManager::Alloc(vertices ? vertices * 4 : 1));
        m.indices = static_cast<ushort*>(MemoryManager::Alloc(indices ? indices * 2 : 1));
        m.tangentSpace = static_cast<XTangentSpace*>(MemoryManager::Alloc(vertices ? vertices * 12 : 1));
        m.normals = static_cast<PackedVector3*>(MemoryManager::Alloc(vertices ? vertices * 4 : 1));
        for (uint v = 0; v < vertices; ++v) {
            m.positions[v] = XPosition{0.0f, 0.0f, 0.0f, 0};
            m.texCoords[v] = XTexCoord{0, 0};
            m.tangentSpace[v] = XTangentSpace{v, PackedVector3(), PackedVector3()};
            m.normals[v] = PackedVector3();
        }
        for (uint k = 0; k < indices; ++k)
            m.indices[k] = 0;
        lod.AddMemorySize(16 * vertices + 4 * vertices + 4 * vertices + 12 * vertices + 2 * indices);
    }
    lod.MarkLoaded();
    int distance = -1;
    for (uint i = 0; i < skin->GetMaterials().Count(); ++i)
        if (AsMaterial(skin->GetMaterial(i))->GetMaxDistance() > distance)
            distance = AsMaterial(skin->GetMaterial(i))->GetMaxDistance();
    m_iMaxDistance = distance;
    m_iFlags |= (flags & (MOF_DYNAMIC | MOF_DYNAMICVERTICES)) | MOF_CREATED;
    AddSkin(skin);
    return 1;
}

LoadResource* MeshObject::CreateResourceLoader()
{
    return new LoadMeshObjectResource(this);
}

void LoadMeshObjectResource::Apply()
{
    if (!m_bLoaded)
        return;
    m_pTarget->GetSkeleton().Swap(m_Staging.GetSkeleton());
    m_pTarget->Swap(m_Staging);
}

LoadMeshLODResource::LoadMeshLODResource(MeshObject* target, uint level)
    : LoadResource(target), m_pTarget(target), m_iLevel(level)
{
    m_pTarget->AddRef();
}

LoadMeshLODResource::~LoadMeshLODResource()
{
    if (m_pTarget->GetPendingRequest() == this)
        m_pTarget->FinishLoading(this);
    m_pTarget->Release();
}

CStr LoadMeshLODResource::GetName()
{
    return m_pTarget->GetName();
}

void LoadMeshLODResource::Apply()
{
    if (m_iLevel >= m_pTarget->GetNumLODs())
        return;
    m_pTarget->GetLOD(m_iLevel)->TakeOver(m_LOD);
}

void MeshObject::Swap(MeshObject& other)
{
    // Not VObject::Swap: that one exchanges the instance lists as well.
    std::swap(m_BoundBox, other.m_BoundBox);
    std::swap(m_fEstimateArea, other.m_fEstimateArea);
    std::swap(m_fBoundingSphere, other.m_fBoundingSphere);
    std::swap(m_fCBoundingSphere, other.m_fCBoundingSphere);
    std::swap(m_iMaxDistance, other.m_iMaxDistance);
    SwapArrays(m_Skins, other.m_Skins);
    for (VObjectSkin* skin : m_Skins)
        if (skin)
            skin->SetObject(this);
    for (VObjectSkin* skin : other.m_Skins)
        if (skin)
            skin->SetObject(&other);
    std::swap(m_iFlags, other.m_iFlags);
    std::swap(m_pLODs, other.m_pLODs);
    for (uint i = 0; i < NUM_LOD_FACTORS; ++i)
        std::swap(m_LODFactors[i], other.m_LODFactors[i]);
    std::swap(m_iNumLODs, other.m_iNumLODs);
    std::swap(m_iMinLoaded, other.m_iMinLoaded);
    std::swap(m_iMaxLoaded, other.m_iMaxLoaded);
    SwapArrays(m_PivotToNode, other.m_PivotToNode);
    SwapArrays(m_Pivots, other.m_Pivots);
    SwapArrays(m_PathMeshes, other.m_PathMeshes);
    std::swap(m_OriginalBox, other.m_OriginalBox);
    SwapArrays(m_MorphNames, other.m_MorphNames);
    SwapArrays(m_Occluders, other.m_Occluders);
    std::swap(m_pGeometry, other.m_pGeometry);
    SwapArrays(m_Volumes, other.m_Volumes);
    std::swap(m_iKeptFlag, other.m_iKeptFlag);
}

XPosition* MeshObject::LockMeshPositionBuffer(uint level, uint mesh, uint first, uint, bool readOnly)
{
    MeshLOD& lod = m_pLODs[level];
    XMesh& m = lod.GetMesh(mesh);
    if (!m.positions)
        return nullptr;
    lod.Lock();
    if (!readOnly) {
        m.flags |= XMF_VERTICESCHANGED | XMF_BOUNDSSTALE;
        if (m.components & XMC_TANGENTS)
            m.flags |= XMF_TANGENTSCHANGED;
        m_iFlags |= MOF_BOUNDSSTALE;
    }
    return m.positions + first;
}

void MeshObject::UpdateBoundBox(Entity* entity)
{
    if (!(m_iFlags & MOF_BOUNDSSTALE))
        return;
    m_iFlags &= ~MOF_BOUNDSSTALE;
    AAB box(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f));
    for (uint l = 0; m_pLODs && l < m_iNumLODs; ++l)
        for (uint i = 0; i < m_pLODs[l].GetNumMeshes(); ++i) {
            const AAB& b = m_pLODs[l].UpdateMeshBoundBox(i);
            for (int a = 0; a < 3; ++a) {
                box.min[a] = b.min[a] < box.min[a] ? b.min[a] : box.min[a];
                box.max[a] = b.max[a] > box.max[a] ? b.max[a] : box.max[a];
            }
        }
    m_BoundBox = box;
    const Vector3 extent = box.max - box.min;
    m_fBoundingSphere = m_fCBoundingSphere = 0.5f * std::sqrt(Vector3::Dot(extent, extent));
    if (entity)
        entity->DirtyFlags(TFL_UPDATE);
}

bool MeshObject::MultiplyPivot(const Entity* entity, uint pivot, Matrix43& out) const
{
    if (pivot >= m_PivotToNode.Count() || m_PivotToNode[pivot] == 255 || !entity)
        return false;
    const VObjectInstance* instance = entity->GetInstance();
    if (!instance || !instance->HasType(MeshObjectAnimatedInstance::TYPE_ID))
        return false;
    const auto* animated = static_cast<const MeshObjectAnimatedInstance*>(instance);
    const uint node = m_PivotToNode[pivot];
    if (node >= animated->GetNumNodes())
        return false;
    out = animated->GetNodeTransform(node) * entity->IGetMatrix();
    return true;
}

} // namespace qlr

namespace qlr {

int MeshObject::FindMorphDef(const char* name) const
{
    if (!name)
        return -1;
    for (uint i = 0; i < m_MorphNames.Count(); ++i) {
        // Pooled names match by address; others by their text.
        const char* morph = m_MorphNames[i];
        if (morph == name || (morph && std::strcmp(morph, name) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

VObjectSkin* MeshObject::CreateSkin(const VObjectSkinDef& def)
{
    auto* skin = new VObjectSkin(def);
    if (!skin)
        return nullptr;
    // The copy of the definition comes out empty when memory refuses it.
    if (skin->GetDef().GetNumMaterials() != def.GetNumMaterials() || !CreateSkinMaterials(*skin, GetName())) {
        skin->Release();
        return nullptr;
    }
    return skin;
}

VObjectInstance* MeshObject::AllocInstance(VObjectOwner* owner, CStr parameters)
{
    Entity* entity = Entity::FromOwner(owner);
    VObjectInstance* instance;
    const uint nodes = m_Skeleton.GetNumNodes();
    if (nodes || m_MorphNames.Count()) {
        auto* animated = new MeshObjectAnimatedInstance(this, entity, nodes);
        if (nodes)
            m_Skeleton.GetTPose(animated->GetNodeTargets());
        if (m_MorphNames.Count())
            animated->AllocMorphs(m_MorphNames.Count());
        instance = animated;
    } else {
        instance = new MeshObjectInstance(this, entity);
    }
    bool remapped = false;
    if (m_Skins.Count() && m_Skins[0]) {
        instance->AttachSkin(0);
        if (!parameters.IsEmpty()) {
            VObjectSkinDef def = m_Skins[0]->GetDef();
            if (ApplyRemaps(parameters, def)) {
                instance->SetSkin(def);
                remapped = true;
            }
        }
    }
    if (entity && entity->IsFlagSet(TFL_VISIBLE))
        instance->SetVisible(true);
    if (!remapped)
        instance->UpdateFlags();
    return instance;
}

uint MeshObject::ApplyRemaps(CStr parameters, VObjectSkinDef& def) const
{
    static constexpr size_t MAX_NAME = 255;
    const char* objectName = GetName().cstr() ? GetName().cstr() : "";
    uint complete = 0;
    const char* p = parameters.cstr();
    while (p && (p = std::strchr(p, '$')) != nullptr) {
        if (std::strncmp(p + 1, "remap", 5) != 0) {
            // Not ours: the directive ends at the next ';'.
            p = std::strchr(p + 1, ';');
            continue;
        }
        const char* from = p + 6;
        const char* quote[4];
        int found = 0;
        for (const char* q = from; found < 4; ++found) {
            q = std::strchr(q, '\'');
            if (!q)
                break;
            quote[found] = q++;
        }
        if (found < 4) {
            // Dropped: go on from the last apostrophe, or after "remap".
            p = found ? quote[found - 1] + 1 : from;
            continue;
        }
        const size_t sourceLength = static_cast<size_t>(quote[1] - quote[0] - 1);
        const size_t targetLength = static_cast<size_t>(quote[3] - quote[2] - 1);
        if (sourceLength > MAX_NAME || targetLength > MAX_NAME) {
            LogSeamF(4, "Can't remap a material of '%s': a name is longer than %u characters", objectName,
                     static_cast<uint>(MAX_NAME));
        } else {
            char source[MAX_NAME + 1], target[MAX_NAME + 1];
            std::memcpy(source, quote[0] + 1, sourceLength);
            source[sourceLength] = 0;
            std::memcpy(target, quote[2] + 1, targetLength);
            target[targetLength] = 0;
            ++complete;
            if (!def.RemapMaterial(source, target))
                LogSeamF(4, "Can't remap '%s' material from '%s' to '%s'. Source material do not exist", objectName,
                         source, target);
        }
        p = std::strchr(quote[3] + 1, ';');
    }
    return complete;
}

} // namespace qlr

namespace qlr {

void MeshObject::FreeMainMemory(MeshLOD* level, XMesh* mesh)
{
    if (!level || !mesh || (mesh->flags & (XMF_DIRECTINDICES | XMF_MAINMEMORYFREED)) ||
        (m_iFlags & (MOF_CREATED | MOF_DYNAMIC | MOF_DYNAMICVERTICES)))
        return;
    mesh->flags |= XMF_MAINMEMORYFREED;
    const bool finest = m_pLODs && level == &m_pLODs[m_iMinLoaded];
    const bool kept = finest && !(mesh->flags & XMF_NOMAINMEMORY);
    const bool morphed = mesh->numMorphs != 0;
    uint freed = 0;
    if (!kept) {
        if (mesh->indices) {
            MemoryManager::Free(mesh->indices);
            mesh->indices = nullptr;
            freed += 6 * mesh->faces;
        }
        if (!morphed && mesh->positions) {
            MemoryManager::Free16(mesh->positions);
            mesh->positions = nullptr;
            freed += 16 * mesh->vertices;
        }
    }
    if (!morphed) {
        if (mesh->normals) {
            MemoryManager::Free(mesh->normals);
            mesh->normals = nullptr;
            freed += 4 * mesh->vertices;
        }
        if (mesh->texCoords) {
            MemoryManager::Free(mesh->texCoords);
            mesh->texCoords = nullptr;
            freed += 4 * mesh->texCoordSets * mesh->vertices;
        }
        if (mesh->tangentSpace) {
            MemoryManager::Free(mesh->tangentSpace);
            mesh->tangentSpace = nullptr;
            freed += 12 * mesh->tangents;
        }
    }
    if (mesh->tangentIndices) {
        MemoryManager::Free(mesh->tangentIndices);
        mesh->tangentIndices = nullptr;
        freed += 6 * mesh->faces;
    }
    level->ReleaseMemorySize(freed);
}

void* MeshObject::GetShadowIndices(void* mesh)
{
    return mesh ? static_cast<XMesh*>(mesh)->indices : nullptr;
}

void MeshObject::Serialize(SerializeOutputAdapter& out)
{
    Item::Serialize(out);
    out.WriteUInt32(m_iFlags);
}

void MeshObject::Serialize(SerializeInputAdapter& in)
{
    Item::Serialize(in);
    m_iFlags = in.ReadUInt32();
}

} // namespace qlr
