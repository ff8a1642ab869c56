#include "models/qlr_meshlod.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/qlr_memory.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

namespace {

// NaN (a normal of positions that are not finite) packs as 0.
inline float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : (v == v ? v : 0.0f)); }

template <class T> void FreeBlock(T*& p)
{
    if (p)
        MemoryManager::Free(p);
    p = nullptr;
}
template <class T> void FreeBlock16(T*& p)
{
    if (p)
        MemoryManager::Free16(p);
    p = nullptr;
}

Vector3 Normalised(const Vector3& v)
{
    const float len2 = Vector3::Dot(v, v);
    if (len2 <= 0.0f)
        return v;
    return v * (1.0f / std::sqrt(len2));
}

} // namespace

PackedVector3 PackedVector3::Pack(const Vector3& v)
{
    const uint x = static_cast<uint>((Clamp1(v.x) + 1.0f) * 1023.0f);
    const uint y = static_cast<uint>((Clamp1(v.y) + 1.0f) * 1023.0f);
    const uint z = static_cast<uint>((Clamp1(v.z) + 1.0f) * 511.0f);
    return PackedVector3{(x << 21) | (y << 10) | z};
}

Vector3 PackedVector3::Unpack() const
{
    return Vector3(static_cast<float>(value >> 21) / 1023.0f - 1.0f,
                   static_cast<float>((value >> 10) & 0x7FF) / 1023.0f - 1.0f,
                   static_cast<float>(value & 0x3FF) / 511.0f - 1.0f);
}

uint PackedVector3::ToCard() const
{
    const uint x = value >> 24;          // top 8 of the 11-bit x field
    const uint y = (value >> 13) & 0xFF; // top 8 of the 11-bit y field
    const uint z = (value >> 2) & 0xFF;  // top 8 of the 10-bit z field
    return x | (y << 8) | (z << 16);
}

uint XMesh::StreamSize() const
{
    uint morphDeltas = 0;
    for (uint i = 0; i < numMorphs; ++i)
        morphDeltas += morphs[i].count;
    uint size = 12 * faces + 20 * morphDeltas;
    if (components & XMC_POSITIONS)
        size += 16 * vertices;
    if (components & XMC_NORMALS)
        size += 4 * vertices;
    if (components & XMC_TEXCOORDS)
        size += 4 * texCoordSets * vertices;
    if (components & XMC_TANGENTS)
        size += 12 * tangents;
    if (components & XMC_SKININFOS)
        size += 16 * skinInfos;
    return size;
}

void ComputeTriangleTangentSpace(const Vector3 p[3], const float uv[3][2], Vector3& tangent, Vector3& binormal)
{
    const float du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
    const float du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
    // The plane through (p_c, u, v) of the three corners, per component c.
    const float det = du1 * dv2 - dv1 * du2;
    if (std::fabs(det) <= 1e-5f)
        return;
    for (int c = 0; c < 3; ++c) {
        const float e1 = p[1][c] - p[0][c];
        const float e2 = p[2][c] - p[0][c];
        // cross((e1, du1, dv1), (e2, du2, dv2)) = (det, dv1 e2 - e1 dv2, e1 du2 - du1 e2)
        const float cy = dv1 * e2 - e1 * dv2;
        const float cz = e1 * du2 - du1 * e2;
        tangent[c] = -cy / det;
        binormal[c] = -cz / det;
    }
}

MeshLOD::~MeshLOD()
{
    Unload();
    Free();
    ReleaseHWBuffers();
}

void MeshLOD::AllocTables(uint meshes, uint bones)
{
    Free();
    XMesh* meshTable = meshes ? static_cast<XMesh*>(MemoryManager::Alloc(meshes * sizeof(XMesh))) : nullptr;
    LODBone* boneTable = bones ? static_cast<LODBone*>(MemoryManager::Alloc16(bones * sizeof(LODBone))) : nullptr;
    if ((meshes && !meshTable) || (bones && !boneTable)) {
        // Out of memory: no tables at all, which the caller sees in the counts.
        FreeBlock(meshTable);
        FreeBlock16(boneTable);
        return;
    }
    m_iNumMeshes = static_cast<ushort>(meshes);
    m_iNumBones = static_cast<ushort>(bones);
    m_pMeshes = meshTable;
    m_pBones = boneTable;
    for (uint i = 0; i < meshes; ++i)
        new (&m_pMeshes[i]) XMesh();
    for (uint i = 0; i < bones; ++i)
        new (&m_pBones[i]) LODBone();
    const uint tables = meshes * sizeof(XMesh) + bones * sizeof(LODBone);
    if (tables) {
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, static_cast<int>(tables));
        m_bTablesCounted = true;
    }
}

void MeshLOD::MarkLoaded()
{
    if (!m_bLoaded && m_iMemorySize)
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, static_cast<int>(m_iMemorySize));
    m_bLoaded = true;
}

void MeshLOD::ReleaseMemorySize(uint bytes)
{
    if (bytes > m_iMemorySize)
        bytes = m_iMemorySize;
    m_iMemorySize -= bytes;
    if (m_bLoaded && bytes)
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, -static_cast<int>(bytes));
}

void MeshLOD::Swap(MeshLOD& other)
{
    std::swap(m_pMeshes, other.m_pMeshes);
    std::swap(m_pBones, other.m_pBones);
    std::swap(m_iNumMeshes, other.m_iNumMeshes);
    std::swap(m_iNumBones, other.m_iNumBones);
    std::swap(m_iPaletteTotal, other.m_iPaletteTotal);
    std::swap(m_iInstancingFrame, other.m_iInstancingFrame);
    std::swap(m_iInstancingBase, other.m_iInstancingBase);
    std::swap(m_pIndexBuffer, other.m_pIndexBuffer);
    std::swap(m_pVertexBuffer, other.m_pVertexBuffer);
    std::swap(m_iIndexCount, other.m_iIndexCount);
    std::swap(m_iPlainSize, other.m_iPlainSize);
    std::swap(m_iVertexSize, other.m_iVertexSize);
    std::swap(m_iMaxInfluence, other.m_iMaxInfluence);
    std::swap(m_iKept, other.m_iKept);
    std::swap(m_iCompressedSize, other.m_iCompressedSize);
    std::swap(m_bTablesCounted, other.m_bTablesCounted); // the tables go with their count
}

void MeshLOD::TakeOver(MeshLOD& source)
{
    for (MeshLOD* level : {this, &source}) {
        if (level->m_bLoaded && level->m_iMemorySize)
            MemoryManager::AddUsage(MEMUSAGE_OBJECTS, -static_cast<int>(level->m_iMemorySize));
        level->m_bLoaded = false;
    }
    Swap(source);
    std::swap(m_iMemorySize, source.m_iMemorySize);
    MarkLoaded();
}

XTexCoord* MeshLOD::LockMeshTexCoordBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.texCoords)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_VERTICESCHANGED;
    return m.texCoords + first * m.texCoordSets;
}

PackedVector3* MeshLOD::LockMeshNormalBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.normals)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_VERTICESCHANGED;
    return m.normals + first;
}

XTangentSpace* MeshLOD::LockMeshTangentBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.tangentSpace)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_TANGENTSCHANGED;
    return m.tangentSpace + first;
}

XSkinInfo* MeshLOD::LockMeshSkinInfoBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.skins)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_VERTICESCHANGED | XMF_TANGENTSCHANGED;
    return m.skins + first;
}

ushort* MeshLOD::LockMeshIndexBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.indices)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_INDICESCHANGED;
    return m.indices + first;
}

ushort* MeshLOD::LockMeshTIndexBuffer(uint i, uint first, uint, bool readOnly)
{
    XMesh& m = m_pMeshes[i];
    if (!m.tangentIndices)
        return nullptr;
    ++m_iLockCount;
    if (!readOnly)
        m.flags |= XMF_TINDICESCHANGED;
    return m.tangentIndices + first;
}

const AAB& MeshLOD::UpdateMeshBoundBox(uint i)
{
    XMesh& m = m_pMeshes[i];
    if (!(m.flags & XMF_BOUNDSSTALE))
        return m.box;
    m.flags &= ~XMF_BOUNDSSTALE;
    if (m.vertices == 0 || !m.positions) {
        m.box = AAB(Vector3(0, 0, 0), Vector3(0, 0, 0));
        return m.box;
    }
    Vector3 mn(m.positions[0].x, m.positions[0].y, m.positions[0].z), mx = mn;
    for (uint v = 1; v < m.vertices; ++v) {
        const XPosition& p = m.positions[v];
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] < mn[a])
                mn[a] = c[a];
            if (c[a] > mx[a])
                mx[a] = c[a];
        }
    }
    for (int a = 0; a < 3; ++a)
        if (mn[a] == mx[a]) {
            mn[a] -= 0.03125f;
            mx[a] += 0.03125f;
        }
    m.box = AAB(mn, mx);
    return m.box;
}

void MeshLOD::UpdateMeshNormals(uint i)
{
    XMesh& m = m_pMeshes[i];
    if (!(m.components & XMC_NORMALS) || !m.normals || !m.positions || !m.indices)
        return;
    Vector3* sum = static_cast<Vector3*>(MemoryManager::Alloc(m.vertices * sizeof(Vector3) + 1));
    for (uint v = 0; v < m.vertices; ++v)
        sum[v] = Vector3(0, 0, 0);
    auto pos = [&](uint v) { return Vector3(m.positions[v].x, m.positions[v].y, m.positions[v].z); };
    for (uint f = 0; f < m.faces; ++f) {
        const uint a = m.indices[3 * f], b = m.indices[3 * f + 1], c = m.indices[3 * f + 2];
        if (a >= m.vertices || b >= m.vertices || c >= m.vertices)
            continue;
        const Vector3 n = Normalised(Vector3::Cross(pos(a) - pos(b), pos(c) - pos(b)));
        sum[a] = sum[a] + n;
        sum[b] = sum[b] + n;
        sum[c] = sum[c] + n;
    }
    for (uint v = 0; v < m.vertices; ++v)
        m.normals[v] = PackedVector3::Pack(Normalised(sum[v]));
    MemoryManager::Free(sum);
    m.flags |= XMF_VERTICESCHANGED;
}

void MeshLOD::UpdateMeshTangents(uint i)
{
    XMesh& m = m_pMeshes[i];
    if (!(m.components & XMC_TANGENTS) || !m.tangentSpace || !m.positions || !m.texCoords)
        return;
    const bool direct = (m.flags & XMF_DIRECTINDICES) != 0;
    const ushort* tris = direct ? m.indices : m.tangentIndices;
    if (!tris)
        return;
    XTangentSpace* ts = LockMeshTangentBuffer(i, 0, m.tangents, false);
    struct Acc {
        Vector3 tangent, binormal;
        uint hits;
    };
    Acc* acc = static_cast<Acc*>(MemoryManager::Alloc(m.tangents * sizeof(Acc) + 1));
    for (uint t = 0; t < m.tangents; ++t)
        acc[t] = Acc{Vector3(0, 0, 0), Vector3(0, 0, 0), 0};
    for (uint f = 0; f < m.faces; ++f) {
        uint tv[3];
        Vector3 p[3];
        float uv[3][2];
        bool valid = true;
        for (int k = 0; k < 3 && valid; ++k) {
            tv[k] = tris[3 * f + k];
            const uint pv = direct ? tv[k] : (tv[k] < m.tangents ? ts[tv[k]].position : m.vertices);
            valid = tv[k] < m.tangents && pv < m.vertices;
            if (!valid)
                break;
            p[k] = Vector3(m.positions[pv].x, m.positions[pv].y, m.positions[pv].z);
            const XTexCoord& c = m.texCoords[pv * m.texCoordSets];
            uv[k][0] = c.u / 1024.0f;
            uv[k][1] = c.v / 1024.0f;
        }
        if (!valid)
            continue;
        // Components the routine leaves unwritten count as zero.
        Vector3 tangent(0, 0, 0), binormal(0, 0, 0);
        ComputeTriangleTangentSpace(p, uv, tangent, binormal);
        for (uint k : tv) {
            acc[k].tangent = acc[k].tangent + tangent;
            acc[k].binormal = acc[k].binormal + binormal;
            ++acc[k].hits;
        }
    }
    for (uint t = 0; t < m.tangents; ++t)
        if (acc[t].hits >= 2) {
            const float inv = 1.0f / static_cast<float>(acc[t].hits);
            ts[t].tangent = PackedVector3::Pack(acc[t].tangent * inv);
            ts[t].binormal = PackedVector3::Pack(acc[t].binormal * inv);
        }
    MemoryManager::Free(acc);
    UnlockMeshTangentBuffer(i);
}

void MeshLOD::Unload()
{
    if (m_bLoaded && m_iMemorySize)
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, -static_cast<int>(m_iMemorySize));
    m_bLoaded = false;
    for (uint i = 0; i < m_iNumMeshes; ++i) {
        XMesh& m = m_pMeshes[i];
        FreeBlock(m.indices);
        FreeBlock(m.tangentIndices);
        FreeBlock(m.normals);
        FreeBlock16(m.positions);
        FreeBlock(m.texCoords);
        FreeBlock(m.tangentSpace);
        FreeBlock16(m.skins);
        for (uint k = 0; k < m.numMorphs; ++k)
            FreeBlock(m.morphs[k].deltas);
    }
}

void MeshLOD::Free()
{
    const uint tables = m_iNumMeshes * sizeof(XMesh) + m_iNumBones * sizeof(LODBone);
    for (uint i = 0; i < m_iNumMeshes; ++i) {
        XMesh& m = m_pMeshes[i];
        FreeBlock(m.palette);
        FreeBlock(m.plane);
        for (uint k = 0; k < m.numMorphs; ++k)
            FreeBlock(m.morphs[k].deltas);
        FreeBlock(m.morphs);
        m.numMorphs = 0;
    }
    FreeBlock(m_pMeshes);
    FreeBlock16(m_pBones);
    if (m_bTablesCounted && tables)
        MemoryManager::AddUsage(MEMUSAGE_OBJECTS, -static_cast<int>(tables));
    m_bTablesCounted = false;
    m_iNumMeshes = 0;
    m_iNumBones = 0;
}

void MeshLOD::ReleaseHWBuffers()
{
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
    if (m_pVertexBuffer)
        m_pVertexBuffer->Release();
    m_pIndexBuffer = nullptr;
    m_pVertexBuffer = nullptr;
}

} // namespace qlr
