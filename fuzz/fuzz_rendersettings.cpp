// Reads arbitrary bytes as a settings document: the renderer is created
// from its "video" element, and the default pipeline reads its shadow,
// omni shadow, light level and reflection settings from it. Whatever the
// values, the renderer is made or refuses cleanly, the pipeline's levels
// stay in their ranges and a frame runs; the material system's filter
// presets keep their fields in range, its object detail scale is one of
// its five values, and the attributes it reads are written back. The
// ocean's "oceandetail" ends as level 0 or 1, and the terrain's
// "terraindetail" as a level of 0 to 3, each written back so that it reads
// as that level again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "core/qlr_thread.h"
#include "files/qlr_xml.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_terraingenmaterial.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "world/qlr_defaultpipeline.h"

using namespace qlr;

namespace {

// The engine as the renderer and the pipeline see it: the document of the
// current input.
class SettingsEngine : public EngineService {
public:
    double GetTimeSlice() const override { return 0.0; }
    uint GetSignedUsers() override { return 1; }
    TiXmlElement* GetSettingsElement(CStr name) override
    {
        return document.RootElement() ? document.RootElement()->FindOrCreateChildElement(name.cstr()) : nullptr;
    }
    void BeforeReset() override {}
    void AfterReset() override {}
    TiXmlDocument document;
};

void Sink(int, const char*, void*) {}

SettingsEngine* Setup()
{
    auto* engine = new SettingsEngine();
    SetEngineService(engine);
    SetMainThread();
    SetLogSeamSink(Sink, nullptr);
    plat::gfx9::AdapterConfig adapter = plat::gfx9::DefaultAdapter();
    adapter.caps.maxTextureWidth = 256;
    adapter.caps.maxTextureHeight = 256;
    plat::gfx9::SetAdapterTable({adapter});
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SettingsEngine* engine = Setup();
    engine->document.Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine->document.Parse(text.c_str());
    if (!engine->document.RootElement())
        engine->document.Parse("<config version=\"1.0\"/>");

    auto* renderer = new IRenderer();
    renderer->SetWaitHooks({[](uint) {}, [](void*) {}, [](void*) {}, []() -> uint { return 0; }});
    bool created = false;
    if (renderer->Init(nullptr)) {
        RenderModeInfo mode;
        int setting = -1;
        for (uint i = 0; renderer->GetMode(renderer->GetCurrentAdapter(), CURRENT_DEVICE, i, &mode); ++i)
            if (mode.width == 800 && mode.height == 600)
                setting = int(i);
        created = setting >= 0 && renderer->SetMode(renderer->GetCurrentAdapter(), CURRENT_DEVICE, uint(setting), true) &&
                  renderer->Create() == 0;
    }
    {
        IMaterialSystem materials(created ? renderer : nullptr);
        PipelineDescription description;
        description.maxObjects = 4;
        description.maxMeshes = 4;
        description.maxMatrices = 4;
        DefaultPipeline pipeline(created ? renderer : nullptr, description);
        TiXmlElement* root = engine->document.RootElement();
        materials.OnChangeSettings(root);
        for (uint i = 0; i < IMaterialSystem::NUM_FILTER_SLOTS; ++i) {
            const uint word = materials.GetFilterWord(i);
            const uint minFilter = word & 15, magFilter = (word >> 4) & 15, mipFilter = (word >> 8) & 15;
            if (word >> 16 || minFilter < 1 || minFilter > 3 || magFilter < 1 || magFilter > 3 || mipFilter < 1 ||
                mipFilter > 2 || ((word >> 12) & 15) > 14)
                std::abort();
        }
        const float scale = materials.GetScalar(MV_OBJECT_LOD_SCALE);
        if (scale != 0.4f && scale != 0.7f && scale != 1.0f && scale != 1.5f && scale != 2.0f)
            std::abort();
        const TiXmlElement* video = root->FirstChildElement("video");
        const TiXmlElement* render = root->FirstChildElement("render");
        if (!video || !render || !video->Attribute("texturefilter", static_cast<const char*>(nullptr)).cstr() ||
            !video->Attribute("maxaniso", static_cast<const char*>(nullptr)).cstr() ||
            !render->Attribute("geometricdetail", static_cast<const char*>(nullptr)).cstr())
            std::abort();
        {
            OceanMat ocean(&materials);
            ocean.OnChangeSettings(root);
            const TiXmlElement* oceanRender = root->FirstChildElement("render");
            const char* detail =
                oceanRender ? oceanRender->Attribute("oceandetail", static_cast<const char*>(nullptr)).cstr() : nullptr;
            bool repaired = false;
            if (!detail || ocean.GetRenderSettingLevel() > 1 ||
                ParseOceanDetail(detail, &repaired) != int(ocean.GetRenderSettingLevel()) || repaired)
                std::abort();
        }
        {
            TerrainGenMaterial terrain(&materials);
            terrain.OnChangeSettings(root);
            const TiXmlElement* terrainRender = root->FirstChildElement("render");
            const char* detail = terrainRender
                                     ? terrainRender->Attribute("terraindetail", static_cast<const char*>(nullptr)).cstr()
                                     : nullptr;
            bool repaired = false;
            if (!detail || terrain.GetRenderSettingLevel() > TerrainGenMaterial::TERRAIN_RENDER_MAX_LEVEL ||
                ParseTerrainDetail(detail, &repaired) != int(terrain.GetRenderSettingLevel()) || repaired)
                std::abort();
        }
        pipeline.OnChangeSettings(root);
        pipeline.OnChangeSettings(root);
        const PipelineDescription& d = pipeline.GetDescription();
        const uint size = d.shadowMapSize;
        if (d.lightLevel > 2 || d.reflections > 3 || (size != 0 && size != 1024 && size != 2048 && size != 4096))
            std::abort();
        // A frame with whatever maps the settings gave (a map the device
        // refuses leaves the pipeline without it).
        if (created) {
            pipeline.InitReflectionTexture();
            pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
            pipeline.Render();
            pipeline.EndFrame();
        }
    }
    renderer->Release();
    return 0;
}
