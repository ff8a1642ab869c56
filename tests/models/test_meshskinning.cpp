// Skinning on the processor: the palette built from an animated instance's
// node transforms and the skeleton's inverse bind pose, skinned positions
// of one to four influences against hand computations, the shadow form
// with its doubled stream, the meshes it refuses (lock count untouched),
// a mesh of 65,535 skin infos skinned on a thread with a small stack, and
// decal vertices posed by their first bone alone.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include <cstring>
#include <memory>
#include <vector>

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshskinning.h"
#include "models/xob6_fixture.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"

namespace qlr_test {
namespace {

// Node 0 moved by (10, 0, 0); node 1 (bound at (0, 0, 2)) turned a quarter
// about z around its bind position: M0(p) = (x + 10, y, z) and
// M1(p) = (-y, x, z).
Matrix43 Node0() { return Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0); }
Matrix43 Node1() { return Matrix43(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2); }
Vector3 M0(const Vector3& p) { return Vector3(p.x + 10, p.y, p.z); }
Vector3 M1(const Vector3& p) { return Vector3(-p.y, p.x, p.z); }

const Vector3 kPoint(1.0f, 0.5f, 2.0f);

void ExpectNear(const Vector4& got, const Vector3& want, float w, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    EXPECT_EQ(got.w, w) << what;
}

class SkinningTest : public Xob6Test {
protected:
    void TearDown() override
    {
        if (instance)
            instance->Destroy();
        Xob6Test::TearDown();
    }

    // A mesh of four vertices, all at kPoint, on one skin info; palette
    // entries 0..3 name nodes 0, 1, 1, 0.
    static xob6::Mesh OneInfo(xob6::Model& m, uint8_t influences, const xob6::SkinInfo& info)
    {
        xob6::Mesh mesh = xob6::Quad(m, "wood", true);
        mesh.positions.assign(4, {{kPoint.x, kPoint.y, kPoint.z}});
        mesh.skinIndex.assign(4, 0);
        mesh.skins = {info};
        mesh.palette = {0, 1, 1, 0};
        mesh.maxInfluence = influences;
        return mesh;
    }

    // Loads the meshes as level 0 of the two-node model and makes a posed
    // instance.
    bool LoadPosed(xob6::Model& m, const std::vector<xob6::Mesh>& meshes)
    {
        m.lods[0].meshes = meshes;
        // A bone record makes the loader keep the inverse bind pose.
        m.lods[0].bones = {xob6::Bone(0, 0xFFFF)};
        if (!Load(xob6::Write(m)))
            return false;
        instance = MeshObjectAnimatedInstance::SafeCast(object->AllocInstance(nullptr, CStr()));
        if (!instance)
            return false;
        instance->GetNodeTransform(0) = Node0();
        instance->GetNodeTransform(1) = Node1();
        return true;
    }
    std::vector<Matrix34> Palette(uint mesh)
    {
        const MeshLOD* lod = object->GetLOD(0);
        std::vector<Matrix34> palette(lod->GetMesh(mesh).paletteSize);
        object->PrepareMatrices(lod, &lod->GetMesh(mesh), instance->GetNodeTransforms(), instance->GetNumNodes(),
                                palette.data());
        return palette;
    }

    MeshObjectAnimatedInstance* instance = nullptr;
};

TEST_F(SkinningTest, PaletteEntriesAreInverseBindThenNode)
{
    xob6::Model m = Basic(1, true);
    xob6::Mesh single = xob6::Quad(m, "wood", true);
    single.palette = {1};
    single.skins[1].bones[0] = 0;
    const std::vector<xob6::Mesh> posed = {xob6::Quad(m, "wood", true), single, xob6::Quad(m, "wood")};
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();

    const MeshLOD* lod = object->GetLOD(0);
    const Matrix34 sentinel(Matrix43(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2));
    Matrix34 out[3] = {sentinel, sentinel, sentinel};
    object->PrepareMatrices(lod, &lod->GetMesh(0), instance->GetNodeTransforms(), out);
    const Vector3 p(1, 2, 3);
    const Vector3 a = out[0].TransformPoint(p), b = out[1].TransformPoint(p);
    EXPECT_EQ(a, M0(p));
    EXPECT_NEAR(b.x, M1(p).x, 1e-6f);
    EXPECT_NEAR(b.y, M1(p).y, 1e-6f);
    EXPECT_NEAR(b.z, M1(p).z, 1e-6f);
    EXPECT_EQ(std::memcmp(&out[2], &sentinel, sizeof sentinel), 0);

    // One palette entry: exactly one matrix. No palette: nothing.
    Matrix34 one[2] = {sentinel, sentinel};
    object->PrepareMatrices(lod, &lod->GetMesh(1), instance->GetNodeTransforms(), one);
    EXPECT_NEAR(one[0].TransformPoint(p).x, M1(p).x, 1e-6f);
    EXPECT_EQ(std::memcmp(&one[1], &sentinel, sizeof sentinel), 0);
    Matrix34 none = sentinel;
    object->PrepareMatrices(lod, &lod->GetMesh(2), instance->GetNodeTransforms(), &none);
    EXPECT_EQ(std::memcmp(&none, &sentinel, sizeof sentinel), 0);

    // A node past the transforms given gets the identity.
    object->PrepareMatrices(lod, &lod->GetMesh(0), instance->GetNodeTransforms(), 1, out);
    EXPECT_EQ(out[0].TransformPoint(p), M0(p));
    EXPECT_EQ(out[1].TransformPoint(p), p);
}

TEST_F(SkinningTest, InfluencesBlendAsStoredWithTheFourthWeightMadeUp)
{
    const Vector3 p = kPoint;
    auto info = [](std::array<uint8_t, 4> bones, std::array<float, 3> weights) {
        xob6::SkinInfo s;
        std::copy(bones.begin(), bones.end(), s.bones);
        std::copy(weights.begin(), weights.end(), s.weights);
        return s;
    };
    const struct {
        const char* name;
        uint8_t influences;
        xob6::SkinInfo info;
        Vector3 want;
    } cases[] = {
        {"one bone, weights unused", 1, info({1, 0, 0, 0}, {0.3f, 0.3f, 0.3f}), M1(p)},
        {"two bones by hand", 2, info({0, 1, 0, 0}, {0.25f, 0.75f, 0}), M0(p) * 0.25f + M1(p) * 0.75f},
        {"two bones ignore the third weight", 2, info({0, 1, 1, 0}, {0.5f, 0.5f, 0.7f}), (M0(p) + M1(p)) * 0.5f},
        {"three bones not normalised", 3, info({0, 1, 2, 0}, {0.2f, 0.3f, 0.1f}), M0(p) * 0.2f + M1(p) * 0.4f},
        {"four bones (1,0,0): first alone", 4, info({1, 0, 0, 3}, {1, 0, 0}), M1(p)},
        {"four bones: fourth is 1 - sum", 4, info({0, 1, 2, 3}, {0.1f, 0.2f, 0.3f}), (M0(p) + M1(p)) * 0.5f},
    };
    xob6::Model m = Basic(1, true);
    std::vector<xob6::Mesh> meshes;
    for (const auto& c : cases)
        meshes.push_back(OneInfo(m, c.influences, c.info));
    const std::vector<xob6::Mesh> posed = meshes;
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();

    const MeshLOD* lod = object->GetLOD(0);
    for (uint i = 0; i < std::size(cases); ++i) {
        const std::vector<Matrix34> palette = Palette(i);
        Vector4 out[4];
        const int locks = lod->GetLockCount();
        const ushort flags = lod->GetMesh(i).flags;
        const uint objectFlags = object->GetFlags();
        ASSERT_EQ(object->GetSkinnedMesh(0, i, palette.data(), out), 1) << cases[i].name;
        EXPECT_EQ(lod->GetLockCount(), locks) << cases[i].name;
        for (const Vector4& v : out)
            ExpectNear(v, cases[i].want, 0.0f, cases[i].name);
        // The streams were only read.
        EXPECT_EQ(lod->GetMesh(i).flags, flags) << cases[i].name;
        EXPECT_EQ(object->GetFlags(), objectFlags) << cases[i].name;
    }
}

TEST_F(SkinningTest, MeshesOutsideWhatSkinningHandlesGiveZeroAndKeepTheLockCount)
{
    xob6::Model m = Basic(1, true);
    const std::vector<xob6::Mesh> posed = {xob6::Quad(m, "wood", true), xob6::Quad(m, "wood")};
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();
    MeshLOD* lod = object->GetLOD(0);
    XMesh& mesh = lod->GetMesh(0);
    const std::vector<Matrix34> palette = Palette(0);
    const Vector4 untouched(7, 7, 7, 7);

    auto attempt = [&](uint index, const char* what) {
        Vector4 out[4] = {untouched, untouched, untouched, untouched};
        const int locks = lod->GetLockCount();
        EXPECT_EQ(object->GetSkinnedMesh(0, index, palette.data(), out), 0) << what;
        EXPECT_EQ(lod->GetLockCount(), locks) << what;
        EXPECT_EQ(out[0], untouched) << what;
    };
    attempt(1, "a static mesh has no skin infos");
    attempt(2, "a mesh the level does not have");
    for (uchar influences : {0, 5, 255}) {
        const uchar kept = mesh.maxInfluence;
        mesh.maxInfluence = influences;
        attempt(0, ("influences " + std::to_string(influences)).c_str());
        mesh.maxInfluence = kept;
    }
    XPosition* positions = mesh.positions;
    mesh.positions = nullptr;
    attempt(0, "no positions");
    mesh.positions = positions;
    EXPECT_EQ(object->GetSkinnedMesh(3, 0, palette.data(), nullptr), 0); // no such level, no output
}

// Skins the big mesh on a thread whose stack could not hold one matrix per
// skin info.
struct BigSkin {
    MeshObject* object;
    const Matrix34* palette;
    std::vector<Vector4>* out;
    int result = -1;
};

void* SkinOnSmallStack(void* arg)
{
    auto* job = static_cast<BigSkin*>(arg);
    job->result = job->object->GetSkinnedMesh(0, 0, job->palette, job->out->data());
    return nullptr;
}

TEST_F(SkinningTest, SixtyFiveThousandSkinInfosNeedNoStackRoom)
{
    xob6::Model m = Basic(1, true);
    xob6::Mesh mesh = xob6::Quad(m, "wood", true);
    const uint n = 65535;
    mesh.positions.clear();
    mesh.skinIndex.clear();
    mesh.skins.clear();
    mesh.normals.clear();
    mesh.texcoords.clear();
    mesh.indices = {0, 1, 2};
    for (uint i = 0; i < n; ++i) {
        mesh.positions.push_back({{static_cast<float>(i % 1000), 0.0f, 2.0f}});
        mesh.skinIndex.push_back(i);
        xob6::SkinInfo s;
        s.bones[0] = 0;
        s.bones[1] = 1;
        s.weights[0] = static_cast<float>(i % 5) / 4.0f;
        s.weights[1] = 1.0f - s.weights[0];
        mesh.skins.push_back(s);
    }
    mesh.maxInfluence = 2;
    const std::vector<xob6::Mesh> posed = {mesh};
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();
    ASSERT_EQ(object->GetLOD(0)->GetMeshNumSkinInfos(0), n);

    const std::vector<Matrix34> palette = Palette(0);
    std::vector<Vector4> out(n);
    BigSkin job{object, palette.data(), &out};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, SkinOnSmallStack, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(job.result, 1);
    for (uint i = 0; i < n; i += 997) {
        const Vector3 p(static_cast<float>(i % 1000), 0.0f, 2.0f);
        const float w = static_cast<float>(i % 5) / 4.0f;
        ExpectNear(out[i], M0(p) * w + M1(p) * (1.0f - w), 0.0f, "vertex " + std::to_string(i));
    }
}

TEST_F(SkinningTest, DecalVerticesTakeTheFirstBoneOnly)
{
    xob6::Model m = Basic(1, true);
    xob6::SkinInfo s;
    s.bones[0] = 1;
    s.bones[1] = 0;
    s.weights[0] = 0.25f;
    s.weights[1] = 0.75f;
    const std::vector<xob6::Mesh> posed = {OneInfo(m, 2, s)};
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();
    const XMesh& mesh = object->GetLOD(0)->GetMesh(0);
    const std::vector<Matrix34> palette = Palette(0);

    SkinnedDecalVertex out[3];
    std::memset(out, 0x7F, sizeof out);
    const ushort vertices[3] = {2, 0, 4}; // 4: not a vertex of the mesh
    EXPECT_EQ(SkinDecalVertices(mesh, palette.data(), vertices, 3, out), 2u);
    const Vector3 zero(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].normal, zero);
        EXPECT_EQ(out[i].tangent, zero);
        EXPECT_EQ(out[i].binormal, zero);
    }
    EXPECT_NEAR(out[0].position.x, M1(kPoint).x, 1e-6f);
    EXPECT_NEAR(out[0].position.y, M1(kPoint).y, 1e-6f);
    EXPECT_NEAR(out[1].position.z, M1(kPoint).z, 1e-6f);
    EXPECT_EQ(out[2].position, zero);
}

// The shadow form reads the palette the pipeline holds for the draw.
class ShadowSkinningTest : public SkinningTest {
protected:
    render_fixture::FakeEngine renderEngine{""};
    IRenderer* renderer = render_fixture::NewRenderer();
    std::unique_ptr<Pipeline> pipeline;

    void SetUp() override
    {
        SkinningTest::SetUp();
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        PipelineDescription description;
        description.maxObjects = 4;
        description.maxMeshes = 4;
        description.maxMatrices = 32;
        pipeline.reset(new Pipeline(renderer, description));
    }
    void TearDown() override
    {
        pipeline.reset();
        SkinningTest::TearDown();
        if (renderer)
            renderer->Release();
    }
};

TEST_F(ShadowSkinningTest, PairedStreamHoldsEachPositionTwiceWithWZeroThenOne)
{
    xob6::Model m = Basic(1, true);
    xob6::SkinInfo s;
    s.bones[0] = 0;
    s.bones[1] = 1;
    s.weights[0] = 0.25f;
    s.weights[1] = 0.75f;
    const std::vector<xob6::Mesh> posed = {xob6::Quad(m, "wood"), OneInfo(m, 2, s)};
    ASSERT_TRUE(LoadPosed(m, posed)) << LogText();
    const std::vector<Matrix34> palette = Palette(1);

    ModelContext* context = pipeline->BeginObject(nullptr, 0, nullptr, 0, 8);
    ASSERT_NE(context, nullptr);
    IMesh draw{};
    draw.firstMatrix = 3; // the mesh's matrices start at slot 3 of the object's
    std::copy(palette.begin(), palette.end(), pipeline->GetMatrix(context, &draw));

    const Vector3 want = M0(kPoint) * 0.25f + M1(kPoint) * 0.75f;
    // Aligned (stores that bypass the cache) and unaligned paired streams.
    for (size_t shift : {0u, 1u}) {
        std::vector<float> pairedRoom(4 * 8 + 4 + 4, -1.0f);
        auto base = reinterpret_cast<std::uintptr_t>(pairedRoom.data());
        auto* aligned = reinterpret_cast<float*>((base + 15) & ~static_cast<std::uintptr_t>(15));
        auto* paired = reinterpret_cast<Vector4*>(aligned + shift);
        Vector4 plain[4];
        const MeshLOD* lod = object->GetLOD(0);
        const int locks = lod->GetLockCount();
        ASSERT_EQ(object->GetShadowSkinnedMesh(pipeline.get(), context, &draw, 1, paired, plain), 1);
        EXPECT_EQ(lod->GetLockCount(), locks);
        const std::string what = shift ? "unaligned" : "aligned";
        for (int v = 0; v < 4; ++v) {
            ExpectNear(paired[2 * v], want, 0.0f, what);
            ExpectNear(paired[2 * v + 1], want, 1.0f, what);
            ExpectNear(plain[v], want, 0.0f, what);
        }
    }
    Vector4 paired[8], plain[4];
    EXPECT_EQ(object->GetShadowSkinnedMesh(pipeline.get(), context, &draw, 0, paired, plain), 0); // static
    EXPECT_EQ(object->GetShadowSkinnedMesh(nullptr, context, &draw, 1, paired, plain), 0);
}

} // namespace
} // namespace qlr_test
