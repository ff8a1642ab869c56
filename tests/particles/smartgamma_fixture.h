// Smart gamma on the headless device: a renderer whose shader folder holds
// the repository's sources, a material system, a pipeline, the smart-gamma
// class with one preset material, the effect, and a plain world with a sun
// whose camera 0 the effect adapts. The engine's frame number and time
// slice are the fixture's to set. Draws are recorded; helpers read the
// shader macros, registers and sampler states of each.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "particles/qlr_hdradaptation.h"
#include "particles/qlr_smartgammaeffect.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_rendrendertarget.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"
#include "world/plain_world.h"
#include "world/qlr_light.h"
#include "world/qlr_pipeline.h"

namespace smartgamma_fixture {

using namespace qlr;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

// Whether found is the adaptation expected: a frame stamp set in the
// expected one is read in the one found; it is put back after.
inline bool IsSameAdaptation(const HDRAdaptation* found, HDRAdaptation* expected)
{
    if (!found || !expected)
        return false;
    const uint kept = expected->frameStamp;
    expected->frameStamp = ~found->frameStamp;
    const bool seen = found->frameStamp == expected->frameStamp;
    expected->frameStamp = kept;
    return seen;
}

// The engine with a frame number and a time slice of the test's choosing.
class TimedEngine : public render_fixture::FakeEngine {
public:
    double GetTimeSlice() const override { return slice; }
    uint GetFrameCount() const override { return frame; }
    double slice = 16.0;
    uint frame = 1;
};

// The macros of a shader label "name[A B=1]" as a set, without those the
// shader cache adds to every shader ("DX9", "COMPRESSED", "__PS__").
inline std::set<std::string> MacroSet(const std::string& label)
{
    std::set<std::string> out;
    const size_t open = label.find('[');
    if (open == std::string::npos)
        return out;
    std::string inner = label.substr(open + 1);
    if (!inner.empty() && inner.back() == ']')
        inner.pop_back();
    std::istringstream words(inner);
    for (std::string w; words >> w;)
        if (w != "DX9" && w != "COMPRESSED" && w.compare(0, 2, "__") != 0)
            out.insert(w);
    return out;
}

// The shader's file name in lower case.
inline std::string ShaderName(const std::string& label)
{
    std::string name = label.substr(0, label.find('['));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class SmartGammaTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        timed = std::make_unique<TimedEngine>();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        PipelineDescription description;
        description.dynamicVertexBytes = 256;
        pipeline = std::make_unique<Pipeline>(renderer, description);
        cls = std::make_unique<MatSmartGamma>(system);
        material = new Material(system, "postprocess/smartgamma");
        ASSERT_TRUE(material->SetMaterialClass(cls.get()));
        cls->OnMaterialFinalize(material);
        effect = new SmartGammaEffect();
        world = std::make_unique<PlainWorld>();
        world->SetWorldLight(FColor{0.1f, 0.1f, 0.1f, 1.0f}, FColor{1.0f, 1.0f, 1.0f, 1.0f},
                             FColor{1.0f, 1.0f, 1.0f, 1.0f}, Vector3(0, 0, -1), 1.0f, true);
        device()->SetSnapshotCapacity(64);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        if (target) {
            renderer->PopRenderTarget(0);
            target->Release();
        }
        world.reset();
        effect->Release();
        material->Release();
        cls.reset();
        pipeline.reset();
        delete system;
        timed.reset();
        Free();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }

    // Draws into a target of that size from now on, with the viewport
    // given (the whole target by default).
    void UseTarget(uint w, uint h, const RenderViewport* viewport = nullptr)
    {
        target = renderer->CreateRenderTarget(w, h, 21, 0, 0, 0, 0, 0, CStr("sg_scene"));
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(renderer->PushRenderTarget(0, target, 0, 0));
        renderer->SetViewport(viewport ? *viewport : RenderViewport{0, 0, w, h, 0.0f, 1.0f});
    }
    // One frame of the effect on camera 0; answers the draws it made.
    std::vector<const gfx::DrawSnapshot*> Frame()
    {
        device()->ClearRecords();
        effect->Render(PPSTAGE_LAST, pipeline.get(), 0, world.get(), nullptr, material);
        ++timed->frame;
        return device()->GetSnapshots();
    }
    static const gfx::DrawSnapshot* Final(const std::vector<const gfx::DrawSnapshot*>& draws)
    {
        for (auto it = draws.rbegin(); it != draws.rend(); ++it)
            if (ShaderName((*it)->pixelShaderLabel) == "ps_sgfinal")
                return *it;
        return nullptr;
    }
    static size_t Count(const std::vector<const gfx::DrawSnapshot*>& draws, const char* shader)
    {
        size_t n = 0;
        for (const gfx::DrawSnapshot* d : draws)
            n += ShaderName(d->pixelShaderLabel) == shader ? 1 : 0;
        return n;
    }
    ViewCamera::Aperture& Record() { return *world->GetCameraAperture(0); }
    HDRAdaptation* Adaptation() { return dynamic_cast<HDRAdaptation*>(Record().adaptation); }

    std::unique_ptr<TimedEngine> timed;
    MaterialSystem* system = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    std::unique_ptr<MatSmartGamma> cls;
    Material* material = nullptr;
    SmartGammaEffect* effect = nullptr;
    std::unique_ptr<PlainWorld> world;
    RenderTarget* target = nullptr;
};

} // namespace smartgamma_fixture
