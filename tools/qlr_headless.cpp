// Starts the engine the way the game does, through CreateWinEngine and both
// Create steps, without a display: a settings file in a temporary profile
// folder, the engine's file system with the game data folder mounted (the
// first argument, else the repository's data/), a headless window, the
// renderer on the headless gfx9 device, the engine's script context, the
// stand-in modules for the rest; loads "scripts/main.c" with the link check,
// runs its "Start" and, every frame of a few hundred, its "Frame"; loads
// "scripts/world.c" and creates a world (without spatial structure) whose
// entities come from its script classes, renders the world every frame
// (its world entity counts the frames), deletes one entity from the script,
// unloads the world and checks that every entity was freed exactly once;
// inserts the animation system with a "script" action handler, reads the
// four animation start-up files of data/anm, loads "anm/crew.aset" in the
// background and prints each anim-ID's frame count; loads the lip-sync
// definition "sounds/hello.anno" in the background and reads the camera
// animation "anm/flyby.xml", printing their channels, time length and
// frame count; a settings change,
// shutdown. Prints the console log, the device's calls of
// the last frame, the error log and the saved settings, and exits 0 when
// every step worked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "common/qlr_memorybuffer.h"
#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "standins/qlr_shellstandins.h"
#include "standins/qlr_standins.h"
#include "shell/qlr_winengine.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_device.h"
#include "plat_shell.h"
#include "scriptapi/qlr_quellarscript.h"
#include "files/qlr_filesystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animset.h"
#include "models/qlr_cutscene.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_plainworld.h"

using namespace qlr;

namespace {

constexpr int FRAMES = 300;

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
            text.append(block, n);
        std::fclose(file);
    }
    return text;
}

int Fail(const char* step)
{
    std::fprintf(stderr, "qlr_headless: %s failed\n", step);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* data = argc > 1 ? argv[1] : QLR_GAME_DATA_DIR;
    plat::SetHeadless(true);
    char pattern[] = "/tmp/qlr_headless_XXXXXX";
    const char* profile = mkdtemp(pattern);
    if (!profile)
        return Fail("making the profile folder");
    const std::string settingsPath = std::string(profile) + "/vhsettings.xml";
    if (FILE* file = std::fopen(settingsPath.c_str(), "w")) {
        std::fputs("<config version=\"1.0\">\n"
                   "  <video screenwidth=\"1280\" screenheight=\"720\" vsync=\"1\" gamma=\"40\"/>\n"
                   "  <gamemode start=\"menu\"/>\n"
                   "</config>\n",
                   file);
        std::fclose(file);
    }

    int result = 0;
    std::string frameCalls;
    MemoryBuffer consoleBuffer;
    CMemoryOutputStream console(&consoleBuffer);
    {
        WinEngine* engine = CreateWinEngine(CStr("Quellar headless"),
                                            CStr("-alwaysupdate -nosound -password secret"), nullptr, false);
        if (!engine)
            return Fail("CreateWinEngine");
        engine->SetOutputStream(&console);
        if (engine->Create(nullptr, CStr("vhsettings.xml"), CStr(profile)) != 1)
            result = Fail("Create (settings)");
        else if (engine->Create(0, 1280, 720, true) != 1)
            result = Fail("Create (video)");
        else {
            // The modules the shell created, in order.
            LogF(0, "shell modules: %s", GetShellModuleLog());
            engine->InsertModule(new StandInWidgetManager());
            engine->AppendParam(CStr("start"), engine->GetSettingsElement(CStr("gamemode"))->Attribute("start", ""));
            engine->SetRuntimeMode(true);
            LogF(0, "start parameter: %s", engine->GetParam(CStr("start")));
            QuellarScriptContext* script = engine->GetScriptContext();
            FileSystem* fs = engine->GetFileSystem();
            // The renderer writes its shader cache into the first mount that
            // has a "shadercache" folder: the temporary profile folder, so
            // that the run leaves the data folder as it found it.
            const std::string cache = std::string(profile) + "/shadercache";
            if (!script || !fs || !fs->Add(data, 1, "data", 0))
                result = Fail("mounting the data folder");
            else if (mkdir(cache.c_str(), 0700) != 0 || !fs->Add(profile, 1, "cache", 1))
                result = Fail("mounting the shader cache");
            else if (!script->LoadScript("scripts/main.c", true))
                result = Fail("loading scripts/main.c");
            else if (!script->GetFunction("Start") || !script->GetFunction("Frame"))
                result = Fail("finding Start and Frame");
            else
                script->CallFunction("Start");
            // The animation system with the game's "script" handler, its four
            // start-up files, and a set read in the background.
            AnimationSystem* animations = nullptr;
            static ScriptAnimHandler* scriptHandler = nullptr;
            Animset* crew = nullptr;
            LipsyncDef* lips = nullptr;
            if (result == 0) {
                animations = new AnimationSystem();
                scriptHandler = new ScriptAnimHandler(script, "script");
                if (!engine->InsertModule(animations) || engine->GetAnimationSystem() != animations ||
                    g_pAnimationSystem != animations)
                    result = Fail("inserting the animation system");
                animations->AddActionHandler(scriptHandler);
                if (!animations->LoadAnimsetDefinitions("anm/animsetdef.xml") ||
                    !animations->LoadPivots("anm/pivots.xml") || !animations->LoadSkeletons("anm/skeletons.xml") ||
                    !animations->LoadBoneGroups("anm/bonegroups.xml"))
                    result = Fail("reading the animation files");
                LogF(0, "animation system: %u bones, %u skeletons, %u set definitions, %u bone groups",
                     animations->GetNumBones(), animations->GetNumSkeletons(),
                     animations->GetAnimsetDefs().Count(), animations->GetBoneGroups().Count());
                crew = Animset::SafeCast(g_pResources ? g_pResources->GetVObject("anm/crew.aset", VOBJ_ASYNC)
                                                      : nullptr);
                if (!crew)
                    result = Fail("requesting anm/crew.aset");
                lips = LipsyncDef::SafeCast(g_pResources ? g_pResources->GetVObject("sounds/hello.anno", VOBJ_ASYNC)
                                                         : nullptr);
                if (!lips)
                    result = Fail("requesting sounds/hello.anno");
                if (Animation* flyby = CreateAnimationFromXML("anm/flyby.xml")) {
                    LogF(0, "camera animation %s: %u frames, %u channels", flyby->GetName().cstr(),
                         flyby->GetNumFrames(), flyby->GetNumChannels());
                    if (flyby->GetNumFrames() != 7)
                        result = Fail("the camera animation's frames");
                    flyby->Release(true);
                } else {
                    result = Fail("reading anm/flyby.xml");
                }
            }
            PlainWorld* world = nullptr;
            Pipeline pipeline;
            uint instancesBefore = 0;
            if (result == 0 && !script->LoadScript("scripts/world.c", true)) {
                result = Fail("loading scripts/world.c");
            } else if (result == 0) {
                world = new PlainWorld();
                world->SetName("worlds/headless.ent");
                world->SetCurrent();
                BaseWorld::SetRenderer(engine->GetRender());
                instancesBefore = script->GetStats()->instances;
                script->CallFunction("CreateEntities");
                if (Entity* worldEntity = world->GetWorldEntity())
                    worldEntity->SetEventMask(EV_WORLDPROCESS);
                else
                    result = Fail("the world entity");
            }
            for (int frame = 0; frame < FRAMES; ++frame) {
                engine->PumpMessages();
                engine->Input(7);
                engine->UpdateFrame(false);
                if (result == 0)
                    script->CallFunction("Frame");
                if (world) {
                    world->UpdateTimer(1.0 / 60.0, frame / 60.0);
                    if (!world->Render(&pipeline, 0))
                        result = Fail("rendering the world");
                }
                if (frame == FRAMES / 2) {
                    engine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "100");
                    engine->ChangeSettings();
                }
            }
            if (world) {
                const uint entities = world->GetNumEntities();
                script->CallFunction("DeleteOne");
                const uint queued = world->GetNumDeletedEntities();
                world->UnloadEntities();
                const Variable* processed = script->GetVariable("processed");
                const Variable* destroyed = script->GetVariable("destroyed");
                const uint left = script->GetStats()->instances - instancesBefore;
                LogF(0, "world %s: %u entities, %d world-process calls, %u queued by delete, %d crates destroyed, "
                        "%u instances left",
                     world->GetName().cstr(), entities, processed ? processed->value.i : -1, queued,
                     destroyed ? destroyed->value.i : -1, left);
                if (entities != 4 || queued != 1 || !processed || processed->value.i != FRAMES)
                    result = Fail("the world's entities and frames");
                if (!destroyed || destroyed->value.i != 3 || left != 0 || world->GetNumEntities() != 0)
                    result = Fail("freeing each entity once");
                BaseWorld::SetRenderer(nullptr);
                world->Cleanup();
                world->Release();
            }
            if (crew) {
                // Read in the background and applied by the frames' updates.
                AnimsetDef* def = crew->GetAnimsetDef();
                if (!def || crew->IsLoading())
                    result = Fail("loading anm/crew.aset");
                for (uint i = 0; def && i < def->GetDefs().Count(); ++i) {
                    const char* id = def->GetDefs()[i].id;
                    const AnimRef* ref = crew->GetAnimation(CStr(id), 0);
                    const Animation* animation = ref ? ref->GetAnimation() : nullptr;
                    if (!animation || !animation->GetNumFrames())
                        result = Fail("the set's animations");
                    LogF(0, "anim-ID %s: %u frames, %u channels, %d hooks", id,
                         animation ? animation->GetNumFrames() : 0, animation ? animation->GetNumChannels() : 0,
                         ref ? static_cast<int>(ref->GetAnimHooks().Count()) : -1);
                }
                crew->Release(true);
            }
            if (lips) {
                // Read in the background and swapped in by the frames' updates.
                LogF(0, "lip-sync %s: %u channels, time length %u ms", lips->GetName().cstr(), lips->GetNumChannels(),
                     lips->GetTimeLength());
                if (lips->IsLoading() || lips->GetNumChannels() != 3 || lips->GetTimeLength() != 2600)
                    result = Fail("loading sounds/hello.anno");
                lips->Release(true);
            }
            if (animations)
                animations->RemoveActionHandler(scriptHandler);
            delete scriptHandler;
            scriptHandler = nullptr;
            LogF(0, "%u frames, engine time %.1f ms", engine->GetFrameCount(), engine->GetTime());
            Renderer* renderer = engine->GetRender();
            plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
            if (!device) {
                result = Fail("the renderer's device");
            } else {
                LogF(0, "renderer: %s, %ux%u, %u presents", renderer->GetDescription(), renderer->GetSetupWidth(),
                     renderer->GetSetupHeight(), device->GetPresentCount());
                frameCalls = "device calls of the last frame:";
                const plat::gfx9::Counters& last = device->GetLastFrameCounters();
                for (uint32_t c = 0; c < plat::gfx9::CALL_COUNT; ++c)
                    if (last.calls[c])
                        frameCalls += " " + std::string(plat::gfx9::CallName(plat::gfx9::Call(c))) + " " +
                                      std::to_string(last.calls[c]);
                frameCalls += ", " + std::to_string(last.primitives) + " primitives";
                if (!last.calls[uint32_t(plat::gfx9::Call::Present)])
                    result = Fail("presenting the frames");
            }
            LogF(3, "an error-level message goes to error.log");
            if (engine->GetFrameCount() != FRAMES)
                result = Fail("frame count");
            const Variable* frames = result == 0 ? script->GetVariable("frames") : nullptr;
            if (result == 0 && (!frames || frames->value.i != FRAMES))
                result = Fail("the script's frame count");
        }
        engine->SetOutputStream(nullptr);
        engine->Destroy(); // also deletes the engine
    }

    // The console stream holds each message followed by its zero byte.
    std::string text(reinterpret_cast<const char*>(consoleBuffer.GetData()), consoleBuffer.GetSize());
    for (char& c : text)
        if (c == '\0')
            c = '\n';
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\n'))
            out += text[i];
    std::printf("== console ==\n%s", out.c_str());
    if (out.find("fib(20) = 6765") == std::string::npos)
        result = Fail("the script's output");
    std::printf("== device ==\n%s\n", frameCalls.c_str());
    GetErrorLog().Close();
    std::printf("== error.log ==\n%s", ReadFile(std::string(profile) + "/error.log").c_str());
    std::string saved = ReadFile(settingsPath);
    std::printf("== saved settings ==\n%s\n", saved.c_str());
    if (saved.find("gamma=\"100\"") == std::string::npos)
        result = Fail("saving the settings");

    std::system(("rm -rf '" + std::string(profile) + "'").c_str());
    std::printf("qlr_headless: %s\n", result == 0 ? "ok" : "failed");
    return result;
}
