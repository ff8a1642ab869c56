// The material stand-in's common material class, depth bias and camera.
#include <gtest/gtest.h>

#include <cstring>

#include "standins/qlr_materialstandin.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx = plat::gfx9;

TEST(MaterialClassStandIn, CommonClassDepthBiasAndCamera)
{
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    renderer->SetCurrent();
    StandInMaterialSystem* materials = CreateStandInMaterialSystem(false);
    ASSERT_EQ(g_pMaterialSystem, materials);
    {
        LogCapture log; // the stub shaders cannot load without a file system
        StandInMaterialClass* common = materials->FindMaterialClass("__EngineCommon__");
        ASSERT_NE(common, nullptr);
        EXPECT_STREQ(common->GetName(), "__EngineCommon__");
        EXPECT_NE(common->GetVertexDeclaration(), 0u);
        EXPECT_EQ(materials->FindMaterialClass("__EngineCommon__"), common); // made once
    }
    EXPECT_EQ(materials->FindMaterialClass("MatGeneric"), nullptr);
    EXPECT_EQ(materials->FindMaterialClass(nullptr), nullptr);
    EXPECT_TRUE(materials->AddMaterialClass(new StandInMaterialClass("MatGeneric", nullptr)));
    EXPECT_FALSE(materials->AddMaterialClass(new StandInMaterialClass("MatGeneric", nullptr)));
    EXPECT_NE(materials->FindMaterialClass("MatGeneric"), nullptr);

    gfx::Device* device = renderer->GetDXDevice();
    const uint64_t before = device->GetCallCount(gfx::Call::SetRenderState);
    materials->SetDepthBias(0.0f); // unchanged: nothing sent
    EXPECT_EQ(device->GetCallCount(gfx::Call::SetRenderState), before);
    materials->SetDepthBias(-4.0f);
    float bias;
    uint32_t bits = device->PeekRenderState(gfx::RS_DEPTHBIAS);
    std::memcpy(&bias, &bits, 4);
    EXPECT_EQ(bias, -4.0f);
    EXPECT_EQ(device->PeekRenderState(gfx::RS_SLOPESCALEDEPTHBIAS), bits);
    materials->SetDepthBias(0.0f);
    EXPECT_EQ(device->PeekRenderState(gfx::RS_DEPTHBIAS), 0u);

    EXPECT_EQ(materials->GetProjection()[3][3], 1.0f); // identities to start with
    Matrix44 projection = Matrix44::Perspective(1.0f, 1.5f, 1.0f, 50.0f);
    Matrix43 view(true);
    view[3] = Vector3(1, 2, 3);
    materials->SetCamera(projection, Matrix34(view));
    EXPECT_EQ(materials->GetProjection()[2][3], projection[2][3]);
    EXPECT_EQ(materials->GetView().GetTranslation(), Vector3(1, 2, 3));

    delete materials;
    EXPECT_EQ(g_pMaterialSystem, nullptr);
    renderer->Release();
}
