// "VolumetricLight" on the headless device: finalisation and the clamp of
// values that would give non-finite constants, the cone geometry (volume
// points, the cone's width, a camera inside the cone, cones behind the
// camera or off screen), dark lights, the shader choice and the wireframe
// view.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/qlr_matvollight.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_rendrendertarget.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class VolLightTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        vol = dynamic_cast<MatVolLight*>(Class("VolumetricLight"));
        ASSERT_NE(vol, nullptr);
        // A camera at the origin looking along +x, near plane 1.
        auto* materials = static_cast<IMaterialSystem*>(system);
        Matrix43 camera(true);
        ASSERT_TRUE(materials->PushCamera(camera, IMaterialSystem::ViewFromCamera(camera)));
        ASSERT_TRUE(materials->PushProjection(0, 0, 800, 600, Matrix44::Perspective(1.0f, 800.0f / 600.0f, 1, 1000),
                                              1.0f, 1000.0f));
        system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
        PlaceLight(Vector3(50, 0, 0));
    }
    // A light at p whose cone runs along +x.
    void PlaceLight(const Vector3& p)
    {
        const float rows[3][4] = {{1, 0, 0, p.x}, {0, 1, 0, p.y}, {0, 0, 1, p.z}};
        std::memcpy(object.rows, rows, sizeof rows);
    }
    Material* Finalized(const std::vector<Value>& values = {}) { return ClassTest::Finalized(vol, values); }
    MatVolLight::Slices SlicesFor(float distBias, float fov = 30.0f)
    {
        Matrix34 light(Matrix43(true));
        light.m[0][3] = 50.0f;
        vol->SetLightMatrix(light);
        vol->SetCone(320.0f, fov, distBias);
        return vol->ComputeSlices();
    }

    MatVolLight* vol = nullptr;
};

TEST_F(VolLightTest, NamesAndDescriptions)
{
    EXPECT_TRUE(vol->HasType(CStr("VolumetricLight")));
    EXPECT_FALSE(vol->HasType(CStr("MatVolLight")));
    EXPECT_TRUE(vol->IsCompatible(0x800u));
    EXPECT_FALSE(vol->IsCompatible(0x80u));
    // Descriptions name the class by its type name.
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {{nullptr, 0, true},
                 {"MatVolLight", 0x1000, true},
                 {"VolumetricLight", 0, false},
                 {"MatVolLight", 0x04, false},
                 {nullptr, 0x40, false}};
    for (const auto& c : cases)
        EXPECT_EQ(vol->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok) << (c.name ? c.name : "-");
}

TEST_F(VolLightTest, FinalizeGivesDefaultsPassesAndFlags)
{
    Material* m = Finalized();
    EXPECT_FLOAT_EQ(m->GetScalar(MatVolLight::MV_FOV), 30.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(MatVolLight::MV_DIST_ATT), 320.0f);
    EXPECT_EQ(m->GetInteger(MatVolLight::MV_SOFT_DIST), 0);
    EXPECT_TRUE(SameCounted(m->GetTexture(MatVolLight::MV_LIGHT_MAP)->Entry(0)->texture,
                            system->GetTexture(MV_WHITE_TEXTURE)));
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass)
        EXPECT_EQ(m->IsPassEnabled(pass), pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH) << pass;
    EXPECT_EQ(m->GetSortType(), 4u);
    for (uint bit : {15u, 16u, 17u, 21u})
        EXPECT_FALSE(m->GetFlags() & (1u << bit)) << bit;
    for (uint bit : {18u, 22u})
        EXPECT_TRUE(m->GetFlags() & (1u << bit)) << bit;
    EXPECT_TRUE(log.empty());
}

TEST_F(VolLightTest, VolumePointsByDistanceBias)
{
    const struct {
        float bias;
        uint points;
    } cases[] = {{0, 5}, {10, 5}, {11, 5}, {12, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(SlicesFor(c.bias).numPoints, c.points) << c.bias;
    // The near corners of a biased cone lie d = bias - 10 along the axis
    // (the light sits 50 ahead of the eye).
    const MatVolLight::Slices s = SlicesFor(12);
    EXPECT_FLOAT_EQ(s.points[0].x, 52.0f);
    EXPECT_FLOAT_EQ(s.points[5].x, 52.0f);
    EXPECT_NEAR(s.points[5].y, -2.0f * std::tan(30.0f * 3.1415927f / 180.0f), 1e-5f);
}

TEST_F(VolLightTest, WideConeReachesItsTangent)
{
    const MatVolLight::Slices s = SlicesFor(0, 85.0f);
    // T = tan(85 degrees) = 11.43: a cone 320 long is 3658 wide at its end.
    EXPECT_NEAR(s.points[1].x - s.points[0].x, 320.0f, 0.01f);
    EXPECT_NEAR(-s.points[1].y, 320.0f * 11.4301f, 1.0f);
    EXPECT_NEAR(s.points[3].z, 320.0f * 11.4301f, 1.0f);
}

TEST_F(VolLightTest, ConeInFrontDrawsWithItsConstants)
{
    Material* m = Finalized();
    const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vsBool[0], 0);
    // Slicing starts at the cone's nearest point (its apex).
    ExpectRow(s->vsFloat[32], 1, 0, 0, 50);
    EXPECT_GT(s->vsFloat[40][0], 1.0f);
    const float c = std::cos(30.0f * 3.1415927f / 180.0f);
    const float j = 1.0f / (1.0f - c);
    ExpectRow(s->psFloat[2], j, -c * j, 0.0f, 1.0f / 320.0f);
    ExpectRow(s->psFloat[1], 1, 1, 1, 1);
    // No mesh transform: identity rows from c42.
    ExpectRow(s->vsFloat[41], 0, 0, 0, 0);
    ExpectRow(s->vsFloat[42], 1, 0, 0, 0);
    // An indexed mesh draws from its own indices, transform or not.
    EXPECT_EQ(s->call, gfx::Call::DrawIndexedPrimitive);
    EXPECT_EQ(s->indexBuffer, ib->GetD3DBuffer()->GetId());
    EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 1u);
    EXPECT_EQ(renderer->GetDepthStencilState(), 2u);
    EXPECT_TRUE(AllFinite(s));
    // The default map is bound: the projected-texture form, no bias.
    EXPECT_TRUE(Has(s->pixelShaderLabel, "PROJTEX")) << s->pixelShaderLabel;
    EXPECT_FALSE(Has(s->pixelShaderLabel, "BIAS")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
}

TEST_F(VolLightTest, CameraInsideTheConeStartsAtTheNearPlane)
{
    PlaceLight(Vector3(-10, 0, 0));
    const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, Finalized());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vsBool[0], 1);
    // On the view axis at the near plane + 1.
    EXPECT_FLOAT_EQ(s->vsFloat[32][3], 2.0f);
    EXPECT_FLOAT_EQ(s->vsFloat[33][3], 0.0f);
    EXPECT_FLOAT_EQ(s->vsFloat[34][3], 0.0f);
}

TEST_F(VolLightTest, ConesBehindOrOffScreenAndDarkLightsDrawNothing)
{
    Material* lit = Finalized();
    const struct {
        const char* what;
        Vector3 at;
    } places[] = {{"behind", Vector3(-700, 0, 0)}, {"off screen", Vector3(60, 5000, 0)}};
    for (const auto& p : places) {
        PlaceLight(p.at);
        EXPECT_EQ(DrawOne(vol, PASS_AMBIENT, lit), nullptr) << p.what;
    }
    PlaceLight(Vector3(50, 0, 0));
    for (const char* dark : {"intensity", "emissive"}) {
        Material* m = New("VolumetricLight");
        if (std::strcmp(dark, "intensity") == 0)
            m->SetScalar(MatVolLight::MV_INTENSITY, 0.0f);
        else
            m->SetColor(MatVolLight::MV_EMISSIVE, FColor{0, 0, 0, 1});
        vol->OnMaterialFinalize(m);
        EXPECT_EQ(DrawOne(vol, PASS_AMBIENT, m), nullptr) << dark;
        EXPECT_TRUE(vol->IsSkipping());
    }
    // The next bright light draws again.
    EXPECT_NE(DrawOne(vol, PASS_AMBIENT, lit), nullptr);
    EXPECT_FALSE(vol->IsSkipping());
}

TEST_F(VolLightTest, DistanceBiasAboveOneTakesTheBiasShader)
{
    const struct {
        float bias;
        bool withBias;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, Finalized({{"distbias", c.bias}}));
        ASSERT_NE(s, nullptr) << c.bias;
        EXPECT_EQ(Has(s->pixelShaderLabel, "BIAS"), c.withBias) << c.bias << " " << s->pixelShaderLabel;
    }
}

TEST_F(VolLightTest, MeshTransformMovesTheLight)
{
    Matrix43 transform(true);
    transform.m[3] = Vector3(5, 0, 0);
    item.user = &transform;
    const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, Finalized());
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->vsFloat[32][3], 55.0f);
    ExpectRow(s->vsFloat[41], 5, 0, 0, 0);
    ExpectRow(s->vsFloat[42], 1, 0, 0, 5);
    EXPECT_NE(s->indexBuffer, 0u);
}

TEST_F(VolLightTest, WireframeViewDrawsWhite)
{
    world.renderType = MATERIAL_RENDERTYPE_WIREFRAME;
    const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, Finalized());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixelShaderLabel.rfind("ps_color", 0), 0u) << s->pixelShaderLabel;
    EXPECT_EQ(s->renderStates[gfx::RS_FILLMODE], uint(gfx::FILL_WIREFRAME));
    ExpectRow(s->psFloat[2], 1, 1, 1, 1);
}

// Values outside what the cone can take are clamped at finalisation, with
// one log line, so that every constant stays finite.
TEST_F(VolLightTest, DividingValuesAreClampedOnce)
{
    const float nan = std::nanf("");
    const struct {
        const char* name;
        float value;
        float kept;
    } cases[] = {
        {"fov", 0.0f, 1.0f},           {"fov", 90.0f, 85.0f},
        {"fov", nan, 30.0f},           {"angleatt", 0.8660254f, 1.0f}, // the cosine of the default cone
        {"biassoft", 0.0f, 1.0f},      {"distatt", 0.0f, 1.0f},
        {"softdistance", -1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Material* m = Finalized({{c.name, c.value}});
        const uint index = vol->GetVariableIndex(CStr(c.name));
        const float kept =
            vol->GetVariableType(index) == DVT_INT ? float(m->GetInteger(index)) : m->GetScalar(index);
        EXPECT_FLOAT_EQ(kept, c.kept);
        EXPECT_EQ(log.size(), 1u);
        const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(AllFinite(s));
    }
}

// With the vendor library's stereo on, the slices read the stereo
// parameters: the STEREO shader, the parameter texture on sampler 2 and
// the viewport's share of the target in PS c16.
class VolLightStereoTest : public class_fixture::WithStereo<VolLightTest> {};

TEST_F(VolLightStereoTest, StereoTakesTheStereoShader)
{
    ASSERT_TRUE(renderer->IsStereoEnabled());
    ASSERT_NE(renderer->GetStereoTarget(), nullptr);
    const gfx::DrawSnapshot* s = DrawOne(vol, PASS_AMBIENT, Finalized());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "STEREO")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[2], TextureId(renderer->GetStereoTarget()));
    const float share = float(renderer->GetViewport().width) / float(renderer->GetTargetWidth());
    ExpectRow(s->psFloat[16], share, share, share, share);
}

} // namespace
