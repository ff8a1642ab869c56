// Mesh levels: packed vectors, stream locks, bounds, normals, tangents and
// the memory statistics of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/qlr_memory.h"
#include "models/qlr_meshlod.h"

using namespace qlr;

namespace {

// Fills mesh 0 of the level with the given triangles and positions; the
// streams are the level's own, freed by its Unload.
void Fill(MeshLOD& lod, const std::vector<Vector3>& pos, const std::vector<ushort>& idx, uchar components,
          uint tangents = 0)
{
    XMesh& m = lod.GetMesh(0);
    m.kind = 0;
    m.components = components;
    m.vertices = static_cast<ushort>(pos.size());
    m.faces = static_cast<uint>(idx.size() / 3);
    m.texCoordSets = 1;
    m.tangents = static_cast<ushort>(tangents);
    m.positions = static_cast<XPosition*>(MemoryManager::Alloc16(pos.size() * sizeof(XPosition)));
    for (size_t i = 0; i < pos.size(); ++i)
        m.positions[i] = XPosition{pos[i].x, pos[i].y, pos[i].z, 0};
    m.indices = static_cast<ushort*>(MemoryManager::Alloc(idx.size() * 2));
    m.tangentIndices = static_cast<ushort*>(MemoryManager::Alloc(idx.size() * 2));
    for (size_t i = 0; i < idx.size(); ++i)
        m.indices[i] = m.tangentIndices[i] = idx[i];
    if (components & XMC_NORMALS) {
        m.normals = static_cast<PackedVector3*>(MemoryManager::Alloc(pos.size() * 4));
        for (size_t i = 0; i < pos.size(); ++i)
            m.normals[i] = PackedVector3();
    }
    if (components & XMC_TEXCOORDS) {
        m.texCoords = static_cast<XTexCoord*>(MemoryManager::Alloc(pos.size() * 4));
        for (size_t i = 0; i < pos.size(); ++i) // u = x, v = y
            m.texCoords[i] = XTexCoord{static_cast<short>(pos[i].x * 1024), static_cast<short>(pos[i].y * 1024)};
    }
    if (components & XMC_TANGENTS) {
        m.tangentSpace = static_cast<XTangentSpace*>(MemoryManager::Alloc(tangents * sizeof(XTangentSpace)));
        for (uint t = 0; t < tangents; ++t)
            m.tangentSpace[t] = XTangentSpace{t, PackedVector3(), PackedVector3()};
    }
    lod.AddMemorySize(m.StreamSize());
    lod.MarkLoaded();
}

void ExpectNear(const Vector3& a, const Vector3& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(PackedVector3, PackUnpackAndCardBytes)
{
    EXPECT_EQ(PackedVector3::Pack(Vector3(0, 0, 0)).value, PackedVector3::ZERO);
    EXPECT_EQ(PackedVector3().value, PackedVector3::ZERO);
    EXPECT_EQ(PackedVector3::Pack(Vector3(-3, -1, -1)).value, 0u); // clamped
    ExpectNear(PackedVector3::Pack(Vector3(0.5f, -0.25f, 1)).Unpack(), Vector3(0.5f, -0.25f, 1), 2.0f / 511);
    // Card bytes: the top 8 bits of each field, x first, fourth byte 0.
    const PackedVector3 p{(0x7FFu << 21) | (0x400u << 10) | 0x1FFu};
    EXPECT_EQ(p.ToCard(), 0xFFu | (0x80u << 8) | (0x7Fu << 16));
}

TEST(MeshLOD, LocksMarkOnlyWhatTheyMayChange)
{
    MeshLOD lod;
    lod.AllocTables(1, 0);
    Fill(lod, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, XMC_POSITIONS | XMC_TEXCOORDS);
    XMesh& m = lod.GetMesh(0);

    // Streams the mesh lacks: null, the lock count stays.
    EXPECT_EQ(lod.LockMeshNormalBuffer(0, 0, 3, false), nullptr);
    EXPECT_EQ(lod.LockMeshTangentBuffer(0, 0, 3, false), nullptr);
    EXPECT_EQ(lod.LockMeshSkinInfoBuffer(0, 0, 3, false), nullptr);
    EXPECT_EQ(lod.GetLockCount(), 0);
    EXPECT_EQ(m.flags, 0);

    // Read-only: counted, nothing marked.
    EXPECT_EQ(lod.LockMeshIndexBuffer(0, 1, 1, true), m.indices + 1);
    EXPECT_EQ(lod.GetLockCount(), 1);
    EXPECT_EQ(m.flags, 0);
    lod.UnlockMeshIndexBuffer(0);

    struct Case {
        const char* name;
        bool ok;
        ushort flag;
    };
    const Case cases[] = {
        {"texcoords", lod.LockMeshTexCoordBuffer(0, 2, 1, false) == m.texCoords + 2, XMF_VERTICESCHANGED},
        {"indices", lod.LockMeshIndexBuffer(0, 0, 3, false) == m.indices, XMF_INDICESCHANGED},
        {"tindices", lod.LockMeshTIndexBuffer(0, 0, 3, false) == m.tangentIndices, XMF_TINDICESCHANGED},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.ok) << c.name;
        EXPECT_TRUE(m.flags & c.flag) << c.name;
    }
    EXPECT_EQ(lod.GetLockCount(), 3);
}

TEST(MeshLOD, BoundsWidenFlatAxes)
{
    MeshLOD lod;
    lod.AllocTables(1, 0);
    Fill(lod, {{0, 2, 0}, {4, 2, 1}, {1, 2, -3}}, {0, 1, 2}, XMC_POSITIONS);
    XMesh& m = lod.GetMesh(0);
    EXPECT_EQ(lod.UpdateMeshBoundBox(0).min.x, 9999999.0f); // not stale: as it was
    m.flags |= XMF_BOUNDSSTALE;
    const AAB& box = lod.UpdateMeshBoundBox(0);
    EXPECT_EQ(box.min, Vector3(0, 2 - 0.03125f, -3));
    EXPECT_EQ(box.max, Vector3(4, 2 + 0.03125f, 1));
    EXPECT_FALSE(m.flags & XMF_BOUNDSSTALE);

    m.vertices = 0;
    m.flags |= XMF_BOUNDSSTALE;
    EXPECT_EQ(lod.UpdateMeshBoundBox(0).max, Vector3(0, 0, 0));
    EXPECT_EQ(lod.UpdateMeshBoundBox(0).min, Vector3(0, 0, 0));
}

TEST(MeshLOD, NormalsWeighEveryTriangleTheSame)
{
    // Vertex 0 is shared by a large triangle in the z = 0 plane and a small
    // one in the x = 0 plane.
    MeshLOD lod;
    lod.AllocTables(1, 0);
    Fill(lod, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}, {0, 1, 2, 0, 3, 4},
         XMC_POSITIONS | XMC_NORMALS);
    lod.UpdateMeshNormals(0);
    const float h = std::sqrt(0.5f);
    const XMesh& m = lod.GetMesh(0);
    // n = (p0 - p1) x (p2 - p1): both triangles face away from +z and +x.
    ExpectNear(m.normals[0].Unpack(), Vector3(-h, 0, -h), 0.005f);
    ExpectNear(m.normals[1].Unpack(), Vector3(0, 0, -1), 0.005f);
    ExpectNear(m.normals[4].Unpack(), Vector3(-1, 0, 0), 0.005f);
    EXPECT_TRUE(m.flags & XMF_VERTICESCHANGED);
}

TEST(MeshLOD, TangentsNeedTwoHits)
{
    // Two triangles of a quad share tangent-space vertices 0 and 2; 1 and 3
    // belong to one triangle each and keep what they had.
    MeshLOD lod;
    lod.AllocTables(1, 0);
    Fill(lod, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3},
         XMC_POSITIONS | XMC_TEXCOORDS | XMC_TANGENTS, 4);
    XMesh& m = lod.GetMesh(0);
    m.tangentSpace[1].tangent.value = 12345;
    lod.UpdateMeshTangents(0);
    ExpectNear(m.tangentSpace[0].tangent.Unpack(), Vector3(1, 0, 0), 0.005f);
    ExpectNear(m.tangentSpace[0].binormal.Unpack(), Vector3(0, 1, 0), 0.005f);
    ExpectNear(m.tangentSpace[2].tangent.Unpack(), Vector3(1, 0, 0), 0.005f);
    EXPECT_EQ(m.tangentSpace[1].tangent.value, 12345u);
    EXPECT_EQ(m.tangentSpace[3].tangent.value, PackedVector3::ZERO);
    EXPECT_TRUE(m.flags & XMF_TANGENTSCHANGED);
    EXPECT_EQ(lod.GetLockCount(), 0);
}

TEST(MeshLOD, DegenerateMappingContributesZero)
{
    // All texture coordinates equal: no triangle writes a component, the
    // shared vertices average zeros.
    Vector3 t(7, 7, 7), b(7, 7, 7);
    const Vector3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float uv[3][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    ComputeTriangleTangentSpace(p, uv, t, b);
    EXPECT_EQ(t, Vector3(7, 7, 7)); // left unwritten

    MeshLOD lod;
    lod.AllocTables(1, 0);
    Fill(lod, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3},
         XMC_POSITIONS | XMC_TEXCOORDS | XMC_TANGENTS, 4);
    XMesh& m = lod.GetMesh(0);
    for (uint v = 0; v < 4; ++v)
        m.texCoords[v] = XTexCoord{512, 512};
    m.tangentSpace[0].tangent.value = 1;
    lod.UpdateMeshTangents(0);
    EXPECT_EQ(m.tangentSpace[0].tangent.value, PackedVector3::ZERO);
}

TEST(MeshLOD, MemoryStatisticsBalance)
{
    const int before = MemoryManager::GetUsage(MEMUSAGE_OBJECTS);
    {
        MeshLOD lod;
        lod.AllocTables(1, 2);
        Fill(lod, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, XMC_POSITIONS | XMC_NORMALS);
        EXPECT_EQ(lod.GetSize(), 12u + 16 * 3 + 4 * 3);
        EXPECT_GT(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), before + 72);
        lod.Unload();
        EXPECT_FALSE(lod.IsLoaded());
        EXPECT_EQ(lod.GetMesh(0).positions, nullptr);
    }
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_OBJECTS), before);
}
