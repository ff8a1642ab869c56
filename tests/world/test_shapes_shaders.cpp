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
#include "world/qlr_shapes.h"

using namespace qlr;
namespace gfx = plat::gfx9;

namespace {

class ShapeShadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shader names live in the string pool.
        savedPool = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
        ResetShaderCacheState();
        engine.emplace("");
        fileSystem = CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_NE(fileSystem, nullptr);
        fsfix::Write(root / "data/shaders/vs_shapes.hlsl",
                     "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        fsfix::Write(root / "data/shaders/ps_color.hlsl", "float4 c : register(c2);\nfloat4 main() : COLOR0 { return c; }\n");
        std::filesystem::create_directories(root / "data/shadercache");
        ASSERT_TRUE(static_cast<IFileSystem*>(fileSystem)->Add((root / "data").c_str(), 0, "data", 0));
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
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
        if (renderer)
            renderer->Release();
        delete fileSystem;
        engine.reset();
        g_pStatic = savedPool;
        delete pool;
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

    StaticBuffer* savedPool = nullptr;
    StaticBuffer* pool = nullptr;
    TempFolder root;
    std::optional<render_fixture::FakeEngine> engine;
    FileSystem* fileSystem = nullptr;
    IRenderer* renderer = nullptr;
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
