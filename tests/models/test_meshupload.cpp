// The card upload of mesh levels on the headless device: the interleaved
// tangent-space layout byte by byte for a static and a skinned mesh, the
// index copies, what a change refills, and dynamic-vertex objects written
// into the pipeline's vertex cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "materials/qlr_materialclass.h"
#include "models/xob6_fixture.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"

namespace qlr_test {
namespace {

class MeshUploadTest : public Xob6Test {
protected:
    render_fixture::FakeEngine renderEngine{""};
    IRenderer* renderer = render_fixture::NewRenderer();
    std::unique_ptr<Pipeline> pipeline;

    void SetUp() override
    {
        Xob6Test::SetUp();
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        PipelineDescription description;
        description.dynamicVertexBytes = 4096;
        pipeline.reset(new Pipeline(renderer, description));
    }
    void TearDown() override
    {
        pipeline.reset();
        Xob6Test::TearDown(); // the object releases its card buffers
        if (renderer)
            renderer->Release();
    }

    // A static quad of one set ("wood") and a skinned quad of two sets
    // ("metal"), each with four tangent-space vertices in reverse position
    // order: vertex t uses position 3 - t.
    static xob6::Model TwoMeshes()
    {
        xob6::Model m = Basic(1, true);
        xob6::Mesh& skinned = m.lods[0].meshes[0];
        skinned.material = m.Material("metal");
        skinned.sets = 2;
        skinned.texcoords.clear();
        for (int i = 0; i < 8; ++i) // vertex p, set s: (10 p + s, -s)
            skinned.texcoords.insert(skinned.texcoords.end(),
                                     {static_cast<int16_t>(10 * (i / 2) + i % 2), static_cast<int16_t>(-(i % 2))});
        skinned.skins[0].weights[0] = 0.5f, skinned.skins[0].weights[1] = 0.3f, skinned.skins[0].weights[2] = 0.2f;
        skinned.skins[0].bones[0] = 1, skinned.skins[0].bones[2] = 1;
        m.lods[0].meshes.insert(m.lods[0].meshes.begin(), xob6::Quad(m, "wood"));
        for (xob6::Mesh& mesh : m.lods[0].meshes) {
            mesh.components |= xob6::C_TANGENTS;
            for (uint32_t t = 0; t < 4; ++t) {
                xob6::TangentSpace ts(3 - t);
                ts.tangent = xob6::PackVector(1, 0, 0);
                ts.binormal = xob6::PackVector(0, 1, 0);
                mesh.tangents.push_back(ts);
            }
            mesh.tsIndices = {0, 1, 2, 0, 2, 3};
        }
        return m;
    }

    std::vector<uchar> VertexBytes(VertexBuffer* buffer, uint offset, uint size)
    {
        std::vector<uchar> out(size);
        auto* data = static_cast<const uchar*>(buffer->Lock(offset, size, BUFFERLOCK_READONLY));
        EXPECT_NE(data, nullptr);
        if (data)
            std::memcpy(out.data(), data, size);
        buffer->Unlock();
        return out;
    }
    std::vector<ushort> Indices(IndexBuffer* buffer, uint first, uint count)
    {
        std::vector<ushort> out(count);
        auto* data = static_cast<const ushort*>(buffer->Lock(first, count, BUFFERLOCK_READONLY));
        EXPECT_NE(data, nullptr);
        if (data)
            std::memcpy(out.data(), data, count * 2);
        buffer->Unlock();
        return out;
    }
    static float F(const uchar* p)
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    static short S(const uchar* p)
    {
        short s;
        std::memcpy(&s, p, 2);
        return s;
    }
    // The quad's corners.
    static Vector3 Corner(uint p)
    {
        static const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        return Vector3(xy[p][0], xy[p][1], 0);
    }
};

// Normal (0, 0, 1), tangent (1, 0, 0) and binormal (0, 1, 0) on the card:
// the top eight bits of each field.
constexpr uchar NORMAL[4] = {127, 127, 255, 0};
constexpr uchar TANGENT[4] = {255, 127, 127, 0};
constexpr uchar BINORMAL[4] = {127, 255, 127, 0};

TEST_F(MeshUploadTest, StaticAndSkinnedLayoutsFieldByField)
{
    ASSERT_TRUE(Load(xob6::Write(TwoMeshes()))) << LogText();
    MeshLOD* lod = object->GetLOD(0);
    ASSERT_EQ(lod->GetNumMeshes(), 2u);
    XMesh& plain = lod->GetMesh(0);
    XMesh& skinned = lod->GetMesh(1);
    ASSERT_EQ(plain.TangentStride(), 28u);
    ASSERT_EQ(skinned.TangentStride(), 40u);

    IMesh draw;
    std::memset(&draw, 0, sizeof(draw));
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw),
              MeshLOD::HW_INDICES | MeshLOD::HW_VERTICES);
    ASSERT_NE(lod->m_pVertexBuffer, nullptr);
    ASSERT_NE(lod->m_pIndexBuffer, nullptr);
    EXPECT_EQ(lod->m_pIndexBuffer->GetSize(), 12u);
    EXPECT_EQ(lod->m_pIndexBuffer->GetUsage(), BUFFERUSAGE_WRITEONLY);
    ASSERT_NE(render_fixture::BufferIdOf(lod->m_pVertexBuffer), 0u);
    EXPECT_EQ(render_fixture::BufferIdOf(draw.vertexBuffer), render_fixture::BufferIdOf(lod->m_pVertexBuffer));
    EXPECT_EQ(render_fixture::BufferIdOf(draw.indexBuffer), render_fixture::BufferIdOf(lod->m_pIndexBuffer));
    EXPECT_EQ(draw.startIndex, 0);
    EXPECT_EQ(draw.streamOffset, plain.vertexOffset);
    EXPECT_EQ(draw.vertexCount, 4);
    EXPECT_EQ(draw.primitiveCount, 2);
    EXPECT_EQ(draw.vertexStride, 28);

    const std::vector<uchar> a = VertexBytes(lod->m_pVertexBuffer, plain.vertexOffset, 4 * 28);
    for (uint t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const uchar* v = a.data() + 28 * t;
        const uint p = 3 - t;
        EXPECT_EQ(Vector3(F(v), F(v + 4), F(v + 8)), Corner(p));
        EXPECT_EQ(std::memcmp(v + 12, NORMAL, 4), 0);
        EXPECT_EQ(std::memcmp(v + 16, TANGENT, 4), 0);
        EXPECT_EQ(std::memcmp(v + 20, BINORMAL, 4), 0);
        EXPECT_EQ(S(v + 24), (p & 1) * 1024); // the writer's corners of the texture
        EXPECT_EQ(S(v + 26), ((p >> 1) & 1) * 1024);
    }

    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &skinned, &draw),
              MeshLOD::HW_INDICES | MeshLOD::HW_VERTICES);
    EXPECT_EQ(draw.startIndex, 6);
    EXPECT_EQ(draw.streamOffset, skinned.vertexOffset);
    EXPECT_EQ(skinned.vertexOffset, 120u); // 4 x 28 rounded up to a multiple of 40
    EXPECT_EQ(draw.vertexStride, 40);
    const std::vector<uchar> b = VertexBytes(lod->m_pVertexBuffer, skinned.vertexOffset, 4 * 40);
    for (uint t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const uchar* v = b.data() + 40 * t;
        const uint p = 3 - t;
        EXPECT_EQ(Vector3(F(v), F(v + 4), F(v + 8)), Corner(p));
        // Positions 0 and 1 use skin info 0 (0.5, 0.3, 0.2; bones 1 0 1 0),
        // 2 and 3 skin info 1 (1, 0, 0; bones 1 0 0 0): weights third first.
        const uchar weights0[4] = {51, 76, 127, 0}, weights1[4] = {0, 0, 255, 0};
        const uchar bones0[4] = {1, 0, 1, 0}, bones1[4] = {1, 0, 0, 0};
        EXPECT_EQ(std::memcmp(v + 12, p < 2 ? weights0 : weights1, 4), 0);
        EXPECT_EQ(std::memcmp(v + 16, p < 2 ? bones0 : bones1, 4), 0);
        EXPECT_EQ(std::memcmp(v + 20, NORMAL, 4), 0);
        EXPECT_EQ(std::memcmp(v + 24, TANGENT, 4), 0);
        EXPECT_EQ(std::memcmp(v + 28, BINORMAL, 4), 0);
        for (uint s = 0; s < 2; ++s) {
            EXPECT_EQ(S(v + 32 + 4 * s), static_cast<short>(10 * p + s));
            EXPECT_EQ(S(v + 34 + 4 * s), -static_cast<short>(s));
        }
    }
    const std::vector<ushort> indices = Indices(lod->m_pIndexBuffer, 0, 12);
    EXPECT_EQ(indices, (std::vector<ushort>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}));
}

// Nothing changed: nothing written. A normal lock or a tangent lock each
// refill the vertices, an index lock the indices.
TEST_F(MeshUploadTest, ChangesRefillWhatTheyTouch)
{
    ASSERT_TRUE(Load(xob6::Write(TwoMeshes()))) << LogText();
    MeshLOD* lod = object->GetLOD(0);
    XMesh& plain = lod->GetMesh(0);
    IMesh draw;
    ASSERT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 10u);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 0u);

    PackedVector3* normals = lod->LockMeshNormalBuffer(0, 0, 4, false);
    ASSERT_NE(normals, nullptr);
    normals[3] = PackedVector3::Pack(Vector3(1, 0, 0)); // position 3: tangent vertex 0
    lod->UnlockMeshNormalBuffer(0);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 8u);
    EXPECT_EQ(std::memcmp(VertexBytes(lod->m_pVertexBuffer, plain.vertexOffset + 12, 4).data(), TANGENT, 4), 0);

    XTangentSpace* ts = lod->LockMeshTangentBuffer(0, 0, 4, false);
    ASSERT_NE(ts, nullptr);
    ts[1].tangent = PackedVector3::Pack(Vector3(0, 0, 1));
    lod->UnlockMeshTangentBuffer(0);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 8u);
    EXPECT_EQ(std::memcmp(VertexBytes(lod->m_pVertexBuffer, plain.vertexOffset + 28 + 16, 4).data(), NORMAL, 4), 0);

    ushort* tindices = lod->LockMeshTIndexBuffer(0, 0, 6, false);
    ASSERT_NE(tindices, nullptr);
    tindices[0] = 3;
    lod->UnlockMeshTIndexBuffer(0);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 2u);
    EXPECT_EQ(Indices(lod->m_pIndexBuffer, 0, 1)[0], 3);
    // A read-only lock marks nothing.
    lod->LockMeshNormalBuffer(0, 0, 4, true);
    lod->UnlockMeshNormalBuffer(0);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &plain, &draw), 0u);
}

// Copy k of the tangent-space index list adds k x the tangent-space vertex
// count to each index.
TEST_F(MeshUploadTest, IndexCopiesAreOffsetByTheVertexCount)
{
    xob6::Model m = TwoMeshes();
    m.lods[0].meshes.pop_back();
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    MeshLOD* lod = object->GetLOD(0);
    XMesh& mesh = lod->GetMesh(0);
    mesh.copies = 3;
    lod->m_iIndexCount = 18;
    IMesh draw;
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &mesh, &draw) & MeshLOD::HW_INDICES,
              MeshLOD::HW_INDICES);
    EXPECT_EQ(Indices(lod->m_pIndexBuffer, 0, 18),
              (std::vector<ushort>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
}

// Objects whose vertices change every frame write them into a fresh block
// of the pipeline's dynamic vertex cache on every call; their index buffer
// is dynamic.
TEST_F(MeshUploadTest, DynamicVerticesGoToTheVertexCacheEveryCall)
{
    xob6::Model m = TwoMeshes();
    m.lods[0].meshes.pop_back();
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    object->SetFlags(object->GetFlags() | MOF_DYNAMIC | MOF_DYNAMICVERTICES);
    MeshLOD* lod = object->GetLOD(0);
    XMesh& mesh = lod->GetMesh(0);
    VCache* cache = pipeline->GetDynamicCache();
    ASSERT_NE(cache->GetVertexBuffer(), nullptr);
    IMesh first, second;
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &mesh, &first), 10u);
    EXPECT_EQ(lod->UpdateTangentHWBuffers(object, pipeline.get(), &mesh, &second), 8u);
    EXPECT_EQ(lod->m_pVertexBuffer, nullptr); // the level's buffer is never made
    EXPECT_EQ(lod->m_pIndexBuffer->GetUsage(), BUFFERUSAGE_DYNAMIC);
    ASSERT_NE(render_fixture::BufferIdOf(cache->GetVertexBuffer()), 0u);
    EXPECT_EQ(render_fixture::BufferIdOf(first.vertexBuffer), render_fixture::BufferIdOf(cache->GetVertexBuffer()));
    EXPECT_EQ(first.streamOffset, 0u);
    EXPECT_EQ(second.streamOffset, 4u * 28u);
    const std::vector<uchar> bytes = VertexBytes(cache->GetVertexBuffer(), second.streamOffset, 28);
    EXPECT_EQ(Vector3(F(bytes.data()), F(bytes.data() + 4), F(bytes.data() + 8)), Corner(3));
    EXPECT_EQ(std::memcmp(bytes.data() + 16, TANGENT, 4), 0);
}

} // namespace
} // namespace qlr_test
