// What the world gives the decal, volumetric-light and occluder classes:
// the world's occluder material (made on first use with the occluder class)
// and the pipeline's answers about its mesh items, its depth texture and
// the records the items carry (a particle batch its emitter), its camera
// and its target.
#include <gtest/gtest.h>

#include <cstring>

#include "materials/material_identity.h"
#include "materials/qlr_matdecal.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matoccluder.h"
#include "render/qlr_texture.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particlesystem.h"
#include "support/identity.h"
#include "support/shader_root.h"
#include "world/qlr_decal.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"
#include "plain_world.h"

using namespace qlr;

namespace {

class PipelineHostRecordsTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        Make();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(materials, nullptr);
    }
    void TearDown() override
    {
        delete materials;
        Free();
    }
    MaterialSystem* materials = nullptr;
};

TEST_F(PipelineHostRecordsTest, OccluderMaterialIsMadeOnceWithItsClass)
{
    PlainWorld world;
    ASSERT_TRUE(materials->AddMaterialClass(new OccluderMat(materials)));
    Material* m = world.GetOccluderMat();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetMaterialClass()->GetName(), "OccluderMat");
    EXPECT_EQ(m->GetSortBias(), -16);
    EXPECT_FALSE(m->IsPassEnabled(PASS_AMBIENT));
    EXPECT_TRUE(material_identity::SameCounted(m, world.GetOccluderMat()));
    // A second world shares the material and holds its own reference.
    {
        PlainWorld other;
        EXPECT_TRUE(material_identity::SameCounted(m, other.GetOccluderMat()));
    }
    // Still held by the first world.
    EXPECT_TRUE(material_identity::SameCounted(m, world.GetOccluderMat()));
    EXPECT_EQ(m->GetSortType(), 0u);
}

// Every occluder of every frame asks for the material: a world looks the
// class up by name once, and does not look for a missing class again.
TEST_F(PipelineHostRecordsTest, TheOccluderClassIsLookedUpOnce)
{
    PlainWorld world;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(world.GetOccluderMat(), nullptr) << frame; // no such class
    ASSERT_TRUE(materials->AddMaterialClass(new OccluderMat(materials)));
    EXPECT_EQ(world.GetOccluderMat(), nullptr) << "looked up again";
    // A world that first asks now finds it.
    PlainWorld later;
    Material* m = later.GetOccluderMat();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(material_identity::SameCounted(m, later.GetOccluderMat()));
}

TEST_F(PipelineHostRecordsTest, PipelineAnswersForItsMeshItems)
{
    PipelineDescription description;
    description.depthTextureDistance = 500;
    Pipeline pipeline(nullptr, description);

    MeshItem item{};
    WorldOccluder occluder;
    occluder.box = AAB(-1, -2, -3, 1, 2, 3);
    occluder.transform = Matrix43(true);
    occluder.transform.m[3] = Vector3(4, 5, 6);
    item.meshFlags = 0x20;
    item.userData = &occluder;
    EXPECT_EQ(pipeline.MeshFlags(&item), 0x20u);
    EXPECT_TRUE(identity::IsSameByMember(static_cast<const WorldOccluder*>(pipeline.MeshUserData(&item)), &occluder,
                                         &WorldOccluder::reserved));
    AAB box;
    Matrix43 placement;
    ASSERT_TRUE(pipeline.Occluder(&occluder, &box, &placement));
    EXPECT_EQ(box.max.z, 3.0f);
    EXPECT_TRUE(placement == occluder.transform);

    uint distance = 0;
    ASSERT_TRUE(pipeline.DepthTextureDistance(&distance));
    EXPECT_EQ(distance, 500u);
    // A decal material without a distance of its own takes the one of the
    // engine's pipeline, which the classes reach through the engine: none
    // while the engine has no pipeline.
    MatDecal decals(materials);
    auto finalized = [&] {
        Material* m = new Material(materials, "decal");
        EXPECT_TRUE(m->SetMaterialClass(&decals));
        decals.OnMaterialFinalize(m);
        const int distance = m->GetMaxDistance();
        m->Release();
        return distance;
    };
    EXPECT_EQ(finalized(), 0x7FFFFFFF);
    engine->pipeline = &pipeline;
    EXPECT_EQ(finalized(), 500);
    engine->pipeline = nullptr;
    EXPECT_EQ(pipeline.DepthTexture(), nullptr); // not a default pipeline

    Decal decal(DECAL_STATIC, nullptr, nullptr, 0);
    decal.SetParms(2.5f);
    decal.SetLifeTime(1.25f);
    float fade = 0.0f, life = 0.0f;
    ASSERT_TRUE(pipeline.DecalFade(&decal, &fade, &life));
    EXPECT_FLOAT_EQ(fade, 2.5f);
    EXPECT_FLOAT_EQ(life, 1.25f);
}

TEST_F(PipelineHostRecordsTest, ParticleBatchCarriesItsEmitterToTheMaterials)
{
    PipelineDescription description;
    Pipeline pipeline(nullptr, description);
    pipeline.SetTargetExtents(640.0f, 480.0f);

    // A streak batch of five particles (thirty triangles) from byte 96.
    MeshItem item{};
    EmitorDef emitor;
    emitor.rowCoord = 1.5f;
    emitor.sizeMul = 3.0f;
    emitor.stretchMul = 0.25f;
    ParticleSystem::FillBatchMesh(item, ParticleSystem::BatchKind::Streak, nullptr, 96, 30);
    item.userData = static_cast<ParticleBatchEmitor*>(&emitor);
    EXPECT_TRUE(identity::IsSameByMember(dynamic_cast<const EmitorDef*>(
                                             static_cast<const ParticleBatchEmitor*>(pipeline.MeshUserData(&item))),
                                         &emitor, &EmitorDef::renderKey));
    EXPECT_EQ(item.primitiveType, 4);
    EXPECT_EQ(item.vertexStride, 32);
    EXPECT_EQ(item.instanceStreamOffset, 96u);
    EXPECT_EQ(item.indexBuffer, nullptr);
    uint instances = 0;
    std::memcpy(&instances, &item.firstMatrix, sizeof instances);
    EXPECT_EQ(instances, 5u);

    ParticleSystemBase* previous = ParticleSystemBase::GetCurrent();
    Texture* parameters = reinterpret_cast<Texture*>(1);
    float values[3] = {};
    ParticleSystemBase::SetCurrent(nullptr);
    ASSERT_TRUE(pipeline.ParticleEmitter(&emitor, &parameters, values));
    EXPECT_EQ(parameters, nullptr); // no particle system, no table
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], 3.0f);
    EXPECT_EQ(values[2], 0.25f);
    {
        // The row's page of the current system's parameter textures.
        ParticleSystem particles(materials->GetRenderer());
        const uint texels[EmitorTextureGraph::ROW_TEXELS] = {};
        emitor.rowId = particles.GetTextureGraph().WriteRow(EmitorTextureGraph::NO_ROW, 0, texels);
        Texture* page = particles.GetParamTexture(emitor.rowId);
        ASSERT_NE(page, nullptr);
        ParticleSystemBase::SetCurrent(&particles);
        ASSERT_TRUE(pipeline.ParticleEmitter(&emitor, &parameters, values));
        EXPECT_TRUE(material_identity::SameCounted(page, parameters));
        particles.GetTextureGraph().ReleaseRow(emitor.rowId);
        ASSERT_TRUE(pipeline.ParticleEmitter(&emitor, &parameters, values));
        EXPECT_EQ(parameters, nullptr); // the page let its texture go
        emitor.rowId = EmitorTextureGraph::NO_ROW;
        ParticleSystemBase::SetCurrent(previous);
    }

    Matrix43 camera(false);
    EXPECT_FALSE(MaterialHost::Of(nullptr).CameraMatrix(&camera));
    ASSERT_TRUE(pipeline.CameraMatrix(&camera));
    EXPECT_TRUE(camera == pipeline.GetCameraMatrix());
    float w = 0.0f, h = 0.0f;
    EXPECT_FALSE(MaterialHost::Of(nullptr).TargetSize(&w, &h));
    ASSERT_TRUE(pipeline.TargetSize(&w, &h));
    EXPECT_EQ(w, 640.0f);
    EXPECT_EQ(h, 480.0f);
}

} // namespace
