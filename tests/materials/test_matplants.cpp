// The plants class: alpha reference, back-face attenuation, the light
// pass's stencil, the noise texture, the class's own diffuse-map load
// argument, crossfade values and the instanced draw in chunks of 54.
#include <gtest/gtest.h>

#include <vector>

#include "class_fixture.h"
#include "materials/qlr_matplants.h"
#include "render/qlr_rendstate.h"

using namespace qlr;
using class_fixture::FakeLight;
using class_fixture::FakeObject;

namespace {

TEST(PlantsValues, CrossfadeValue)
{
    struct Case {
        PassType pass;
        uint flags;
        float weight;
        float expected;
    } cases[] = {
        {PASS_AMBIENT, MATERIAL_OBJECT_CROSSFADE1, 0.5f, -0.5f},
        {PASS_AMBIENT, MATERIAL_OBJECT_CROSSFADE2, 1.0f, 1.0f},
        {PASS_DIFFUSESPECULAR, MATERIAL_OBJECT_CROSSFADE1, 0.0f, -1.0f},
        {PASS_AMBIENT, 0, 0.5f, -1.0f},
        {PASS_SHADOW, MATERIAL_OBJECT_CROSSFADE1, 0.5f, -1.0f},
        {PASS_SHADOWOMNI, MATERIAL_OBJECT_CROSSFADE2, 1.0f, -1.0f},
        {PASS_DEPTH, MATERIAL_OBJECT_CROSSFADE1 | MATERIAL_OBJECT_SHADOWRECEIVER, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MatPlantsDX9::CrossfadeValue(c.pass, c.flags, c.weight), c.expected)
            << int(c.pass) << " " << c.flags << " " << c.weight;
}

using PlantsTest = class_fixture::LitClassTest<MatPlantsDX9>;

TEST_F(PlantsTest, AlwaysAlphaTestedAtTheClassReference)
{
    for (int alphatest : {-1, 0, 10, 200}) {
        Material* m = Make("leaves");
        if (alphatest >= 0)
            m->SetInteger(MatGeneric::MV_ALPHA_TEST, alphatest);
        cls->OnMaterialFinalize(m);
        EXPECT_EQ(m->GetInteger(MatGeneric::MV_ALPHA_TEST), 127);
        cls->BeginPass(host, PASS_AMBIENT, m, nullptr);
        uint32_t enabled = 0, reference = 0;
        device()->GetRenderState(plat::gfx9::RS_ALPHATESTENABLE, &enabled);
        device()->GetRenderState(plat::gfx9::RS_ALPHAREF, &reference);
        EXPECT_EQ(enabled, 1u) << alphatest;
        EXPECT_EQ(reference, 127u) << alphatest;
        // The omni shadow shader tests alpha itself.
        FakeLight light{};
        cls->BeginPass(host, PASS_SHADOWOMNI, m, &light);
        device()->GetRenderState(plat::gfx9::RS_ALPHATESTENABLE, &enabled);
        EXPECT_EQ(enabled, 0u);
    }
    // The diffuse maps of this class load with their own argument.
    EXPECT_EQ(cls->GetVariableDef(MatGeneric::MV_DIFFUSE_MAP)->m_iTextureParam, MatPlantsDX9::DIFFUSE_TEXTURE_PARAM);
    MatGeneric generic(system);
    EXPECT_EQ(generic.GetVariableDef(MatGeneric::MV_DIFFUSE_MAP)->m_iTextureParam, 0);
    EXPECT_NE(cls->GetVariableIndex(CStr("ai_transparency")), 0xFFFFFFFFu);
}

TEST_F(PlantsTest, AmbientBackFaceTermAndLightStencil)
{
    struct Case {
        float normalAtt; // <0: unset
        float backface;
        Vector4 c7;
    } cases[] = {{-1, -1, Vector4(0.7f, 0.3f, 0, -0.5f)},
                 {-1, 0.25f, Vector4(0.7f, 0.3f, 0, -0.25f)},
                 {0.5f, 1.0f, Vector4(0.5f, 0.5f, 0, -1.0f)}};
    FakeObject object;
    cls->SetModel(host, PASS_AMBIENT, &object);
    for (const Case& c : cases) {
        Material* m = Make("leaves");
        if (c.normalAtt >= 0)
            m->SetScalar(MatGeneric::MV_NMAP_ATTENUATION, c.normalAtt);
        if (c.backface >= 0)
            m->SetScalar(MatPlantsDX9::MV_BACKFACE_ATTENUATION, c.backface);
        cls->OnMaterialFinalize(m);
        cls->BeginPass(host, PASS_AMBIENT, m, nullptr);
        ExpectRow(PS(7), c.c7.x, c.c7.y, c.c7.z, c.c7.w);
        ExpectRow(PS(2), 0.5f, 0.5f, 0.5f, 1.0f);
    }

    // Each pixel takes a light once: test without writing depth, replace
    // the stencil where it is not yet 1.
    Material* m = Make("leaves");
    cls->OnMaterialFinalize(m);
    FakeLight light{};
    light.params.type = 2;
    cls->BeginPass(host, PASS_DIFFUSESPECULAR, m, &light);
    const uint id = cls->GetDepthStencilState();
    EXPECT_EQ(renderer->GetDepthStencilState(), id);
    EXPECT_EQ(renderer->GetStencilRef(), 1u);
    const DepthStencilStateDef& def = renderer->GetDepthStencilStateDef(id);
    EXPECT_TRUE(def.DepthTest());
    EXPECT_FALSE(def.DepthWrite());
    EXPECT_EQ(def.DepthFunc(), uint(CMPFUNC_LESSEQUAL));
}

TEST_F(PlantsTest, NoiseTextureInDepthAndLightPasses)
{
    world.passTextures[MPT_SHADOWROT] = system->GetTexture(MV_GRAY_TEXTURE);
    cls->OnSet(host, PASS_DEPTH);
    EXPECT_EQ(Bound(7), IdOf(MV_GRAY_TEXTURE));
    EXPECT_EQ(renderer->GetSamplerAddressState(7), 2u);
    cls->OnSet(host, PASS_DIFFUSESPECULAR);
    EXPECT_EQ(Bound(8), IdOf(MV_GRAY_TEXTURE));
    EXPECT_EQ(renderer->GetSamplerFilterState(8), 0x11u);
}

TEST_F(PlantsTest, InstancesDrawInChunksOf54)
{
    struct Case {
        uint count;
        std::vector<uint> chunks;
    } cases[] = {{120, {54, 54, 12}}, {55, {54, 1}}, {54, {54}}, {1, {1}}};
    Material* m = Make("leaves");
    cls->OnMaterialFinalize(m);
    for (const Case& c : cases) {
        std::vector<FakeObject> objects(c.count);
        std::vector<DrawnObject*> contexts;
        for (uint i = 0; i < c.count; ++i) {
            objects[i].rows[0][3] = float(i); // x of the translation row
            objects[i].flags = MATERIAL_OBJECT_CROSSFADE1;
            objects[i].crossfade = (i % 2) ? 1.0f : 0.5f;
            contexts.push_back(&objects[i]);
        }
        device()->ClearRecords();
        cls->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
        cls->RenderInstances(host, PASS_AMBIENT, &mesh, contexts.data(), c.count);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), c.chunks.size()) << c.count;
        uint first = 0;
        for (size_t d = 0; d < draws.size(); ++d) {
            const uint n = c.chunks[d];
            EXPECT_EQ(draws[d]->streams[0].frequency, plat::gfx9::STREAMSOURCE_INDEXEDDATA | n);
            EXPECT_EQ(draws[d]->streams[1].frequency, plat::gfx9::STREAMSOURCE_INSTANCEDATA | 1u);
            EXPECT_EQ(draws[d]->streams[1].stride, 4u);
            for (uint i = 0; i < n; ++i) {
                EXPECT_EQ(draws[d]->vsFloat[32 + 4 * i][3], float(first + i));
                EXPECT_FLOAT_EQ(draws[d]->vsFloat[35 + 4 * i][3], ((first + i) % 2) ? 1.0f : -0.5f);
            }
            first += n;
        }
        EXPECT_EQ(LastFrequency(0), 1u);
        EXPECT_EQ(LastFrequency(1), 1u);
    }

    // In the shadow passes every instance gets -1.
    FakeObject fading;
    fading.flags = MATERIAL_OBJECT_CROSSFADE2;
    fading.crossfade = 1.0f;
    DrawnObject* one[] = {&fading};
    device()->ClearRecords();
    cls->BeginInstanced(host, PASS_SHADOW, one[0], m, &mesh, nullptr);
    cls->RenderInstances(host, PASS_SHADOW, &mesh, one, 1);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->vsFloat[35][3], -1.0f);
}

} // namespace
