// The modules the window shell creates, reached through one factory table:
// the file system, the script context, the renderer with its display modes,
// the material system with its material classes, the resource manager, the
// decal manager, the particle system, the post-process manager and the sound
// system. The file system and the resource manager are the engine's own; for
// the modules whose subsystems do not exist yet the table holds stand-ins that
// carry the right type ids and record, in one shared log, what they are asked.
#pragma once
#include "common/qlr_strings.h"
#include "core/qlr_services.h"

namespace plat {
class GraphicsDevice;
}

namespace qlr {

class FileSystem;
class Renderer;

// One display mode of an adapter.
struct DisplayMode {
    uint width;
    uint height;
    uint refresh;
    uint format;
};
// Mode formats: 24- and 32-bit colour, and 10 bits a channel.
enum : uint { FORMAT_R8G8B8 = 20, FORMAT_A8R8G8B8 = 21, FORMAT_X8R8G8B8 = 22, FORMAT_A2R10G10B10 = 35,
              FORMAT_ANY = 0xFFFFFFFFu };
struct AdapterInfo {
    uint width;
    uint height;
    uint refresh;
    uint format; // the desktop's current format
};
struct FSAADef {
    uint type;   // multisample type
    uint levels; // quality levels
};

// The renderer as the shell drives it: the window, the adapter's modes,
// multisampling, the device, shader compilation and the device's surfaces.
class QLR_API DeviceRendererService : public RendererService {
public:
    static constexpr int DEVICE_INTERNAL_ERROR = int(0x88760827u);
    static constexpr int OUT_OF_VIDEO_MEMORY = int(0x8876017Cu);

    virtual bool Init(void* window) = 0;
    // 0 or a negative code.
    virtual int Create() = 0;
    virtual bool GetAdapter(uint adapter, AdapterInfo* info) = 0;
    virtual uint AddMode(uint adapter, uint format, uint width, uint height) = 0;
    virtual bool GetMode(uint adapter, uint format, uint index, DisplayMode* mode) = 0;
    virtual bool SetMode(uint adapter, uint format, uint index, bool windowed) = 0;
    virtual uint GetNumFSAADefs() = 0;
    virtual bool GetFSAADef(uint index, FSAADef* def) = 0;
    virtual void SetFSAA(uint index, uint quality) = 0;
    virtual void BeginShaderCompile() = 0;
    virtual void EndShaderCompile() = 0;
    virtual bool IsCursorVisible() = 0;
    // 0 on success.
    virtual int Reset(const RenderSetup& setup) = 0;
    // The device whose back buffer video recording reads; null before Create.
    virtual plat::GraphicsDevice* GetDevice() = 0;
    // The texture side the resource manager creates its textures through;
    // null when the renderer has none.
    virtual Renderer* GetTextureRenderer() { return nullptr; }
};

struct ShellModuleFactory {
    // Creates the file system and makes it current.
    FileSystem* (*createFileSystem)(const char* profileFolder, bool log);
    ScriptContextService* (*createScriptContext)(StaticBuffer* pool);
    // The script compiler's setting value and listing output.
    void (*setCompilerOptions)(int setting, bool listing);
    DeviceRendererService* (*createRenderer)();
    Module* (*createMaterialSystem)(DeviceRendererService* renderer, ScriptContextService* script, bool flag);
    // Creates the named material class and registers it; false when refused.
    bool (*registerMaterialClass)(Module* materialSystem, const char* className);
    Module* (*createResourceManager)(DeviceRendererService* renderer);
    Module* (*createDecalManager)();
    Module* (*createParticleSystem)();
    Module* (*createPostProcessManager)();
    Module* (*createSoundSystem)();
    bool (*initializeSound)(Module* soundSystem, void* window, uint a, uint b, uint rate, uint bits, bool flag);
};

// The table in use; the stand-ins' table until replaced. SetShellModuleFactory
// returns the previous table; null restores the stand-ins.
QLR_API const ShellModuleFactory& GetShellModuleFactory();
QLR_API const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory);
QLR_API const ShellModuleFactory& GetStandInShellModuleFactory();

// What the stand-ins were asked, in order, as names separated by ';'.
QLR_API const char* GetShellModuleLog();
QLR_API void ClearShellModuleLog();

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
