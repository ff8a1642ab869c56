#include "shell/qlr_winengine.h"

#include "support/avi_reader.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_signstatusevent.h"
#include "shell/qlr_shellmodules.h"
#include "shell/qlr_videorecorder.h"
#include "support/engine_fixture.h"
#include "support/identity.h"
#include "../materials/material_identity.h"
#include "support/scoped_state.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "plat_window.h"
#include "resources/qlr_resourcemanager.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "models/qlr_animset.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "core/qlr_shellmodulelog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using namespace qlr;

namespace {

const char GOOD_SETTINGS[] = "<config version=\"1.0\"><video screenwidth=\"1280\" screenheight=\"720\"/></config>\n";

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), f)) > 0)
            text.append(block, n);
        std::fclose(f);
    }
    return text;
}

// Whether two handles reach one window: a message posted through the one
// waits in the other's queue. The queue is left as it was found.
bool IsSameWindow(void* postedTo, void* readFrom)
{
    auto* posted = static_cast<plat::Window*>(postedTo);
    const auto* read = static_cast<const plat::Window*>(readFrom);
    if (!posted || !read)
        return false;
    constexpr uint32_t kProbe = 0x7FF3;
    constexpr uintptr_t kProbeParam = 0x5EE9;
    const size_t before = read->GetQueueLength();
    if (!posted->PostMessage(kProbe, kProbeParam, 0))
        return false;
    const bool seen = read->GetQueueLength() == before + 1;
    std::vector<plat::Message> kept;
    plat::Message message;
    while (posted->PeekMessage(&message))
        if (message.message != kProbe || message.wParam != kProbeParam)
            kept.push_back(message);
    for (const plat::Message& k : kept)
        posted->PostMessage(k.message, k.wParam, k.lParam);
    return seen;
}

// Whether a service reaches the engine: a video setting written through the
// engine is read through the service. The setting is removed after.
bool IsSameEngine(Engine* engine, EngineService* service)
{
    if (!engine || !service)
        return false;
    TiXmlElement* written = TiXmlElement::From(engine->GetSettingsElement(CStr("video")));
    const TiXmlElement* read = TiXmlElement::From(service->GetSettingsElement(CStr("video")));
    if (!written || !read)
        return false;
    written->SetAttribute("engineprobe", "written by the engine");
    const char* seen = read->Attribute("engineprobe", "").cstr();
    const bool same = seen && std::string(seen) == "written by the engine";
    written->RemoveAttribute("engineprobe");
    return same;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A profile folder and a working folder (the current directory while the
// test runs), the engine's console captured.
class WinEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Create switches the engine keys on for the process: put the
        // switch back as it was found.
        m_bKeysEnabled = GetEngineKeysEnabled();
        plat::SetHeadless(true);
        plat::gfx9::SetAdapterTable({});
        ClearShellModuleLog();
        m_InWork.emplace(m_Work.Path());
        plat::SetInputSource(&m_Source);
        GetErrorLog().Close();
        // Before its first opening the log resolves the name in the profile;
        // afterwards it takes the name as it stands.
        if (GetErrorLog().GetFlags() & LogFile::FLAG_OPENATTEMPTED)
            GetErrorLog().SetName(m_Profile.File("error.log").c_str());
        else
            GetErrorLog().SetName("error.log");
    }
    void TearDown() override
    {
        if (m_pEngine) {
            m_pEngine->SetOutputStream(nullptr);
            m_pEngine->Destroy();
        }
        plat::SetInputSource(nullptr);
        SetShellModuleFactory(nullptr);
        plat::gfx9::SetAdapterTable({});
        GetErrorLog().Close();
        m_InWork.reset();
        SetRecordingVideo(false);
        SetEngineKeysEnabled(m_bKeysEnabled);
    }
    void Make(const char* commandLine = "")
    {
        m_pEngine = CreateWinEngine(CStr("Quellar test"), CStr(commandLine), nullptr, false);
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetOutputStream(&m_Console);
    }
    uint CreateFirst(const char* settings = "vhsettings.xml")
    {
        uint result = m_pEngine->Create(nullptr, CStr(settings), CStr(m_Profile.Path().c_str()));
        if (result)
            m_Source.AttachWindow(static_cast<plat::Window*>(m_pEngine->GetWindow()));
        return result;
    }
    // The console and the error log.
    std::string Console() const
    {
        GetErrorLog().Close();
        std::string text = ReadText(m_Profile.File("error.log"));
        text.append(reinterpret_cast<const char*>(m_ConsoleBuffer.GetData()), m_ConsoleBuffer.GetSize());
        for (char& c : text)
            if (c == '\0')
                c = '\n';
        return text;
    }
    IRenderer* Renderer() const { return static_cast<IRenderer*>(m_pEngine->GetRender()); }
    // One pass of the main loop: messages, input, frame.
    void Frame()
    {
        m_pEngine->PumpMessages();
        m_pEngine->Input(7);
        m_pEngine->UpdateFrame(false);
    }

    TempFolder m_Profile;
    TempFolder m_Work;
    std::optional<ScopedCurrentFolder> m_InWork;
    bool m_bKeysEnabled = false;
    plat::ScriptedInputSource m_Source;
    WinEngine* m_pEngine = nullptr;
    MemoryBuffer m_ConsoleBuffer;
    CMemoryOutputStream m_Console{&m_ConsoleBuffer};
};

TEST_F(WinEngineTest, MissingSettingsAreCopiedIntoTheProfile)
{
    WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
    Make();
    ASSERT_EQ(1u, CreateFirst());
    EXPECT_EQ(GOOD_SETTINGS, ReadText(m_Profile.File("vhsettings.xml")));
    EXPECT_STREQ("1280", m_pEngine->GetSettingsElement(CStr("video"))->Attribute("screenwidth", "").cstr());
    EXPECT_EQ(0u, m_pEngine->GetUnsavedChanges());
    EXPECT_NE(nullptr, m_pEngine->GetWindow());
    EXPECT_NE(nullptr, m_pEngine->GetInputDevice());
    EXPECT_TRUE(m_pEngine->GetInputDevice()->HasType(100010));
    EXPECT_STREQ("", GetShellModuleLog());
    // The engine's own script context, published, compiling at level 10
    // without listings.
    ASSERT_NE(nullptr, m_pEngine->GetScriptContext());
    EXPECT_TRUE(material_identity::SameCounted(g_pScript, m_pEngine->GetScriptContext()));
    EXPECT_EQ(10, QuellarScriptContext::GetOptimizationLevel());
    EXPECT_FALSE(QuellarScriptContext::IsListing());
    // The renderer is made and initialised on the window; no device yet.
    ASSERT_NE(nullptr, Renderer());
    EXPECT_TRUE(IsSameWindow(m_pEngine->GetWindow(), Renderer()->GetWindow()));
    EXPECT_EQ(1u, Renderer()->GetNumAdapters());
    EXPECT_EQ(nullptr, Renderer()->GetDXDevice());
    // The window's client area is 640 x 480.
    plat::Rect client = static_cast<plat::Window*>(m_pEngine->GetWindow())->GetClientRect();
    EXPECT_EQ(640, client.Width());
    EXPECT_EQ(480, client.Height());
}

TEST_F(WinEngineTest, BrokenSettingsAreKeptAsBackupAndRecoveredOnce)
{
    WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
    WriteText(m_Profile.File("vhsettings.xml"), "<config version=\"1.0\"><video");
    Make();
    ASSERT_EQ(1u, CreateFirst());
    EXPECT_EQ("<config version=\"1.0\"><video", ReadText(m_Profile.File("vhsettings.xml.000.bak")));
    EXPECT_EQ(GOOD_SETTINGS, ReadText(m_Profile.File("vhsettings.xml")));
    EXPECT_NE(std::string::npos, Console().find("Can't load config 'vhsettings.xml' because of"))
        << "[" << Console() << "]";
}

TEST_F(WinEngineTest, SecondFailureIsReportedAndNothingIsDeleted)
{
    WriteText(m_Work.File("vhsettings.xml"), "");
    WriteText(m_Profile.File("vhsettings.xml"), "<config");
    WriteText(m_Profile.File("vhsettings.xml.000.bak"), "older backup");
    Make();
    EXPECT_EQ(0u, CreateFirst());
    EXPECT_EQ("older backup", ReadText(m_Profile.File("vhsettings.xml.000.bak")));
    EXPECT_EQ("<config", ReadText(m_Profile.File("vhsettings.xml.001.bak")));
    EXPECT_TRUE(Exists(m_Work.File("vhsettings.xml")));
    EXPECT_TRUE(Exists(m_Profile.File("vhsettings.xml")));
    EXPECT_NE(std::string::npos, Console().find("because of it's empty")) << "[" << Console() << "]";
}

TEST_F(WinEngineTest, SettingsNamedAnywhereAreMovedAsideNotDeleted)
{
    // An absolute name from the command line: the broken file goes into the
    // profile folder, and the second attempt reports the file gone.
    const std::string outside = m_Work.File("important.txt");
    WriteText(outside, "not settings at all");
    Make();
    EXPECT_EQ(0u, CreateFirst(outside.c_str()));
    EXPECT_EQ("not settings at all", ReadText(m_Profile.File("important.txt.000.bak")));
    EXPECT_NE(std::string::npos, Console().find("Config file deleted")) << Console();

    // Neither in the profile nor in the working folder.
    TearDown();
    m_pEngine = nullptr;
    SetUp();
    Make();
    EXPECT_EQ(0u, CreateFirst("missing.xml"));
    EXPECT_NE(std::string::npos, Console().find("Can't load settings ./missing.xml")) << Console();
}

std::string ExpectedModules(bool sound)
{
    std::string log = "MaterialSystem(0);ResourceManager;";
    for (const char* name : WinEngine::MATERIAL_CLASSES)
        log += std::string(name) + "(1);";
    log += "DecalManager;ParticleSystem;PostProcessManager;XAudio2System;";
    if (sound)
        log += "XAudio2System.Initialize(0,0,44100,16,1);";
    return log;
}

// Material classes register inside the renderer's shader compile bracket:
// each notes the bracket's depth.
bool RegisterInsideBracket(Module*, const char* className)
{
    auto* renderer = static_cast<IRenderer*>(g_pRender);
    RecordShellModuleCall(
        (std::string(className) + "(" + std::to_string(renderer ? renderer->GetShaderCompileDepth() : 99) + ")")
            .c_str());
    return true;
}

TEST_F(WinEngineTest, SecondCreateMakesTheModulesInOrder)
{
    ShellModuleFactory table = GetBaseShellModuleFactory();
    table.registerMaterialClass = RegisterInsideBracket;
    SetShellModuleFactory(&table);
    for (bool sound : {true, false}) {
        if (m_pEngine) {
            m_pEngine->Destroy();
            m_pEngine = nullptr;
        }
        WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
        Make(sound ? "" : "-nosound");
        ASSERT_EQ(1u, CreateFirst());
        ClearShellModuleLog();
        ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
        EXPECT_EQ(ExpectedModules(sound), GetShellModuleLog());
        // The renderer's device runs the chosen mode in the window.
        ASSERT_NE(nullptr, Renderer()->GetDXDevice());
        EXPECT_TRUE(Renderer()->IsCreated());
        EXPECT_EQ(0u, Renderer()->GetShaderCompileDepth());
        EXPECT_EQ(1280u, Renderer()->GetSetup().width);
        EXPECT_EQ(720u, Renderer()->GetSetup().height);
        EXPECT_TRUE(Renderer()->GetSetup().windowed);
        struct Kind {
            uint id;
            Module* shortcut;
        } kinds[] = {
            {100005, m_pEngine->GetMaterialSystem()}, {100001, m_pEngine->GetResourceManager()},
            {100003, m_pEngine->GetDecalManager()},   {100002, m_pEngine->GetParticleSystem()},
            {8501, m_pEngine->GetSoundSystem()},      {100006, m_pEngine->GetRender()},
            {100013, m_pEngine->GetFileSystem()},
        };
        for (const Kind& k : kinds) {
            ASSERT_NE(nullptr, k.shortcut) << k.id;
            EXPECT_EQ(k.id, k.shortcut->GetTypeID());
        }
        // The sound module is a sound system (8500) of the shared kind (8501).
        EXPECT_TRUE(m_pEngine->GetSoundSystem()->HasType(MODULE_SOUNDSYSTEM));
        EXPECT_NE(nullptr, m_pEngine->FindModule(MODULE_POSTPROCESSMANAGER));
        EXPECT_EQ(38u, WinEngine::NUM_MATERIAL_CLASSES);
    }
    SetShellModuleFactory(nullptr);
}

// The engine's own table registers the classes that are built with its
// material system, in table order, and notes every name.
TEST_F(WinEngineTest, DefaultTableRegistersTheBuiltMaterialClasses)
{
    WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ClearShellModuleLog();
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    auto* materials = dynamic_cast<MaterialSystem*>(m_pEngine->GetMaterialSystem());
    ASSERT_NE(nullptr, materials);
    MaterialClass* generic = materials->FindMaterialClass(CStr("Generic"));
    ASSERT_NE(nullptr, generic);
    EXPECT_EQ(material_identity::ClassName(generic), material_identity::ClassName(materials->GetMaterialClassList()[0]));
    EXPECT_EQ(nullptr, materials->FindMaterialClass(CStr("generic")));
    // The built classes in table order: the lit surfaces (vertex-lit,
    // sprites, skinned, Fresnel, tree and plants), the refraction meshes and
    // sprites, the terrain, grass and sky classes, the decals, the volumetric
    // light and the occluders, the holder of the debug-shape shaders, the
    // sea, the underwater view, the water decals, the water pool, the
    // particles, the six
    // post-process effects.
    MaterialClass* common = materials->FindMaterialClass(CStr("__EngineCommon__"));
    ASSERT_NE(nullptr, dynamic_cast<MatEngineCommon*>(common));
    const char* const order[] = {"Generic",          "GenericVertexlit", "DoubleSide",
                                 "Generic2D",
                                 "GenericSprite",    "Sprite",
                                 "GenericSkinned",   "DoubleSideSkinned",
                                 "HumanSkin",        "GenericFresnel",   "Tree",
                                 "Plants",
                                 "Refract",          "SimpleRefract",
                                 "TerrainMaterial",  "Grass",
                                 "SkyDome",          "SkyDomePlanet",    "SkyDomeLensFlare",
                                 "Decal",            "DecalTree",        "VolumetricLight",
                                 "OccluderMat",
                                 "__EngineCommon__", "OceanMat",
                                 "OceanMatUnderwater", "OceanMatDecal",
                                 "WaterPool",        "Particle",         "ParticleSprite",
                                 "ParticlePoint",    "ParticleStreak",
                                 "FilmGrainEffect",  "DepthOfFieldEffect",
                                 "RainEffect2",      "FXAAEffect",       "SmartGammaEffect",
                                 "SSAOEffect"};
    ASSERT_EQ(std::size(order), size_t(materials->GetMaterialClassList().Count()));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(order[i], materials->GetMaterialClassList()[uint(i)]->GetName()) << i;
    EXPECT_TRUE(identity::IsSameItem(materials, GetMaterialSystem()));
    const std::string log = GetShellModuleLog();
    for (const char* name : WinEngine::MATERIAL_CLASSES)
        EXPECT_NE(std::string::npos, log.find(std::string(name) + ";")) << name;
}

TEST_F(WinEngineTest, TableWithoutMaterialEntriesGetsTheEnginesOwn)
{
    ShellModuleFactory table = GetBaseShellModuleFactory();
    ASSERT_EQ(nullptr, table.createMaterialSystem);
    ASSERT_EQ(nullptr, table.registerMaterialClass);
    SetShellModuleFactory(&table);
    WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ClearShellModuleLog();
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    SetShellModuleFactory(nullptr);
    auto* materials = dynamic_cast<MaterialSystem*>(m_pEngine->GetMaterialSystem());
    ASSERT_NE(nullptr, materials);
    EXPECT_NE(nullptr, materials->FindMaterialClass(CStr("__EngineCommon__")));
    const std::string log = GetShellModuleLog();
    EXPECT_NE(std::string::npos, log.find("MaterialSystem(")) << log;
    EXPECT_NE(std::string::npos, log.find("MatEngineCommon;")) << log;
}

// The default adapter with multisampling 2 at three quality levels only.
plat::gfx9::AdapterConfig TwoSampleAdapter()
{
    plat::gfx9::AdapterConfig a = plat::gfx9::DefaultAdapter();
    a.multiSample.clear();
    for (uint format : {21u, 22u, 75u})
        a.multiSample.push_back({format, 2, 3});
    return a;
}

TEST_F(WinEngineTest, FsaaTakesTheWantedTypeOrTheNextLower)
{
    struct Case {
        const char* fsaa;
        int index; // the chosen FSAA entry; -1 for none
        uint type; // the device's multisampling
        uint quality;
    } cases[] = {
        {"4", 1, 2, 2}, {"2", 1, 2, 2}, {"1", 0, 0, 0}, {"0", -1, 0, 0}, {"4x", -1, 0, 0}, {"40", 1, 2, 2},
    };
    for (const Case& c : cases) {
        if (m_pEngine) {
            m_pEngine->Destroy();
            m_pEngine = nullptr;
        }
        WriteText(m_Profile.File("vhsettings.xml"),
                  std::string("<config version=\"1.0\"><video fsaa=\"") + c.fsaa + "\"/></config>");
        plat::gfx9::SetAdapterTable({TwoSampleAdapter()});
        Make("-nosound");
        ASSERT_EQ(1u, CreateFirst());
        ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
        // The mode's table: none and 2 samples.
        ASSERT_EQ(2u, Renderer()->GetNumFSAADefs()) << c.fsaa;
        plat::gfx9::Device* device = Renderer()->GetDXDevice();
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(c.type, device->PeekPresentParameters().multiSampleType) << c.fsaa;
        EXPECT_EQ(c.quality, device->PeekPresentParameters().multiSampleQuality) << c.fsaa;
        if (c.index >= 0) {
            EXPECT_EQ(uint(c.index), Renderer()->GetSelectedFSAA()) << c.fsaa;
        }
    }
}

TEST_F(WinEngineTest, ModeSelection)
{
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    plat::gfx9::AdapterConfig adapter = plat::gfx9::DefaultAdapter();
    adapter.modes = {{800, 600, 60, 22},  {800, 600, 60, 35},  {800, 600, 75, 35},
                     {1024, 768, 60, 22}, {1024, 768, 60, 35}, {640, 480, 60, 22}};
    adapter.desktop = {1024, 768, 60, 22};
    plat::gfx9::SetAdapterTable({adapter});
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    // Settings by size, 10-bit before 32-bit: 800x600/35, 800x600/22,
    // 1024x768/35, 1024x768/22.
    EXPECT_EQ(1, m_pEngine->FindBestMode(0, 800, 600, true));  // the last 24/32-bit mode
    EXPECT_EQ(0, m_pEngine->FindBestMode(0, 800, 600, false)); // the last 10-bit mode
    EXPECT_EQ(2, m_pEngine->FindBestMode(0, 1024, 768, false));
    EXPECT_EQ(-1, m_pEngine->FindBestMode(0, 640, 480, true));

    // Windowed at a size the adapter lacks: a custom mode of that size.
    ASSERT_EQ(1, m_pEngine->Create(0, 700, 500, true));
    RenderModeInfo added;
    ASSERT_TRUE(Renderer()->GetMode(0, CURRENT_DEVICE, 4, &added));
    EXPECT_EQ(700u, added.width);
    EXPECT_EQ(500u, added.height);
    EXPECT_TRUE(added.added);
    EXPECT_EQ(700u, Renderer()->GetSetup().width);
    EXPECT_TRUE(Renderer()->GetSetup().windowed);
    plat::Rect client = static_cast<plat::Window*>(m_pEngine->GetWindow())->GetClientRect();
    EXPECT_EQ(700, client.Width());
    EXPECT_EQ(500, client.Height());
}

TEST_F(WinEngineTest, FullScreenFallsBackToTheDesktopSize)
{
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    plat::gfx9::AdapterConfig adapter = plat::gfx9::DefaultAdapter();
    adapter.desktop = {1366, 768, 60, 22};
    adapter.modes.push_back({1366, 768, 60, 22});
    plat::gfx9::SetAdapterTable({adapter});
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ASSERT_EQ(1, m_pEngine->Create(0, 700, 500, false));
    EXPECT_EQ(1366u, Renderer()->GetSetup().width);
    EXPECT_EQ(768u, Renderer()->GetSetup().height);
    EXPECT_FALSE(Renderer()->GetSetup().windowed);
    EXPECT_EQ(2u, Renderer()->GetSetup().backBufferCount);
    EXPECT_NE(std::string::npos,
              Console().find(
                  "Device warning: cannot set wanted resolution (700x500), using system resolution (1366x768)"))
        << Console();
    EXPECT_FALSE(m_pEngine->IsWindowed());
}

TEST_F(WinEngineTest, MessageProcedure)
{
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    auto* window = static_cast<plat::Window*>(m_pEngine->GetWindow());
    struct Case {
        uint message;
        uintptr_t wParam;
        intptr_t result;
    } cases[] = {
        {plat::WM_PAINT, 0, 0},
        {plat::WM_SETCURSOR, 0, 1},
        {plat::WM_MOUSEMOVE, 0, 1},
        {plat::WM_NCHITTEST, 0, 0},                // windowed
        {plat::WM_SYSKEYDOWN, plat::VK_RETURN, 0}, // not in runtime mode
        {plat::WM_SYSKEYDOWN, 'A', 0},
        {plat::WM_SYSCOMMAND, plat::SC_SIZE, 1},
        {plat::WM_SYSCOMMAND, plat::SC_MOVE, 1},
        {plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 1},
        {plat::WM_SYSCOMMAND, plat::SC_KEYMENU, 1},
        {plat::WM_SYSCOMMAND, plat::SC_TASKLIST, 1},
        {plat::WM_SYSCOMMAND, plat::SC_MONITORPOWER, 1},
        {plat::WM_SYSCOMMAND, plat::SC_SCREENSAVE, 0},
        {plat::WM_SYSCOMMAND, plat::SC_SIZE + 1, 0},
        {plat::WM_KEYDOWN, 'A', 0},
        {plat::WM_ACTIVATEAPP, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, m_pEngine->MsgProc(window, c.message, c.wParam, 0))
            << std::hex << c.message << " " << c.wParam;
    EXPECT_TRUE(m_pEngine->IsWindowed());
    EXPECT_FALSE(m_pEngine->IsQuitRequested());

    // Deactivation pauses, activation resumes.
    EXPECT_EQ(0, m_pEngine->MsgProc(window, plat::WM_ACTIVATEAPP, 0, 0));
    EXPECT_TRUE(m_pEngine->IsPaused());
    EXPECT_FALSE(m_Source.PadsEnabled());
    EXPECT_EQ(0, m_pEngine->MsgProc(window, plat::WM_ACTIVATEAPP, 1, 0));
    EXPECT_FALSE(m_pEngine->IsPaused());
    EXPECT_TRUE(m_Source.KeyboardAcquired());

    // Alt+Enter in runtime mode switches to full screen, where the whole
    // window is client area.
    m_pEngine->SetRuntimeMode(true);
    EXPECT_EQ(1, m_pEngine->MsgProc(window, plat::WM_SYSKEYDOWN, plat::VK_RETURN, 0));
    EXPECT_FALSE(m_pEngine->IsWindowed());
    EXPECT_EQ(plat::HTCLIENT, m_pEngine->MsgProc(window, plat::WM_NCHITTEST, 0, 0));
    EXPECT_EQ(plat::WS_FULLSCREEN, window->GetStyle());

    EXPECT_EQ(1, m_pEngine->MsgProc(window, plat::WM_CLOSE, 0, 0));
    EXPECT_TRUE(m_pEngine->IsQuitRequested());
}

// The real resource manager, noting the budget of every frame.
std::vector<uint> g_Budgets;
class BudgetRecordingManager : public IResourceManager {
public:
    explicit BudgetRecordingManager(RendererService* renderer) : IResourceManager(renderer) {}
    void Update(uint64 start, uint budget) override
    {
        g_Budgets.push_back(budget);
        IResourceManager::Update(start, budget);
    }
};

TEST_F(WinEngineTest, FramesGiveResourcesFifteenMilliseconds)
{
    ShellModuleFactory table = GetBaseShellModuleFactory();
    table.createResourceManager = [](RendererService* renderer) -> Module* {
        return new BudgetRecordingManager(renderer);
    };
    SetShellModuleFactory(&table);
    g_Budgets.clear();
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    SetShellModuleFactory(nullptr);

    auto* manager = static_cast<IResourceManager*>(m_pEngine->GetResourceManager());
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(identity::IsSameItem(manager, g_pResources));
    const int frame = manager->GetFrame();
    m_pEngine->UpdateFrame(false);
    m_pEngine->UpdateFrame(false);
    EXPECT_EQ((std::vector<uint>{15, 15}), g_Budgets);
    EXPECT_EQ(frame + 2, manager->GetFrame());
    EXPECT_EQ(2u, m_pEngine->GetFrameCount());
}

TEST_F(WinEngineTest, ResourceManagerLivesWithTheEngine)
{
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    // No reclaimer is registered before the resource manager exists.
    ASSERT_EQ(nullptr, MemoryManager::GetReclaimer());
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    auto* manager = dynamic_cast<IResourceManager*>(m_pEngine->GetResourceManager());
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ("ResourceManager", manager->GetTypeName());
    // Built over the renderer's texture side: its placeholders exist.
    EXPECT_TRUE(identity::IsSameItem(m_pEngine->GetRender(), manager->GetRenderer()));
    ASSERT_NE(nullptr, manager->GetRenderer());
    EXPECT_TRUE(identity::IsSameItem(manager, manager->GetRenderer()->m_pResources));
    // It reads its settings when inserted.
    EXPECT_STREQ("0", m_pEngine->GetSettingsElement(CStr("video"))->Attribute("texturedetail", "?").cstr());
    // Out-of-memory recovery reaches it while it exists.
    EXPECT_TRUE(identity::IsSameItem(manager, dynamic_cast<const IResourceManager*>(MemoryManager::GetReclaimer())));

    // The leak report comes with the engine's end.
    auto* held = new Animset();
    held->SetName("crew.aset");
    ASSERT_TRUE(manager->AddVObject(held));
    held->AddRef();
    // The error log is open by now in a running game; a log first opened
    // during Destroy no longer finds the profile folder.
    LogF(3, "before shutdown");
    m_pEngine->Destroy();
    m_pEngine = nullptr;
    EXPECT_EQ(nullptr, g_pResources);
    EXPECT_EQ(nullptr, MemoryManager::GetReclaimer());
    std::string log = Console();
    EXPECT_NE(std::string::npos, log.find("before shutdown\n==== Resource leaks ====\ncrew.aset   2\n")) << log;
}

TEST_F(WinEngineTest, F7WritesScreenshots)
{
    WriteText(m_Profile.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, true));
    for (int shot = 0; shot < 2; ++shot) {
        m_Source.KeyDown(plat::VK_F1 + 6);
        Frame();
        m_Source.KeyUp(plat::VK_F1 + 6);
        Frame();
    }
    std::string tga = ReadText(m_Profile.File("screen000.tga"));
    ASSERT_EQ(18u + 1280u * 720u * 4u, tga.size());
    EXPECT_EQ(2, tga[2]);
    EXPECT_EQ(1280, uint8_t(tga[12]) | uint8_t(tga[13]) << 8);
    EXPECT_EQ(720, uint8_t(tga[14]) | uint8_t(tga[15]) << 8);
    EXPECT_TRUE(Exists(m_Profile.File("screen001.tga")));
    EXPECT_FALSE(Exists(m_Profile.File("screen002.tga")));
}

TEST_F(WinEngineTest, F6RecordsTheBackBuffer)
{
    struct Case {
        const char* recorder;
        uint width, height;
        double slice;
    } cases[] = {
        {"", 1360, 768, 1000.0 / 30},
        {"<videorecorder halfsize=\"1\" framerate=\"120\"/>", 672, 384, 1000.0 / 60},
        {"<videorecorder framerate=\"0\"/>", 1360, 768, 1000.0 / 30},
    };
    int file = 0;
    for (const Case& c : cases) {
        if (m_pEngine) {
            m_pEngine->Destroy();
            m_pEngine = nullptr;
        }
        WriteText(m_Profile.File("vhsettings.xml"),
                  std::string("<config version=\"1.0\">") + c.recorder + "</config>");
        Make("-nosound");
        ASSERT_EQ(1u, CreateFirst());
        ASSERT_EQ(1, m_pEngine->Create(0, 1366, 768, true));
        m_Source.KeyDown(plat::VK_F1 + 5);
        Frame(); // opens and records the first frame
        m_Source.KeyUp(plat::VK_F1 + 5);
        Frame();
        Frame();
        EXPECT_TRUE(IsRecordingVideo());
        EXPECT_DOUBLE_EQ(c.slice, m_pEngine->GetTimeSlice());
        m_Source.KeyDown(plat::VK_F1 + 5);
        Frame(); // closes
        EXPECT_FALSE(IsRecordingVideo());
        m_Source.KeyUp(plat::VK_F1 + 5);
        Frame();
        EXPECT_NE(c.slice, m_pEngine->GetTimeSlice());

        char name[32];
        std::snprintf(name, sizeof(name), "video%03d.avi", file++);
        avitest::AviFile avi = avitest::ReadAvi(m_Profile.File(name));
        ASSERT_EQ("", avi.error) << name;
        EXPECT_EQ(c.width, avi.width);
        EXPECT_EQ(c.height, avi.height);
        EXPECT_EQ(3u, avi.frames.size());
    }
}

} // namespace

namespace {

TEST_F(WinEngineTest, CallersWindowAndDollarNames)
{
    // A name starting with '$' is taken as it stands.
    WriteText(m_Profile.File("custom.xml"), GOOD_SETTINGS);
    plat::Window* own = plat::Window::Create("caller", plat::WS_WINDOWED, 320, 200, nullptr, nullptr);
    ASSERT_NE(nullptr, own);
    Make("-nosound");
    ASSERT_EQ(1u, m_pEngine->Create(own, CStr("$profile:custom.xml"), CStr(m_Profile.Path().c_str())));
    EXPECT_TRUE(IsSameWindow(own, m_pEngine->GetWindow()));
    ASSERT_EQ(1, m_pEngine->Create(0, 1280, 720, false));
    // The caller's window keeps its style and size, and outlives the engine.
    EXPECT_EQ(plat::WS_WINDOWED, own->GetStyle());
    EXPECT_EQ(320, own->GetClientRect().Width());
    m_pEngine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "77");
    m_pEngine->SaveSettings();
    m_pEngine->Destroy();
    m_pEngine = nullptr;
    EXPECT_NE(std::string::npos, ReadText(m_Profile.File("custom.xml")).find("gamma=\"77\""));
    EXPECT_FALSE(Exists(m_Profile.File("vhsettings.xml")));
    own->Destroy();
}

} // namespace

namespace {

// The order value of a mount, or -1 when no mount has that name.
int MountOrder(IFileSystem* fs, const char* name)
{
    IFileSystem::FileSystemDef* mount = fs->FindMount(name);
    for (const IFileSystem::MountEntry& entry : fs->GetFilesystems())
        if (mount && entry.value == mount)
            return entry.key;
    return -1;
}

// The engine's first Create makes the real file system: the profile folder
// is its "profile" mount, the settings' "filesystem" paths are mounted, and
// the game's sign-in event points "saves" at the user's folder.
TEST_F(WinEngineTest, TheFileSystemIsTheEnginesModule)
{
    WriteText(m_Work.File("Readme.TXT"), "data folder");
    std::string settings = "<config version=\"1.0\"><video screenwidth=\"1280\" screenheight=\"720\"/>"
                           "<filesystem><path directory=\"" +
                           m_Work.Path() +
                           "\" name=\"data\" order=\"5\"/>"
                           "</filesystem></config>\n";
    WriteText(m_Work.File("vhsettings.xml"), settings);
    Make("-nosound");
    ASSERT_EQ(1u, CreateFirst());

    FileSystem* files = m_pEngine->GetFileSystem();
    ASSERT_NE(nullptr, files);
    EXPECT_TRUE(identity::IsSameItem(files, GetFileSystem()));
    EXPECT_TRUE(identity::IsSameItem(files, m_pEngine->FindModule(MODULE_FILESYSTEM)));
    EXPECT_TRUE(IsSameEngine(m_pEngine, files->GetEngine()));
    ASSERT_NE(nullptr, FileSystem::SafeCast(static_cast<Module*>(files)));
    auto* fs = static_cast<IFileSystem*>(files);
    EXPECT_EQ(IFileSystem::NUM_CACHE_PAGES, fs->GetCachePageCount());

    ASSERT_NE(nullptr, fs->FindMount("profile"));
    EXPECT_EQ(m_Profile.Path(), fs->FindMount("profile")->m_Path.cstr());
    EXPECT_EQ(1000, MountOrder(fs, "profile"));
    char path[FileSystem::MAX_NAME];
    ASSERT_TRUE(files->GetAbsoluteName("$profile:screen000.tga", path, false));
    EXPECT_EQ(m_Profile.File("screen000.tga"), path);

    // The settings' data path, searched by relative names in any case.
    EXPECT_EQ(5, MountOrder(fs, "data"));
    VFile* readme = files->Open("readme.txt", FILEMODE_READ);
    ASSERT_NE(nullptr, readme);
    char text[16] = {};
    EXPECT_EQ(11, readme->Read(text, sizeof(text)));
    readme->Close();
    EXPECT_STREQ("data folder", text);

    // Sign-in: the user's name becomes one safe folder inside the profile.
    EXPECT_EQ(-1, MountOrder(fs, "saves"));
    m_pEngine->SendEvent(SignStatusEventBase("Kai/../Lee"));
    EXPECT_STREQ("Kai/../Lee", m_pEngine->GetProfileName());
    EXPECT_EQ(1001, MountOrder(fs, "saves"));
    EXPECT_EQ(m_Profile.File("Kai_.._Lee"), fs->FindMount("saves")->m_Path.cstr());
    int mounts = files->GetNumFileSystems();
    m_pEngine->SendEvent(SignStatusEventBase("Ada"));
    EXPECT_EQ(m_Profile.File("Ada"), fs->FindMount("saves")->m_Path.cstr());
    EXPECT_EQ(mounts, files->GetNumFileSystems());
    VFile* save = files->Open("$saves:slot1.sav", FILEMODE_CREATE);
    ASSERT_NE(nullptr, save);
    save->Write("s", 1);
    save->Close();
    EXPECT_EQ("s", ReadText(m_Profile.File("Ada/slot1.sav")));

    m_pEngine->Destroy();
    m_pEngine = nullptr;
    EXPECT_EQ(nullptr, GetFileSystem());
}

// A file system inserted before the first Create is the one the engine uses.
TEST_F(WinEngineTest, AFileSystemInsertedBeforehandIsKept)
{
    WriteText(m_Work.File("vhsettings.xml"), GOOD_SETTINGS);
    Make("-nosound");
    FileSystem* mine = NewFileSystem(m_Profile.Path());
    ASSERT_TRUE(m_pEngine->InsertModule(mine));
    ASSERT_EQ(1u, CreateFirst());
    EXPECT_TRUE(identity::IsSameItem(mine, m_pEngine->GetFileSystem()));
    EXPECT_EQ(16, static_cast<IFileSystem*>(mine)->GetCachePageCount());
    EXPECT_EQ(GOOD_SETTINGS, ReadText(m_Profile.File("vhsettings.xml")));
}

} // namespace
