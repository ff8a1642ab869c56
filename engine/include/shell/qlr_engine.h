// The engine object: the one current engine owns the parameters and the
// settings document, the string pool, the script context, the job threads,
// the modules and their shortcuts, the event dispatch and the frame clock.
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"
#include "core/qlr_module.h"
#include "core/qlr_services.h"
#include "files/qlr_xml.h"
#include "render/qlr_renderer.h"

namespace qlr {

class CThreadManager;
class FileSystem;
class LogFile;
class ErrorHandler;
class QuellarScriptContext;

// Events the engine sends.
class QLR_API BeforeResetEvent : public Event {
    QLR_TYPE_INFO(BeforeResetEvent, Event, TYPEID_BEFORERESETEVENT)
};
class QLR_API AfterResetEvent : public Event {
    QLR_TYPE_INFO(AfterResetEvent, Event, TYPEID_AFTERRESETEVENT)
};
class QLR_API AfterRenderEvent : public Event {
    QLR_TYPE_INFO(AfterRenderEvent, Event, TYPEID_AFTERRENDEREVENT)
};
class QLR_API CrashLogEvent : public Event {
    QLR_TYPE_INFO(CrashLogEvent, Event, TYPEID_CRASHLOGEVENT)
public:
    explicit CrashLogEvent(LogFile* log = nullptr) : m_pLog(log) {}
    LogFile* m_pLog;
};
class QLR_API SetPausedEvent : public Event {
    QLR_TYPE_INFO(SetPausedEvent, Event, TYPEID_SETPAUSEDEVENT)
public:
    explicit SetPausedEvent(bool paused = false) : m_bPaused(paused) {}
    bool m_bPaused;
};

// The user's storage changed (a device came or went); the engine's storage
// status tells what is there now.
class QLR_API StorageEvent : public Event {
    QLR_TYPE_INFO(StorageEvent, Event, TYPEID_STORAGEEVENT)
};

enum SignInStatus : int {};
enum StorageStatus : int {};

// One command-line parameter; ordered by key, byte by byte.
struct QLR_API ParamPair {
    QLR_RELOCATABLE
    BaseString<CStrTraits> key;
    BaseString<CStrTraits> value;

    bool operator<(const ParamPair& other) const;
    bool operator==(const ParamPair& other) const;
};

class QLR_API Engine : public EventHandler, public EngineService {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint NUM_THREAD_MANAGERS = 8;
    static constexpr uint KEY_F6 = 64;
    static constexpr uint KEY_F7 = 65;

    ~Engine() override;
    int HandleEvent(const Event& event) override;
    virtual void SaveSettings();
    void BeforeReset() override;
    void AfterReset() override;
    virtual int Create(uint adapter, uint width, uint height, bool windowed);
    virtual uint Create(void* window, CStr settingsFile, CStr profileFolder);
    virtual bool Resize(uint width, uint height, uint refresh, bool windowed, bool vsync);
    virtual void Input(uint devices);
    virtual int UpdateFrame(bool framed);
    virtual void UpdateServices();
    virtual void ShowWindow();
    virtual void* GetWindow();
    virtual void Destroy();
    // From the start of Destroy on: the engine releases its modules itself.
    bool IsDestroyed() const { return m_bDestroyed; }
    uint OpenVideo(void* surface, CStr name) override;
    virtual uint OpenVideo(void* surface, CStr name, CStr codec, uint flags, float frameRate);
    void CloseVideo() override;
    virtual void AppendVideoFrame(double time);
    virtual bool IsPaused() { return m_bPaused; }
    virtual SignInStatus GetSignInStatus() { return SignInStatus(2); }
    virtual uint SignIn(uint) { return 0; }
    virtual uint GetCurrentSignedUser() { return 0; }
    uint GetSignedUsers() override { return 1; }
    virtual uint GetOnlineUsers() { return 1; }
    virtual uint ShowDeviceUI() { return 0; }
    virtual StorageStatus GetStorageStatus() { return StorageStatus(1); }
    virtual uint ShowMessageBoxUI(CStr, CStr, uint, CStr*, uint, uint) { return 0xFFFFFFFFu; }
    void WriteErrorLog(const char* text) override;
    void ReportFatalError(const char* text) override;
    void ShowEngineWindow() override { ShowWindow(); }
    virtual void OnBeginScene();
    virtual void OnRender();
    virtual void OnEndScene();

    bool IsUserSigned(uint user) { return (GetSignedUsers() >> (user % 32)) & 1; }
    bool IsUserOnline(uint user) { return (GetOnlineUsers() >> (user % 32)) & 1; }

    // Subsystems.
    Module* GetPipeline() const override { return m_pPipeline; }
    FileSystem* GetFileSystem() const { return m_pFileSystem; }
    InputDeviceService* GetInputDevice() const override { return m_pInputDevice; }
    Renderer* GetRender() const { return m_pRender; }
    Module* GetDecalManager() const { return m_pDecalManager; }
    Module* GetSoundSystem() const override { return m_pSoundSystem; }
    Module* GetParticleSystem() const { return m_pParticleSystem; }
    Module* GetMaterialSystem() const { return m_pMaterialSystem; }
    ResourceManagerService* GetResourceManager() const { return m_pResourceManager; }
    WidgetManagerService* GetWidgetManager() const override { return m_pWidgetManager; }
    Module* GetAnimationSystem() const { return m_pAnimationSystem; }
    Module* GetEntityManager() const { return m_pEntityManager; }
    Module* GetWorldManager() const { return m_pWorldManager; }
    Module* GetPhysicsManager() const override { return m_pPhysicsManager; }
    QuellarScriptContext* GetScriptContext() const { return m_pScriptContext; }
    StaticBuffer* GetStaticMem() const { return m_pStatic; }
    CThreadManager* GetThreadManager(uint slot) const override
    {
        return slot < NUM_THREAD_MANAGERS ? m_pThreadManagers[slot] : nullptr;
    }
    TiXmlDocument* GetSettings() const { return m_pSettings; }
    // The widget manager's default font (widgets/qlr_renderfont.h,
    // RenderFont::From), or null.
    FontService* GetSystemFont() const { return m_pSystemFont; }
    ConsoleWidgetService* GetConsoleWidget() const { return m_pConsoleWidget; }

    static const char* GetVersion() { return "3.0"; }
    static uint GetVersionID() { return 0x30000; }

    // Frame.
    uint RenderFrame(bool framed);
    uint64 FPS(uint64 ticks);
    uint GetFrameCount() const override { return m_iFrameCount.load(); }

    // Time.
    void UpdateTime(uint64 ticks);
    void ClearTime();
    double GetTime() const override { return m_dTime; }
    double GetTimeSlice() const override { return m_dTimeSlice; }
    double SetTimeScale(double scale);
    double SetFixedTimeSlice(double slice);

    // State.
    void SetPaused(bool paused);
    void DoQuit() { m_bQuit = true; }
    void CancelQuit() { m_bQuit = false; }
    bool IsQuitRequested() const { return m_bQuit; }
    void BeginLoad() { ++m_iLoading; }
    void EndLoad() { --m_iLoading; }
    bool IsLoading() const { return m_iLoading != 0; }
    void SetForceUpdate(bool force) { m_bForceUpdate = force; }
    bool GetForceUpdate() const { return m_bForceUpdate; }
    void SetRuntimeMode(bool runtime) { m_bRuntimeMode = runtime; }
    bool GetRuntimeMode() const { return m_bRuntimeMode; }
    bool IsRuntimeMode() const override { return m_bRuntimeMode; }
    const char* GetProfileName() const { return m_szProfileName; }
    const char* GetMachineName() const { return m_szMachineName; }
    const char* GetName() const { return m_szName; }

    // Streams and errors.
    COutputStream* SetOutputStream(COutputStream* stream);
    COutputStream* SetErrorStream(COutputStream* stream);
    void SetErrorHandler(ErrorHandler* handler) { m_pErrorHandler = handler; }
    void ConsoleMessage(const char* text);
    void ErrorMessage(const char* text);
    // Reports an error; every type but 2 is fatal and ends the process.
    void Error(int type, const char* text);

    // Modules and events.
    bool InsertModule(Module* module);
    bool RemoveModule(Module* module);
    Module* FindModule(uint typeId) const;
    void SetCurrent();
    bool AddEventHandler(EventHandler* handler);
    bool RemoveEventHandler(EventHandler* handler);
    void SendEvent(const Event& event) override;
    bool IsSendingEvent(uint typeId) const;
    uint GetNumModules() const { return m_Modules.Count(); }
    Module* GetModule(uint index) const { return m_Modules[index]; }

    // Parameters and settings.
    const char* GetParam(CStr key) const;
    const ParamPair& GetParam(uint index) const { return m_Params[index]; }
    uint GetNumParams() const { return m_Params.Count(); }
    void AppendParam(CStr key, CStr value);
    // The root's child element of that name, created empty when missing.
    TiXmlElement* GetSettingsElement(CStr name) override;
    // Re-applies the video settings (runtime mode only) and tells every module.
    void ChangeSettings();
    uint GetUnsavedChanges() const { return m_iSettingsChanges; }

    void ProcessDiagControl() {}
    void ProcessDiagMenu(uint64) {}
    void ProcessStatistics(uint64) {}

protected:
    Engine(CStr name, CStr commandLine);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void ParseParams(const char* commandLine);
    // The shell hands over the script context it created.
    void SetScriptContext(QuellarScriptContext* context);
    void SetMachineName(const char* name);

    CriticalSection m_Lock;
    BaseString<CStrTraits> m_SettingsFile;
    TiXmlDocument* m_pSettings = nullptr;
    uint m_iSettingsChanges = 0;
    std::atomic<uint> m_iFrameCount{0};
    int m_iLoading = 0;
    bool m_bPaused = false;
    bool m_bForceUpdate = false;
    CThreadManager* m_pThreadManagers[NUM_THREAD_MANAGERS] = {};
    StaticBuffer* m_pStatic = nullptr;
    QuellarScriptContext* m_pScriptContext = nullptr;

    Module* m_pPipeline = nullptr;
    FileSystem* m_pFileSystem = nullptr;
    InputDeviceService* m_pInputDevice = nullptr;
    Renderer* m_pRender = nullptr;
    Module* m_pDecalManager = nullptr;
    Module* m_pSoundSystem = nullptr;
    Module* m_pParticleSystem = nullptr;
    Module* m_pMaterialSystem = nullptr;
    ResourceManagerService* m_pResourceManager = nullptr;
    WidgetManagerService* m_pWidgetManager = nullptr;
    Module* m_pAnimationSystem = nullptr;
    Module* m_pEntityManager = nullptr;
    Module* m_pWorldManager = nullptr;
    Module* m_pPhysicsManager = nullptr;

    Set<ParamPair> m_Params;
    Array<Module*> m_Modules;
    Array<uint> m_EventStack;
    Set<EventHandler*> m_Handlers;

    char m_szName[256] = {};
    char m_szMachineName[32] = {};
    char m_szProfileName[64] = {};
    bool m_bQuit = false;
    uint64 m_iPrevTicks = 0;
    double m_dTimeSlice = 0.0;
    double m_dTime = 0.0;
    double m_dFixedTimeSlice = -1.0;
    double m_dTimeScale = 1.0;
    COutputStream* m_pOutputStream = nullptr;
    COutputStream* m_pErrorStream = nullptr;
    ErrorHandler* m_pErrorHandler = nullptr;
    ConsoleWidgetService* m_pConsoleWidget = nullptr;
    FontService* m_pSystemFont = nullptr;
    void* m_pVideoRecorder = nullptr;
    bool m_bRuntimeMode = false;

private:
    // The settings document's first element child, null without one.
    TiXmlElement* SettingsRoot() const;
    void ReleaseOwned();
    // Gives the system font's reference back to the widget manager.
    void ReleaseSystemFont();
    void ForgetShortcutsTo(Module* module);
    bool m_bDestroyed = false;
};

QLR_API Engine* GetEngine();
QLR_API bool IsEngine();

// The process-wide switch for the engine's own keys (screenshot, video);
// off at start, switched on by the window shell.
QLR_API void SetEngineKeysEnabled(bool enabled);
QLR_API bool GetEngineKeysEnabled();

} // namespace qlr
