// What the engine object, its shell and the lower layers ask of the modules
// the shell creates or drives before those modules exist in this library:
// the renderer, the widget manager with its console, the resource manager,
// the input device and the sound system, and the table of functions that
// create them (the script context among them); and what those parts ask of
// the engine object in turn. The
// file system is the engine's own (files/qlr_filesystem.h). Each interface
// holds only what its callers use; the real modules take these places as
// they are written, and stand-ins (standins/) fill them until then.
#pragma once
#include <atomic>

#include "common/qlr_strings.h"
#include "core/qlr_module.h"

namespace plat {
namespace gfx9 {
class Device;
}
using GraphicsDevice = gfx9::Device;
} // namespace plat

namespace qlr {

class CInputStream;
class COutputStream;
class FileSystem;
class StaticBuffer;
class RenderFont;
class ResourceManager;
class Texture;
class QuellarScriptContext;
class RendererService;
class WidgetManagerService;
class InputDeviceService;

// The engine object as the parts below the shell see it: the few questions
// they ask of it. The engine object implements this face and publishes the
// current engine through SetEngineService.
class QLR_API EngineService {
public:
    // The scaled length of the current frame in milliseconds.
    virtual double GetTimeSlice() const = 0;
    // The signed-in users, one bit per user.
    virtual uint GetSignedUsers() = 0;
    // The modules the engine holds; null for a module it does not have.
    virtual RendererService* GetRender() const = 0;
    virtual WidgetManagerService* GetWidgetManager() const = 0;
    virtual InputDeviceService* GetInputDevice() const = 0;
    virtual Module* GetSoundSystem() const = 0;
    // Video capture of the frames into the named file (a new file in the
    // profile folder without a name); 0 when the recording cannot start.
    virtual uint OpenVideo(void* surface, CStr name) = 0;
    virtual void CloseVideo() = 0;
    // Appends the text, with the date and time and the run-time mode, to
    // the engine's error log "error.log".
    virtual void WriteErrorLog(const char* text) = 0;
    // The fatal error path for a composed report, taken as plain text: the
    // crash log, the engine's error handling, the end of the process.
    virtual void ReportFatalError(const char* text) = 0;

protected:
    ~EngineService() = default;
};

// The current engine; null while none exists.
QLR_API EngineService* GetEngineService();
QLR_API void SetEngineService(EngineService* engine);

// The process-wide video recording flag, shared by the engine's own video
// key and the script functions that start and stop recording.
QLR_API bool IsRecordingVideo();
QLR_API void SetRecordingVideo(bool recording);

// The renderer's display set-up record.
struct RenderSetup {
    uint width = 0;
    uint height = 0;
    uint refresh = 0;
    uint format = 0;
    uint vsync = 1;
    bool windowed = true;
};

// One display mode of an adapter.
struct DisplayMode {
    uint width;
    uint height;
    uint refresh;
    uint format;
};
// Mode formats: 24- and 32-bit colour, and 10 bits a channel.
enum : uint {
    FORMAT_R8G8B8 = 20,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_A2R10G10B10 = 35,
    FORMAT_ANY = 0xFFFFFFFFu
};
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

// The renderer: what the shell (window, adapter, modes, multisampling,
// device, shader compilation), the engine's frame and the resource manager's
// textures call of it.
class QLR_API RendererService : public Module {
    QLR_TYPE_INFO(RendererService, Module, MODULE_RENDERER)
public:
    static constexpr int DEVICE_INTERNAL_ERROR = int(0x88760827u);
    static constexpr int OUT_OF_VIDEO_MEMORY = int(0x8876017Cu);

    // The window and the device.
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

    // The frame.
    virtual void Present() = 0;
    // 0 or an error code.
    virtual int BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void SetBrightness(int brightness, int second) = 0;
    virtual void MakeScreenshot(void* surface, COutputStream& out) = 0;
    virtual void CaptureStereoImage() = 0;
    virtual bool IsStereo() const = 0;
    virtual const RenderSetup& GetRenderSetup() const = 0;
    virtual void ShowCursor(int show, int force) = 0;

    // Textures, each returned with one reference for the caller, or null.
    // The format is a TextureFormat and the usage a TextureUsage
    // (files/qlr_textureformat.h).
    virtual Texture* CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags,
                                             uint usage) = 0;
    // A new texture object sharing the source's contents.
    virtual Texture* CreateTexture(CStr name, Texture* source, uint flags) = 0;
    // Decodes the stream with the resource manager's image loader; null when
    // nothing recognises it or decoding fails.
    virtual Texture* CreateTextureFromImage(CStr name, CInputStream& stream, uint flags) = 0;

    // Non-zero while the device cannot render.
    bool IsDeviceBusy()
    {
        int expected = 0;
        return !m_iDeviceBusy.compare_exchange_strong(expected, 0);
    }
    std::atomic<int> m_iDeviceBusy{0};
    // The resource manager made over this renderer (the first one, until it
    // ends): its image loader and texture detail decode image textures.
    ResourceManager* m_pResources = nullptr;
};

class QLR_API WidgetService {
public:
    QLR_MEMORY_OPERATORS
    virtual ~WidgetService() = default;
};

// The console widget; flag bit 0 means it is shown.
class QLR_API ConsoleWidgetService : public WidgetService {
public:
    static constexpr uint WIDGET_TYPE = TYPEID_CONSOLEWIDGET;
    virtual bool LoadImageFile(int index, const char* image, bool flag) = 0;
    virtual void AddString(const char* line) = 0;
    uint m_iFlags = 0;
};

// A line entered in the console; the text is the sender's.
class QLR_API ConsoleEvent : public Event {
    QLR_TYPE_INFO(ConsoleEvent, Event, TYPEID_CONSOLEEVENT)
public:
    explicit ConsoleEvent(const char* text = nullptr) : m_pText(text) {}
    const char* m_pText;
};

struct WidgetRect {
    int left, top, right, bottom;
};

class QLR_API WidgetManagerService : public Module {
    QLR_TYPE_INFO(WidgetManagerService, Module, MODULE_WIDGETMANAGER)
public:
    virtual void UpdateWidgets(uint width, uint height) = 0;
    virtual RenderFont* LoadDefaultFont(const char* name) = 0;
    virtual WidgetService* CreateWidget(uint type, WidgetService* parent, const WidgetRect& rect, uint flags,
                                        uint colour, int sort) = 0;
    virtual void RenderWidgets() = 0;
    // The mouse position the widgets saw last.
    virtual void GetLastMousePos(int* x, int* y) = 0;
    int m_iWorkspaceWidth = 0;
    int m_iWorkspaceHeight = 0;
};

class QLR_API ResourceManagerService : public Module {
    QLR_TYPE_INFO(ResourceManagerService, Module, MODULE_RESOURCEMANAGER)
public:
    // Applies finished background loads until budget ms after start.
    virtual void Update(uint64 start, uint budget) = 0;
};

// The sound system: what the script functions that take a sound handle ask
// of it. Each answers false (or 0) for a sound it does not know.
class QLR_API SoundSystemService : public Module {
    QLR_TYPE_INFO(SoundSystemService, Module, MODULE_SOUNDSYSTEM)
public:
    virtual bool SetVolume(void* sound, float volume) = 0;
    virtual bool SetFrequency(void* sound, int frequency) = 0;
    virtual float GetLength(void* sound) = 0;
    virtual float GetPosition(void* sound) = 0;
    virtual bool EndSound(void* sound) = 0;
};

class QLR_API InputDeviceService : public Module {
    QLR_TYPE_INFO(InputDeviceService, Module, MODULE_INPUTDEVICE)
public:
    virtual bool KeyState(uint key, bool clear) = 0;
    virtual void KeyClear(uint key) = 0;
};

// The functions the shell creates its modules with, in the order it calls
// them. The shell's table in use is chosen in shell/qlr_shellmodules.h.
struct ShellModuleFactory {
    // Creates the file system and makes it current.
    FileSystem* (*createFileSystem)(const char* profileFolder, bool log);
    // Creates the engine's script context over the pool and publishes it.
    QuellarScriptContext* (*createScriptContext)(StaticBuffer* pool);
    // The script compiler's optimisation level and listing output.
    void (*setCompilerOptions)(int level, bool listing);
    RendererService* (*createRenderer)();
    Module* (*createMaterialSystem)(RendererService* renderer, QuellarScriptContext* script, bool flag);
    // Creates the named material class and registers it; false when refused.
    bool (*registerMaterialClass)(Module* materialSystem, const char* className);
    Module* (*createResourceManager)(RendererService* renderer);
    Module* (*createDecalManager)();
    Module* (*createParticleSystem)();
    Module* (*createPostProcessManager)();
    Module* (*createSoundSystem)();
    bool (*initializeSound)(Module* soundSystem, void* window, uint a, uint b, uint rate, uint bits, bool flag);
};

} // namespace qlr
