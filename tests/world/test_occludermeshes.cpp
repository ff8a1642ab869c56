// The world's render pass files each occluder it meets in the view once as
// a mesh item of the world's occluder material, carrying the occluder as
// its record, into the ambient-depth set; the pipeline's depth pass hands
// it to the occluder class, its ambient-depth pass leaves it out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp_fixture.h"
#include "materials/material_identity.h"
#include "support/identity.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matoccluder.h"
#include "pipeline_fixture.h"
#include "plat_gfx9.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_occluders.h"

namespace qlr_test {
namespace {

// The occluder class's finalisation (depth passes only, opaque, bias -16)
// with the pipeline's calls recorded, and the record of each drawn mesh.
class RecordingOccluderClass : public pipeline_fixture::RecordingClass {
public:
    explicit RecordingOccluderClass(std::vector<std::string>* log) : RecordingClass(log, "OccluderMat") {}
    void OnMaterialFinalize(Material* material) override { OccluderMat(nullptr).OnMaterialFinalize(material); }
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override
    {
        RecordingClass::RenderPass(host, pass, material, mesh, data);
        records.push_back(MaterialHost::Of(host).MeshUserData(mesh));
    }
    std::vector<const void*> records;
};

// Draws nothing itself: the test drives the set walk.
class HeldPipeline : public DefaultPipeline {
public:
    using DefaultPipeline::DefaultPipeline;
    void Render() override {}
};

class OccluderMeshTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        materials = new IMaterialSystem(nullptr);
        Build8();
        PipelineDescription d;
        d.maxObjects = d.maxMeshes = d.maxMatrices = 16;
        pipeline = std::make_unique<HeldPipeline>(nullptr, d);
        pipeline->SetTargetExtents(1280.0f, 720.0f);
    }
    void TearDown() override
    {
        ResetOccluderTables();
        pipeline.reset();
        // The world holds the occluder material; the materials' names live
        // in the script context's string pool.
        world->Cleanup();
        world->Release();
        world = nullptr;
        delete materials;
        BSPWorldTest::TearDown();
    }
    void Look(const Vector3& eye, const Vector3& along)
    {
        Matrix43 m(true);
        m.m[0] = along;
        m.m[1] = Vector3(-along.y, along.x, 0);
        m.m[2] = Vector3(0, 0, 1);
        m.m[3] = eye;
        world->SetCamera(0, m);
    }
    RecordingOccluderClass* Register()
    {
        auto* cls = new RecordingOccluderClass(&calls);
        EXPECT_TRUE(materials->AddMaterialClass(cls));
        return cls;
    }
    // The entries of the opaque ambient-depth set after a pass of camera 0.
    const Array<SetEntry>& Pass()
    {
        world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
        return pipeline->GetAmbientDepthSet(0).entries;
    }

    IMaterialSystem* materials = nullptr;
    std::unique_ptr<HeldPipeline> pipeline;
    std::vector<std::string> calls;
};

TEST_F(OccluderMeshTest, AnOccluderInViewIsFiledOnceForTheDepthPass)
{
    // A wall across several leaves in front of the camera.
    Matrix43 at(true);
    at.m[3] = Vector3(100, 128, 128);
    WorldOccluder* wall = world->AddOccluder(at, AAB(0, -60, -60, 8, 60, 60));
    ASSERT_NE(wall, nullptr);
    Look(Vector3(10, 128, 128), Vector3(1, 0, 0));

    // (A world that finds no occluder class files nothing, and does not look
    // for it again: the world's own tests.)
    RecordingOccluderClass* cls = Register();
    const Array<SetEntry>& entries = Pass();
    ASSERT_EQ(entries.Count(), 1u);
    const MeshItem* mesh = entries[0].mesh;
    EXPECT_TRUE(material_identity::SameCounted(mesh->material, world->GetOccluderMat()));
    EXPECT_TRUE(identity::IsSameByMember(static_cast<const WorldOccluder*>(mesh->userData),
                                         const_cast<WorldOccluder*>(wall), &WorldOccluder::reserved));
    EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLELIST));
    EXPECT_EQ(mesh->vertexStride, 12u);
    EXPECT_EQ(mesh->streamOffset, 0u);
    EXPECT_EQ(mesh->primitiveCount, 12);
    EXPECT_EQ(mesh->vertexBuffer, nullptr);
    EXPECT_EQ(mesh->indexBuffer, nullptr);
    EXPECT_EQ(entries[0].object, nullptr);
    EXPECT_EQ(pipeline->GetAmbientSet(0).entries.Count(), 0u);

    // The ambient-depth walk leaves it out; the depth walk draws it with
    // the occluder as the record.
    pipeline->DrawSet(PASS_AMBIENTDEPTH, pipeline->GetAmbientDepthSet(0), nullptr);
    EXPECT_TRUE(calls.empty());
    pipeline->DrawSet(PASS_DEPTH, pipeline->GetAmbientDepthSet(0), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"OnSet:1", "SetModel:1", "BeginPass:1", "RenderPass:1", "OnUnset:1"}));
    ASSERT_EQ(cls->records.size(), 1u);
    EXPECT_TRUE(identity::IsSameByMember(static_cast<const WorldOccluder*>(cls->records[0]),
                                         const_cast<WorldOccluder*>(wall), &WorldOccluder::reserved));
}

TEST_F(OccluderMeshTest, OnlyOccludersInTheViewAreFiled)
{
    Register();
    Matrix43 at(true);
    at.m[3] = Vector3(200, 128, 128);
    WorldOccluder* ahead = world->AddOccluder(at, AAB(0, -20, -20, 8, 20, 20));
    at.m[3] = Vector3(40, 128, 128);
    WorldOccluder* behind = world->AddOccluder(at, AAB(0, -20, -20, 8, 20, 20));
    ASSERT_TRUE(ahead && behind);
    const struct {
        const char* what;
        Vector3 eye, along;
        const WorldOccluder* filed;
    } cases[] = {
        {"looking up x", Vector3(100, 128, 128), Vector3(1, 0, 0), ahead},
        {"looking down x", Vector3(100, 128, 128), Vector3(-1, 0, 0), behind},
        {"looking along y", Vector3(120, 20, 128), Vector3(0, -1, 0), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Look(c.eye, c.along);
        const Array<SetEntry>& entries = Pass();
        ASSERT_EQ(entries.Count(), c.filed ? 1u : 0u);
        if (c.filed) {
            EXPECT_TRUE(identity::IsSameByMember(static_cast<const WorldOccluder*>(entries[0].mesh->userData),
                                                 const_cast<WorldOccluder*>(c.filed), &WorldOccluder::reserved));
        }
    }
}

} // namespace
} // namespace qlr_test
