#include "qlr_headless_scenes.h"

#include <cmath>

#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

namespace {

// Smart gamma alone in slot 3 of the quay's camera 0 with the preset of
// data/materials (bloom at an eighth of the screen) for QUAY_GAMMA_FRAMES
// frames of a sixtieth of a second, numbered by the scene (the engine's
// own frame count stays with the engine's frames). The measure's occlusion
// counts are scripted on the device: a bright scene, then a dark one, so
// the camera's aperture moves and the sun follows it.
constexpr int QUAY_GAMMA_FRAMES = 300;

class QuayFrameClock : public EngineService {
public:
    explicit QuayFrameClock(EngineService* engine) : m_pEngine(engine) {}
    double GetTimeSlice() const override { return 1000.0 / 60.0; }
    double GetTime() const override { return m_pEngine->GetTime(); }
    uint GetFrameCount() const override { return frame; }
    uint GetSignedUsers() override { return m_pEngine->GetSignedUsers(); }
    SettingsElement* GetSettingsElement(CStr name) override { return m_pEngine->GetSettingsElement(name); }
    void BeforeReset() override { m_pEngine->BeforeReset(); }
    void AfterReset() override { m_pEngine->AfterReset(); }
    bool IsRuntimeMode() const override { return m_pEngine->IsRuntimeMode(); }
    WidgetManagerService* GetWidgetManager() const override { return m_pEngine->GetWidgetManager(); }
    InputDeviceService* GetInputDevice() const override { return m_pEngine->GetInputDevice(); }
    Module* GetSoundSystem() const override { return m_pEngine->GetSoundSystem(); }
    Module* GetPhysicsManager() const override { return m_pEngine->GetPhysicsManager(); }
    Module* GetPipeline() const override { return m_pEngine->GetPipeline(); }
    void WriteErrorLog(const char* text) override { m_pEngine->WriteErrorLog(text); }
    void SendEvent(const Event& event) override { m_pEngine->SendEvent(event); }
    CThreadManager* GetThreadManager(uint i) const override { return m_pEngine->GetThreadManager(i); }
    uint frame = 0;

private:
    EngineService* m_pEngine;
};

} // namespace

int RunQuaySmartGamma(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    EngineService* engine = GetEngineService();
    plat::gfx9::Device* device = renderer->GetDXDevice();
    ViewCamera::Aperture* record = world->GetCameraAperture(0);
    if (!engine || !device || !record)
        return Fail("the quay's engine, device and camera");
    if (!world->SetCameraPostProcessEffect(0, 3, CStr("SmartGammaEffect"), CStr("postprocess/smartgamma")))
        return Fail("placing the quay's smart gamma");
    QuayFrameClock clock(engine);
    clock.frame = engine->GetFrameCount();
    SetEngineService(&clock);
    device->SetSnapshotCapacity(64);
    int result = 0;
    uint finals = 0;
    float first = 0.0f, lowest = 0.0f, highest = 0.0f;
    bool finite = true;
    for (int frame = 0; result == 0 && frame < QUAY_GAMMA_FRAMES; ++frame) {
        ++clock.frame;
        // Average, minimum and maximum brightness of the scene (a quarter of
        // the counted pixels each).
        const uint average = frame < QUAY_GAMMA_FRAMES / 2 ? 220 : 30;
        device->ScriptOcclusionResult(4 * average, 0);
        device->ScriptOcclusionResult(4 * (average / 2), 0);
        device->ScriptOcclusionResult(4 * (average + 30 < 256 ? average + 30 : 256), 0);
        device->ClearRecords();
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a smart-gamma frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's smart gamma");
        renderer->EndScene();
        renderer->Present();
        for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
            finals += shot->pixelShaderLabel.compare(0, 10, "ps_SGFinal") == 0 ||
                              shot->pixelShaderLabel.compare(0, 10, "ps_sgfinal") == 0
                          ? 1
                          : 0;
        const float a = record->aperture;
        finite = finite && std::isfinite(a) && std::isfinite(record->worldLightFactor);
        if (frame == 0)
            first = lowest = highest = a;
        lowest = a < lowest ? a : lowest;
        highest = a > highest ? a : highest;
    }
    SetEngineService(engine);
    device->SetSnapshotCapacity(0);
    device->ClearRecords();
    const float last = record->aperture;
    const WorldLight* light = world->GetWorldLight();
    const float sun = light ? light->GetGlobalHDRBrightness() : world->UpdateWorldLightHDR(0);
    world->SetPostprocessEffect(3, nullptr, 1u, nullptr);
    const bool ok = result == 0 && finite && finals == uint(QUAY_GAMMA_FRAMES) && lowest < highest &&
                    record->adaptation != nullptr;
    LogF(0, "quay smart gamma: %u final passes, aperture %.3f to %.3f, world light %.3f%s", finals,
         static_cast<double>(first), static_cast<double>(last), static_cast<double>(sun), ok ? ": ok" : "");
    return ok ? 0 : Fail("the quay's smart gamma");
}

} // namespace headless
