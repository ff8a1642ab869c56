// Stand-in renderer until the renderer exists: it records in its own call
// record what the engine's frame asks (present, scenes, brightness,
// screenshots, the cursor), and in the shell stand-ins' shared log
// (qlr_shellstandins.h) what the shell asks (window, modes, multisampling,
// device, shader compilation). Its adapter is a table tests set; its device
// is a headless one of the set-up size; its textures keep their contents as
// images in memory, decoded with the image loader of the resource manager
// made over it.
#pragma once
#include <atomic>

#include "core/qlr_services.h"
#include "standins/qlr_standins.h"

namespace qlr {

class QLR_API StandInRenderer : public RendererService, public CallRecord {
public:
    explicit StandInRenderer(uint width = 1280, uint height = 720);
    ~StandInRenderer() override;

    bool Init(void* window) override;
    int Create() override;
    bool GetAdapter(uint adapter, AdapterInfo* info) override;
    uint AddMode(uint adapter, uint format, uint width, uint height) override;
    bool GetMode(uint adapter, uint format, uint index, DisplayMode* mode) override;
    bool SetMode(uint adapter, uint format, uint index, bool windowed) override;
    uint GetNumFSAADefs() override;
    bool GetFSAADef(uint index, FSAADef* def) override;
    void SetFSAA(uint index, uint quality) override;
    void BeginShaderCompile() override;
    void EndShaderCompile() override;
    bool IsCursorVisible() override { return false; }
    int Reset(const RenderSetup& setup) override;
    plat::GraphicsDevice* GetDevice() override { return m_pDevice; }

    void Present() override { Record("Present"); }
    int BeginScene() override
    {
        Record("BeginScene");
        return m_iBeginSceneResult;
    }
    void EndScene() override { Record("EndScene"); }
    void SetBrightness(int brightness, int second) override;
    // A 32-bit TGA of the device's back buffer, top row first; the text
    // "screenshot" before there is a device.
    void MakeScreenshot(void* surface, COutputStream& out) override;
    void CaptureStereoImage() override { Record("CaptureStereoImage"); }
    bool IsStereo() const override { return false; }
    const RenderSetup& GetRenderSetup() const override { return m_Setup; }
    void ShowCursor(int show, int force) override;
    void OnBeginFrame() override { Record("OnBeginFrame"); }

    Texture* CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags,
                                     uint usage) override;
    Texture* CreateTexture(CStr name, Texture* source, uint flags) override;
    Texture* CreateTextureFromImage(CStr name, CInputStream& stream, uint flags) override;

    RenderSetup m_Setup;
    int m_iBeginSceneResult = 0;
    int m_iBrightness = -1;
    // Textures created so far (tests count device work with it).
    std::atomic<int> m_iCreated{0};

private:
    bool MakeDevice();

    plat::GraphicsDevice* m_pDevice = nullptr;
};

// The stand-in renderer's adapter: its modes, multisampling types and
// desktop, set before the renderer is created.
struct StandInAdapter {
    DisplayMode modes[32];
    uint numModes;
    FSAADef fsaa[17];
    uint numFSAA;
    AdapterInfo desktop;
    int createResult;
};
QLR_API StandInAdapter& GetStandInAdapter();
// Restores the default adapter: 640x480 to 1920x1080 in format 22, no
// multisampling beyond none, a 1920x1080 desktop.
QLR_API void ResetStandInAdapter();

} // namespace qlr
