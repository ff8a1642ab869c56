// A headless renderer with the repository's shaders, the engine's material
// system over it and a pipeline, inside a scene: the scaffolding of the
// tests that draw film grain and rain. Readers of the constants, textures
// and draws the device saw.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/shader_root.h"
#include "world/qlr_pipeline.h"

namespace effect_fixture {

using namespace qlr;
namespace gfx = plat::gfx9;

class EffectTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        PipelineDescription description;
        description.dynamicVertexBytes = 256;
        pipeline = std::make_unique<Pipeline>(renderer, description);
        device()->SetSnapshotCapacity(64);
        ASSERT_EQ(renderer->BeginScene(), 0u);
    }
    void TearDown() override
    {
        if (renderer && renderer->IsInScene())
            renderer->EndScene();
        ReleaseMaterials();
        pipeline.reset();
        delete system;
        Free();
    }
    // Before the classes the materials use go.
    void ReleaseMaterials()
    {
        for (Material* m : materials)
            m->Release();
        materials.clear();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
    // A finalised material of the class, released by the fixture.
    Material* NewMaterial(MaterialClass* cls, const char* name)
    {
        auto* material = new Material(system, name);
        EXPECT_TRUE(material->SetMaterialClass(cls));
        material->Finalize();
        materials.push_back(material);
        return material;
    }
    // A texture of that size (the caller hands its reference on).
    Texture* NewTexture(const char* name, uint width, uint height)
    {
        Texture* t = renderer->CreateTextureWithFormat(CStr(name), width, height, gfx::FMT_A8R8G8B8, 0, 0);
        EXPECT_NE(t, nullptr);
        return t;
    }
    std::vector<float> VS(uint reg) const
    {
        float row[4];
        device()->GetVertexShaderConstantF(reg, row, 1);
        return {row[0], row[1], row[2], row[3]};
    }
    std::vector<float> PS(uint reg) const
    {
        float row[4];
        device()->GetPixelShaderConstantF(reg, row, 1);
        return {row[0], row[1], row[2], row[3]};
    }
    void FillPS(uint reg, float value) const
    {
        const float row[4] = {value, value, value, value};
        device()->SetPixelShaderConstantF(reg, row, 1);
    }
    std::vector<const gfx::DrawSnapshot*> Draws() const { return device()->GetSnapshots(); }
    // The draws' flags of range and binding faults.
    size_t Faults() const { return device()->GetFlags().size(); }

    MaterialSystem* system = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    std::vector<Material*> materials;
};

} // namespace effect_fixture
