// What the world gives the decal, volumetric-light and occluder classes:
// the world's occluder material (made on first use with the occluder class)
// and the pipeline's answers about its mesh items, its depth texture and
// the records the items carry.
#include <gtest/gtest.h>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matmeshhooks.h"
#include "materials/qlr_matoccluder.h"
#include "support/shader_root.h"
#include "world/qlr_decal.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"
#include "plain_world.h"

using namespace qlr;

namespace {

class SpecialMaterialHooksTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        Make();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(materials, nullptr);
    }
    void TearDown() override
    {
        SetMaterialMeshHooks(MaterialMeshHooks());
        delete materials;
        Free();
    }
    MaterialSystem* materials = nullptr;
};

TEST_F(SpecialMaterialHooksTest, OccluderMaterialIsMadeOnceWithItsClass)
{
    PlainWorld world;
    EXPECT_EQ(world.GetOccluderMat(), nullptr); // the class is not registered yet
    ASSERT_TRUE(materials->AddMaterialClass(new OccluderMat(materials)));
    Material* m = world.GetOccluderMat();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetMaterialClass()->GetName(), "OccluderMat");
    EXPECT_EQ(m->GetSortBias(), -16);
    EXPECT_FALSE(m->IsPassEnabled(PASS_AMBIENT));
    EXPECT_EQ(world.GetOccluderMat(), m);
    // A second world shares the material and holds its own reference.
    {
        PlainWorld other;
        EXPECT_EQ(other.GetOccluderMat(), m);
    }
    // Still held by the first world.
    EXPECT_EQ(world.GetOccluderMat(), m);
    EXPECT_EQ(m->GetSortType(), 0u);
}

TEST_F(SpecialMaterialHooksTest, PipelineAnswersForItsMeshItems)
{
    PipelineDescription description;
    description.depthTextureDistance = 500;
    Pipeline pipeline(nullptr, description);
    const MaterialMeshHooks& hooks = GetMaterialMeshHooks();
    ASSERT_TRUE(hooks.depthTextureDistance && hooks.decalFade && hooks.occluder && hooks.renderType);

    MeshItem item{};
    WorldOccluder occluder;
    occluder.box = AAB(-1, -2, -3, 1, 2, 3);
    occluder.transform = Matrix43(true);
    occluder.transform.m[3] = Vector3(4, 5, 6);
    item.meshFlags = 0x20;
    item.userData = &occluder;
    EXPECT_EQ(GetMeshItemFlags(&item), 0x20u);
    EXPECT_EQ(GetMeshItemUserData(&item), &occluder);
    AAB box;
    Matrix43 placement;
    ASSERT_TRUE(hooks.occluder(&occluder, &box, &placement));
    EXPECT_EQ(box.max.z, 3.0f);
    EXPECT_TRUE(placement == occluder.transform);

    uint distance = 0;
    ASSERT_TRUE(hooks.depthTextureDistance(&pipeline, &distance));
    EXPECT_EQ(distance, 500u);
    // No engine, so no engine pipeline.
    EXPECT_FALSE(hooks.depthTextureDistance(nullptr, &distance));
    EXPECT_EQ(hooks.depthTexture(&pipeline), nullptr); // not a default pipeline

    Decal decal(DECAL_STATIC, nullptr, nullptr, 0);
    decal.SetParms(2.5f);
    decal.SetLifeTime(1.25f);
    float fade = 0.0f, life = 0.0f;
    ASSERT_TRUE(hooks.decalFade(&decal, &fade, &life));
    EXPECT_FLOAT_EQ(fade, 2.5f);
    EXPECT_FLOAT_EQ(life, 1.25f);
}

} // namespace
