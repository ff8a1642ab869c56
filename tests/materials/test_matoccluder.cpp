// "OccluderMat" on the headless device: the cube it draws, finalisation
// (sort, flags, passes), descriptions, the depth-only pass state and one
// draw per occluder with its box and placement.
#include <gtest/gtest.h>

#include "materials/qlr_matoccluder.h"
#include "math/qlr_meshbuilder.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class OccluderTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        occluder = dynamic_cast<OccluderMat*>(Class("OccluderMat"));
        ASSERT_NE(occluder, nullptr);
        item.mesh.vertexStride = 12;
        item.mesh.primitiveCount = 12;
        item.mesh.indexBuffer = nullptr;
    }
    OccluderMat* occluder = nullptr;
};

TEST_F(OccluderTest, TheBufferHoldsTheMeshBuildersCubeFromMinusOneToOne)
{
    VertexBuffer* buffer = occluder->GetBoxBuffer();
    ASSERT_NE(buffer, nullptr);
    const auto* box = static_cast<const float(*)[3]>(buffer->Lock(0, OccluderMat::BOX_VERTICES, 0));
    ASSERT_NE(box, nullptr);
    for (uint t = 0; t < OccluderMat::BOX_VERTICES / 3; ++t) {
        const Vector3 a(box[3 * t][0], box[3 * t][1], box[3 * t][2]);
        const Vector3 b(box[3 * t + 1][0], box[3 * t + 1][1], box[3 * t + 1][2]);
        const Vector3 c(box[3 * t + 2][0], box[3 * t + 2][1], box[3 * t + 2][2]);
        for (const Vector3* p : {&a, &b, &c})
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(std::fabs((*p)[k]), 1.0f) << t;
        // Every triangle lies on a face and turns as the unit box's table
        // does: its normal points to the centre.
        const Vector3 centre = (a + b + c) * (1.0f / 3.0f);
        EXPECT_LT(Vector3::Dot(Vector3::Cross(b - a, c - a), centre), 0.0f) << t;
        // The table's corners, in its order, twice the unit box.
        for (uint v = 0; v < 3; ++v) {
            const Vector3& corner = MeshBuilder::m_vUnitBoxVert[MeshBuilder::m_iUnitBoxInd[3 * t + v]];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(box[3 * t + v][k], 2.0f * corner[k]) << t << " " << v;
        }
    }
    buffer->Unlock();
}

TEST_F(OccluderTest, FinalizeMakesAnOpaqueDepthOnlyMaterial)
{
    Material* m = New("OccluderMat");
    m->SetSortBias(7);
    m->SetSortType(4);
    m->ClearFlags(~0u);
    occluder->OnMaterialFinalize(m);
    EXPECT_EQ(m->GetSortBias(), -16);
    EXPECT_EQ(m->GetSortType(), 0u);
    for (uint bit : {17u, 18u, 19u})
        EXPECT_TRUE(m->GetFlags() & (1u << bit)) << bit;
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass)
        EXPECT_EQ(m->IsPassEnabled(pass), pass <= PASS_SHADOWOMNI) << pass;
}

TEST_F(OccluderTest, DescriptionsNamingNoClassAreAccepted)
{
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {{nullptr, 0xFFFFFFFF, true}, {"OccluderMat", 0x7C, true}, {"Decal", 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(occluder->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok) << (c.name ? c.name : "-");
    EXPECT_FALSE(occluder->IsCompatible(0xFFFFFFFFu));
    EXPECT_TRUE(occluder->HasType(CStr("OccluderMat")));
}

TEST_F(OccluderTest, DrawsTheCubeIntoDepthOnly)
{
    Material* m = New("OccluderMat");
    occluder->OnMaterialFinalize(m);
    FakeOccluder record{AAB(-1, -2, -3, 4, 5, 6), Matrix43(true)};
    record.placement.m[3] = Vector3(10, 20, 30);
    item.user = &record;
    const gfx::DrawSnapshot* s = DrawOne(occluder, PASS_DEPTH, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->call, gfx::Call::DrawPrimitive);
    EXPECT_EQ(s->args[0], uint(gfx::PT_TRIANGLELIST));
    EXPECT_EQ(s->args[1], 0u);
    EXPECT_EQ(s->args[2], 12u);
    EXPECT_EQ(s->streams[0].buffer, occluder->GetBoxBuffer()->GetD3DBuffer()->GetId());
    EXPECT_EQ(s->streams[0].stride, 12u);
    EXPECT_EQ(s->indexBuffer, 0u);
    ExpectRow(s->vsFloat[32], 1, 0, 0, 10);
    ExpectRow(s->vsFloat[33], 0, 1, 0, 20);
    ExpectRow(s->vsFloat[34], 0, 0, 1, 30);
    ExpectRow(s->vsFloat[6], -1, -2, -3, 0);
    ExpectRow(s->vsFloat[7], 4, 5, 6, 0);
    EXPECT_EQ(s->renderStates[gfx::RS_COLORWRITEENABLE], 0u);
    EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], 3u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
    EXPECT_EQ(s->pixelShader, 0u);
    EXPECT_EQ(s->vertexShaderLabel.rfind("vs_occluder", 0), 0u) << s->vertexShaderLabel;
    EXPECT_EQ(renderer->GetDepthStencilState(), 3u);
    EXPECT_EQ(renderer->GetBlendState(0).m_iValue, BlendState::OFF);
}

TEST_F(OccluderTest, NeverDrawsPastTheCube)
{
    Material* m = New("OccluderMat");
    occluder->OnMaterialFinalize(m);
    FakeOccluder record{AAB(0, 0, 0, 1, 1, 1), Matrix43(true)};
    item.user = &record;
    item.mesh.primitiveCount = 500;
    const gfx::DrawSnapshot* s = DrawOne(occluder, PASS_SHADOW, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->args[2], 12u);
    // A mesh without its occluder record draws nothing.
    item.user = nullptr;
    EXPECT_EQ(DrawOne(occluder, PASS_SHADOW, m), nullptr);
}

} // namespace
