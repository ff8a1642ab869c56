// What the engine object, its shell and the lower layers ask of the modules
// the shell creates or drives, which live on higher rungs than their
// callers: the renderer's texture face, the widget manager with its
// console, the resource manager, the input device and the sound system, and
// the table of functions that create them (the script context among them);
// and what those parts ask of the engine object in turn. The file system is
// the engine's own (files/qlr_filesystem.h). Each interface holds only what
// its callers use, and the modules implement them.
#pragma once

#include "common/qlr_strings.h"
#include "core/qlr_module.h"

namespace qlr {

class CInputStream;
class COutputStream;
class StaticBuffer;
class RendererService;
class ResourceManagerService;
class ScriptContextService;
class WidgetManagerService;
class InputDeviceService;

// The engine object as the parts below the shell see it: the few questions
// they ask of it. The engine object implements this face and publishes the
// current engine through SetEngineService.
class CThreadManager;

class QLR_API EngineService {
public:
    // The scaled length of the current frame in milliseconds.
    virtual double GetTimeSlice() const = 0;
    // The engine's time in milliseconds.
    virtual double GetTime() const { return 0.0; }
    // The number of the current frame, advanced once per frame.
    virtual uint GetFrameCount() const { return 0; }
    // The signed-in users, one bit per user.
    virtual uint GetSignedUsers() = 0;
    // The settings document's child element of that name (created empty
    // when missing); TiXmlElement::From reads it.
    virtual SettingsElement* GetSettingsElement(CStr name) = 0;
    // Tell every event handler that the graphics device is about to be
    // reset (its device objects must go) and that it was reset.
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    // The modules the engine holds; null for a module it does not have.
    // True in the game, false in the editor.
    virtual bool IsRuntimeMode() const { return false; }
    virtual WidgetManagerService* GetWidgetManager() const { return nullptr; }
    virtual InputDeviceService* GetInputDevice() const { return nullptr; }
    virtual Module* GetSoundSystem() const { return nullptr; }
    virtual Module* GetPhysicsManager() const { return nullptr; }
    virtual Module* GetPipeline() const { return nullptr; }
    // Video capture of the frames into the named file (a new file in the
    // profile folder without a name); 0 when the recording cannot start.
    virtual uint OpenVideo(void*, CStr) { return 0; }
    virtual void CloseVideo() {}
    // Appends the text, with the date and time and the run-time mode, to
    // the engine's error log "error.log".
    virtual void WriteErrorLog(const char*) {}
    // The fatal error path for a composed report, taken as plain text: the
    // crash log, the engine's error handling, the end of the process.
    virtual void ReportFatalError(const char*) {}
    // Brings the engine's window to the front (the script debugger stopped
    // debugging).
    virtual void ShowEngineWindow() {}
    // Hands the event to every event handler the engine knows, in order.
    virtual void SendEvent(const Event&) {}
    // The engine's job threads: 0 "JobManager1", 1 "JobManager2"; null
    // when the engine has none.
    virtual CThreadManager* GetThreadManager(uint) const { return nullptr; }

protected:
    ~EngineService() = default;
    // Notes the engine a module is inserted into (null as it leaves).
    static void AttachModule(Module* module, EngineService* engine) { module->m_pEngine = engine; }
};

// The current engine; null while none exists.
QLR_API EngineService* GetEngineService();
QLR_API void SetEngineService(EngineService* engine);

// The process-wide video recording flag, shared by the engine's own video
// key and the script functions that start and stop recording.
QLR_API bool IsRecordingVideo();
QLR_API void SetRecordingVideo(bool recording);

// A font as the engine object holds it: the widget manager makes it, the
// widgets' font (widgets/qlr_renderfont.h) is the one class that implements
// it; RenderFont::From gives it back.
class QLR_API FontService {
protected:
    FontService() = default;
    FontService(const FontService&) = default;
    FontService& operator=(const FontService&) = default;
    ~FontService() = default;
};

// A texture as the layers below the renderer hand it on: made by the
// renderer, kept in the resource manager's cache, returned to the renderer's
// users. The renderer's texture (render/qlr_texture.h) is the one class that
// implements it; Texture::From gives it back.
class QLR_API TextureService {
protected:
    TextureService() = default;
    TextureService(const TextureService&) = default;
    TextureService& operator=(const TextureService&) = default;
    ~TextureService() = default;
};

// The texture cache a renderer makes for a resource manager, as the renderer
// hands it over. The resource manager's cache interface
// (resources/qlr_texturecache.h) is the one class that implements it;
// TextureCache::From gives it back.
class QLR_API TextureCacheService {
protected:
    TextureCacheService() = default;
    TextureCacheService(const TextureCacheService&) = default;
    TextureCacheService& operator=(const TextureCacheService&) = default;
    ~TextureCacheService() = default;
};

// The renderer as the layers below it see it: the textures the resource
// manager asks for and the cache that keeps them. The renderer itself is
// Renderer (render/qlr_renderer.h), which the shell creates through its
// module table and drives.
class QLR_API RendererService : public Module {
    QLR_TYPE_INFO(RendererService, Module, MODULE_RENDERER)
public:
    // Textures, each returned with one reference for the caller, or null.
    // The format is a TextureFormat and the usage a TextureUsage
    // (files/qlr_textureformat.h).
    virtual TextureService* CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags,
                                                    uint usage) = 0;
    // A new texture object sharing the source's contents.
    virtual TextureService* CreateTexture(CStr name, TextureService* source, uint flags) = 0;
    // Decodes the stream with the resource manager's image loader; null when
    // nothing recognises it or decoding fails.
    virtual TextureService* CreateTextureFromImage(CStr name, CInputStream& stream, uint flags) = 0;
    // The texture cache of a resource manager (resources/qlr_resourcemanager.h)
    // made over this renderer; the manager owns and deletes it.
    virtual TextureCacheService* CreateTextureCache(ResourceManagerService& manager) = 0;

    // The resource manager made over this renderer (the first one, until it
    // ends): its image loader and texture detail decode image textures.
    ResourceManagerService* m_pResources = nullptr;
};

class QLR_API WidgetService {
public:
    QLR_MEMORY_OPERATORS
    virtual ~WidgetService() = default;
};

// The console widget: its background image, the log lines it shows, and
// whether it is shown (the engine reads no other input meanwhile).
class QLR_API ConsoleWidgetService : public WidgetService {
public:
    static constexpr uint WIDGET_TYPE = TYPEID_CONSOLEWIDGET;
    virtual bool LoadImageFile(int index, const char* image, bool flag) = 0;
    virtual void AddString(const char* line) = 0;
    virtual bool IsShown() const = 0;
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
    // The font of that name becomes the default font. The caller gets a
    // reference of its own (the default font may change under it), which
    // it gives back with ReleaseFont.
    virtual FontService* LoadDefaultFont(const char* name) = 0;
    virtual void ReleaseFont(FontService* font) = 0;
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
    // The shell starts the output for its window (the command line's
    // "nosound" leaves it silent); false when it cannot start.
    virtual bool Initialize(void* window, uint a, uint b, uint rate, uint bits, bool flag) = 0;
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

// The engine's script context as the module table hands it from the
// function that makes it to the shell and the material system. The engine's
// script context (scriptapi/qlr_quellarscript.h) is the one class that
// implements it; the engine object holds and deletes it as that class.
class QLR_API ScriptContextService {
protected:
    ScriptContextService() = default;
    ScriptContextService(const ScriptContextService&) = default;
    ScriptContextService& operator=(const ScriptContextService&) = default;
    ~ScriptContextService() = default;
};

// The functions the shell creates its modules with, in the order it calls
// them. The shell's table in use is chosen in shell/qlr_shellmodules.h.
struct ShellModuleFactory {
    // Creates the file system (files/qlr_filesystem.h) and makes it
    // current.
    Module* (*createFileSystem)(const char* profileFolder, bool log);
    // Creates the engine's script context over the pool and publishes it.
    ScriptContextService* (*createScriptContext)(StaticBuffer* pool);
    // The script compiler's optimisation level and listing output.
    void (*setCompilerOptions)(int level, bool listing);
    RendererService* (*createRenderer)();
    Module* (*createMaterialSystem)(RendererService* renderer, ScriptContextService* script, bool flag);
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
