// The game program's life from process entry to exit: checking the CPU,
// creating the engine and setting it up (definition files, the main script,
// the profiles, the game's parts chosen by ChooseGameParts), the splash and
// start-up screens, and then the frame state machine that the main loop
// runs until the program quits. It is the one place where the
// engine's services, the shell's parts and the game meet at start-up, so
// the order of the steps matters: a later part may rely on every earlier
// one existing, and a failed step is reported once (InitResult) and ends the
// start. The busy-job runner, the console and the assertion box are hooked
// up here as well, with a headless form for runs without a display.
#include "ZeveDed/Shell/QuellarAPI.h"

#include "ZeveDed/Shell/LoadingAnimation.h"
#include "ZeveDed/Shell/SplashScreens.h"
#include "widgets/qlr_iwidgetmanager.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZeveDed/Core/AssertContext.h"
#include "ZeveDed/Core/FrameRules.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/StartupParams.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CpuInfo.h"
#include "ZeveDed/Shell/ErrorSummary.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameEntityService.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/Profiles.h"
#include "ZeveDed/Shell/PublishedPart.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "ZeveDed/Shell/SoundScenes.h"
#include "ZeveDed/Shell/UIManager.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_modulemakers.h"
#include "core/qlr_timer.h"
#include "environment/qlr_weathermanager.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_tparser.h"
#include "files/qlr_xml.h"
#include "input/qlr_inputdevice.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animhooks.h"
#include "physics/qlr_bulletmanager.h"
#include "plat_gfx9_device.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "render/qlr_renderer.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "shell/qlr_winengine.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_worldevents.h"

char g_profileField[256] = "$$$PROFILENAME$$$";
char g_productIdField[64] = "$$$PRODUCTID$$$";

namespace {
CQuellarAPI* g_api = nullptr;
qlr::ScriptAnimHandler* g_scriptAnimHandler = nullptr;
volatile std::sig_atomic_t g_quitSignals = 0;

// The engine's time in microseconds: a clock that moves with the engine's
// frames alone (their fixed or measured time slices).
constexpr uint64_t kEngineFrameClockRate = 1000000;
uint64_t EngineFrameClock()
{
    const qlr::Engine* engine = qlr::GetEngine();
    const double ms = engine ? engine->GetTime() : 0.0;
    return ms > 0.0 ? static_cast<uint64_t>(std::llround(ms * 1000.0)) : 0;
}

// The busy-job runner's view of the program: messages, the loading
// animation and frames that draw it without a script frame or world update.
class ApiBusyHost : public BusyJobHost {
public:
    bool PumpMessages() override
    {
        if (CQuellarAPI* api = GetQuellarAPI(); api && api->GetWinEngine())
            api->GetWinEngine()->PumpMessages();
        return true;
    }
    void RequestQuit() override
    {
        if (CQuellarAPI* api = GetQuellarAPI())
            api->RequestQuit();
    }
    void BeginLoad() override
    {
        if (CQuellarAPI* api = GetQuellarAPI(); api && api->GetWinEngine())
            api->GetWinEngine()->BeginLoad();
    }
    void EndLoad() override
    {
        if (CQuellarAPI* api = GetQuellarAPI(); api && api->GetWinEngine())
            api->GetWinEngine()->EndLoad();
    }
    void BeginLoadingAnimation() override
    {
        if (CQuellarAPI* api = GetQuellarAPI())
            api->GetLoadingAnimation()->Begin();
    }
    void EndLoadingAnimation() override
    {
        if (CQuellarAPI* api = GetQuellarAPI())
            api->GetLoadingAnimation()->End();
    }
    void UpdateLoadingAnimation(float step) override
    {
        if (UIManager* ui = GetUIManager())
            ui->UpdateLoadingAnimation(step);
    }
    void RenderBusyFrame() override
    {
        if (CQuellarAPI* api = GetQuellarAPI())
            DrawBusyFrame(api->GetWinEngine(), api->IsHeadless());
    }
    unsigned GetNumLoadingObjects() override { return 0; }
};
ApiBusyHost g_busyHost;

// The program's console: the engine's console messages go to the standard
// output; errors (level 3 and up) go to the error log and, here, to the
// standard output too, so that a failed start says why.
class StdoutStream : public qlr::COutputStream {
public:
    int Write(const void* buffer, int count) override
    {
        if (!buffer || count <= 0)
            return 0;
        const char* text = static_cast<const char*>(buffer);
        const std::size_t length = strnlen(text, static_cast<std::size_t>(count));
        const std::size_t written = std::fwrite(text, 1, length, stdout);
        std::fflush(stdout);
        return static_cast<int>(written);
    }
    int Seek(int) override { return 0; }
    int GetCurrentPosition() override { return 0; }
    void Close() override {}
};
StdoutStream g_stdout;

void PrintError(const char* text)
{
    if (!text || !*text)
        return;
    std::fputs(text, stdout);
    if (text[std::strlen(text) - 1] != '\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

void GameSeamSink(int level, const char* text, void*)
{
    if (level < 0) {
        PrintError(text);
        qlr::ErrorF("%s", text);
        return;
    }
    GetErrorSummary().Note(level, text);
    qlr::LogF(level, "%s", text);
    if (level >= 3)
        PrintError(text);
}

// The game's assertions show the engine's error box.
int EngineAssertDialog(const char* message, const char* file, int line)
{
    return qlr::_ShowError("ASSERT", "Assert failed", message, file, line);
}

// Headless there is nobody to ask: an assertion goes on (its report is in
// the crash log); any other box gets its first button, as the platform's.
// A self-playing match ("match") goes on past a script's run-time error: the
// script context has logged its report, the run that failed has ended, and
// the box is answered with ignore without being shown again.
int HeadlessDialog(int kind, const char* caption, const char* text, void*)
{
    if (caption && std::strcmp(caption, "Virtual machine exception") == 0 && kind == plat::MB_KIND_ABORTRETRYIGNORE)
        if (const qlr::Engine* engine = qlr::GetEngine(); engine && engine->GetParam(qlr::CStr("match")))
            return plat::MB_ANSWER_IGNORE;
    std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
    if (caption && std::strcmp(caption, "ASSERT") == 0)
        return plat::MB_ANSWER_IGNORE;
    switch (kind) {
    case plat::MB_KIND_RETRYCANCEL:
        return plat::MB_ANSWER_RETRY;
    case plat::MB_KIND_YESNO:
    case plat::MB_KIND_YESNOCANCEL:
        return plat::MB_ANSWER_YES;
    case plat::MB_KIND_ABORTRETRYIGNORE:
        return plat::MB_ANSWER_ABORT;
    default:
        return plat::MB_ANSWER_OK;
    }
}

// The engine's input device as the press-a-key test reads it.
class EngineInput : public InputView {
public:
    explicit EngineInput(qlr::InputDevice* device) : m_device(device) {}
    int GetPreferredJoystick() override { return m_device ? m_device->GetPreferredJoystick() : -1; }
    unsigned GetJoyButtons(int joystick, uint8_t* out, unsigned count) override
    {
        return m_device ? m_device->GetJoyButtons(joystick, out, count) : 0;
    }
    bool KeyDown(unsigned code) override { return m_device && m_device->KeyState(code, false); }
    unsigned GetMouseButton(unsigned button) override { return m_device ? m_device->GetMouseButton(button) : 0; }

private:
    qlr::InputDevice* m_device;
};

// An error of the start: logged at level 4 and shown.
void ReportError(const char* text)
{
    GetErrorSummary().Note(4, text);
    qlr::LogF(4, "%s", text);
    PrintError(text);
}

bool Require(InitResult& result, bool ok, const char* text, const char* file)
{
    if (!ok)
        result.Set(false, std::string(text) + file);
    return ok;
}

bool FileThere(qlr::FileSystem* fs, const char* name)
{
    return fs && fs->FileExists(name);
}
} // namespace

void InitResult::Set(bool flag, const char* text)
{
    ok = flag;
    std::snprintf(message, sizeof message, "%s", text ? text : "");
}

const char* GetProfileFolderName()
{
    return g_profileField[0] != '$' ? g_profileField : "Varnhold";
}

// The material system's frames (begun and ended) and how often the device
// was sent a depth bias and a cull mode: states go out once per change, so
// the two stay small however long the run.
static void LogMaterialFrames(qlr::Engine* engine)
{
    auto* materials = engine ? dynamic_cast<qlr::IMaterialSystem*>(engine->GetMaterialSystem()) : nullptr;
    plat::gfx9::Device* device = engine && engine->GetRender() ? engine->GetRender()->GetDXDevice() : nullptr;
    const auto sets = [device](uint32_t state) {
        return device ? static_cast<unsigned long long>(device->GetRenderStateSetCount(state)) : 0ull;
    };
    qlr::LogF(0, "material frames %u begun, %u ended; depth bias sent %llu, cull mode sent %llu",
              materials ? materials->GetFrameNumber() : 0u, materials ? materials->GetEndedFrames() : 0u,
              sets(plat::gfx9::RS_DEPTHBIAS), sets(plat::gfx9::RS_CULLMODE));
}

// The shader permutations the start requested (every one the material
// classes and the pipeline may draw with) and how long the start took; at
// the end, how many shaders a frame's draw bound.
struct StartupShaders {
    double ms = 0.0;
    unsigned long long requested = 0;
};

static plat::gfx9::Device* ShaderDevice(const qlr::Engine* engine)
{
    return engine && engine->GetRender() ? engine->GetRender()->GetDXDevice() : nullptr;
}

static StartupShaders NoteStartupShaders(const qlr::Engine* engine, uint64_t startTicks)
{
    StartupShaders startup;
    startup.ms = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - startTicks, 1000);
    if (const plat::gfx9::Device* device = ShaderDevice(engine))
        startup.requested = device->GetCounters().shadersMade;
    return startup;
}

static void LogShaders(const qlr::Engine* engine, const StartupShaders& startup)
{
    const plat::gfx9::Device* device = ShaderDevice(engine);
    const unsigned long long made = device ? device->GetCounters().shadersMade : 0;
    const unsigned long long bound = device ? device->GetCounters().shadersBound : 0;
    qlr::LogF(0, "start-up %.1f ms: %llu shader permutations requested, %llu made in all, %llu bound by a frame",
              startup.ms, startup.requested, made, bound);
}

// The sound shaders of the file read into the sound system (without one,
// the file must be there); false when its sources cannot be read.
static bool LoadSoundShaders(qlr::XSoundSystem* sounds, qlr::FileSystem* fs, const char* file)
{
    if (!sounds)
        return FileThere(fs, file);
    qlr::SoundShaderCollection* shaders = sounds->LoadShaderSources(qlr::CStr(file));
    if (!shaders)
        return false;
    sounds->LoadShaders(shaders);
    delete shaders;
    return true;
}

// The game's sizes of the default pipeline's buffers.
static qlr::PipelineDescription GamePipelineDescription()
{
    qlr::PipelineDescription description;
    description.maxObjects = 8192;
    description.maxMeshes = 1536;
    description.maxMatrices = 7168;
    description.instancedMeshes = 2048;
    description.dynamicVertexBytes = 786432;
    description.dynamicIndexCount = 131072;
    description.dynamicPairs = 2;
    description.staticVertexBytes = 1048576;
    description.staticIndexCount = 131072;
    description.staticPairs = 2;
    description.shadowMapSize = 0;
    description.depthTextureDistance = 3072;
    description.depthRange = 6400;
    description.lightLevel = 2;
    description.reflections = 0;
    return description;
}

// The modules the engine holds once the game has started, in their order.
static void LogEngineModules(const qlr::Engine* engine)
{
    std::string names;
    for (qlr::uint i = 0; engine && i < engine->GetNumModules(); ++i) {
        names += names.empty() ? "" : " ";
        names += engine->GetModule(i)->GetTypeName();
    }
    qlr::LogF(0, "engine modules: %s", names.c_str());
}

void DrawBusyFrame(qlr::Engine* engine, bool headless)
{
    // The render step alone: the engine's frame update would also advance
    // its time, run the script context's frame and the resource queue.
    if (engine && !headless)
        engine->RenderFrame(false);
}

bool ReadProductIdField(const char* field, unsigned& id)
{
    if (!field || !*field || field[0] == '$')
        return false;
    // The whole field is hexadecimal digits: no sign, prefix, blank or
    // trailing text; leading zeros aside, at most eight digits.
    uint64_t value = 0;
    for (const char* p = field; *p; ++p) {
        const char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        value = value << 4 | digit;
        if (value > 0xFFFFFFFFull)
            return false;
    }
    id = static_cast<unsigned>(value);
    return true;
}

// Mounts the patch archives, or hands a patched signed-files list to the
// file system.
extern "C" __attribute__((visibility("default"))) void __SignFiles__(qlr::Engine* engine)
{
    static char signedFiles[256] = "$$$SIGNEDFILES$$$";
    if (engine && engine->GetFileSystem())
        qlr::SignFiles(engine->GetFileSystem(), signedFiles);
}

CQuellarAPI* GetQuellarAPI()
{
    return g_api;
}

namespace {

// A part of the API module: made by its maker and published, or none.
template <class Part> Part* MakeApiPart(Part* (*maker)(), void (*publish)(Part*) = nullptr)
{
    Part* part = maker ? maker() : nullptr;
    if (part && publish)
        publish(part);
    return part;
}

} // namespace

CQuellarAPI::CQuellarAPI()
{
    if (!g_api) {
        g_api = this;
        SetGameApplication(this);
    }
    const GameParts& parts = GetGameParts();
    m_cpuInfo = MakeApiPart(parts.createCpuInfo);
    m_cpuFeatures = m_cpuInfo ? m_cpuInfo->GetFeatures() : 0u;
    m_soundScenes = MakeApiPart(parts.createSoundScenes);
    m_achievements = MakeApiPart(parts.createAchievements, SetAchievements);
    m_tables = MakeApiPart(parts.createRunTimeTables, SetRunTimeTables);
}

void CQuellarAPI::SetCpuFeatures(unsigned features)
{
    m_cpuFeatures = features;
}

CQuellarAPI::~CQuellarAPI()
{
    StopScriptedInput();
    DeletePublishedPart(m_tables, GetRunTimeTables, SetRunTimeTables);
    DeletePublishedPart(m_achievements, GetAchievements, SetAchievements);
    DeletePublishedPart(m_soundScenes);
    DeletePublishedPart(m_cpuInfo);
    if (g_api == this) {
        g_api = nullptr;
        SetGameApplication(nullptr);
    }
}

bool IsCpuCompatible(unsigned features)
{
    // Time-stamp counter, conditional move, page attribute table and MMX;
    // SSE, SSE2 and 3DNow! are not required.
    const unsigned required = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
    return (features & required) == required;
}

bool CQuellarAPI::CheckCPU(InitResult& result)
{
    if (!IsCpuCompatible(m_cpuFeatures)) {
        GetAssertContext().SetLocation("src/ZeveDed/Core/QuellarAPI", 2207);
        GetAssertContext().Fail("Engine error: CPU not compatible");
        result.Set(false, "Engine error: CPU not compatible");
        return false;
    }
    result.Set(true, "");
    return true;
}

bool CQuellarAPI::CreateEngine(const char* commandLine, void* parent, const char* title, bool flag)
{
    m_engine = qlr::CreateWinEngine(qlr::CStr(title), qlr::CStr(commandLine ? commandLine : ""), nullptr, flag);
    if (!m_engine)
        return false;
    if (m_engine->GetParam(qlr::CStr("crash")))
        m_crashTest = true;
    const char* cfg = m_engine->GetParam(qlr::CStr("cfg"));
    const char* settings = cfg && *cfg ? cfg : "vhsettings.xml";
    if (unsigned productId = 0; ReadProductIdField(g_productIdField, productId))
        qlr::FileSystem::SetProductID(productId);
    if (!m_engine->Create(parent, qlr::CStr(settings), qlr::CStr(GetProfileFolderName())))
        return false;
    __SignFiles__(m_engine);
    if (const char* mod = m_engine->GetParam(qlr::CStr("mod")); mod && *mod && m_engine->GetFileSystem())
        m_engine->GetFileSystem()->Add(mod, 2, nullptr, -100);
    return true;
}

std::vector<std::pair<std::string, std::string>> CQuellarAPI::GetParams() const
{
    std::vector<std::pair<std::string, std::string>> params;
    if (!m_engine)
        return params;
    for (qlr::uint i = 0; i < m_engine->GetNumParams(); ++i) {
        const qlr::ParamPair& pair = m_engine->GetParam(i);
        params.emplace_back(pair.key.cstr() ? pair.key.cstr() : "", pair.value.cstr() ? pair.value.cstr() : "");
    }
    return params;
}

void CQuellarAPI::InitEngine(InitResult& result, const char* commandLine, const char* root, bool headless)
{
    if (!m_engine) {
        result.Set(false, "Init engine failed. Caused by program bug");
        return;
    }
    // The processor the start-up check passed, once the engine's log is up.
    if (m_cpuInfo)
        qlr::LogF(0, "%s", m_cpuInfo->GetDescription().c_str());
    m_headless = headless;
    std::string folder = root ? root : "";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    qlr::FileSystem* fs = m_engine->GetFileSystem();
    if (folder.empty() || !fs || !fs->Add(folder.c_str(), 1, "root", -1)) {
        GetAssertContext().SetLocation("src/ZeveDed/Core/QuellarAPI", 2175);
        GetAssertContext().Fail("No filesystem loaded.");
        result.Set(false, "No filesystem loaded. try vhsettings.xml file to setup filesystem paths");
        return;
    }
    if (!SetUpEngine(result, commandLine))
        return;
    // The start parameter "seed" (a number from 0) seeds the game's
    // generator, which the clock seeds otherwise; "timeslice" (milliseconds,
    // above 0 and at most 200) fixes the engine's time slice. With both, two
    // runs of the same world play the same frames.
    // A self-playing match ("match") plays the same frames by default: its
    // seed is 1 and its time slice a sixtieth of a second unless the
    // parameters say otherwise.
    const bool match = m_engine->GetParam(qlr::CStr("match")) != nullptr;
    const char* seedParam = m_engine->GetParam(qlr::CStr("seed"));
    const int seed = seedParam ? ParamToInt(seedParam, -1) : match ? 1 : -1;
    if (seed >= 0)
        SetRandomSeed(static_cast<uint32_t>(seed));
    else
        SetRandomSeed(static_cast<uint32_t>(Round(static_cast<float>(qlr::Timer::GetTime(1000) * 1000.0))));
    if (const char* slice = m_engine->GetParam(qlr::CStr("timeslice"))) {
        char* end = nullptr;
        const double ms = std::strtod(slice, &end);
        if (end != slice && *end == '\0' && ms > 0.0 && ms <= 200.0)
            m_engine->SetFixedTimeSlice(ms);
        else
            qlr::LogSeamF(3, "!!! Start parameter timeslice %s is not a time slice in milliseconds", slice);
    } else if (match) {
        m_engine->SetFixedTimeSlice(1000.0 / 60.0);
    }
    result.Set(true, "");
}

bool CQuellarAPI::SetUpEngine(InitResult& result, const char* commandLine)
{
    qlr::FileSystem* fs = m_engine->GetFileSystem();
    qlr::QuellarScriptContext* script = m_engine->GetScriptContext();
    // Step 1, the crash test: the engine's crash report is exercised by the
    // platform's crash handler; nothing is written through a bad pointer.
    if (m_crashTest)
        std::raise(SIGSEGV);
    // The game's entity manager when the game's set-up chose one, else the
    // engine's.
    const GameParts& parts = GetGameParts();
    GameEntityService* gameEntities = parts.createEntityManager ? parts.createEntityManager() : nullptr;
    m_entityManager = gameEntities ? gameEntities : new qlr::EntityManager();
    m_engine->InsertModule(m_entityManager);
    m_entityManager->SetCurrent();
    if (!Require(result, m_entityManager->LoadEntityDefinitions(qlr::CStr("scripts/entities.xml")),
                 "Cannot load entity definition file ", "scripts/entities.xml"))
        return false;
    m_gameMode = ReadGameModeWord(m_engine->GetSettingsElement(qlr::CStr("gamemode")),
                                  m_engine->GetParam(qlr::CStr("gamemode")));
    if (m_gameMode == "preview")
        qlr::CParser::AddStaticDef("VHPREVIEW");
    else if (m_gameMode == "beta")
        qlr::CParser::AddStaticDef("VHBETA");
    qlr::CParser::AddStaticDef("PC");
    qlr::CParser::AddStaticDef("RELEASE");
    // The native class of the achievements, which the main script extends;
    // its instances hold the achievements' native record.
    if (script && m_achievements && !script->FindType("VHAchievements", false)) {
        auto* achievements = new qlr::Class(script, "VHAchievements", m_achievements->GetRecordSize(), nullptr);
        if (!script->AddClass(achievements, qlr::CF_OPEN))
            delete achievements;
    }
    if (!script || !script->LoadScript("scripts/script.c", false)) {
        result.Set(false, "Cannot load scripts\n (Please check if you have unpacked the game data files!)");
        return false;
    }
    // The game object and the entity classes become native classes, their
    // natives are linked and their script interface is published; then the
    // session-level classes are bound.
    if (gameEntities && !gameEntities->BindEntityClasses()) {
        result.Set(false, "Cannot load scripts\n (Please check if you have unpacked the game data files!)");
        return false;
    }
    {
        qlr::EParser parser;
        if (!script->CheckLinking(&parser)) {
            result.Set(false, "Cannot load scripts");
            return false;
        }
    }
    qlr::TiXmlElement* video = m_engine->GetSettingsElement(qlr::CStr("video"));
    const VideoSettings size = ReadVideoSettings(video);
    m_screenWidth = size.width;
    m_screenHeight = size.height;
    if (!size.sizeGiven && video) {
        video->SetAttribute("screenwidth", m_screenWidth);
        video->SetAttribute("screenheight", m_screenHeight);
        m_engine->ChangeSettings();
    }
    if (m_engine->Create(0, m_screenWidth, m_screenHeight, size.windowed || m_headless) != 1) {
        result.Set(false, "");
        return false;
    }
    // The default render pipeline, which every world the game's views show
    // is drawn through; the engine keeps it as its pipeline.
    if (qlr::Renderer* renderer = m_engine->GetRender())
        m_engine->InsertModule(new qlr::DefaultPipeline(renderer, GamePipelineDescription()));
    m_animations = new qlr::AnimationSystem();
    m_engine->InsertModule(m_animations);
    if (!g_scriptAnimHandler)
        g_scriptAnimHandler = new qlr::ScriptAnimHandler(script, "script");
    m_animations->AddActionHandler(g_scriptAnimHandler);
    // The animation system reads a missing set-definition or bone-group file
    // as empty; the game needs both.
    if (!Require(result, FileThere(fs, "anm/animsetdef.xml") &&
                             m_animations->LoadAnimsetDefinitions(qlr::CStr("anm/animsetdef.xml")),
                 "Cannot load animsets definition file ", "anm/animsetdef.xml") ||
        !Require(result, m_animations->LoadPivots(qlr::CStr("anm/pivots.xml")), "Cannot load pivots definition file ",
                 "anm/pivots.xml") ||
        !Require(result, m_animations->LoadSkeletons(qlr::CStr("anm/skeletons.xml")),
                 "Cannot load skeletons definition file ", "anm/skeletons.xml") ||
        !Require(result, FileThere(fs, "anm/bonegroups.xml") &&
                             m_animations->LoadBoneGroups(qlr::CStr("anm/bonegroups.xml")),
                 "Cannot load bone groups definition file ", "anm/bonegroups.xml"))
        return false;
    // The sound sets' definitions; the game starts whether they load or not.
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (sounds)
        sounds->LoadSoundsetDefinitions(qlr::CStr("sounds/soundsetdef.xml"));
    // The grass material module, before the materials it prepares grass
    // for are read; inserted, it is the current one.
    if (qlr::Module* grass = qlr::MakeModule(qlr::MODULE_GRASSMATERIALMANAGER))
        if (!m_engine->InsertModule(grass))
            grass->Release();
    // The material sources, on the engine's material system; then the sound
    // shaders and the sound environments, read into the sound system (their
    // files must be there without one too).
    m_materialSources = new qlr::MaterialSourceCollection(
        qlr::MaterialSystem::SafeCast(m_engine->GetMaterialSystem()), script);
    if (!Require(result, m_materialSources->LoadMaterialsFromScript(qlr::CStr("materials/materials.h"), true),
                 "Cannot load materials file ", "materials/materials.h") ||
        !Require(result, LoadSoundShaders(sounds, fs, "sounds/shaders2.h"), "Cannot load sound shaders file ",
                 "sounds/shaders2.h") ||
        !Require(result,
                 sounds ? sounds->LoadEnvironments(qlr::CStr("sounds/xaudio2env.h"))
                        : FileThere(fs, "sounds/xaudio2env.h"),
                 "Cannot load sound environments file ", "sounds/xaudio2env.h"))
        return false;
    // The physics module: the engine hands its physics manager to the worlds
    // it loads.
    auto* physics = new qlr::BulletManager();
    m_engine->InsertModule(physics);
    if (!Require(result, physics->LoadMaterials("physics/materials.xml"),
                 "Cannot load physics materials definition file ", "physics/materials.xml") ||
        !Require(result, physics->LoadRagdolls("physics/ragdolls.h"),
                 "Cannot load physics ragdolls definition file ", "physics/ragdolls.h"))
        return false;
    // The weather module, current once inserted; then the game's world
    // manager (the worlds the game makes, with their post-process effects),
    // which reads the sky presets now that the materials they name exist.
    m_engine->InsertModule(new qlr::WeatherManager());
    auto* worlds = new GameWorldManager();
    m_engine->InsertModule(worlds);
    worlds->SetCurrent();
    qlr::EntityData* templates = m_entityManager->LoadEntityData(qlr::CStr("scripts/templates.ent"),
                                                                 qlr::EntityManager::MODE_RUNTIME, nullptr);
    if (!templates) {
        result.Set(false, "Cannot load entity templates file scripts/templates.ent");
        return false;
    }
    // The manager keeps the templates.
    if (!m_entityManager->SetEntityTemplates(templates))
        templates->Release();
    m_engine->InsertModule(this);
    m_inserted = true;
    qlr::Variable* main = script->CallFunction("main", commandLine ? commandLine : "");
    if (!main || main->value.i != 0) {
        result.Set(false, "");
        return false;
    }
    if (m_tables)
        m_tables->PreloadFonts();
    return true;
}

bool CQuellarAPI::CallScriptFunction(const char* name)
{
    qlr::QuellarScriptContext* script = m_engine ? m_engine->GetScriptContext() : nullptr;
    if (!name || !script)
        return false;
    qlr::Variable* result = script->CallFunction(name);
    if (!result) {
        GetAssertContext().SetLocation("src/ZeveDed/Core/QuellarAPI", __LINE__);
        GetAssertContext().Fail("Error while calling script function '%s'", name);
        return false;
    }
    return result->value.i == 1;
}

std::string CQuellarAPI::GetProfileRoot() const
{
    qlr::FileSystem* fs = m_engine ? m_engine->GetFileSystem() : nullptr;
    char root[1024] = {};
    if (!fs || !fs->GetAbsoluteName("$profile:", root, false))
        return {};
    return root;
}

std::vector<std::string> CQuellarAPI::ListProfiles()
{
    const std::string root = GetProfileRoot();
    return root.empty() ? std::vector<std::string>() : ::ListProfiles(root);
}

bool CQuellarAPI::CreateProfile(const std::string& name)
{
    const std::string root = GetProfileRoot();
    return !root.empty() && ::CreateProfile(root, name);
}

bool CQuellarAPI::DeleteProfile(const std::string& name)
{
    // Only a valid name is joined to the root.
    const std::string root = GetProfileRoot();
    if (root.empty() || !IsSafeProfileName(name))
        return false;
    return ::DeleteProfile(root, root + "/" + name);
}

void CQuellarAPI::SwitchProfile(const std::string& name)
{
    if (m_engine && IsSafeProfileName(name))
        ::SelectProfile(m_engine, name);
}

bool CQuellarAPI::StartScriptedInput()
{
    if (!m_scriptedInput.Load(m_options.inputScript)) {
        qlr::LogSeamF(4, "!!! Cannot play the input script %s: %s", m_options.inputScript.c_str(),
                      m_scriptedInput.GetError().c_str());
        return false;
    }
    m_inputSource = std::make_unique<plat::ScriptedInputSource>();
    if (m_engine)
        m_inputSource->AttachWindow(static_cast<plat::Window*>(m_engine->GetWindow()));
    plat::SetInputSource(m_inputSource.get());
    qlr::LogSeamF(0, "Input script %s: %zu events", m_options.inputScript.c_str(),
                  m_scriptedInput.GetEvents().size());
    return true;
}

void CQuellarAPI::StopScriptedInput()
{
    if (!m_inputSource)
        return;
    if (plat::GetInputSource() == m_inputSource.get())
        plat::SetInputSource(nullptr);
    m_inputSource.reset();
}

bool CQuellarAPI::RunStartupSequence()
{
    qlr::FileSystem* fs = m_engine ? m_engine->GetFileSystem() : nullptr;
    m_options = ParseStartupParams(GetParams(), [fs](const std::string& name, std::string& relative) {
        char buffer[1024];
        if (!fs || !qlr::FileSystem::IsAbsoluteFileName(name.c_str()) ||
            !fs->GetRelativeName(name.c_str(), buffer))
            return false;
        relative = buffer;
        return true;
    });
    if (m_options.noWaitResources && qlr::g_pResources)
        qlr::g_pResources->WaitForTextures(false);
    // A run that keeps step with its AI's threads gets every object it asks
    // for by the next frame, whatever else keeps the machine busy.
    if (m_options.aiSync && m_headless && qlr::g_pResources)
        qlr::g_pResources->SetApplyEveryLoad(true);
    if (!m_options.inputScript.empty() && !StartScriptedInput())
        return false;
    Framework* framework = GetFramework();
    if (!framework)
        return false;
    if (m_options.networkMode != 1) {
        framework->m_networkPort = m_options.networkPort;
        framework->m_networkStart = true;
    }
    framework->m_menuStart = m_options.menuStart;
    GetStepTimes().Begin();
    if (!framework->Init())
        return false;
    GetStepTimes().End("Framework::Init");
    GetStepTimes().Begin();
    if (!framework->InitGameScripts())
        return false;
    GetStepTimes().End("CreateGame");
    // The AI's threads keep step with its updates only where nobody plays.
    // So does the sounds' update pass: it measures the engine's frames
    // instead of the wall clock, so that a sound out of hearing plays on and
    // ends after the same frames in every run.
    if (m_options.aiSync) {
        if (!m_headless) {
            qlr::LogSeamF(3, "!!! Start parameter aisync is for headless runs only");
        } else {
            if (AIManager* ai = GetAIManager())
                ai->SetUpdateSync(true);
            if (auto* sounds = dynamic_cast<qlr::XAudio2System*>(qlr::XSoundSystem::GetCurrent()))
                sounds->SetClock(&EngineFrameClock, kEngineFrameClockRate);
        }
    }
    // Without "nosplash" and a world the start splash screens come first;
    // the state machine starts the game after them.
    UIManager* ui = GetUIManager();
    if (!m_options.noSplash && m_options.worldName.empty() && ui && ui->InitStartGameSplashScreens()) {
        SetState(STATE_SPLASH);
        return true;
    }
    FadeInFromBlack(GetSessionFrame());
    SetState(STATE_RUNNING);
    StartGame();
    return true;
}

void CQuellarAPI::StartGame()
{
    CGameManager* manager = GetGameManager();
    SessionFrame* game = GetSessionFrame();
    if (!manager)
        return;
    qlr::FileSystem* fs = m_engine ? m_engine->GetFileSystem() : nullptr;
    char profileRoot[1024] = {};
    qlr::TiXmlElement* settings = m_engine && m_engine->GetSettings() ? m_engine->GetSettings()->RootElement() : nullptr;
    if (fs && fs->GetAbsoluteName("$profile:", profileRoot, false)) {
        const std::string profile = SelectStartProfile(profileRoot, settings);
        SelectProfile(m_engine, profile);
        manager->RequestProfile(profile);
    }
    manager->ApplyProfileChange(false);
    // The document keeps the name (saved with the settings); nothing else
    // reads it at start, so the engine's modules are not told again.
    SetSettingsProfile(settings, manager->GetProfile());
    if (!m_options.worldName.empty())
        manager->LoadProfileData();
    if (!m_options.campaignName.empty())
        manager->SetCampaign(m_options.campaignName.c_str());
    if (m_options.autoExit)
        manager->ArmAutoExit();
    if (!m_options.worldName.empty())
        manager->SetWorld(m_options.worldName.c_str());
    Framework* framework = GetFramework();
    if (framework && framework->m_menuStart) {
        manager->EnterMainMenu(true);
        return;
    }
    switch (m_options.networkMode) {
    case 2:
        manager->SetWorld(m_options.worldName.c_str());
        manager->HostGame();
        return;
    case 3:
        manager->JoinGame();
        return;
    default:
        break;
    }
    UIManager* ui = GetUIManager();
    if (!m_options.menuStart && game) {
        game->RequestWorld(m_options.worldName.c_str(), true);
        // An island's world waits for a key after its loading, unless the
        // start asked not to wait ("nowaitres").
        if (manager->IsIslandWorld(m_options.worldName.c_str()) && ui && !m_options.noWaitResources)
            ui->SetLoadingScreenWaitForKey(true);
    }
    if (ui)
        ui->SetMainMenuInGame(true);
    if (m_options.loadName.empty())
        manager->NewGame();
    else
        manager->LoadGame(m_options.loadName.c_str());
}

bool CQuellarAPI::IsActive() const
{
    // Headless, the application always counts as focused.
    return m_engine != nullptr;
}

bool CQuellarAPI::IsQuitRequested() const
{
    return m_quitRequested || (m_engine && m_engine->IsQuitRequested());
}

void CQuellarAPI::CancelQuit()
{
    if (m_engine)
        m_engine->CancelQuit();
    m_quitRequested = false;
    m_quitOnFailure = false;
}

void CQuellarAPI::RunMainLoop()
{
    for (;;) {
        // The scripted keys of this frame reach the window before its
        // messages are handled.
        if (m_inputSource && m_engine)
            m_scriptedInput.Advance(static_cast<float>(m_engine->GetTimeSlice() * 0.001), *m_inputSource);
        if (m_engine)
            m_engine->PumpMessages();
        if (g_quitSignals == 1)
            RequestQuit();
        else if (g_quitSignals > 1) {
            g_quitSignals = 1;
            if (CGameManager* manager = GetGameManager())
                manager->ExitGame();
            else
                RequestQuit();
        }
        if (!IsActive()) {
            qlr::CThread::Sleep(5);
            continue;
        }
        if (IsQuitRequested()) {
            SessionFrame* game = GetSessionFrame();
            // A quit during a mission is refused (the game ends it through
            // its own exit); the main menu would ask (the front end is not
            // built, so none is open); otherwise the loop ends.
            const QuitAction action = DecideQuit(game != nullptr, game && game->IsWorldActive(), false);
            if (action == QuitAction::End) {
                m_runFailed = m_quitOnFailure;
                break;
            }
            CancelQuit();
            continue;
        }
        UpdateStateMachine();
        RenderFrame();
    }
}

void CQuellarAPI::UpdateStateMachine()
{
    if (!m_engine)
        return;
    if (m_engine->IsPaused()) {
        if (GetSessionFrame())
            m_engine->Input(0xFFFFFFFFu);
        UpdateSoundListeners();
        return;
    }
    const double slice = m_engine->GetTimeSlice();
    UIManager* ui = GetUIManager();
    switch (m_state) {
    case STATE_RUNNING:
        UpdateRunningGame();
        break;
    case STATE_BEGINLOADING:
        if (ui)
            ui->BeginLoadingAnimation();
        SetState(STATE_LOADING);
        break;
    case STATE_LOADING:
        if (qlr::g_pResources && qlr::g_pResources->GetNumRecentLoadingTextures() != 0) {
            if (ui)
                ui->UpdateLoadingAnimation(static_cast<float>(slice * 0.1));
        } else {
            if (ui)
                ui->EndLoadingAnimation();
            if (ui && ui->LoadingScreenWaitsForKey()) {
                SetState(STATE_PRESSKEY);
                break;
            }
            // Nothing to wait for: the loading screen goes and the game
            // fades in from black.
            if (ui && ui->IsLoadingScreenReady()) {
                ui->HideLoadingScreen();
                FadeInFromBlack(GetSessionFrame());
            }
            SetState(STATE_RUNNING);
        }
        break;
    case STATE_PRESSKEY:
    case STATE_RELEASEKEY: {
        m_engine->Input(0xFFFFFFFFu);
        EngineInput input(dynamic_cast<qlr::InputDevice*>(m_engine->GetInputDevice()));
        CGameManager* manager = GetGameManager();
        const int next = StepPressKeyState(m_state, input, manager && manager->HasProfileChange());
        if (next != m_state) {
            if (next == STATE_RUNNING) {
                // The loading screen goes; the game fades in from black.
                if (ui) {
                    ui->HideLoadingScreen();
                    ui->SetLoadingScreenWaitForKey(false);
                }
                FadeInFromBlack(GetSessionFrame());
            }
            SetState(next);
        }
        break;
    }
    case STATE_SPLASH:
    case STATE_QUITSPLASH:
        m_engine->Input(0xFFFFFFFFu);
        UpdateSplashes(static_cast<float>(slice * 0.001));
        break;
    default:
        break;
    }
}

bool CQuellarAPI::IsAnyInputPressed()
{
    if (!m_engine)
        return false;
    EngineInput input(dynamic_cast<qlr::InputDevice*>(m_engine->GetInputDevice()));
    return ::IsAnyInputPressed(input, false, nullptr);
}

SplashScreens* CQuellarAPI::GetSplashScreens()
{
    if (!m_splashScreens)
        m_splashScreens = new SplashScreens(
            m_engine ? dynamic_cast<qlr::IWidgetManager*>(m_engine->GetWidgetManager()) : nullptr);
    return m_splashScreens;
}

LoadingAnimation* CQuellarAPI::GetLoadingAnimation()
{
    if (!m_loadingAnimation)
        m_loadingAnimation = new LoadingAnimation(
            m_engine ? dynamic_cast<qlr::IWidgetManager*>(m_engine->GetWidgetManager()) : nullptr);
    return m_loadingAnimation;
}

bool CQuellarAPI::InitStartGameSplashScreens()
{
    SplashScreens* splashes = GetSplashScreens();
    splashes->Clear();
    CallScriptFunction("InitStartGameSplashScreens");
    if (splashes->GetCount() == 0 || !splashes->ShowNextSplash(0))
        return false;
    SetState(STATE_SPLASH);
    if (UIManager* ui = GetUIManager())
        ui->SetFade(splashes->GetOverlay());
    return true;
}

bool CQuellarAPI::InitQuitGameSplashScreens(bool argument)
{
    if (m_quitSplashesDone)
        return false;
    SplashScreens* splashes = GetSplashScreens();
    splashes->Clear();
    CallScriptFunction("InitQuitGameSplashScreens");
    if (splashes->GetCount() == 0 || !splashes->ShowNextSplash(0))
        return false;
    SetState(STATE_QUITSPLASH);
    if (UIManager* ui = GetUIManager())
        ui->SetFade(splashes->GetOverlay());
    m_quitSplashArgument = argument;
    return true;
}

int CQuellarAPI::GetSplashPointer() const
{
    return m_state == STATE_QUITSPLASH && m_splashScreens && m_splashScreens->IsLastShown() ? 0 : 18;
}

void CQuellarAPI::UpdateSplashes(float seconds)
{
    SplashScreens* splashes = GetSplashScreens();
    EngineInput input(m_engine ? dynamic_cast<qlr::InputDevice*>(m_engine->GetInputDevice()) : nullptr);
    int key = 0;
    const bool pressed = m_engine && ::IsAnyInputPressed(input, false, &key);
    CGameManager* manager = GetGameManager();
    // A profile change ends the quit splashes at once.
    const bool ended = m_state == STATE_QUITSPLASH && manager && manager->HasProfileChange();
    const bool done = ended ? (splashes->Clear(), true) : splashes->Update(seconds, pressed, key == 1);
    UIManager* ui = GetUIManager();
    if (ui)
        ui->SetFade(splashes->GetOverlay());
    if (splashes->ExitRequested()) {
        splashes->ClearExitRequest();
        splashes->Clear();
        SetState(STATE_RUNNING);
        if (manager)
            manager->ExitGame();
        return;
    }
    if (!done)
        return;
    if (m_state == STATE_SPLASH) {
        SetLoadingText("");
        if (ui) {
            ui->ShowLoadingScreen(32);
            ui->SetFade(1.0f);
        }
        if (SessionFrame* game = GetSessionFrame())
            game->FadeIn(200.0f);
        SetState(STATE_RUNNING);
        StartGame();
    } else {
        SetState(STATE_RUNNING);
        m_quitSplashesDone = true;
        m_quitSplashArgument = false;
        if (manager)
            manager->ExitGame();
        else
            RequestQuit();
    }
}

void CQuellarAPI::BeginLoadingAnimation()
{
    if (m_engine)
        m_engine->BeginLoad();
    GetLoadingAnimation()->Begin();
}

void CQuellarAPI::EndLoadingAnimation()
{
    if (m_engine)
        m_engine->EndLoad();
    GetLoadingAnimation()->End();
}

void CQuellarAPI::UpdateLoadingAnimation(float step)
{
    GetLoadingAnimation()->Update(step);
    if (SessionFrame* game = GetSessionFrame())
        game->AdvanceLoadingStep(step);
}

void CQuellarAPI::SetLoadingText(const char* text)
{
    GetLoadingAnimation()->SetText(text);
}

void CQuellarAPI::RenderScreenOnly()
{
    if (!m_engine || m_headless)
        return;
    const qlr::Renderer* renderer = m_engine->GetRender();
    m_engine->RenderFrame(renderer && renderer->IsInScene());
}

void CQuellarAPI::UpdateRunningGame()
{
    if (!m_engine)
        return;
    CGameManager* manager = GetGameManager();
    SessionFrame* game = GetSessionFrame();
    if (manager && !manager->HasFlagChange())
        manager->ApplyProfileChange(true);
    m_engine->Input(0xFFFFFFFFu);
    if (game && game->HasActionWorld())
        game->MakeActionWorldCurrent();
    if (manager && manager->HasFlagChange()) {
        if (!manager->ApplyFlagChanges())
            RequestQuitOnFailure();
        return;
    }
    if (Framework* framework = GetFramework())
        framework->Update();
    const double slice = m_engine->GetTimeSlice() * 0.001;
    if (game) {
        if (!game->m_started) {
            game->m_started = true;
            return;
        }
        if (game->HasWorldRequest()) {
            if (!game->ProcessWorldRequest())
                RequestQuitOnFailure();
            return;
        }
        game->UpdateFrame(slice, m_engine->GetTime());
        // The frame may have ended the game: ask again.
        game = GetSessionFrame();
        qlr::Instance* script = game ? game->GetScript() : nullptr;
        if (script && manager && manager->IsScriptUpdateEnabled())
            script->CallMethod("OnUpdate", static_cast<double>(game->GetTimeSlice()));
        if (qlr::QuellarScriptContext* script = m_engine->GetScriptContext())
            script->CallFunction("UpdateMaterialVariables", slice);
    }
    UpdateSoundListeners();
    if (AIManager* ai = GetAIManager())
        ai->Update();
}

qlr::ListenerParameters CQuellarAPI::ListenerOf(const qlr::BaseWorld& world)
{
    qlr::ListenerParameters listener;
    const qlr::Matrix43& camera = world.GetCamera(world.GetListenerCamera()).m_Camera;
    listener.position = camera.m[3];
    // The camera's heading, elevation and roll turned back into a rotation:
    // its first row faces ahead, its third points up.
    const qlr::Vector3 angles = camera.GetAngles();
    const qlr::Matrix33 turn = qlr::Matrix33::FromAngles(angles.z, -angles.y, angles.x, 1.0f);
    listener.front = turn[0];
    listener.top = turn[2];
    return listener;
}

void CQuellarAPI::UpdateSoundListeners()
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds)
        return;
    if (const SessionFrame* game = GetSessionFrame()) {
        qlr::BaseWorld* const worlds[3] = {game->GetGameWorld(), game->GetBridgeWorld(), game->GetMenuWorld()};
        for (qlr::uint scene = 0; scene < 3; ++scene) {
            qlr::BaseWorld* world = worlds[scene];
            if (!world)
                continue;
            qlr::BaseWorld* previous = qlr::BaseWorld::Current();
            world->SetCurrent();
            sounds->SetListener(scene, ListenerOf(*world));
            qlr::BaseWorld::MakeCurrent(previous);
        }
    }
    for (qlr::uint scene = 0; scene < 5; ++scene)
        sounds->UpdateSounds(scene);
}

void CQuellarAPI::OnActivate(bool active)
{
    SessionFrame* game = GetSessionFrame();
    if (active && game) {
        // A playing cutscene is resumed by the game manager itself; a
        // mission under the open main menu stays as it is.
        if (game->IsCutsceneRunning())
            return;
        UIManager* ui = GetUIManager();
        if (game->IsWorldActive() && ui && ui->IsMainMenuOpen())
            return;
    }
    if (MusicPlayer* music = GetMusicPlayer())
        active ? music->Resume() : music->Pause();
    if (game)
        game->PauseCutscenes(!active);
    SetVolumeFactor(0, active ? 1.0f : 0.0f);
}

void CQuellarAPI::SetVolumeFactor(int index, float value)
{
    if (index < 0 || index >= 2)
        return;
    m_volumeFactors[index] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    if (m_soundScenes)
        m_soundScenes->SetVolume(m_volumeFactors[0] * m_volumeFactors[1]);
}

void CQuellarAPI::OnResize(qlr::uint width, qlr::uint height, bool)
{
    m_screenWidth = static_cast<int>(width);
    m_screenHeight = static_cast<int>(height);
    if (SessionFrame* game = GetSessionFrame())
        game->OnResize(width, height);
}

void CQuellarAPI::RenderFrame()
{
    if (!m_engine)
        return;
    ++m_frames;
    // Each frame is a material-system frame: the frame state (view, depth
    // bias, the render states of the frame's type) is set once at its start,
    // and every material class hears its start and its end.
    qlr::MaterialSystem* materials = qlr::MaterialSystem::SafeCast(m_engine->GetMaterialSystem());
    if (materials)
        materials->BeginFrame(qlr::Matrix43(true), qlr::RENDER_NORMAL);
    // The previous frame is presented and the engine's frame runs inside a
    // scene, so that the frame's draws reach the device (the headless one
    // records them); a device that is lost or not ready skips the frame.
    qlr::Renderer* renderer = m_engine->GetRender();
    if (!renderer) {
        m_engine->UpdateFrame(true);
    } else {
        renderer->Present();
        if (renderer->BeginScene() == 0) {
            m_engine->UpdateFrame(true);
            renderer->EndScene();
        }
    }
    m_engine->UpdateServices();
    if (materials)
        materials->EndFrame();
}

void CQuellarAPI::RenderLoadingFrame()
{
    if (KeepsFramesInStep())
        return;
    RenderFrame();
}

void CQuellarAPI::Shutdown()
{
    StopScriptedInput();
    if (m_inserted && m_engine) {
        m_engine->RemoveModule(this);
        m_inserted = false;
    }
    // The tables hold fonts and materials of the engine's systems.
    if (m_tables) {
        m_tables->ReleasePreloadedFonts();
        m_tables->FreeMaterialTables();
    }
    if (m_animations && g_scriptAnimHandler)
        m_animations->RemoveActionHandler(g_scriptAnimHandler);
    delete m_splashScreens;
    m_splashScreens = nullptr;
    delete m_loadingAnimation;
    m_loadingAnimation = nullptr;
    // The sources hold materials of the engine's material system.
    delete m_materialSources;
    m_materialSources = nullptr;
    if (m_engine) {
        m_engine->Destroy();
        m_engine = nullptr;
    }
    m_animations = nullptr;
    m_entityManager = nullptr;
    delete g_scriptAnimHandler;
    g_scriptAnimHandler = nullptr;
}

void NoteQuitSignal()
{
    g_quitSignals = g_quitSignals + 1;
}

int RunApplication(const char* commandLine, const char* root, bool headless)
{
    qlr::Timer::Init();
    // A fault writes its crash report and ends the process by its signal:
    // never with the exit code of a normal end.
    qlr::InstallCrashHandler();
    InitResult result;
    result.Clear();
    int exitCode = 0;
    GetAssertContext().SetDialog(EngineAssertDialog);
    if (headless)
        plat::SetDialogHook(HeadlessDialog, nullptr);
    const uint64_t startTicks = qlr::Timer::GetTicks();
    StartupShaders startup;
    auto* api = new CQuellarAPI();
    SetBusyJobHost(&g_busyHost);
    StepTimes& times = GetStepTimes();
    if (!api->CheckCPU(result)) {
        PrintError(result.Message());
        exitCode = -1;
    } else {
        if (headless)
            plat::SetHeadless(true);
        times.Begin();
        if (!api->CreateEngine(commandLine, nullptr, "Varnhold", false)) {
            exitCode = -1;
        } else {
            times.End("CreateEngine");
            qlr::WinEngine* engine = api->GetWinEngine();
            engine->SetOutputStream(&g_stdout);
            qlr::SetLogSeamSink(GameSeamSink, nullptr);
            // The settings may force only the splash skip.
            if (GameModeForcesNoSplash(engine->GetSettingsElement(qlr::CStr("gamemode"))))
                engine->AppendParam(qlr::CStr("nosplash"), qlr::CStr(""));
            times.Begin();
            api->InitEngine(result, commandLine, root, headless);
            if (!result.ok) {
                ReportError(result.Message());
                exitCode = -1;
            } else {
                times.End("InitEngine");
                engine->SetRuntimeMode(true);
                if (engine->GetScriptContext())
                    engine->GetScriptContext()->SetNoCrashMode(true);
                times.Begin();
                CreateFramework(engine);
                times.End("CreateFramework");
                times.Begin();
                const bool run = api->RunStartupSequence();
                if (run) {
                    times.End("RunStartupSequence");
                    LogEngineModules(engine);
                    startup = NoteStartupShaders(engine, startTicks);
                    api->RunMainLoop();
                    // A run that a failed step ended (a world that does not
                    // load, a session that cannot start) is no success.
                    if (api->HasRunFailed())
                        exitCode = 1;
                    if (SessionFrame* game = GetSessionFrame()) {
                        game->DestroyWorld();
                        game->ClearSessionState();
                        game->ResetSession();
                    }
                } else {
                    // A failed framework or game script set-up ends the
                    // program as a failed start.
                    exitCode = -1;
                }
            }
        }
    }
    // Teardown.
    for (const auto& [label, ms] : times.Steps())
        qlr::LogF(0, "step %s: %.1f ms", label.c_str(), ms);
    if (SessionFrame* game = GetSessionFrame(); game && exitCode == 0) {
        qlr::LogF(0, "world %s, %u frames, %u busy jobs", game->GetActionWorldName(), game->GetFrameCount(),
                  GetBusyJobCount());
        qlr::LogF(0, "session frame: mean %.3f ms, slowest %.3f ms", game->GetMeanFrameMs(),
                  game->GetSlowestFrameMs());
        if (const AIManager* ai = GetAIManager())
            ai->LogRunReport();
        LogMaterialFrames(api->GetWinEngine());
        LogShaders(api->GetWinEngine(), startup);
    }
    ShutdownFramework();
    if (api->GetWinEngine())
        api->Shutdown();
    qlr::SetLogSeamSink(nullptr, nullptr);
    // What went wrong, the shutdown's reports included, as the last lines.
    GetErrorSummary().Print(stdout);
    GetErrorSummary().Clear();
    SetBusyJobHost(nullptr);
    delete api;
    GetAssertContext().SetDialog(nullptr);
    if (headless)
        plat::SetDialogHook(nullptr, nullptr);
    return exitCode;
}
