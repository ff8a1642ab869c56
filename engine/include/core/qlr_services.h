// What the engine object asks of the modules it creates or drives before
// those modules exist in this library: the script context, the renderer, the
// widget manager with its console, the resource manager and the input
// device; and what those parts ask of the engine object in turn. The file
// system is the engine's own (files/qlr_filesystem.h). Each interface holds
// only what the engine core calls; the real modules take these places as
// they are written.
#pragma once
#include <atomic>

#include "core/qlr_module.h"

namespace qlr {

class COutputStream;
class StaticBuffer;
class RenderFont;
class VFile;

// The engine object as the parts below the shell see it: the few questions
// they ask of it. The engine object implements this face and publishes the
// current engine through SetEngineService.
class QLR_API EngineService {
public:
    // The scaled length of the current frame in milliseconds.
    virtual double GetTimeSlice() const = 0;
    // The signed-in users, one bit per user.
    virtual uint GetSignedUsers() = 0;

protected:
    ~EngineService() = default;
};

// The current engine; null while none exists.
QLR_API EngineService* GetEngineService();
QLR_API void SetEngineService(EngineService* engine);

// The script context the engine owns and publishes as g_pScript.
class QLR_API ScriptContextService {
public:
    QLR_MEMORY_OPERATORS
    virtual ~ScriptContextService() = default;
    // One frame of the script machinery; world may be null.
    virtual void Frame(void* world) = 0;
    // Writes the current script call stack; false when there is none.
    virtual bool GetCallStack(char* buffer, uint size) = 0;

    int m_iFrameValue = 0;     // cleared by the engine after every frame
    bool m_bProfiling = false; // set by the shell for the parameter "profile"
};

QLR_API extern ScriptContextService* g_pScript;

// The renderer's display set-up record.
struct RenderSetup {
    uint width = 0;
    uint height = 0;
    uint refresh = 0;
    uint format = 0;
    uint vsync = 1;
    bool windowed = true;
};

class QLR_API RendererService : public Module {
    QLR_TYPE_INFO(RendererService, Module, MODULE_RENDERER)
public:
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

    // Non-zero while the device cannot render.
    bool IsDeviceBusy()
    {
        int expected = 0;
        return !m_iDeviceBusy.compare_exchange_strong(expected, 0);
    }
    std::atomic<int> m_iDeviceBusy{0};
};

class QLR_API WidgetService {
public:
    QLR_MEMORY_OPERATORS
    virtual ~WidgetService() = default;
};

// The console widget (widget type 4006); flag bit 0 means it is shown.
class QLR_API ConsoleWidgetService : public WidgetService {
public:
    static constexpr uint WIDGET_TYPE = 4006;
    virtual bool LoadImageFile(int index, const char* image, bool flag) = 0;
    virtual void AddString(const char* line) = 0;
    uint m_iFlags = 0;
};

// A line entered in the console; the text is the sender's.
class QLR_API ConsoleEvent : public Event {
    QLR_TYPE_INFO(ConsoleEvent, Event, 20007)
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
    int m_iWorkspaceWidth = 0;
    int m_iWorkspaceHeight = 0;
};

class QLR_API ResourceManagerService : public Module {
    QLR_TYPE_INFO(ResourceManagerService, Module, MODULE_RESOURCEMANAGER)
public:
    // Applies finished background loads until budget ms after start.
    virtual void Update(uint64 start, uint budget) = 0;
};

class QLR_API InputDeviceService : public Module {
    QLR_TYPE_INFO(InputDeviceService, Module, MODULE_INPUTDEVICE)
public:
    virtual bool KeyState(uint key, bool clear) = 0;
    virtual void KeyClear(uint key) = 0;
};

} // namespace qlr
