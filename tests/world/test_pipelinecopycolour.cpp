// The default pipeline's copy-colour shader: the material system's shared
// super shader "ps_copycolor" with the pass-through option, preloaded when
// the pipeline is made (each variant compiles when first asked for) and held
// until it goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "materials/material_identity.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "pipeline_fixture.h"
#include "render/qlr_colortextures.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "support/render_fixture.h"
#include "world/qlr_defaultpipeline.h"

using namespace qlr;

namespace {

// Records the shader requests as "name:profile:DEF,DEF" and makes a pixel
// shader for each.
class ShaderRecorder : public IRenderer {
public:
    RenderShader* GetShader(CStr name, ProfileType profile, const Define* defines, uint count) override
    {
        std::string line = std::string(name.cstr() ? name.cstr() : "") + ":" + std::to_string(uint(profile)) + ":";
        for (uint i = 0; i < count; ++i)
            line += (i ? "," : "") + std::string(defines[i].name);
        calls.push_back(line);
        auto* shader = new PixelShader(this, ShaderDef(name, profile));
        made.push_back(shader);
        shader->AddRef(); // the caller's reference; ours goes at the end
        return shader;
    }
    std::vector<std::string> calls;
    std::vector<RenderShader*> made;
};

TEST(PipelineCopyColour, TakesThePreloadedSuperShaderOfTheMaterialSystem)
{
    StaticBuffer* saved = g_pStatic;
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
    g_pStatic = pool;
    render_fixture::FakeEngine engine{"shadow=\"0\""};
    IRenderer* renderer = render_fixture::NewRenderer();
    ASSERT_NE(renderer, nullptr);
    auto* recorder = new ShaderRecorder();
    {
        IMaterialSystem materials(recorder);
        auto pipeline = std::make_unique<DefaultPipeline>(renderer, pipeline_fixture::SmallDescription(8, 8, 8));
        // Preloading compiles both variants at once: the plain copy, then
        // the one that passes through; asking for them compiles nothing.
        const std::vector<std::string> preloaded = {"ps_copycolor:4:", "ps_copycolor:4:PASSTHRU"};
        EXPECT_EQ(recorder->calls, preloaded);
        ASSERT_EQ(materials.GetNumSuperShaders(), 1u);
        const char* const passThru[] = {"PASSTHRU", nullptr};
        ISuperShader* shared = materials.GetSuperShader(CStr("PS_CopyColor"), PROFILE_PS_2_0, passThru, nullptr);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->GetNumPermutations(), 2u);
        PixelShader* plain = shared->_GetPShader(0);
        PixelShader* through = shared->_GetPShader(1);
        ASSERT_TRUE(plain && through);
        EXPECT_FALSE(material_identity::SameCounted(through, plain)); // two shaders
        EXPECT_EQ(recorder->calls, preloaded);
        EXPECT_EQ(shared->RefCount(), 2); // the pipeline's and ours

        // Copies draw with it; no shader stays bound afterwards.
        Texture* texture = qlr::GetColorTexture(renderer, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        renderer->BeginScene();
        if (texture) {
            pipeline->UtilRenderTexture(texture, RRect{0, 0, 16, 16});
            EXPECT_EQ(renderer->GetDXDevice()->PeekPixelShader(), nullptr);
        }
        renderer->EndScene();
        pipeline.reset();
        EXPECT_EQ(shared->RefCount(), 1);
        shared->Release();
        EXPECT_EQ(materials.GetNumSuperShaders(), 0u);
    }
    for (RenderShader* s : recorder->made)
        s->Release();
    recorder->Release();
    renderer->Release();
    g_pStatic = saved;
    delete pool;
}

} // namespace
