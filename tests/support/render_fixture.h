// The renderer on the headless gfx9 device for tests: made, initialised on
// the default adapter table (or the one a test set), set to a windowed mode
// of a size and created, with resets that never wait.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/qlr_services.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"

namespace render_fixture {

// Which device object a test sees, told by the id the device gave it (one
// the process never hands out twice) rather than by its address: a surface
// made later in the memory of one that went has an id of its own. 0 for none.
inline uint32_t IdOf(const plat::gfx9::Object* object)
{
    return object ? object->GetId() : 0u;
}

// The id of the device buffer behind an engine vertex or index buffer; 0
// for none.
template <class Buffer>
    requires requires(const Buffer* buffer) { buffer->GetD3DBuffer(); }
uint32_t BufferIdOf(const Buffer* buffer)
{
    return buffer ? IdOf(buffer->GetD3DBuffer()) : 0u;
}

// The id of the device texture behind an engine texture; 0 for none.
template <class EngineTexture>
    requires requires(const EngineTexture* texture) { texture->GetD3DTexture(); }
uint32_t TextureIdOf(const EngineTexture* texture)
{
    return texture ? IdOf(texture->GetD3DTexture()) : 0u;
}

// Waits that return at once, counting what a reset would have waited.
struct NoWaits {
    static inline uint32_t sleptMs = 0;
    static inline uint32_t pumps = 0;
    static inline uint32_t activations = 0;
    static inline uint32_t ticks = 0;
    static qlr::RenderWaitHooks Hooks()
    {
        sleptMs = pumps = activations = 0;
        return {[](qlr::uint ms) { sleptMs += ms; }, [](void*) { ++pumps; }, [](void*) { ++activations; },
                []() -> qlr::uint { return ticks += 10; }};
    }
};

// The setting of that size on the current adapter's current device, or -1.
inline int FindSetting(qlr::Renderer* renderer, qlr::uint width, qlr::uint height)
{
    qlr::RenderModeInfo mode;
    for (qlr::uint i = 0; renderer->GetMode(renderer->GetCurrentAdapter(), qlr::CURRENT_DEVICE, i, &mode); ++i)
        if (mode.width == width && mode.height == height)
            return int(i);
    return -1;
}

// A created renderer with a windowed back buffer of that size; null when a
// step fails. With `vsync` the set-up is reset to that presentation
// interval whatever the settings said, and the gamma ramp left linear.
inline qlr::IRenderer* NewRenderer(qlr::uint width = 1280, qlr::uint height = 720, int vsync = -1,
                                   void* window = nullptr)
{
    auto* renderer = new qlr::IRenderer();
    renderer->SetWaitHooks(NoWaits::Hooks());
    int setting = renderer->Init(window) ? FindSetting(renderer, width, height) : -1;
    if (setting < 0 ||
        !renderer->SetMode(renderer->GetCurrentAdapter(), qlr::CURRENT_DEVICE, qlr::uint(setting), true) ||
        renderer->Create() != 0) {
        renderer->Release();
        return nullptr;
    }
    if (vsync >= 0) {
        qlr::RenderSetup setup = renderer->GetSetup();
        setup.vsync = qlr::uint(vsync);
        if (renderer->Reset(&setup) != 0) {
            renderer->Release();
            return nullptr;
        }
        renderer->SetBrightness(50, 50);
    }
    return renderer;
}

// The engine as the renderer sees it: a settings document ("video"
// attributes as given) and the reset events, noted in a timeline that tests
// share with their resources. Current while it lives.
class FakeEngine : public qlr::EngineService {
public:
    explicit FakeEngine(const char* videoAttributes = "")
    {
        m_Settings.Parse((std::string("<config version=\"1.0\"><video ") + videoAttributes + "/></config>").c_str());
        m_pPrevious = qlr::GetEngineService();
        qlr::SetEngineService(this);
    }
    virtual ~FakeEngine() { qlr::SetEngineService(m_pPrevious); }
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    double GetTimeSlice() const override { return 0.0; }
    qlr::uint GetSignedUsers() override { return 1; }
    qlr::TiXmlElement* GetSettingsElement(qlr::CStr name) override
    {
        return m_Settings.RootElement() ? m_Settings.RootElement()->FindOrCreateChildElement(name.cstr()) : nullptr;
    }
    void BeforeReset() override { timeline.push_back("event 20004"); }
    void AfterReset() override { timeline.push_back("event 20005"); }
    qlr::Module* GetPipeline() const override { return pipeline; }

    std::vector<std::string> timeline;
    qlr::Module* pipeline = nullptr; // the engine's view pipeline

private:
    qlr::TiXmlDocument m_Settings;
    qlr::EngineService* m_pPrevious = nullptr;
};

// The brightness (0 to 100) whose gamma ramp the device holds, or -1.
inline int RampBrightness(plat::gfx9::Device* device)
{
    plat::gfx9::GammaRamp ramp;
    device->GetGammaRamp(0, &ramp);
    for (int b = 0; b <= 100; ++b) {
        double exponent = b >= 50 ? 1.0 - (b - 50) / 75.0 : std::fabs(b - 50.0) / 25.0 + 1.0;
        bool same = true;
        for (int i = 0; i < 256 && same; ++i)
            same = ramp.red[i] == uint16_t(std::lround(std::pow(i * (1.0 / 255.0), exponent) * 65535.0));
        if (same)
            return b;
    }
    return -1;
}

} // namespace render_fixture
