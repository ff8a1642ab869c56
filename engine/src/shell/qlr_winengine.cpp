#include "shell/qlr_winengine.h"

#include "common/qlr_memoryallocator.h"
#include "shell/qlr_log.h"
#include "resources/qlr_resourcemanager.h"
#include "sound/qlr_soundcheck.h"
#include "sound/qlr_xaudio2system.h"
#include "shell/qlr_shellmodules.h"
#include "core/qlr_timer.h"
#include "shell/qlr_videorecorder.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "files/qlr_xml.h"
#include "input/qlr_wininputdevice.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "plat_surface.h"
#include "plat_time.h"
#include "plat_window.h"
#include "scriptapi/qlr_quellarscript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qlr {

int SysKey::SPACE = 32, SysKey::ESC = 27, SysKey::Fn = 111, SysKey::UP = 38, SysKey::DOWN = 40, SysKey::LEFT = 37,
    SysKey::RIGHT = 39, SysKey::LSHIFT = 160, SysKey::RSHIFT = 161, SysKey::LCTRL = 162, SysKey::RCTRL = 163,
    SysKey::LALT = 164, SysKey::RALT = 165, SysKey::LSUPER = 91, SysKey::RSUPER = 92, SysKey::TAB = 9,
    SysKey::ENTER = 13, SysKey::BACKSPACE = 8, SysKey::INSERT = 45, SysKey::DEL = 46, SysKey::PAGEUP = 33,
    SysKey::PAGEDOWN = 34, SysKey::HOME = 36, SysKey::END = 35, SysKey::KP_n = 96, SysKey::KP_DIVIDE = 111,
    SysKey::KP_MULTIPLY = 106, SysKey::KP_SUBTRACT = 109, SysKey::KP_ADD = 107, SysKey::KP_DECIMAL = 110,
    SysKey::KP_NUM_LOCK = 144, SysKey::SCROLL_LOCK = 145, SysKey::MENU = 18, SysKey::KP_EQUAL = 0,
    SysKey::KP_ENTER = 0, SysKey::CAPS_LOCK = 0, SysKey::PAUSE = 0;

const char* const WinEngine::MATERIAL_CLASSES[NUM_MATERIAL_CLASSES] = {
    "MatGeneric",
    "MatVertexLitPerpixDX9",
    "MatDoubleSideDX9",
    "MatVertexLitPerpix2DDX9",
    "MatGenericSprite",
    "MatSprite",
    "MatSkinnedPerpixDX9",
    "MatDoubleSideSkinnedDX9",
    "MatHumanSkin",
    "MatFresnelDX9",
    "MatTreeDX9",
    "MatPlantsDX9",
    "MatRefract",
    "MatSimpleRefract",
    "TerrainGenMaterial",
    "GrassMaterialClass",
    "MatSkyDome",
    "MatSkyDomePlanet",
    "MatLensFlare",
    "MatDecal",
    "MatDecalTree",
    "MatVolLight",
    "OccluderMat",
    "MatEngineCommon",
    "OceanMat",
    "OceanMatUnderwater",
    "OceanMatDecal",
    "MatWaterPool",
    "MatParticle",
    "MatParticleSprite",
    "MatParticlePoint",
    "MatParticleStreak",
    "MatFilmGrain",
    "MatDepthOfField",
    "MatRain",
    "MatFXAA",
    "MatSmartGamma",
    "MatSSAO",
};

const uint WinEngine::FSAA_TYPES[17] = {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

namespace {

intptr_t WindowProcedure(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user)
{
    auto* engine = static_cast<WinEngine*>(user);
    return engine ? engine->MsgProc(window, message, wParam, lParam) : 0;
}

bool CopyFile(VFile* from, VFile* to)
{
    char block[4096];
    int n;
    while ((n = from->Read(block, int(sizeof(block)))) > 0)
        if (to->Write(block, n) != n)
            return false;
    return n == 0;
}

bool ReadDecimal(CStr text, long* value)
{
    if (text.IsNull() || !*text.cstr())
        return false;
    char* end = nullptr;
    *value = std::strtol(text.cstr(), &end, 10);
    return end && *end == 0;
}

} // namespace

WinEngine::WinEngine(CStr name, CStr commandLine, void* instance, bool materialFlag)
    : Engine(name, commandLine), m_bMaterialFlag(materialFlag), m_pInstance(instance)
{
    char machine[16] = {};
    plat::GetComputerName(machine, sizeof(machine));
    SetMachineName(machine[0] ? machine : "Unknown");
}

void DumpMemory()
{
    MemoryManager::Flush(100);
    g_pSmallBlockAllocator->FreeAll();
}

namespace {
// Runs when the library is unloaded, after the program's static objects are
// gone.
__attribute__((destructor)) void OnLibraryUnload()
{
    DumpMemory();
}
} // namespace

WinEngine* CreateWinEngine(CStr name, CStr commandLine, void* instance, bool materialFlag)
{
    return new WinEngine(name, commandLine, instance, materialFlag);
}

uint WinEngine::Create(void* window, CStr settingsFile, CStr profileFolder)
{
    const ShellModuleFactory& factory = GetShellModuleFactory();
    if (!FindModule(MODULE_FILESYSTEM)) {
        Module* files = factory.createFileSystem(profileFolder.IsNull() ? "" : profileFolder.cstr(), true);
        if (!files)
            return 0;
        InsertModule(files);
    }
    if (!LoadSettings(settingsFile))
        return 0;
    ChangeSettings();
    m_iSettingsChanges = 0;

    m_pExternalWindow = static_cast<plat::Window*>(window);
    if (m_pExternalWindow) {
        m_pWindow = m_pExternalWindow;
    } else {
        m_pWindow =
            plat::Window::Create(GetName(), plat::WS_WINDOWED, CLIENT_WIDTH, CLIENT_HEIGHT, WindowProcedure, this);
        if (!m_pWindow)
            return 0;
        FitClientArea(CLIENT_WIDTH, CLIENT_HEIGHT);
        m_pWindow->SetForeground();
    }

    // The table's script context is the engine's own (ScriptContextService).
    auto* script = static_cast<QuellarScriptContext*>(
        factory.createScriptContext ? factory.createScriptContext(GetStaticMem()) : nullptr);
    SetScriptContext(script);
    if (factory.setCompilerOptions)
        factory.setCompilerOptions(10, false);
    if (script) {
        script->SetProfiler(GetParam(CStr("profile")) != nullptr);
        script->InitDebuggerFromSettings();
    }

    SetEngineKeysEnabled(true);
    GetCrashLog().SetName("crash.log");

    RendererService* created = factory.createRenderer();
    if (!created)
        return 0;
    InsertModule(created);
    Renderer* renderer = GetRender();
    if (!renderer || !renderer->Init(m_pWindow))
        return 0;
    auto* input = new WinInputDevice();
    if (!input)
        return 0;
    input->Init(m_pWindow);
    InsertModule(input);
    return 1;
}

bool WinEngine::LoadSettings(CStr settingsFile)
{
    const char* s = settingsFile.IsNull() ? "" : settingsFile.cstr();
    FileSystem* files = m_pFileSystem;
    if (!files)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!FileSystem::IsAbsoluteFileName(s)) {
            BaseString<CStrTraits> path;
            if (*s && *s != '$')
                path = "$profile:";
            path += s;
            if (VFile* existing = files->Open(path.cstr(), FILEMODE_READ)) {
                existing->Close();
            } else {
                // A fresh copy from the working folder.
                BaseString<CStrTraits> local("./");
                local += s;
                VFile* from = files->Open(local.cstr(), FILEMODE_READ);
                if (!from) {
                    LogF(4, "Can't load settings %s", local.cstr());
                    return false;
                }
                VFile* to = files->Open(path.cstr(), FILEMODE_CREATE);
                if (!to) {
                    from->Close();
                    LogF(4, "Can't copy settings to %s", path.cstr());
                    return false;
                }
                CopyFile(from, to);
                from->Close();
                to->Close();
            }
            m_SettingsFile = path;
        } else {
            m_SettingsFile = s;
        }

        VFile* file = files->Open(m_SettingsFile.cstr(), FILEMODE_READ);
        if (!file) {
            LogF(4, "Config file deleted");
            return false;
        }
        m_pSettings->Clear();
        bool loaded = m_pSettings->LoadFile(file);
        if (!loaded) {
            LogF(4, "Can't load config '%s' because of '%s'", s, m_pSettings->ErrorDesc());
        } else if (!m_pSettings->RootElement()) {
            LogF(4, "Can't load config '%s' because of it's empty", s);
            loaded = false;
        }
        file->Close();
        if (loaded)
            return true;
        if (attempt == 1)
            return false;
        // The broken file is kept aside, never deleted: the name may have come
        // from the command line and named any file.
        if (!BackUpSettings(m_SettingsFile.cstr()))
            return false;
        LogF(4, "Can't load config '%s' because of it's empty", s);
    }
    return false;
}

bool WinEngine::BackUpSettings(const char* path)
{
    FileSystem* files = m_pFileSystem;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    // The backup's name pattern: the file's own name, with any '%' kept literal.
    BaseString<CStrTraits> format("$profile:");
    for (const char* p = base; *p; ++p) {
        char c[2] = {*p, 0};
        format += *p == '%' ? "%%" : c;
    }
    format += ".%03d.bak";
    char backup[256];
    char from[256];
    char to[256];
    if (!files->GetFreeFileName(format.cstr(), backup, 1000) || !files->GetAbsoluteName(path, from, true) ||
        !files->GetAbsoluteName(backup, to, false) || std::rename(from, to) != 0) {
        LogF(4, "Can't keep the broken settings %s aside", path);
        return false;
    }
    LogF(4, "Broken settings kept as %s", backup);
    return true;
}

void WinEngine::FitClientArea(int width, int height)
{
    if (!IsOwnWindow())
        return;
    for (int i = 0; i < 4; ++i) {
        plat::Rect client = m_pWindow->GetClientRect();
        if (client.Width() == width && client.Height() == height)
            return;
        plat::Rect outer = m_pWindow->GetWindowRect();
        m_pWindow->MoveWindow(outer.left, outer.top, outer.Width() + width - client.Width(),
                              outer.Height() + height - client.Height());
    }
}

int WinEngine::FindBestMode(uint adapter, uint width, uint height, bool windowed)
{
    Renderer* renderer = GetRender();
    if (!renderer)
        return -1;
    int windowedMode = -1, firstColour = -1, lastDeep = -1;
    RenderModeInfo mode;
    for (uint i = 0; i < 999 && renderer->GetMode(adapter, CURRENT_DEVICE, i, &mode); ++i) {
        if (mode.width != width || mode.height != height)
            continue;
        bool colour = mode.format >= FORMAT_R8G8B8 && mode.format <= FORMAT_X8R8G8B8;
        if (colour) {
            windowedMode = int(i);
            if (firstColour < 0)
                firstColour = int(i);
        } else if (mode.format == FORMAT_A2R10G10B10) {
            lastDeep = int(i);
        }
    }
    if (windowed)
        return windowedMode;
    return lastDeep >= 0 ? lastDeep : firstColour;
}

int WinEngine::Create(uint adapter, uint width, uint height, bool windowed)
{
    Renderer* renderer = GetRender();
    if (!renderer) {
        ErrorF("Device error: Can't set resolution");
        return 0;
    }
    int mode = FindBestMode(adapter, width, height, windowed);
    bool foundAtOnce = mode != -1;
    RenderAdapterInfo info = {};
    if (mode == -1 && windowed && width && height && renderer->GetAdapter(adapter, &info)) {
        uint custom = renderer->AddMode(adapter, CURRENT_DEVICE, width, height);
        if (custom != 0xFFFFFFFFu && renderer->SetMode(adapter, CURRENT_DEVICE, custom, true))
            mode = int(custom);
    }
    if (mode == -1) {
        int desktop = renderer->GetAdapter(adapter, &info)
                          ? FindBestMode(adapter, info.desktop.width, info.desktop.height, windowed)
                          : -1;
        if (desktop == -1) {
            ErrorF("Device error: Can't set resolution");
            return 0;
        }
        renderer->SetMode(adapter, CURRENT_DEVICE, uint(desktop), windowed);
        LogF(0, "Device warning: cannot set wanted resolution (%dx%d), using system resolution (%dx%d) ", int(width),
             int(height), int(info.desktop.width), int(info.desktop.height));
        width = info.desktop.width;
        height = info.desktop.height;
    } else if (foundAtOnce) {
        renderer->SetMode(adapter, CURRENT_DEVICE, uint(mode), windowed);
    }
    m_bWindowed = windowed;

    // Multisampling: the wanted type or the next lower one the device lists.
    long fsaa = 0;
    TiXmlElement* root = m_pSettings ? m_pSettings->RootElement() : nullptr;
    TiXmlElement* video = root ? root->FirstChildElement("video") : nullptr;
    if (video && ReadDecimal(video->Attribute("fsaa", static_cast<const char*>(nullptr)), &fsaa) && fsaa > 0) {
        bool chosen = false;
        for (long n = fsaa > 16 ? 16 : fsaa; n >= 0 && !chosen; --n) {
            FSAADef def;
            for (uint d = 0; d < renderer->GetNumFSAADefs() && !chosen; ++d) {
                if (renderer->GetFSAADef(d, &def) && def.type == FSAA_TYPES[n]) {
                    renderer->SetFSAA(d, def.levels ? def.levels - 1 : 0);
                    chosen = true;
                }
            }
        }
    }

    if (m_pWindow) {
        m_pWindow->SetForeground();
        if (IsOwnWindow()) {
            if (windowed) {
                m_pWindow->SetStyle(plat::WS_WINDOWED);
                FitClientArea(int(width), int(height));
                const char* x = GetParam(CStr("xpos"));
                const char* y = GetParam(CStr("ypos"));
                plat::Rect outer = m_pWindow->GetWindowRect();
                m_pWindow->MoveWindow(x ? std::atoi(x) : 0, y ? std::atoi(y) : 0, outer.Width(), outer.Height());
            } else {
                m_pWindow->SetStyle(plat::WS_FULLSCREEN);
            }
        }
    }

    int result = int(renderer->Create());
    if (result < 0) {
        if (result == plat::gfx9::ERR_DRIVERINTERNALERROR)
            ErrorF("Direct3D driver internal error");
        else if (result == plat::gfx9::ERR_OUTOFVIDEOMEMORY)
            ErrorF("Out of video memory!\nPlease close other applications.");
        else
            ErrorF("Device error: %x", uint(result));
        return 0;
    }

    const ShellModuleFactory& factory = GetShellModuleFactory();
    Module* materials = (factory.createMaterialSystem ? factory.createMaterialSystem
                                                      : CreateMaterialSystemModule)(renderer, m_pScriptContext,
                                                                                    m_bMaterialFlag);
    InsertModule(materials);
    InsertModule(factory.createResourceManager(renderer));
    renderer->BeginShaderCompile();
    for (const char* name : MATERIAL_CLASSES)
        (factory.registerMaterialClass ? factory.registerMaterialClass : RegisterMaterialClassModule)(materials, name);
    renderer->EndShaderCompile();
    InsertModule(factory.createDecalManager ? factory.createDecalManager() : CreateDecalManagerModule());
    InsertModule(factory.createParticleSystem());
    InsertModule(factory.createPostProcessManager());
    Module* sound = factory.createSoundSystem();
    InsertModule(sound);
    // Samples load on the resource manager's loader thread.
    if (auto* audio = XAudio2System::SafeCast(static_cast<BaseItem*>(sound)))
        audio->SetResourceManager(dynamic_cast<ResourceManager*>(m_pResourceManager));
    if (GetParam(CStr("nosound")))
        return 1;
    factory.initializeSound(sound, m_pWindow, 0, 0, 44100, 16, true);
    // On request, a generated tone shows that the sound output mixes.
    if (GetParam(CStr("soundcheck"))) {
        std::string line;
        RunSoundCheck(XAudio2System::SafeCast(static_cast<BaseItem*>(sound)), line);
        LogF(0, "%s", line.c_str());
    }
    return 1;
}

bool WinEngine::Resize(uint width, uint height, uint, bool windowed, bool vsync)
{
    m_bWindowed = windowed;
    if (IsOwnWindow())
        m_pWindow->SetStyle(windowed ? plat::WS_WINDOWED : plat::WS_FULLSCREEN);
    Renderer* renderer = GetRender();
    if (!renderer)
        return false;
    // The device's surfaces go with the reset: a recording ends first.
    if (GetVideoRecorder() && GetVideoRecorder()->IsOpen()) {
        CloseVideo();
        SetRecordingVideo(false);
    }
    RenderSetup setup = renderer->GetSetup();
    setup.width = width;
    setup.height = height;
    setup.windowed = windowed;
    setup.vsync = vsync ? 1 : 0;
    int mode = FindBestMode(0, width, height, windowed);
    RenderModeInfo found;
    if (mode >= 0 && renderer->GetMode(0, CURRENT_DEVICE, uint(mode), &found))
        setup.format = found.format;
    else
        LogF(0, "Device resize: cannot find proper mode !");
    if (renderer->Reset(&setup) != 0)
        return false;
    FitClientArea(int(width), int(height));
    for (uint i = 0; i < m_Modules.Count(); ++i)
        m_Modules[i]->OnResize(width, height, windowed);
    return true;
}

intptr_t WinEngine::MsgProc(plat::Window* window, uint message, uintptr_t wParam, intptr_t lParam)
{
    InputDevice* input = m_pInputDevice ? InputDevice::SafeCast(static_cast<BaseItem*>(m_pInputDevice)) : nullptr;
    if (input && input->HasType(WinInputDevice::TYPE_ID))
        static_cast<WinInputDevice*>(input)->Message(window, message, wParam, lParam);
    switch (message) {
    case plat::WM_PAINT:
        if (m_bWindowed && m_pRender)
            m_pRender->Present();
        return 0;
    case plat::WM_CLOSE:
        DoQuit();
        return 1;
    case plat::WM_ACTIVATEAPP:
        if (window)
            window->SetFocus();
        if (input)
            input->SetAcquire(wParam != 0);
        if (!GetForceUpdate())
            SetPaused(wParam == 0);
        return 0;
    case plat::WM_SETCURSOR:
        // No system cursor is drawn here; the renderer's own one is shown.
        if (Renderer* renderer = GetRender())
            if (renderer->IsCursorVisible())
                renderer->ShowCursor(1, 1);
        return 1;
    case plat::WM_MOUSEMOVE:
        return 1;
    case plat::WM_NCHITTEST:
        return m_bWindowed ? 0 : intptr_t(plat::HTCLIENT);
    case plat::WM_SYSKEYDOWN:
        if (wParam == uintptr_t(plat::VK_RETURN) && GetRuntimeMode() && m_pRender) {
            const RenderSetup& setup = m_pRender->GetSetup();
            Resize(setup.width, setup.height, 0, !m_bWindowed, setup.vsync != 0);
            return 1;
        }
        return 0;
    case plat::WM_SYSCOMMAND:
        switch (wParam) {
        case plat::SC_SIZE:
        case plat::SC_MOVE:
        case plat::SC_MAXIMIZE:
        case plat::SC_KEYMENU:
        case plat::SC_TASKLIST:
        case plat::SC_MONITORPOWER:
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void WinEngine::PumpMessages()
{
    if (m_pWindow)
        m_pWindow->PumpMessages();
}

void WinEngine::Input(uint devices)
{
    if (!devices || (m_pConsoleWidget && m_pConsoleWidget->IsShown()) || !m_pInputDevice)
        return;
    if (InputDevice* input = InputDevice::SafeCast(static_cast<BaseItem*>(m_pInputDevice)))
        input->Update(devices);
}

int WinEngine::UpdateFrame(bool framed)
{
    uint64 start = Timer::GetTicks();
    UpdateTime(start);
    if (m_pScriptContext)
        m_pScriptContext->Frame(nullptr);
    if (m_pResourceManager)
        m_pResourceManager->Update(start, RESOURCE_BUDGET_MS);
    if (m_pMaterialSystem && int(RenderFrame(framed)) < 0)
        plat::Sleep(50);
    if (m_pScriptContext)
        m_pScriptContext->m_iFrameValue = 0;
    return 1;
}

void WinEngine::ShowWindow()
{
    if (!m_pWindow)
        return;
    m_pWindow->SetForeground();
    m_pWindow->SetFocus();
}

void WinEngine::SaveSettings()
{
    if (!m_SettingsFile.IsEmpty()) {
        char path[256];
        if (m_pFileSystem && m_pFileSystem->GetAbsoluteName(m_SettingsFile.cstr(), path, false))
            m_pSettings->SaveFile(path);
        else
            m_pSettings->SaveFile(m_SettingsFile.cstr());
    }
    Engine::SaveSettings();
}

uint WinEngine::OpenVideo(void* surface, CStr name)
{
    BaseString<CStrTraits> codec("xvid");
    uint flags = 0;
    float rate = 30.0f;
    TiXmlElement* root = m_pSettings ? m_pSettings->RootElement() : nullptr;
    if (TiXmlElement* settings = root ? root->FirstChildElement("videorecorder") : nullptr) {
        codec = settings->Attribute("codec", "xvid").cstr();
        if (std::strcmp(settings->Attribute("halfsize", "0").cstr(), "1") == 0)
            flags |= VideoRecorder::FLAG_HALFSIZE;
        if (std::strcmp(settings->Attribute("config", "0").cstr(), "1") == 0)
            flags |= VideoRecorder::FLAG_CONFIG;
        double value = 0.0;
        if (!settings->Attribute("framerate", &value).IsNull()) {
            rate = value < 0.0 ? 0.0f : value > 60.0 ? 60.0f : float(value);
        }
    }
    char buffer[256];
    const char* file = name.IsNull() || !*name.cstr() ? nullptr : name.cstr();
    if (!file && m_pFileSystem)
        file = m_pFileSystem->GetFreeFileName("$profile:video%03d.avi", buffer, 1000);
    if (!OpenVideo(surface, CStr(file), CStr(codec.cstr()), flags, rate))
        return 0;
    SetFixedTimeSlice(1000.0 / GetVideoRecorder()->GetFrameRate());
    return 1;
}

uint WinEngine::OpenVideo(void* surface, CStr name, CStr codec, uint flags, float frameRate)
{
    Renderer* renderer = GetRender();
    plat::GraphicsDevice* device = renderer ? renderer->GetDXDevice() : nullptr;
    auto* recorder = GetVideoRecorder();
    if (recorder && !recorder->IsOpen() && recorder->GetDevice() != device) {
        delete recorder;
        recorder = nullptr;
        m_pVideoRecorder = nullptr;
    }
    if (!recorder) {
        recorder = new VideoRecorder(device);
        if (!recorder)
            return 0;
        m_pVideoRecorder = recorder;
    }
    if (name.IsNull() || !*name.cstr())
        return 0;
    char path[256];
    const char* file = name.cstr();
    if (m_pFileSystem && m_pFileSystem->GetAbsoluteName(file, path, false))
        file = path;
    if (!recorder->Open(static_cast<plat::Surface*>(surface), file, codec.cstr(), flags, frameRate))
        return 0;
    if (m_pWindow)
        m_pWindow->SetForeground();
    return 1;
}

void WinEngine::CloseVideo()
{
    SetFixedTimeSlice(-1.0);
    if (VideoRecorder* recorder = GetVideoRecorder())
        recorder->Close();
}

void WinEngine::AppendVideoFrame(double)
{
    VideoRecorder* recorder = GetVideoRecorder();
    if (!recorder)
        return;
    recorder->AppendFrame(-1.0);
    plat::Sleep(30);
}

void WinEngine::Destroy()
{
    if (VideoRecorder* recorder = GetVideoRecorder()) {
        recorder->Close();
        delete recorder;
        m_pVideoRecorder = nullptr;
    }
    Engine::Destroy();
    if (IsOwnWindow())
        m_pWindow->Destroy();
    m_pWindow = nullptr;
    delete this;
}

} // namespace qlr
