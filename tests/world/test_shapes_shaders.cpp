// Debug shapes draw with the engine-common class's shaders: the "vs_shapes"
// permutation that matches the camera the material system publishes, and
// "ps_color".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "support/fs_fixture.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"
#include "world/qlr_shapes.h"

using namespace qlr;
namespace gfx = plat::gfx9;

namespace {

class ShapeShadersTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        Make();
        ASSERT_NE(renderer, nullptr);
        Source("vs_shapes.hlsl", "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        Source("ps_color.hlsl", "float4 c : register(c2);\nfloat4 main() : COLOR0 { return c; }\n");
        renderer->SetCurrent();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_TRUE(materials->AddMaterialClass(new MatEngineCommon(materials)));
        collection = new ShapeCollection();
        Shape::CreateBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), 0xFFFFFFFFu, SS_NOOUTLINE | SS_NOCULL, collection);
    }
    void TearDown() override
    {
        delete collection;
        delete materials;
        Free();
    }
    // The shader labels of the one filled draw of a box under a projection.
    std::string DrawBox(const Matrix44& projection, std::string* pixel)
    {
        materials->SetMatrix(MV_PROJECT_MATRIX, projection);
        materials->SetMatrix(MV_PROJECTTRANS_MATRIX, projection.Transpose());
        gfx::Device* device = renderer->GetDXDevice();
        device->SetSnapshotCapacity(8);
        device->ClearRecords();
        ViewFrustum frustum;
        frustum.InitOrthographic(63, Matrix43(true), 100.0f, 100.0f, 0.0f, 100.0f);
        EXPECT_EQ(renderer->BeginScene(), 0u);
        collection->RenderShapes(frustum);
        renderer->EndScene();
        auto draws = device->GetSnapshots();
        EXPECT_EQ(draws.size(), 1u);
        if (draws.empty())
            return "";
        *pixel = draws[0]->pixelShaderLabel;
        return draws[0]->vertexShaderLabel;
    }

    MaterialSystem* materials = nullptr;
    ShapeCollection* collection = nullptr;
};

TEST_F(ShapeShadersTest, CameraKindPicksThePermutation)
{
    std::string pixel;
    const std::string perspective = DrawBox(Matrix44::Perspective(1.0f, 1.0f, 1.0f, 100.0f), &pixel);
    EXPECT_EQ(perspective.rfind("vs_shapes[", 0), 0u) << perspective;
    EXPECT_NE(perspective.find("PERSP"), std::string::npos) << perspective;
    EXPECT_EQ(pixel.rfind("ps_color[", 0), 0u) << pixel;

    Matrix44 flat;
    flat.SetIdentity();
    const std::string orthographic = DrawBox(flat, &pixel);
    EXPECT_EQ(orthographic.rfind("vs_shapes[", 0), 0u) << orthographic;
    EXPECT_EQ(orthographic.find("PERSP"), std::string::npos) << orthographic;
}

} // namespace
