#include "shell/qlr_shellmodules.h"

#include "standins/qlr_standins.h"
#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "plat_surface.h"
#include "resources/qlr_resourcemanager.h"
#include "standins/qlr_texturestandin.h"

#include <cstdio>
#include <cstring>

namespace qlr {

namespace {

BaseString<CStrTraits>& Log()
{
    static auto* s_pLog = new BaseString<CStrTraits>();
    return *s_pLog;
}

void Record(const char* call)
{
    Log() += call;
    Log() += ";";
}

StandInAdapter g_Adapter;
bool g_bAdapterSet = false;

// A module of a given type id that only records that it exists.
class StandInShellModule : public Module {
public:
    StandInShellModule(uint typeId, const char* typeName) : m_iTypeID(typeId), m_pTypeName(typeName)
    {
        Record(typeName);
    }
    bool HasType(uint id) const override { return id == m_iTypeID || Module::HasType(id); }
    uint GetTypeID() const override { return m_iTypeID; }
    const char* GetTypeName() const override { return m_pTypeName; }

private:
    uint m_iTypeID;
    const char* m_pTypeName;
};

class StandInShellRenderer : public DeviceRendererService {
public:
    StandInShellRenderer() { Record("Renderer"); }
    ~StandInShellRenderer() override { delete m_pDevice; }

    bool Init(void*) override
    {
        Record("Renderer.Init");
        return true;
    }
    int Create() override
    {
        Record("Renderer.Create");
        if (GetStandInAdapter().createResult < 0)
            return GetStandInAdapter().createResult;
        return MakeDevice() ? 0 : OUT_OF_VIDEO_MEMORY;
    }
    bool GetAdapter(uint, AdapterInfo* info) override
    {
        *info = GetStandInAdapter().desktop;
        return true;
    }
    uint AddMode(uint, uint format, uint width, uint height) override
    {
        StandInAdapter& adapter = GetStandInAdapter();
        if (adapter.numModes == sizeof(adapter.modes) / sizeof(adapter.modes[0]))
            return 0xFFFFFFFFu;
        adapter.modes[adapter.numModes] = {width, height, 60, format};
        Record("Renderer.AddMode");
        return adapter.numModes++;
    }
    bool GetMode(uint, uint format, uint index, DisplayMode* mode) override
    {
        StandInAdapter& adapter = GetStandInAdapter();
        for (uint i = 0, seen = 0; i < adapter.numModes; ++i) {
            if (format != FORMAT_ANY && adapter.modes[i].format != format)
                continue;
            if (seen++ == index) {
                *mode = adapter.modes[i];
                return true;
            }
        }
        return false;
    }
    bool SetMode(uint adapter, uint format, uint index, bool windowed) override
    {
        DisplayMode mode;
        if (!GetMode(adapter, format, index, &mode))
            return false;
        m_Setup.width = mode.width;
        m_Setup.height = mode.height;
        m_Setup.format = mode.format;
        m_Setup.windowed = windowed;
        char text[64];
        std::snprintf(text, sizeof(text), "Renderer.SetMode(%ux%u,%u,%d)", mode.width, mode.height, mode.format,
                      windowed ? 1 : 0);
        Record(text);
        return true;
    }
    uint GetNumFSAADefs() override { return GetStandInAdapter().numFSAA; }
    bool GetFSAADef(uint index, FSAADef* def) override
    {
        if (index >= GetStandInAdapter().numFSAA)
            return false;
        *def = GetStandInAdapter().fsaa[index];
        return true;
    }
    void SetFSAA(uint index, uint quality) override
    {
        char text[48];
        std::snprintf(text, sizeof(text), "Renderer.SetFSAA(%u,%u)", index, quality);
        Record(text);
    }
    void BeginShaderCompile() override { Record("BeginShaderCompile"); }
    void EndShaderCompile() override { Record("EndShaderCompile"); }
    bool IsCursorVisible() override { return false; }
    int Reset(const RenderSetup& setup) override
    {
        Record("Renderer.Reset");
        m_Setup = setup;
        return MakeDevice() ? 0 : OUT_OF_VIDEO_MEMORY;
    }
    plat::GraphicsDevice* GetDevice() override { return m_pDevice; }
    Renderer* GetTextureRenderer() override { return &m_Textures; }

    void Present() override {}
    int BeginScene() override { return 0; }
    void EndScene() override {}
    void SetBrightness(int, int) override {}
    // A 32-bit TGA of the back buffer, top row first.
    void MakeScreenshot(void*, COutputStream& out) override
    {
        Record("Renderer.MakeScreenshot");
        if (!m_pDevice)
            return;
        plat::Surface* back = m_pDevice->GetBackBuffer();
        uint width = back->GetWidth(), height = back->GetHeight();
        uchar header[18] = {};
        header[2] = 2; // uncompressed true colour
        header[12] = uchar(width);
        header[13] = uchar(width >> 8);
        header[14] = uchar(height);
        header[15] = uchar(height >> 8);
        header[16] = 32;
        header[17] = 0x28; // top-left origin, 8 alpha bits
        out.Write(header, sizeof(header));
        if (const uchar* pixels = back->Lock()) {
            out.Write(pixels, int(back->GetPitch() * height));
            back->Unlock();
        }
        back->Release();
    }
    void CaptureStereoImage() override {}
    bool IsStereo() const override { return false; }
    const RenderSetup& GetRenderSetup() const override { return m_Setup; }
    void ShowCursor(int, int) override { Record("Renderer.ShowCursor"); }

private:
    bool MakeDevice()
    {
        delete m_pDevice;
        m_pDevice = plat::GraphicsDevice::CreateHeadless(m_Setup.width ? m_Setup.width : 640,
                                                         m_Setup.height ? m_Setup.height : 480);
        return m_pDevice != nullptr;
    }

    RenderSetup m_Setup;
    plat::GraphicsDevice* m_pDevice = nullptr;
    Renderer m_Textures;
};


ScriptContextService* CreateStandInScriptContext(StaticBuffer* pool)
{
    Record("ScriptContext");
    return new StandInScriptContext(pool);
}

void SetStandInCompilerOptions(int setting, bool listing)
{
    char text[48];
    std::snprintf(text, sizeof(text), "CompilerOptions(%d,%d)", setting, listing ? 1 : 0);
    Record(text);
}

DeviceRendererService* CreateStandInRenderer() { return new StandInShellRenderer(); }

Module* CreateStandInMaterialSystem(DeviceRendererService*, ScriptContextService*, bool flag)
{
    return new StandInShellModule(MODULE_MATERIALSYSTEM, flag ? "MaterialSystem(1)" : "MaterialSystem(0)");
}

bool RegisterStandInMaterialClass(Module*, const char* className)
{
    Record(className);
    return true;
}

// The real manager, over the renderer's texture side when it has one.
Module* CreateResourceManagerModule(DeviceRendererService* renderer)
{
    Record("ResourceManager");
    Renderer* textures = renderer ? renderer->GetTextureRenderer() : nullptr;
    if (textures)
        return new IResourceManager(textures);
    return new IResourceManager();
}
Module* CreateStandInDecalManager() { return new StandInShellModule(MODULE_DECALMANAGER, "DecalManager"); }
Module* CreateStandInParticleSystem() { return new StandInShellModule(MODULE_PARTICLESYSTEM, "ParticleSystem"); }
Module* CreateStandInPostProcessManager()
{
    return new StandInShellModule(MODULE_POSTPROCESSMANAGER, "PostProcessManager");
}
Module* CreateStandInSoundSystem() { return new StandInShellModule(MODULE_SOUNDSYSTEM, "XAudio2System"); }

bool InitializeStandInSound(Module*, void*, uint a, uint b, uint rate, uint bits, bool flag)
{
    char text[64];
    std::snprintf(text, sizeof(text), "XAudio2System.Initialize(%u,%u,%u,%u,%d)", a, b, rate, bits, flag ? 1 : 0);
    Record(text);
    return true;
}

const ShellModuleFactory g_StandIns = {
    CreateFileSystem,             CreateStandInScriptContext,   SetStandInCompilerOptions,
    CreateStandInRenderer,        CreateStandInMaterialSystem,  RegisterStandInMaterialClass,
    CreateResourceManagerModule,  CreateStandInDecalManager,    CreateStandInParticleSystem,
    CreateStandInPostProcessManager, CreateStandInSoundSystem,  InitializeStandInSound,
};

const ShellModuleFactory* g_pFactory = &g_StandIns;

} // namespace

const ShellModuleFactory& GetShellModuleFactory() { return *g_pFactory; }

const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory)
{
    const ShellModuleFactory* old = g_pFactory;
    g_pFactory = factory ? factory : &g_StandIns;
    return old;
}

const ShellModuleFactory& GetStandInShellModuleFactory() { return g_StandIns; }

const char* GetShellModuleLog() { return Log().cstr(); }
void ClearShellModuleLog() { Log().Empty(); }

StandInAdapter& GetStandInAdapter()
{
    if (!g_bAdapterSet)
        ResetStandInAdapter();
    return g_Adapter;
}

void ResetStandInAdapter()
{
    g_bAdapterSet = true;
    std::memset(&g_Adapter, 0, sizeof(g_Adapter));
    static const uint sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}};
    for (const auto& size : sizes)
        g_Adapter.modes[g_Adapter.numModes++] = {size[0], size[1], 60, FORMAT_X8R8G8B8};
    g_Adapter.fsaa[g_Adapter.numFSAA++] = {0, 1};
    g_Adapter.desktop = {1920, 1080, 60, FORMAT_X8R8G8B8};
    g_Adapter.createResult = 0;
}

} // namespace qlr
