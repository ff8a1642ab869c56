// What the pipeline tells the lit surface classes about a drawn object: its
// world matrix and instance information, its flags and crossfade weight,
// and the bone matrices of one of its meshes from the frame's pool (none
// when the pool does not hold them all).
#include <gtest/gtest.h>

#include "materials/qlr_matobject.h"
#include "math/qlr_viewfrustum.h"
#include "pipeline_fixture.h"
#include "world/qlr_pipeline.h"

using namespace qlr;

namespace {

TEST(PipelineHostObjects, ObjectConstantsAndBonesFromThePool)
{
    Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(8, 8, 128)};
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());

    // The first object takes 100 matrices, so the second's start at 100.
    ASSERT_NE(pipeline.BeginObject(nullptr, 0, nullptr, 0, 100), nullptr);
    ModelContext* object = pipeline.BeginObject(nullptr, 0, nullptr, MCF_CROSSFADE1, 20);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetFirstMatrix(), 100u);
    object->SetInstanceInfo() = Vector4(1, 2, 3, 4);
    object->SetCrossfadeWeight(0.75f);
    IMesh mesh{};
    mesh.firstMatrix = 5;
    mesh.matrixCount = 2;
    const float* bones = pipeline.Bones(object, &mesh, 2);
    ASSERT_NE(bones, nullptr);
    // Matrix 105 of the pool: the object's first plus the mesh's first.
    IMesh first{};
    ModelContext* base = pipeline.BeginObject(nullptr, 0, nullptr, 0, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(bones - &pipeline.GetMatrix(base, &first)->m[0][0], 105 * 12);
    // Past the pool's end: nothing.
    mesh.firstMatrix = 27;
    EXPECT_EQ(pipeline.Bones(object, &mesh, 2), nullptr);

    float block[4][4] = {};
    GetMaterialObjectRows(&pipeline, object, block);
    EXPECT_EQ(block[0][0], 1.0f); // identity rows
    EXPECT_EQ(block[1][1], 1.0f);
    EXPECT_EQ(block[3][0], 1.0f);
    EXPECT_EQ(block[3][3], 4.0f);
    EXPECT_EQ(pipeline.ObjectFlags(object), uint(MCF_CROSSFADE1));
    EXPECT_EQ(pipeline.Crossfade(object), 0.75f);
}

} // namespace
