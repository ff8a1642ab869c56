// A headless device with the engine's shaders, a material system with the
// ambient-occlusion and depth-of-field classes, a post-process manager at a
// chosen level and a pipeline that offers a depth texture, a rotation
// texture and a known fog, for the tests of the two effects.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "materials/class_fixture.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_postprocessmanager.h"
#include "render/qlr_rendrendertarget.h"
#include "world/plain_world.h"
#include "world/qlr_pipeline.h"

namespace occlusion_fixture {

using namespace qlr;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

// The fog the pipeline reports, and the height fog it answers.
inline const Vector4 kFogLerp(0.5f, 0.25f, 0.125f, 9.0f);
inline const Vector4 kFogColor(1.0f, 2.0f, 3.0f, 0.75f);
constexpr float kHeightFog = 0.375f;

class OcclusionPipeline : public Pipeline {
public:
    using Pipeline::Pipeline;
    Texture* DepthTexture() const override { return depth; }
    Texture* PassTexture(MaterialPassTexture which) const override
    {
        return which == MPT_ROTMATRIX ? rotation : nullptr;
    }
    bool FogParams(MaterialFogParams* out) const override
    {
        out->lerp = kFogLerp;
        out->color = kFogColor;
        return true;
    }
    float HeightFogAt(float height) const override
    {
        heightAsked = height;
        return kHeightFog;
    }
    Texture* depth = nullptr;
    Texture* rotation = nullptr;
    mutable float heightAsked = -1.0f;
};

class OcclusionEffectTest : public ::testing::Test, protected ShaderRoot {
protected:
    static constexpr uint kWidth = 800;
    static constexpr uint kHeight = 600;

    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        for (const char* row : {"MatSSAO", "MatDepthOfField", "MatFXAA"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        PipelineDescription description;
        description.maxObjects = 8;
        description.maxMeshes = 8;
        description.maxMatrices = 8;
        description.dynamicVertexBytes = 4096;
        pipeline = std::make_unique<OcclusionPipeline>(renderer, description);
        pipeline->depth = NewTarget(kWidth, kHeight);
        pipeline->rotation = NewTarget(4, 4);
        SetLevel(2);
        device()->SetSnapshotCapacity(64);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        for (Material* m : made)
            m->Release();
        for (Texture* t : textures)
            t->Release();
        pipeline.reset();
        delete system;
        Free();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
    Texture* NewTarget(uint w, uint h)
    {
        RenderTarget* t = renderer->CreateRenderTarget(w, h, 21, 0, 0, 0, 0, 0, CStr("effect_test"));
        EXPECT_NE(t, nullptr);
        textures.push_back(t);
        return t;
    }
    void SetLevel(uint level)
    {
        TiXmlElement settings("config");
        settings.FindOrCreateChildElement("render")->SetAttribute("postprocess", std::to_string(level).c_str());
        manager.OnChangeSettings(&settings);
        ASSERT_EQ(manager.GetRenderSettings(), level);
    }
    // A finalised material of the class.
    Material* New(const char* className)
    {
        MaterialClass* cls = system->FindMaterialClass(CStr(className));
        EXPECT_NE(cls, nullptr) << className;
        auto* m = new Material(system, "postprocess/test");
        EXPECT_TRUE(m->SetMaterialClass(cls));
        cls->OnMaterialFinalize(m);
        made.push_back(m);
        return m;
    }
    void SetViewport(uint x, uint y, uint w, uint h)
    {
        renderer->SetViewport(RenderViewport{x, y, w, h, 0.0f, 1.0f});
    }
    // The draws recorded since `from`.
    std::vector<const gfx::DrawSnapshot*> DrawsSince(size_t from) const
    {
        const auto shots = device()->GetSnapshots();
        return std::vector<const gfx::DrawSnapshot*>(shots.begin() + static_cast<std::ptrdiff_t>(from), shots.end());
    }
    size_t DrawCount() const { return device()->GetSnapshots().size(); }

    MaterialSystem* system = nullptr;
    PostProcessManager manager;
    std::unique_ptr<OcclusionPipeline> pipeline;
    std::vector<Texture*> textures;
    std::vector<Material*> made;
    PlainWorld world;
};

} // namespace occlusion_fixture
