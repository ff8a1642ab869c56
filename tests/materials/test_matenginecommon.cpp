// The engine-common class: the shaders and layouts the engine's own utility
// drawing reads from it, made once with the class, and its refusal of every
// compatibility question.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "support/fs_fixture.h"
#include "material_identity.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"

using namespace qlr;
namespace fs = std::filesystem;
using material_identity::SameCounted;

namespace {

// A renderer whose file system holds a "shaders/" folder, and a material
// system over it.
class MatEngineCommonTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override { Make(); }
    void TearDown() override
    {
        delete system;
        Free();
    }
    void WriteAllSources()
    {
        Source("vs_shapes.hlsl", "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        Source("vs_occlusion.hlsl", "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        Source("ps_color.hlsl", "float4 c : register(c2);\nfloat4 main() : COLOR0 { return c; }\n");
    }
    MatEngineCommon* Register()
    {
        system = CreateMaterialSystem(renderer, nullptr, false);
        EXPECT_EQ(RegisterEngineMaterialClass(system, "MatEngineCommon"), ClassRegistration::Registered);
        return dynamic_cast<MatEngineCommon*>(system->FindMaterialClass(CStr("__EngineCommon__")));
    }
    static std::string Label(VertexShader* shader)
    {
        return shader && shader->GetD3DShader() ? shader->GetD3DShader()->Label() : "<none>";
    }

    MaterialSystem* system = nullptr;
};

TEST_F(MatEngineCommonTest, RegisteredUnderItsNameAndCompatibleWithNothing)
{
    WriteAllSources();
    MatEngineCommon* common = Register();
    ASSERT_NE(common, nullptr);
    EXPECT_STREQ(common->GetName(), "__EngineCommon__");
    EXPECT_FALSE(common->IsAbstract());
    EXPECT_TRUE(common->HasType(CStr("__EngineCommon__")));
    for (const char* other : {"Generic", "__enginecommon__", ""})
        EXPECT_FALSE(common->HasType(CStr(other))) << other;
    EXPECT_EQ(common->GetNumVariables(), 0u);
    for (uint flags : {0u, 1u << 11, 0xFFFFFFFFu})
        EXPECT_FALSE(common->IsCompatible(flags)) << flags;
    MaterialDescription named{"__EngineCommon__", 0};
    EXPECT_FALSE(common->IsCompatible(named));
    // A material system looking for a class for a material never picks it.
    MaterialDescription any{nullptr, 0xFFFFFFFFu};
    EXPECT_EQ(system->FindCompatibleClass(&any, CStr("__EngineCommon__")), nullptr);
}

TEST_F(MatEngineCommonTest, MakesItsShadersAndLayoutsWithTheClass)
{
    WriteAllSources();
    MatEngineCommon* common = Register();
    ASSERT_NE(common, nullptr);
    // Both layouts hold one float3 position: the renderer shares the handle.
    EXPECT_NE(common->GetShapeDeclaration(), 0u);
    EXPECT_EQ(common->GetOcclusionDeclaration(), common->GetShapeDeclaration());

    // The shapes shader holds both PERSP permutations, compiled up front.
    ISuperShader* shapes = common->GetShapesShader();
    ASSERT_NE(shapes, nullptr);
    EXPECT_STREQ(shapes->GetName(), "vs_shapes");
    EXPECT_EQ(shapes->GetNumPermutations(), 2u);
    VertexShader* ortho = common->GetShapesVS(false);
    VertexShader* persp = common->GetShapesVS(true);
    ASSERT_NE(ortho, nullptr);
    ASSERT_NE(persp, nullptr);
    EXPECT_FALSE(SameCounted(ortho, persp));
    EXPECT_NE(Label(persp).find("PERSP"), std::string::npos) << Label(persp);
    EXPECT_EQ(Label(ortho).find("PERSP"), std::string::npos) << Label(ortho);
    // The same key from the system is the same shared object.
    const char* const options[] = {"PERSP", nullptr};
    ISuperShader* again = system->GetSuperShader(CStr("vs_shapes"), PROFILE_VS_3_0, options, nullptr);
    EXPECT_TRUE(SameCounted(again, shapes));
    if (again)
        again->Release();

    ASSERT_NE(common->GetOcclusionVS(), nullptr);
    EXPECT_NE(Label(common->GetOcclusionVS()).find("vs_occlusion"), std::string::npos);
    ASSERT_NE(common->GetColorPS(), nullptr);
    ASSERT_NE(common->GetColorPS()->GetD3DShader(), nullptr);
    EXPECT_NE(common->GetColorPS()->GetD3DShader()->Label().find("ps_color"), std::string::npos);
}

TEST_F(MatEngineCommonTest, MissingSourcesLeaveNullShadersAndTheLayouts)
{
    LogCapture quiet; // the renderer reports every missing source
    MatEngineCommon* common = Register();
    ASSERT_NE(common, nullptr);
    EXPECT_NE(common->GetShapeDeclaration(), 0u);
    EXPECT_EQ(common->GetShapesVS(true), nullptr);
    EXPECT_EQ(common->GetShapesVS(false), nullptr);
    EXPECT_EQ(common->GetOcclusionVS(), nullptr);
    EXPECT_EQ(common->GetColorPS(), nullptr);
}

TEST(MatEngineCommonValues, WithoutARendererHoldsNothing)
{
    MatEngineCommon common(nullptr);
    EXPECT_EQ(common.GetShapeDeclaration(), 0u);
    EXPECT_EQ(common.GetShapesShader(), nullptr);
    EXPECT_EQ(common.GetShapesVS(true), nullptr);
    EXPECT_EQ(common.GetColorPS(), nullptr);
}

} // namespace
