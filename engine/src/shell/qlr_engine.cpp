#include "shell/qlr_engine.h"

#include <cmath>

#include <cstdio>
#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_signstatusevent.h"
#include "files/qlr_tparser.h"
#include "shell/qlr_log.h"
#include "core/qlr_thread.h"
#include "core/qlr_threadmanager.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_vfile.h"
#include "files/qlr_xml.h"
#include "plat_shell.h"
#include "qlr_errorbox.h"
#include "plat_time.h"
#include "scriptapi/qlr_quellarscript.h"

namespace qlr {


namespace {

std::atomic<Engine*> g_pEngine{nullptr};
std::atomic<bool> g_bEngineKeys{false};

// The frame-rate counter is shared by every engine of the process.
uint g_iFPSCalls = 0;
uint64 g_iFPSReference = 0;
uint64 g_iFPSRate = 0;

void CopyCut(char* to, uint size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

// Copies text with a newline added when it lacks one, cut to fit the buffer.
const char* WithNewline(const char* text, char* buffer, size_t size)
{
    size_t length = std::strlen(text);
    if (length && text[length - 1] == '\n')
        return text;
    std::snprintf(buffer, size, "%s\n", text);
    size_t written = std::strlen(buffer);
    if (written && buffer[written - 1] != '\n')
        buffer[written - 1] = '\n'; // cut: keep the line ending
    return buffer;
}

// One token: skips spaces and tabs, then runs to the next space. A token
// that starts with a quote loses its first and last characters; quotes do
// not protect spaces. `text` moves past the token.
BaseString<CStrTraits> NextToken(const char*& text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* start = text;
    while (*text && *text != ' ')
        ++text;
    uint length = static_cast<uint>(text - start);
    BaseString<CStrTraits> token;
    if (length && *start == '"') {
        // A lone quote leaves nothing.
        if (length >= 2)
            token.Assign(start + 1, length - 2);
    } else {
        token.Assign(start, length);
    }
    return token;
}

} // namespace

Engine* GetEngine()
{
    return g_pEngine.load();
}

bool IsEngine()
{
    return g_pEngine.load() != nullptr;
}

void SetEngineKeysEnabled(bool enabled)
{
    g_bEngineKeys.store(enabled);
}

bool GetEngineKeysEnabled()
{
    return g_bEngineKeys.load();
}

bool ParamPair::operator<(const ParamPair& other) const
{
    return std::strcmp(key.cstr(), other.key.cstr()) < 0;
}

bool ParamPair::operator==(const ParamPair& other) const
{
    return std::strcmp(key.cstr(), other.key.cstr()) == 0;
}

Engine::Engine(CStr name, CStr commandLine)
{
    g_pEngine.store(this);
    SetEngineService(this);
    m_iFrameCount.store(0);
    Timer::Init();
    InstallLogHooks(true);
    AddEventHandler(this);
    CopyCut(m_szName, sizeof(m_szName), name.IsNull() ? "Quellar v3.0" : name.cstr());
    ParseParams(commandLine.cstr());

    m_pSettings = new TiXmlDocument();
    if (m_pSettings) {
        auto* root = new TiXmlElement("config");
        root->SetAttribute("version", "1.0");
        m_pSettings->LinkEndChild(root);
    }

    auto* pool = new IStaticBuffer(0x240000, true);
    m_pStatic = pool;
    g_pStatic = pool;
    TiXmlDocument::SetStaticBuffer(pool);

    SetMainThread();

    static const char* const names[2] = {"JobManager1", "JobManager2"};
    for (uint i = 0; i < 2; ++i) {
        auto* manager = new CThreadManager(256, 0x18000);
        m_pThreadManagers[i] = manager;
        if (manager)
            manager->Start(0, names[i]);
    }

    SetCurrent();
}

Engine::~Engine()
{
    ReleaseOwned();
    Engine* self = this;
    if (g_pEngine.compare_exchange_strong(self, nullptr)) {
        SetEngineService(nullptr);
        InstallLogHooks(false);
    }
}

// What Destroy would have deleted, for an engine deleted without Destroy.
void Engine::ReleaseOwned()
{
    ReleaseSystemFont();
    for (uint i = m_Modules.Count(); i > 0; --i)
        m_Modules[i - 1]->Release();
    m_Modules.Clear();
    m_Handlers.Clear();
    if (m_pScriptContext) {
        if (g_pScript == m_pScriptContext)
            g_pScript = nullptr;
        delete m_pScriptContext;
        m_pScriptContext = nullptr;
    }
    delete m_pSettings;
    m_pSettings = nullptr;
    if (m_pStatic) {
        if (g_pStatic == m_pStatic) {
            g_pStatic = nullptr;
            TiXmlDocument::SetStaticBuffer(nullptr);
        }
        delete m_pStatic;
        m_pStatic = nullptr;
    }
    for (uint i = 0; i < NUM_THREAD_MANAGERS; ++i) {
        delete m_pThreadManagers[i];
        m_pThreadManagers[i] = nullptr;
    }
}

int Engine::HandleEvent(const Event& event)
{
    if (event.GetTypeID() == TYPEID_SIGNSTATUSEVENT) {
        const auto& sign = static_cast<const SignStatusEventBase&>(event);
        CopyCut(m_szProfileName, sizeof(m_szProfileName), sign.m_pText);
    }
    return 0;
}

void Engine::SaveSettings()
{
    m_iSettingsChanges = 0;
}

void Engine::BeforeReset()
{
    SendEvent(BeforeResetEvent());
}

void Engine::AfterReset()
{
    SendEvent(AfterResetEvent());
}

int Engine::Create(uint, uint, uint, bool)
{
    return 0;
}

uint Engine::Create(void*, CStr, CStr)
{
    return 0;
}

bool Engine::Resize(uint, uint, uint, bool, bool)
{
    return true;
}

void Engine::Input(uint) {}
void Engine::UpdateServices() {}
void Engine::ShowWindow() {}

void* Engine::GetWindow()
{
    return nullptr;
}

uint Engine::OpenVideo(void*, CStr)
{
    return 0;
}

uint Engine::OpenVideo(void*, CStr, CStr, uint, float)
{
    return 0;
}

void Engine::CloseVideo() {}
void Engine::AppendVideoFrame(double) {}
void Engine::OnBeginScene() {}
void Engine::OnEndScene() {}

void Engine::OnRender()
{
    if (m_pWidgetManager)
        m_pWidgetManager->RenderWidgets();
}

int Engine::UpdateFrame(bool framed)
{
    uint64 start = Timer::GetTicks();
    UpdateTime(start);
    if (m_pScriptContext)
        m_pScriptContext->Frame(nullptr);
    if (m_pResourceManager)
        m_pResourceManager->Update(start, 20);
    if (RenderFrame(framed) != 0)
        plat::Sleep(50);
    if (m_pScriptContext)
        m_pScriptContext->m_iFrameValue = 0;
    return 1;
}

uint Engine::RenderFrame(bool framed)
{
    Renderer* render = m_pRender;
    if (render && render->IsLocked())
        return 3;
    m_iFrameCount.fetch_add(1);

    if (g_bEngineKeys.load() && m_pInputDevice) {
        bool keysDone = false;
        if (m_pInputDevice->KeyState(KEY_F7, false)) {
            m_pInputDevice->KeyClear(KEY_F7);
            if (render && render->IsStereoEnabled()) {
                render->CaptureStereoImage();
            } else if (m_pFileSystem && render) {
                char name[500];
                const char* free = m_pFileSystem->GetFreeFileName("$profile:screen%03d.tga", name, 1000);
                VFile* file = free ? m_pFileSystem->Open(free, FILEMODE_CREATE) : nullptr;
                if (file) {
                    CFileOutputStream out(file, false);
                    render->MakeScreenshot(nullptr, out);
                    out.Close();
                }
            }
        }
        if (m_pInputDevice->KeyState(KEY_F6, false)) {
            m_pInputDevice->KeyClear(KEY_F6);
            if (IsRecordingVideo()) {
                CloseVideo();
                SetRecordingVideo(false);
            } else if (OpenVideo(nullptr, CStr())) {
                SetRecordingVideo(true);
            } else {
                keysDone = true;
            }
        }
        if (!keysDone && IsRecordingVideo())
            AppendVideoFrame(m_dTime);
    }

    if (!framed && render)
        render->Present();
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->OnBeginFrame();
    if (!framed && render) {
        uint result = render->BeginScene();
        if (result != 0)
            return result;
    }
    OnBeginScene();
    OnRender();
    SendEvent(AfterRenderEvent());
    uint64 ticks = Timer::GetTicks();
    OnEndScene();
    if (!framed && render)
        render->EndScene();
    FPS(ticks);
    return 0;
}

uint64 Engine::FPS(uint64 ticks)
{
    if (g_iFPSCalls >= 10) {
        if (ticks > g_iFPSReference) {
            double seconds =
                static_cast<double>(ticks - g_iFPSReference) / static_cast<double>(Timer::GetFrequency());
            g_iFPSRate = static_cast<uint64>(10.0 / seconds);
        } else {
            g_iFPSRate = 999;
        }
        g_iFPSReference = ticks;
        g_iFPSCalls = 1;
    } else {
        ++g_iFPSCalls;
    }
    return g_iFPSRate;
}

void Engine::UpdateTime(uint64 ticks)
{
    uint64 elapsed = ticks >= m_iPrevTicks ? ticks - m_iPrevTicks : (~uint64(0) - m_iPrevTicks) + ticks;
    m_iPrevTicks = ticks;
    long double ms = static_cast<long double>(elapsed) / static_cast<long double>(Timer::GetFrequency()) * 1000.0L;
    double value = static_cast<double>(ms);
    if (value < 0.5)
        value = 0.5;
    if (value > 200.0)
        value = 200.0;
    if (m_dFixedTimeSlice != -1.0)
        value = m_dFixedTimeSlice;
    m_dTimeSlice = m_dTimeScale * value;
    m_dTime += m_dTimeSlice;
}

void Engine::ClearTime()
{
    m_iPrevTicks = Timer::GetTicks();
    m_dTime = 0.0;
    m_dTimeSlice = 0.0;
}

double Engine::SetTimeScale(double scale)
{
    double previous = m_dTimeScale;
    // NaN would pass both clamps and make every later time slice NaN.
    if (!std::isfinite(scale))
        return previous;
    if (scale < 0.01)
        scale = 0.01;
    if (scale > 10.0)
        scale = 10.0;
    m_dTimeScale = scale;
    return previous;
}

double Engine::SetFixedTimeSlice(double slice)
{
    double previous = m_dFixedTimeSlice;
    m_dFixedTimeSlice = slice;
    return previous;
}

void Engine::SetPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    m_bPaused = paused;
    SendEvent(SetPausedEvent(paused));
}

COutputStream* Engine::SetOutputStream(COutputStream* stream)
{
    COutputStream* previous = m_pOutputStream;
    m_pOutputStream = stream;
    return previous;
}

COutputStream* Engine::SetErrorStream(COutputStream* stream)
{
    COutputStream* previous = m_pErrorStream;
    m_pErrorStream = stream;
    return previous;
}

void Engine::ConsoleMessage(const char* text)
{
    if (!text || !*text)
        return;
    char buffer[LOG_MAX_MESSAGE + 2];
    const char* line = WithNewline(text, buffer, sizeof(buffer));
    ScopedLock lock(&m_Lock);
    size_t length = std::strlen(line);
    if (m_pOutputStream)
        m_pOutputStream->Write(line, static_cast<int>(length + 1));
    if (m_pConsoleWidget) {
        char shown[256];
        size_t n = length - 1; // without the final newline
        if (n > 255)
            n = 255;
        std::memcpy(shown, line, n);
        shown[n] = 0;
        m_pConsoleWidget->AddString(shown);
    }
}

void Engine::ErrorMessage(const char* text)
{
    if (!text || !*text)
        return;
    char buffer[LOG_MAX_MESSAGE + 2];
    const char* line = WithNewline(text, buffer, sizeof(buffer));
    ScopedLock lock(&m_Lock);
    GetErrorLog().Write(line);
}

void Engine::Error(int type, const char* text)
{
    if (m_pErrorHandler)
        m_pErrorHandler->HandleError(type, text);
    else
        ShowEngineErrorBox(text);
    if (type != 2) {
        // Raised from within a running script (its run-time error report),
        // the world and the scripts it would unload are still in use by
        // the call that failed: the process ends without tearing them down.
        if (!m_pScriptContext || !m_pScriptContext->GetCurrThread())
            Destroy();
        // A fatal error is a failure: the process must not report success.
        plat::ExitProcess(1);
    }
}

void Engine::WriteErrorLog(const char* text)
{
    ScopedLock lock(&m_Lock);
    LogFile& log = GetErrorLog();
    log.WriteDate();
    log.Write(" ");
    log.Write(text ? text : "");
    log.Write("\n");
    log.Write(m_bRuntimeMode ? "Runtime mode\n" : "Dornloft mode\n");
}

void Engine::ReportFatalError(const char* text)
{
    // The report is shown as it stands: a '%' in it is no format.
    ErrorTextF("%s", text ? text : "");
}

void Engine::SetScriptContext(QuellarScriptContext* context)
{
    m_pScriptContext = context;
    if (g_pEngine.load() == this)
        g_pScript = context;
}

void Engine::SetMachineName(const char* name)
{
    CopyCut(m_szMachineName, sizeof(m_szMachineName), name);
}

void Engine::SetCurrent()
{
    g_pEngine.store(this);
    SetEngineService(this);
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->SetCurrent();
    g_pStatic = m_pStatic;
    TiXmlDocument::SetStaticBuffer(m_pStatic);
    g_pScript = m_pScriptContext;
}

void Engine::Destroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    plat::ShowCursor(true);
    if (m_iSettingsChanges)
        SaveSettings();

    ReleaseSystemFont();
    m_pConsoleWidget = nullptr;
    m_pWidgetManager = nullptr;
    m_pDecalManager = nullptr;
    m_pResourceManager = nullptr;
    m_pMaterialSystem = nullptr;
    m_pParticleSystem = nullptr;
    m_pRender = nullptr;
    m_pInputDevice = nullptr;
    m_pFileSystem = nullptr;

    for (uint i = m_Modules.Count(); i > 0; --i)
        m_Modules[i - 1]->Release();
    m_Modules.Clear();
    m_Handlers.Clear();

    if (m_pScriptContext) {
        delete m_pScriptContext;
        m_pScriptContext = nullptr;
    }
    g_pScript = nullptr;
    if (m_pStatic) {
        delete m_pStatic;
        m_pStatic = nullptr;
    }
    g_pStatic = nullptr;
    TiXmlDocument::SetStaticBuffer(nullptr);
    delete m_pSettings;
    m_pSettings = nullptr;
    CParser::Cleanup();

    for (uint i = 0; i < 3; ++i) {
        delete m_pThreadManagers[i];
        m_pThreadManagers[i] = nullptr;
    }
}

// Modules and events.

bool Engine::InsertModule(Module* module)
{
    if (!module || m_Modules.Find(module) >= 0)
        return false;
    AttachModule(module, this);
    if (g_pEngine.load() == this)
        module->SetCurrent();

    if (module->HasType(MODULE_INPUTDEVICE)) {
        m_pInputDevice = static_cast<InputDeviceService*>(module);
    } else if (module->HasType(MODULE_RENDERER)) {
        m_pRender = static_cast<Renderer*>(module);
    } else if (module->HasType(MODULE_SOUNDSYSTEM)) {
        m_pSoundSystem = module;
    } else if (module->HasType(MODULE_PARTICLESYSTEM)) {
        m_pParticleSystem = module;
    } else if (module->HasType(MODULE_RESOURCEMANAGER)) {
        m_pResourceManager = static_cast<ResourceManagerService*>(module);
    } else if (module->HasType(MODULE_MATERIALSYSTEM)) {
        m_pMaterialSystem = module;
    } else if (module->HasType(MODULE_FILESYSTEM)) {
        m_pFileSystem = static_cast<FileSystem*>(module);
    } else if (module->HasType(MODULE_DECALMANAGER)) {
        m_pDecalManager = module;
    } else if (module->HasType(MODULE_ANIMATIONSYSTEM)) {
        m_pAnimationSystem = module;
    } else if (module->HasType(MODULE_ENTITYMANAGER)) {
        m_pEntityManager = module;
    } else if (module->HasType(MODULE_WORLDMANAGER)) {
        m_pWorldManager = module;
    } else if (module->HasType(MODULE_PHYSICSMANAGER)) {
        m_pPhysicsManager = module;
    } else if (module->HasType(MODULE_WIDGETMANAGER)) {
        auto* widgets = static_cast<WidgetManagerService*>(module);
        m_pWidgetManager = widgets;
        // The console needs the screen size: the renderer comes first.
        if (m_pRender) {
            const RenderSetup& setup = m_pRender->GetSetup();
            widgets->UpdateWidgets(setup.width, setup.height);
        }
        m_pSystemFont = widgets->LoadDefaultFont("system");
        WidgetRect rect = {0, 0, widgets->m_iWorkspaceWidth, widgets->m_iWorkspaceHeight / 2};
        WidgetService* console = widgets->CreateWidget(ConsoleWidgetService::WIDGET_TYPE, nullptr, rect, 0x14400c,
                                                       0xbf7f7f7f, 0x7fffffff);
        m_pConsoleWidget = static_cast<ConsoleWidgetService*>(console);
        if (m_pConsoleWidget)
            m_pConsoleWidget->LoadImageFile(0, "console01", false);
        LogF(0, "Quellar engine ver.: 3.0");
    } else if (module->HasType(MODULE_PIPELINE)) {
        m_pPipeline = module;
    }

    m_Modules.Insert(module);
    module->OnInsert(SettingsRoot());
    for (uint i = 0; i < m_Modules.Count(); ++i) {
        if (m_Modules[i] != module)
            m_Modules[i]->OnModuleInserted(module);
    }
    return true;
}

void Engine::ForgetShortcutsTo(Module* module)
{
    Module** shortcuts[] = {
        &m_pPipeline,
        reinterpret_cast<Module**>(&m_pFileSystem),
        reinterpret_cast<Module**>(&m_pInputDevice),
        reinterpret_cast<Module**>(&m_pRender),
        &m_pDecalManager,
        &m_pSoundSystem,
        &m_pParticleSystem,
        &m_pMaterialSystem,
        reinterpret_cast<Module**>(&m_pResourceManager),
        reinterpret_cast<Module**>(&m_pWidgetManager),
        &m_pAnimationSystem,
        &m_pEntityManager,
        &m_pWorldManager,
        &m_pPhysicsManager,
    };
    for (Module** shortcut : shortcuts) {
        if (*shortcut == module)
            *shortcut = nullptr;
    }
}

void Engine::ReleaseSystemFont()
{
    // Given back to the widget manager that handed it out, while it lives.
    if (m_pSystemFont && m_pWidgetManager)
        m_pWidgetManager->ReleaseFont(m_pSystemFont);
    m_pSystemFont = nullptr;
}

bool Engine::RemoveModule(Module* module)
{
    bool found = false;
    for (int at = m_Modules.Find(module); at >= 0; at = m_Modules.Find(module)) {
        m_Modules.RemoveAtSwap(static_cast<uint>(at));
        found = true;
    }
    if (!found)
        return false;
    if (module->HasType(MODULE_WIDGETMANAGER) && m_pWidgetManager == module) {
        ReleaseSystemFont();
        m_pConsoleWidget = nullptr;
    }
    // A removed module stays alive in its owner's hands: no shortcut may
    // keep pointing at it.
    ForgetShortcutsTo(module);
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->OnModuleRemoved(module);
    AttachModule(module, nullptr);
    return true;
}

Module* Engine::FindModule(uint typeId) const
{
    for (Module* module : m_Modules) {
        if (module->HasType(typeId))
            return module;
    }
    return nullptr;
}

bool Engine::AddEventHandler(EventHandler* handler)
{
    return m_Handlers.Insert(handler);
}

bool Engine::RemoveEventHandler(EventHandler* handler)
{
    return m_Handlers.Remove(handler);
}

void Engine::SendEvent(const Event& event)
{
    m_EventStack.Insert(event.GetTypeID());
    for (uint i = 0; i < m_Handlers.Count(); ++i)
        m_Handlers[i]->HandleEvent(event);
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->OnEvent(event);
    m_EventStack.RemoveAt(m_EventStack.Count() - 1);
}

bool Engine::IsSendingEvent(uint typeId) const
{
    return m_EventStack.Find(typeId) >= 0;
}

// Parameters.

void Engine::ParseParams(const char* commandLine)
{
    const char* text = commandLine ? commandLine : "";
    BaseString<CStrTraits> token = NextToken(text);
    while (!token.IsEmpty()) {
        ParamPair pair;
        BaseString<CStrTraits> next;
        bool haveNext = false;
        if (token[0] == '-') {
            pair.key.Assign(token.cstr() + 1, token.Length() - 1);
            next = NextToken(text);
            if (!next.IsEmpty() && next[0] != '-')
                pair.value = next;
            else
                haveNext = true;
        } else {
            pair.key = token;
        }
        m_Params.Insert(pair); // a key given twice keeps its first value
        token = haveNext ? next : NextToken(text);
    }
    if (GetParam(CStr("alwaysupdate")))
        m_bForceUpdate = true;
}

const char* Engine::GetParam(CStr key) const
{
    if (key.IsNull())
        return nullptr;
    ParamPair probe;
    probe.key = key.cstr();
    int at = m_Params.Find(probe);
    if (at < 0)
        return nullptr;
    const ParamPair& pair = m_Params[static_cast<uint>(at)];
    return pair.value.IsEmpty() ? pair.key.cstr() : pair.value.cstr();
}

void Engine::AppendParam(CStr key, CStr value)
{
    ParamPair pair;
    pair.key = key.cstr() ? key.cstr() : "";
    pair.value = value.cstr() ? value.cstr() : "";
    m_Params.Insert(pair);
}

// Settings.

TiXmlElement* Engine::SettingsRoot() const
{
    return m_pSettings ? m_pSettings->FirstChildElement() : nullptr;
}

TiXmlElement* Engine::GetSettingsElement(CStr name)
{
    if (!m_pSettings || name.IsEmpty())
        return nullptr;
    TiXmlElement* root = m_pSettings->FirstChildElement();
    if (!root) {
        // A loaded file without elements: give it the root it must have.
        root = new TiXmlElement("config");
        root->SetAttribute("version", "1.0");
        m_pSettings->LinkEndChild(root);
    }
    return root->FindOrCreateChildElement(name.cstr());
}

void Engine::ChangeSettings()
{
    ++m_iSettingsChanges;
    TiXmlElement* video = GetSettingsElement(CStr("video"));
    if (m_pRender && m_bRuntimeMode && video) {
        const RenderSetup& setup = m_pRender->GetSetup();
        uint width = setup.width;
        uint height = setup.height;
        bool windowed = setup.windowed;
        bool vsync = setup.vsync == 1;
        bool changed = false;

        bool wantVsync = std::strcmp(video->Attribute("vsync", "").cstr(), "0") != 0;
        if (wantVsync != vsync) {
            vsync = wantVsync;
            changed = true;
        }
        const char* fullscreen = video->Attribute("fullscreen", "").cstr();
        if ((windowed && std::strcmp(fullscreen, "1") == 0) || (!windowed && std::strcmp(fullscreen, "0") == 0)) {
            windowed = !windowed;
            changed = true;
        }
        uint wantWidth = static_cast<uint>(video->Attribute("screenwidth", "").ToInt(0));
        uint wantHeight = static_cast<uint>(video->Attribute("screenheight", "").ToInt(0));
        if (wantWidth != width || wantHeight != height) {
            width = wantWidth;
            height = wantHeight;
            changed = true;
        }
        int gamma = video->FindOrCreateAttribute("gamma", "50").ToInt(0);
        int brightness = gamma / 2 + 50;
        brightness = brightness < 0 ? 0 : (brightness > 100 ? 100 : brightness);
        m_pRender->SetBrightness(brightness, 50);
        if (changed)
            Resize(width, height, 0, windowed, vsync);
    }
    TiXmlElement* root = SettingsRoot();
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->OnChangeSettings(root);
}

} // namespace qlr
