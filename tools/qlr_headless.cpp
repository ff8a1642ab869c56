// Starts the engine the way the game does, through CreateWinEngine and both
// Create steps, without a display: a settings file in a temporary profile
// folder, the engine's file system with the game data folder mounted (the
// first argument, else the repository's data/), a headless window, the
// renderer on the headless gfx9 device, the engine's script context, the
// widget manager (which builds the layout "ui/main.layout" and prints its
// widget count), the stand-in modules for the rest; loads "scripts/main.c"
// with the link check,
// runs its "Start" and, every frame of a few hundred, its "Frame"; loads
// "scripts/world.c" and creates a world (without spatial structure) whose
// entities come from its script classes, renders the world every frame
// (its world entity counts the frames), deletes one entity from the script,
// unloads the world and checks that every entity was freed exactly once;
// then has an entity manager load "scripts/entities.xml" and the world file
// "worlds/harbour.ent", create that world's entities (with the script
// classes its script keys call for) through LoadEntities, run a few frames
// in which the beacon's generated Blink runs, and unload it; inserts the
// animation system with a "script" action handler, reads the four
// animation start-up files of data/anm, loads "anm/crew.aset" in the
// background and prints each anim-ID's frame count; loads the lip-sync
// definition "sounds/hello.anno" in the background and reads the camera
// animation "anm/flyby.xml", printing their channels, time length and
// frame count; reads "materials/materials.h" (with its include) through a
// material source collection; reads the sky presets "worlds/sky.xml"
// through a world manager; reads the sound set definitions
// "sounds/soundsetdef.xml" and the sound shaders of "sounds/shaders2.h"
// (with its include) into the sound system, then plays a generated tone on
// its null output and prints the mixed peak; loads the model "models/buoy.xob" in the
// background and gives an entity an instance of it whose "$remap"
// parameters show another material; loads the quay world
// "worlds/quay.ent" through World::Load and draws it through the world's
// render pass and the default pipeline for a few hundred frames (or the
// count after "-worldframes"), printing the device's counts and checking the
// vertex-lit draws of its props and the screenshot "screen000.tga" of the
// cleared back buffer, then draws its sea through the ocean renderer with
// wakes on it for a few more frames; advances a weather and a wind forecast
// of the weather manager; shows the writer-made skinned model
// "models/crew.xob" on a script entity in a world of its own, plays the
// crew's animations on it (a looping slot, a play-once slot whose hooks
// call the entity's script class and whose ends it hears), draws it for a
// few hundred frames and saves and reloads its instance; a settings change,
// shutdown. Prints the time (on the clock and in processor time) from the
// program's start to the end of its first frame, the console log, the
// device's calls of the last frame, the error log and the saved settings,
// and exits 0 when every step worked.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_modulemakers.h"
#include "core/qlr_serialize.h"
#include "core/qlr_shellmodulelog.h"
#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "shell/qlr_winengine.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_device.h"
#include "qlr_headless_net.h"
#include "plat_shell.h"
#include "scriptapi/qlr_quellarscript.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_filestream.h"
#include "files/qlr_vfile.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animset.h"
#include "models/qlr_cutscene.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "particles/qlr_clothsimulator.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesystem.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "environment/qlr_oceanrenderer.h"
#include "environment/qlr_skycatalog.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skydomestars.h"
#include "support/stars_writer.h"
#include "environment/qlr_weathermanager.h"
#include "world/qlr_waterdecaldesc.h"
#include "terrain/qlr_terrainshadowmap.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "files/qlr_utf8.h"
#include "plat_input.h"
#include "plat_window.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "world/qlr_entity.h"
#include "world/qlr_world.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "core/qlr_services.h"
#include "world/qlr_light.h"
#include "world/qlr_worldevents.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_occlusionquery.h"
#include "particles/qlr_sprite.h"
#include "materials/qlr_matfilmgrain.h"
#include "materials/qlr_matrain.h"
#include "world/qlr_tracecontact.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "sound/qlr_isoundsystem.h"
#include "plat_audio_output.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_soundcheck.h"
#include "plat_gfx9_record.h"

using namespace qlr;

namespace {

constexpr int FRAMES = 300;

using Clock = std::chrono::steady_clock;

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

constexpr int HARBOUR_FRAMES = 5;

// The harbour world from its entity file: definitions, run-time entity
// data, the world's entities created through the manager, a few frames in
// which the beacon blinks, unloading.
// One pipeline frame of the world: the world's render pass opens, files,
// draws and closes it. A world that refuses to render still shows an empty
// frame. False when the world refused.
bool RenderFrame(BaseWorld* world, DefaultPipeline* pipeline)
{
    if (world->Render(pipeline, 0))
        return true;
    pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
    pipeline->Render();
    pipeline->EndFrame();
    return false;
}

int RunHarbour(QuellarScriptContext* script, DefaultPipeline* pipeline)
{
    auto* manager = new EntityManager();
    manager->SetCurrent();
    int result = 0;
    EntityData* data = nullptr;
    if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")))
        result = Fail("loading scripts/entities.xml");
    else if (!(data = manager->LoadEntityData(CStr("worlds/harbour.ent"), EntityManager::MODE_RUNTIME, nullptr)))
        result = Fail("loading worlds/harbour.ent");
    if (result == 0) {
        auto* world = new World();
        world->Create(CStr("worlds/harbour.ent"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256),
                      0xFFFFFF, nullptr, 0, false);
        world->SetName("worlds/harbour.ent");
        world->SetCurrent();
        world->SetScriptModule(script->CreateModule("harbour", nullptr, 1 << 16));
        const uint instancesBefore = script->GetStats()->instances;
        manager->LoadEntities(world, *data);
        ScriptModule* module = world->GetScriptModule();
        const Variable* beaconGlobal = module ? module->GetVariable("beacon1") : nullptr;
        auto* beacon = beaconGlobal ? static_cast<Entity*>(beaconGlobal->value.p) : nullptr;
        const Variable* crateGlobal = module ? module->GetVariable("crate2") : nullptr;
        auto* crate = crateGlobal ? static_cast<Entity*>(crateGlobal->value.p) : nullptr;
        if (!beacon || !crate || !module->GetVariable("harbourLoaded")) {
            result = Fail("the harbour's entities and globals");
        } else {
            for (int frame = 0; frame < HARBOUR_FRAMES; ++frame) {
                world->UpdateTimer(1.0 / 60.0, frame / 60.0);
                beacon->CallMethod("Blink");
                if (!RenderFrame(world, pipeline))
                    result = Fail("rendering the harbour");
            }
            const int flashes = beacon->GetIVariable("flashes") ? beacon->GetIVariable("flashes")->GetInt() : -1;
            const int weight = crate->GetIVariable("weight") ? crate->GetIVariable("weight")->GetInt() : -1;
            LogF(0, "harbour %s: %u entities from %u sources, beacon1 is a %s and flashed %d times in %d frames, "
                    "crate2 weighs %d",
                 world->GetName().cstr(), world->GetNumEntities(), data->GetNumEntities(), beacon->GetClass()->GetName(),
                 flashes, HARBOUR_FRAMES, weight);
            if (world->GetNumEntities() != 4 || flashes != 2 * HARBOUR_FRAMES || weight != 6 ||
                std::strcmp(beacon->GetClass()->GetName(), "Beacon_beacon1") != 0)
                result = Fail("the harbour's generated scripts");
        }
        world->UnloadEntities();
        if (script->GetStats()->instances != instancesBefore)
            result = Fail("freeing the harbour's entities");
        world->Cleanup();
        world->Release();
    }
    if (data)
        data->Release();
    delete manager;
    return result;
}

// The quay world: loaded from "worlds/quay.ent" by World::Load, which puts
// its props where their "coords" say, the props showing the writer-made
// models their "model" keys name (boxes in the "GenericVertexlit"
// material), its occluder wall and occlusion probe placed from their keys;
// then drawn, the props by the mesh models,
// through the world's render pass into the default pipeline for a number of
// frames, each cleared to QUAY_CLEAR and presented. Prints a few frames' and
// the run's device counts, keeps the probe's answers, checks that every
// frame drew the visible props as instances with the vertex-lit shaders and
// writes the last frame's back buffer as "screen000.tga" into the profile
// folder, which must hold the clear colour throughout.
constexpr uint QUAY_CLEAR = 0xFF3A6EA5u;
// The props the camera sees (the fourth stands behind the wall).
constexpr uint QUAY_VISIBLE_PROPS = 3;
// The models they show: the crates share one instanced draw, the bollard
// has its own.
constexpr uint QUAY_VISIBLE_MODELS = 2;
// Both are boxes of 24 corners (four a face) and 12 triangles.
constexpr uint32_t QUAY_PROP_VERTICES = 24;
constexpr uint32_t QUAY_PROP_TRIANGLES = 12;

struct FrameCounts {
    uint64_t draws = 0;
    uint64_t states = 0;
    uint64_t targets = 0;
    uint64_t litInstances = 0;
};

FrameCounts CountFrame(const plat::gfx9::Counters& c)
{
    using plat::gfx9::Call;
    FrameCounts f;
    for (Call call : {Call::DrawPrimitive, Call::DrawIndexedPrimitive, Call::DrawPrimitiveUP,
                      Call::DrawIndexedPrimitiveUP})
        f.draws += c.calls[uint32_t(call)];
    f.states = c.calls[uint32_t(Call::SetRenderState)];
    f.targets = c.calls[uint32_t(Call::SetRenderTarget)];
    return f;
}

// Instances of the props' boxes drawn with the vertex-lit ambient shaders
// among the recorded draws: the instanced vertex shader of the ambient
// pass, stream 0 repeated per instance, the box's corners and triangles.
// The draws they took go to *draws.
uint64_t VertexLitInstances(const plat::gfx9::Device* device, uint64_t* draws)
{
    uint64_t instances = 0;
    *draws = 0;
    for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
        const std::string& vs = shot->vertexShaderLabel;
        if (shot->call != plat::gfx9::Call::DrawIndexedPrimitive || vs.rfind("vs_ambient[", 0) != 0 ||
            vs.find("INST") == std::string::npos || shot->pixelShaderLabel.rfind("ps_ambient", 0) != 0 ||
            shot->args[3] != QUAY_PROP_VERTICES || shot->args[5] != QUAY_PROP_TRIANGLES)
            continue;
        const uint32_t frequency = shot->streams[0].frequency;
        instances += (frequency & plat::gfx9::STREAMSOURCE_INDEXEDDATA) ? (frequency & 0xFFFFu) : 1u;
        ++*draws;
    }
    return instances;
}

// True when the file is a 32-bit TGA of the size whose every pixel is the
// colour.
bool CheckScreenshot(const std::string& path, uint width, uint height, uint colour, uint64_t* size)
{
    const std::string bytes = ReadFile(path);
    *size = bytes.size();
    if (bytes.size() != 18 + uint64_t(width) * height * 4)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (b[2] != 2 || b[12] + 256u * b[13] != width || b[14] + 256u * b[15] != height || b[16] != 32)
        return false;
    const unsigned char pixel[4] = {uchar(colour), uchar(colour >> 8), uchar(colour >> 16), uchar(colour >> 24)};
    for (size_t i = 18; i < bytes.size(); i += 4)
        if (std::memcmp(b + i, pixel, 4) != 0)
            return false;
    return true;
}

// The game's post-process chain on the quay's camera 0: the effects the
// post-process manager the engine inserted makes by name, with the presets
// of data/materials, in the slots the game uses; a few frames of the world
// raise one after-post-process event each.
constexpr int QUAY_POST_FRAMES = 4;

class PostProcessEvents : public EventHandler {
public:
    explicit PostProcessEvents(EventHandler* next) : m_pNext(next) {}
    int HandleEvent(const Event& event) override
    {
        if (event.HasType(TYPEID_WORLDAFTERPOSTPROCESSEVENT))
            ++count;
        return m_pNext ? m_pNext->HandleEvent(event) : 0;
    }
    int count = 0;
    EventHandler* GetNext() const { return m_pNext; }

private:
    EventHandler* m_pNext;
};

int RunQuayPostProcess(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    PostProcessManagerBase* manager = PostProcessManagerBase::GetCurrent();
    if (!manager)
        return Fail("the engine's post-process manager");
    const struct {
        uint slot;
        const char* effect;
        const char* material;
    } chain[] = {
        {0, "SSAOEffect", "postprocess/ssao"},
        {1, "DepthOfFieldEffect", "postprocess/depthoffield"},
        {2, "RainEffect2", "postprocess/rain"},
        {3, "SmartGammaEffect", "postprocess/smartgamma"},
        {5, "FilmGrainEffect", "postprocess/filmgrainPC"},
    };
    for (const auto& link : chain) {
        if (!world->SetCameraPostProcessEffect(0, link.slot, CStr(link.effect), CStr(link.material)))
            return Fail("placing the quay's post-process effects");
    }
    uint count = 0;
    for (uint slot = 0; slot < BaseWorld::NUM_POSTPROCESS; ++slot)
        count += world->GetPostprocessEffect(0, slot) ? 1 : 0;
    std::string stages;
    for (uint i = 0; i < count; ++i)
        stages += (i ? " " : "") + std::to_string(BaseWorld::GetPostProcessStage(i, count));
    PostProcessEvents events(world->GetWorldEventHandler());
    world->SetWorldEventHandler(&events);
    int result = 0;
    for (int frame = 0; frame < QUAY_POST_FRAMES && result == 0; ++frame) {
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a quay post-process frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's post-process chain");
        renderer->EndScene();
        renderer->Present();
    }
    world->SetWorldEventHandler(events.GetNext());
    const bool ok = result == 0 && count == 5 && events.count == QUAY_POST_FRAMES;
    LogF(0, "quay post-process: level %u, %u effects, stages %s, %d events%s", manager->GetRenderSettings(), count,
         stages.c_str(), events.count, ok ? ": ok" : "");
    for (const auto& link : chain)
        world->SetPostprocessEffect(link.slot, nullptr, 1u, nullptr);
    return ok ? 0 : Fail("the quay's post-process chain");
}

// Smart gamma alone in slot 3 of the quay's camera 0 with the preset of
// data/materials (bloom at an eighth of the screen) for QUAY_GAMMA_FRAMES
// frames of a sixtieth of a second, numbered by the scene (the engine's
// own frame count stays with the engine's frames). The measure's occlusion
// counts are scripted on the device: a bright scene, then a dark one, so
// the camera's aperture moves and the sun follows it.
constexpr int QUAY_GAMMA_FRAMES = 300;

class QuayFrameClock : public EngineService {
public:
    explicit QuayFrameClock(EngineService* engine) : m_pEngine(engine) {}
    double GetTimeSlice() const override { return 1000.0 / 60.0; }
    double GetTime() const override { return m_pEngine->GetTime(); }
    uint GetFrameCount() const override { return frame; }
    uint GetSignedUsers() override { return m_pEngine->GetSignedUsers(); }
    SettingsElement* GetSettingsElement(CStr name) override { return m_pEngine->GetSettingsElement(name); }
    void BeforeReset() override { m_pEngine->BeforeReset(); }
    void AfterReset() override { m_pEngine->AfterReset(); }
    bool IsRuntimeMode() const override { return m_pEngine->IsRuntimeMode(); }
    WidgetManagerService* GetWidgetManager() const override { return m_pEngine->GetWidgetManager(); }
    InputDeviceService* GetInputDevice() const override { return m_pEngine->GetInputDevice(); }
    Module* GetSoundSystem() const override { return m_pEngine->GetSoundSystem(); }
    Module* GetPhysicsManager() const override { return m_pEngine->GetPhysicsManager(); }
    Module* GetPipeline() const override { return m_pEngine->GetPipeline(); }
    void WriteErrorLog(const char* text) override { m_pEngine->WriteErrorLog(text); }
    void SendEvent(const Event& event) override { m_pEngine->SendEvent(event); }
    CThreadManager* GetThreadManager(uint i) const override { return m_pEngine->GetThreadManager(i); }
    uint frame = 0;

private:
    EngineService* m_pEngine;
};

int RunQuaySmartGamma(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    EngineService* engine = GetEngineService();
    plat::gfx9::Device* device = renderer->GetDXDevice();
    ViewCamera::Aperture* record = world->GetCameraAperture(0);
    if (!engine || !device || !record)
        return Fail("the quay's engine, device and camera");
    if (!world->SetCameraPostProcessEffect(0, 3, CStr("SmartGammaEffect"), CStr("postprocess/smartgamma")))
        return Fail("placing the quay's smart gamma");
    QuayFrameClock clock(engine);
    clock.frame = engine->GetFrameCount();
    SetEngineService(&clock);
    device->SetSnapshotCapacity(64);
    int result = 0;
    uint finals = 0;
    float first = 0.0f, lowest = 0.0f, highest = 0.0f;
    bool finite = true;
    for (int frame = 0; result == 0 && frame < QUAY_GAMMA_FRAMES; ++frame) {
        ++clock.frame;
        // Average, minimum and maximum brightness of the scene (a quarter of
        // the counted pixels each).
        const uint average = frame < QUAY_GAMMA_FRAMES / 2 ? 220 : 30;
        device->ScriptOcclusionResult(4 * average, 0);
        device->ScriptOcclusionResult(4 * (average / 2), 0);
        device->ScriptOcclusionResult(4 * (average + 30 < 256 ? average + 30 : 256), 0);
        device->ClearRecords();
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a smart-gamma frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's smart gamma");
        renderer->EndScene();
        renderer->Present();
        for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
            finals += shot->pixelShaderLabel.compare(0, 10, "ps_SGFinal") == 0 ||
                              shot->pixelShaderLabel.compare(0, 10, "ps_sgfinal") == 0
                          ? 1
                          : 0;
        const float a = record->aperture;
        finite = finite && std::isfinite(a) && std::isfinite(record->worldLightFactor);
        if (frame == 0)
            first = lowest = highest = a;
        lowest = a < lowest ? a : lowest;
        highest = a > highest ? a : highest;
    }
    SetEngineService(engine);
    device->SetSnapshotCapacity(0);
    device->ClearRecords();
    const float last = record->aperture;
    const WorldLight* light = world->GetWorldLight();
    const float sun = light ? light->GetGlobalHDRBrightness() : world->UpdateWorldLightHDR(0);
    world->SetPostprocessEffect(3, nullptr, 1u, nullptr);
    const bool ok = result == 0 && finite && finals == uint(QUAY_GAMMA_FRAMES) && lowest < highest &&
                    record->adaptation != nullptr;
    LogF(0, "quay smart gamma: %u final passes, aperture %.3f to %.3f, world light %.3f%s", finals,
         static_cast<double>(first), static_cast<double>(last), static_cast<double>(sun), ok ? ": ok" : "");
    return ok ? 0 : Fail("the quay's smart gamma");
}

// The quay's ambient occlusion and depth of field on camera 0 for
// QUAY_OCCLUSION_FRAMES frames at the settings' post-process level 2: the
// occlusion is queued into the scene's group of dynamic decals and drawn
// there, before the depth of field runs after the scene. The draws of each
// frame are told apart by their pixel shaders (labelled by file name).
constexpr int QUAY_OCCLUSION_FRAMES = 300;
constexpr size_t QUAY_OCCLUSION_SNAPSHOTS = 1024;

int RunQuayOcclusion(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    const struct {
        uint slot;
        const char* effect;
        const char* material;
    } effects[] = {
        {0, "SSAOEffect", "postprocess/ssao"},
        {1, "DepthOfFieldEffect", "postprocess/depthoffield"},
    };
    for (const auto& link : effects)
        if (!world->SetCameraPostProcessEffect(0, link.slot, CStr(link.effect), CStr(link.material)))
            return Fail("placing the quay's occlusion and depth of field");
    const Material* occlusion = world->GetPostprocessMaterial(0, 0);
    plat::gfx9::Device* device = renderer->GetDXDevice();
    // Room for every draw of a frame: the occlusion is drawn amid the scene.
    device->SetSnapshotCapacity(QUAY_OCCLUSION_SNAPSHOTS);
    uint64_t passes = 0, dofPasses = 0;
    int framesInOrder = 0, result = 0;
    for (int frame = 0; frame < QUAY_OCCLUSION_FRAMES && result == 0; ++frame) {
        device->ClearRecords();
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a quay occlusion frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's occlusion");
        renderer->EndScene();
        renderer->Present();
        // The item in the group of dynamic decals, then the occlusion pass
        // before the depth-of-field pass.
        bool queued = false;
        for (const SetEntry& entry : pipeline->GetAmbientSet(3).entries)
            queued |= entry.mesh->material == occlusion;
        uint64_t lastOcclusion = 0, firstDof = ~uint64_t(0);
        uint occlusions = 0, dofs = 0;
        for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
            if (shot->pixelShaderLabel.rfind("ps_ssao[", 0) == 0) {
                ++occlusions;
                lastOcclusion = std::max(lastOcclusion, shot->callNumber);
            } else if (shot->pixelShaderLabel.rfind("ps_depthoffield", 0) == 0) {
                ++dofs;
                firstDof = std::min(firstDof, shot->callNumber);
            }
        }
        passes += occlusions;
        dofPasses += dofs;
        if (queued && occlusions == 1 && dofs == 1 && lastOcclusion < firstDof)
            ++framesInOrder;
    }
    device->SetSnapshotCapacity(0);
    const bool ok = result == 0 && framesInOrder == QUAY_OCCLUSION_FRAMES;
    LogF(0, "quay occlusion: %d frames, %llu passes, depth of field %llu passes%s", QUAY_OCCLUSION_FRAMES,
         (unsigned long long)passes, (unsigned long long)dofPasses, ok ? ": ok" : "");
    for (const auto& link : effects)
        world->SetPostprocessEffect(link.slot, nullptr, 1u, nullptr);
    return ok ? 0 : Fail("the quay's occlusion and depth of field");
}

// The quay's weather on camera 0: rain from its slot 2 preset at full user
// power (the game sets it from the weather's strength) and film grain in
// slot 5 over a 32 x 32 noise texture made here, for QUAY_WEATHER_FRAMES
// frames of 1/60 s. The rain's particle and drop draws of the last frame
// are counted by their shaders, the grain's noise moves by its material's
// animation.
constexpr int QUAY_WEATHER_FRAMES = 4;

int RunQuayWeather(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    if (!world->SetCameraPostProcessEffect(0, 2, CStr("RainEffect2"), CStr("postprocess/rain")) ||
        !world->SetCameraPostProcessEffect(0, 5, CStr("FilmGrainEffect"), CStr("postprocess/filmgrainPC")))
        return Fail("placing the quay's rain and film grain");
    Material* rain = world->GetPostprocessMaterial(0, 2);
    Material* grain = world->GetPostprocessMaterial(0, 5);
    rain->SetScalar(MatRain::MV_USER_POWER, 1.0f);
    auto* irenderer = static_cast<IRenderer*>(renderer);
    Texture* noise = irenderer->CreateTextureWithFormat(CStr("quay_noise"), 32, 32, plat::gfx9::FMT_A8R8G8B8, 0, 0);
    if (!noise)
        return Fail("making the quay's grain noise");
    grain->SetTexture(MatFilmGrain::MV_NOISE_MAP, noise);
    plat::gfx9::Device* device = renderer->GetDXDevice();
    device->SetSnapshotCapacity(256);
    uint primitives = 0, draws = 0, drops = 0;
    int changes = 0;
    int result = 0;
    for (int frame = 0; frame < QUAY_WEATHER_FRAMES && result == 0; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        const float gathered = grain->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME);
        device->ClearRecords();
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a quay weather frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's weather");
        renderer->EndScene();
        renderer->Present();
        // A move of the noise gives back "Frequency" of the gathered time.
        if (grain->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME) < gathered)
            ++changes;
        primitives = draws = drops = 0;
        for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
            if (shot->call != plat::gfx9::Call::DrawIndexedPrimitive)
                continue;
            if (shot->vertexShaderLabel.rfind("vs_rainsnow", 0) == 0) {
                primitives += shot->args[5];
                ++draws;
            } else if (shot->vertexShaderLabel.rfind("vs_raindrops", 0) == 0) {
                drops += shot->args[5];
            }
        }
    }
    // The preset's power 0.5 at full user power: 20,000 triangles in one
    // draw; drops of its "raindroppower" 0.2 at quality level 1.
    const bool ok = result == 0 && primitives == 20000 && draws == 1 && drops == 4000 && changes > 0;
    LogF(0, "quay rain: %u primitives in %u draws, drops %u; film grain: %d offset changes%s", primitives, draws, drops,
         changes, ok ? ": ok" : "");
    world->SetPostprocessEffect(2, nullptr, 1u, nullptr);
    world->SetPostprocessEffect(5, nullptr, 1u, nullptr);
    return ok ? 0 : Fail("the quay's weather");
}

constexpr int QUAY_SEA_FRAMES = 24;

int RunQuaySea(World* world, MaterialSystem* materials, Renderer* renderer, DefaultPipeline* pipeline)
{
    WorldManager oceans;
    Material* sea = materials->FindMaterial(CStr("materials/quay/sea"));
    Material* wake = materials->FindMaterial(CStr("materials/quay/wake"));
    WaterSurfaceRenderer* water = sea ? oceans.CreateWaterRenderer(CStr("OceanRenderer"), sea) : nullptr;
    if (sea)
        sea->Release();
    auto* ocean = water && water->HasType(TYPEID_OCEANRENDERER) ? static_cast<OceanRenderer*>(water) : nullptr;
    int result = 0;
    if (!ocean || !wake) {
        if (water)
            water->Release();
        if (wake)
            wake->Release();
        return Fail("making the quay's sea");
    }
    ocean->SetWaterLevel(0.0f);
    world->SetWaterSurfaceRenderer(ocean);
    ocean->Load();
    double time = world->GetElapsedTime();
    for (int frame = 0; frame < QUAY_SEA_FRAMES && result == 0; ++frame) {
        time += 1.0 / 60.0;
        world->UpdateTimer(1.0 / 60.0, time);
        ocean->Update(1.0f / 60.0f);
        if (frame % 4 == 0) {
            const Vector3 at(200.0f + float(frame), float(frame % 7) - 3.0f, 0.0f);
            const WaterDecalDesc desc(at, Vector2(2.0f, 0.0f), 2.0f, 6.0f, wake);
            world->AddWaterDecal(&desc, 0.25f, nullptr);
        }
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's sea");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's sea");
        renderer->EndScene();
        renderer->Present();
    }
    // One simulation a frame (each frame is a new world time), the wakes
    // drawn in batches and the older ones gone.
    const uint simulations = ocean->GetSimulationSteps();
    const uint batches = ocean->GetDecalBatches();
    const bool drawn = simulations == uint(QUAY_SEA_FRAMES) && batches > 0 && ocean->GetHeightMap() &&
                       ocean->GetDecals().Count() < uint(QUAY_SEA_FRAMES / 4);
    LogF(0, "quay ocean: %d frames, %u simulations, %u decal batches%s", QUAY_SEA_FRAMES, simulations, batches,
         drawn ? ": ok" : "");
    if (result == 0 && !drawn)
        result = Fail("drawing the quay's sea");
    world->SetWaterSurfaceRenderer(nullptr); // the world lets go of the sea
    wake->Release();
    return result;
}

// The spray effect of the data folder ("particles/spray.ptc", three
// emitters: billboards, point sprites and streaks, in the materials of
// data/materials/particles.h) shown by an entity of the quay world: the
// engine's particle module, which the engine made current when it inserted
// it, gives each emitter its parameter rows; the world's render pass hands
// the entity to the module for a few frames; then the world plays, and the
// entity's script class "Spray" steps the effect in its frame event; once
// the entity lets go of its effect and the effect is released, the particle
// memory count is back where it was.
constexpr int QUAY_PARTICLE_FRAMES = 3;
constexpr int QUAY_SIM_FRAMES = 300;

// A 16 × 16 cloth pinned along its first row, stepped 300 frames under
// gravity and a wind from the side.
int RunCloth()
{
    constexpr int side = 16;
    std::vector<float> positions;
    std::vector<ushort> indices;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            positions.insert(positions.end(), {x * 8.0f, 0.0f, 200.0f - y * 8.0f});
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const auto a = static_cast<ushort>(y * side + x);
            indices.insert(indices.end(), {a, ushort(a + 1), ushort(a + side + 1), a, ushort(a + side + 1),
                                           ushort(a + side)});
        }
    ClothSimulator cloth(positions.data(), side * side, 12, indices.data(), uint(indices.size() / 3));
    for (int x = 0; x < side; ++x)
        cloth.FixPoint(uint(x));
    cloth.Optimize();
    AAB bounds;
    for (int frame = 0; frame < 300; ++frame)
        cloth.Update(1.0f / 60.0f, 0.0f, 40.0f, -313.92f, nullptr, 0, bounds);
    bool finite = true;
    for (uint i = 0; i < cloth.GetNumPoints(); ++i)
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(cloth.Point(i)[k]);
    const bool ok = finite && cloth.GetNumPoints() == side * side && bounds.min.z < bounds.max.z;
    LogF(0, "cloth: %u points, %u springs, bounds (%.1f %.1f %.1f)-(%.1f %.1f %.1f)%s", cloth.GetNumPoints(),
         cloth.GetNumSprings(), bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z,
         ok ? ": ok" : "");
    return ok ? 0 : Fail("the cloth simulator");
}

int RunQuayParticles(WinEngine* engine, World* world, DefaultPipeline* pipeline)
{
    auto* particles = dynamic_cast<ParticleSystem*>(ParticleSystemBase::GetCurrent());
    Renderer* renderer = engine->GetRender();
    if (!particles || engine->GetParticleSystem() != particles || !renderer ||
        !particles->GetBuffer(ParticleSystem::BatchKind::Sprite, 0))
        return Fail("the engine's particle system");
    const int before = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    VObjectResource* object = g_pResources ? g_pResources->GetVObject(CStr("particles/spray.ptc"), 0) : nullptr;
    auto* effect = object ? dynamic_cast<ParticleEffect*>(object) : nullptr;
    int result = 0;
    std::string rows;
    if (!effect || effect->GetNumEmitors() != 3)
        result = Fail("loading particles/spray.ptc");
    for (uint e = 0; result == 0 && e < effect->GetNumEmitors(); ++e) {
        const uint row = effect->GetEmitor(e)->rowId;
        if (row == EmitorTextureGraph::NO_ROW || !particles->GetParamTexture(row))
            result = Fail("the parameter rows of particles/spray.ptc");
        rows += (e ? ", " : "") + std::to_string(row);
    }
    // The spray entity of the script class "Spray", whose frame event steps
    // its effect.
    QuellarScriptContext* script = engine->GetScriptContext();
    Entity* entity = nullptr;
    int counted = 0;
    if (result == 0) {
        world->SetCurrent();
        script->CallFunction("CreateSpray");
        const Variable* global = script->GetVariable("spray");
        entity = global ? static_cast<Entity*>(global->value.p) : nullptr;
        if (!entity || entity->GetWorld() != world)
            result = Fail("creating the quay's spray entity");
    }
    if (result == 0) {
        Matrix43 placement(true);
        placement.m[3] = Vector3(160, 0, 40);
        entity->ISetMatrix(placement);
        entity->SetFlags(TFL_VISIBLE | TFL_ACTIVE);
        if (!entity->SetObject(effect, ""))
            result = Fail("showing particles/spray.ptc");
        entity->DirtyFlags(TFL_RELINK);
        entity->Update();
        counted = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    }
    for (int frame = 0; result == 0 && frame < QUAY_PARTICLE_FRAMES; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of particles");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's particles");
        renderer->EndScene();
        renderer->Present();
        if (particles->GetObjectId() != -1)
            result = Fail("the particle module's pipeline object");
    }
    // The spray simulated as the world's update runs it: its script steps
    // the effect in the frame event, the step is queued as a job of
    // "JobManager2" while the module has the world, and settled when the
    // update ends; each frame drawn.
    uint settled = 0, live = 0;
    const uint batchesBefore = particles->GetNumBatches();
    const Variable* steps = script ? script->GetVariable("spray_steps") : nullptr;
    if (result == 0)
        entity->SetEventMask(EV_FRAME);
    for (int frame = 0; result == 0 && frame < QUAY_SIM_FRAMES; ++frame) {
        const int before = steps ? steps->value.i : 0;
        world->Play(1.0 / 60.0, (QUAY_PARTICLE_FRAMES + frame) / 60.0);
        const auto* instance = static_cast<const ParticleEffectInstance*>(entity->GetInstance());
        if (steps && steps->value.i == before + 1 && particles->GetNumPending() == 0 &&
            instance->GetJobState() == ParticleEffectInstance::JOB_IDLE)
            ++settled;
        world->SetCurrent();
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of simulated particles");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's simulated particles");
        renderer->EndScene();
        renderer->Present();
    }
    if (result == 0) {
        const auto* instance = static_cast<const ParticleEffectInstance*>(entity->GetInstance());
        live = instance->GetTotalActiveParticles();
        const uint batches = particles->GetNumBatches() - batchesBefore;
        const bool ok = live > 0 && batches > 0 && settled == uint(QUAY_SIM_FRAMES);
        LogF(0, "quay particles: %d frames, %u live, %u batches, %u jobs settled%s", QUAY_SIM_FRAMES, live, batches,
             settled, ok ? ": ok" : "");
        if (!ok)
            result = Fail("simulating particles/spray.ptc");
    }
    // The entity stays in the world (which deletes it when it unloads)
    // without its effect.
    if (entity) {
        entity->SetEventMask(0);
        entity->SetObject(nullptr, nullptr);
    }
    if (object)
        object->Release(true);
    const int after = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    if (result == 0) {
        LogF(0, "particles: particles/spray.ptc: 3 emitters, rows %s, Particles %d Kbytes, after unload %d%s",
             rows.c_str(), counted / 1024, (after - before) / 1024, after == before ? ": ok" : "");
        if (after != before || counted <= before)
            result = Fail("the particle memory count of particles/spray.ptc");
    }
    return result;
}

// The quay's lamp: the "Lamp" entity of worlds/quay.ent shows the sprite
// its "sprite" key names (read at once, its material one of the quay's);
// the world is drawn for the quay's frame count and every frame files the
// lamp as one instanced mesh of the sprite's material; a line from the
// camera through the lamp meets its quad.
int RunQuaySprites(World* world, EntityData* data, DefaultPipeline* pipeline, Renderer* renderer, int frames)
{
    Entity* lamp = nullptr;
    CStr spriteName;
    for (uint i = 0; i < data->GetNumEntities() && !lamp; ++i) {
        const EntitySource* source = data->GetEntity(i);
        const char* cls = source ? source->GetClass().cstr() : nullptr;
        if (!cls || std::strcmp(cls, "Lamp") != 0)
            continue;
        const std::string name = source->GetName().cstr() ? source->GetName().cstr() : "";
        spriteName = source->GetStringDef(CStr("sprite"), CStr(""));
        for (Entity* e = world->GetNextEntity(nullptr, nullptr); e && !lamp; e = world->GetNextEntity(e, nullptr))
            if (e->GetName() && name == e->GetName())
                lamp = e;
    }
    if (!lamp)
        return Fail("finding the quay's lamp");
    VObjectResource* object =
        g_pResources && spriteName.cstr() && *spriteName.cstr() ? g_pResources->GetVObject(spriteName, 0) : nullptr;
    Sprite* sprite = object && object->HasType(TYPEID_SPRITE) ? static_cast<Sprite*>(object) : nullptr;
    if (!sprite || !sprite->GetFrameMaterial()) {
        if (object)
            object->Release(true);
        return Fail("loading the lamp's sprite");
    }
    lamp->SetFlags(TFL_VISIBLE);
    lamp->SetObject(sprite, "");
    lamp->DirtyFlags(TFL_RELINK);
    lamp->Update();

    int result = 0;
    int single = 0;
    for (int frame = 0; frame < frames && result == 0; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's lamp");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's lamp");
        uint meshes = 0;
        for (uint m = 0; m < pipeline->GetNumMeshes(); ++m) {
            const MeshItem* mesh = pipeline->GetMesh(m);
            meshes += mesh->material == sprite->GetFrameMaterial() && mesh->meshFlags == Sprite::MESH_FLAGS;
        }
        single += meshes == 1 && sprite->GetBatchFrame() == pipeline->GetFrameCount();
        renderer->EndScene();
        renderer->Present();
    }
    // From the camera through the lamp and as far again beyond it.
    const Vector3 eye(0, 0, 40);
    const Vector3 beyond = lamp->GetOrigin() * 2.0f - eye;
    TraceContact contact;
    const bool hit = sprite->TraceLine(lamp, eye, beyond, &contact);
    if (result == 0 && single == frames && hit)
        LogF(0, "quay sprites: %d frames, 1 instanced mesh a frame, trace hit at %.3f: ok", frames,
             double(contact.fraction));
    else if (result == 0)
        result = Fail("drawing and tracing the quay's lamp");
    lamp->SetObject(nullptr, nullptr);
    sprite->Release(true);
    return result;
}

// The quay world's sky over a simulated day: a sky dome made by a world
// manager's factory from the presets of "worlds/sky.xml" (the default
// weather and its planets), set to each
// quarter hour of the day in fair weather, advanced and drawn with the
// world (which takes its light and fog from it). Logs the time of day, the
// sun's direction and the fog every three hours, and when the sun set; the
// sky draws with its material classes and lens flares ("sky/lensflares"),
// and the last frame's sky draws are counted by kind.
constexpr int QUAY_SKY_FRAMES = 96;
constexpr uint QUAY_SKY_SNAPSHOTS = 256;

int RunQuaySky(World* world, DefaultPipeline* pipeline, Renderer* renderer)
{
    WorldManager skies;
    WorldManager* saved = g_pWorldManager;
    skies.SetCurrent();
    int result = 0;
    const SkyPresetManager* presets =
        skies.LoadSkyPresets("worlds/sky.xml", false) ? skies.GetSkyPresets() : nullptr;
    const AtmosphereSetting* fair = presets ? presets->FindPreset("default weather") : nullptr;
    SkyRenderer* made = fair ? skies.CreateSky(CStr("SkyDomeRenderer"), nullptr) : nullptr;
    SkyDomeRenderer* sky = SkyDomeRenderer::SafeCast(made);
    if (!sky || !sky->GetMaterial()) {
        delete made;
        g_pWorldManager = saved;
        return Fail("making the quay's sky");
    }
    world->SetSkyRenderer(sky);
    sky->SetWorld(world);
    // As the game starts its sky: the default weather with its planets, and
    // its lens flares.
    sky->Load();
    sky->SetPreset(CStr("default weather"), true);
    if (Material* flares = SkyPlanetList::FindMaterial("sky/lensflares")) {
        sky->SetLensFlares(flares);
        flares->Release();
    }
    plat::gfx9::Device* device = renderer->GetDXDevice();
    uint draws[4] = {}; // dome, planets, stars, flares of the last frame
    float sunSet = -1.0f;
    bool wasUp = false, finite = true;
    for (int frame = 0; frame < QUAY_SKY_FRAMES && result == 0; ++frame) {
        const float day = float(frame) / float(QUAY_SKY_FRAMES);
        sky->SetPreset(*fair, day, 0.0f);
        sky->Update(1000.0f * 60.0f * 15.0f);
        const Vector3& sun = sky->GetSunDirection();
        const Vector4& fog = sky->GetFogLERPParams();
        for (float v : {sun.x, sun.y, sun.z, fog.x, fog.y, fog.z, sky->GetDirectIntensity()})
            finite = finite && std::isfinite(v);
        if (wasUp && sun.z <= 0.0f && sunSet < 0.0f)
            sunSet = day;
        wasUp = sun.z > 0.0f;
        if (frame % 12 == 0)
            LogF(0, "quay sky at %.3f: sun (%.3f, %.3f, %.3f), fog scale %.6f offset %.4f density %.4f", day, sun.x,
                 sun.y, sun.z, fog.x, fog.y, fog.z);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's sky");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        const bool last = frame + 1 == QUAY_SKY_FRAMES;
        if (last && device) {
            device->SetSnapshotCapacity(QUAY_SKY_SNAPSHOTS);
            device->ClearRecords();
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's sky");
        if (last && device) {
            static const char* const kinds[4] = {"vs_skydome_color", "vs_skydome_planet", "vs_skydome_stars",
                                                 "vs_skydome_lensflare"};
            for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
                for (uint k = 0; k < 4; ++k)
                    if (shot->vertexShaderLabel.compare(0, std::strlen(kinds[k]), kinds[k]) == 0)
                        ++draws[k];
            device->SetSnapshotCapacity(0);
        }
        renderer->EndScene();
        renderer->Present();
    }
    const bool drawn = draws[0] == 1;
    LogF(0, "quay sky draws: dome %u, planets %u, stars %u, flares %u%s", draws[0], draws[1], draws[2], draws[3],
         drawn ? ": ok" : "");
    if (result == 0 && !drawn)
        result = Fail("the quay's sky draws");
    // The sun goes down within a quarter hour of the preset's sunset.
    const bool ok = finite && sunSet >= 0.0f && std::fabs(sunSet - fair->GetSunSet()) <= 1.0f / QUAY_SKY_FRAMES + 1e-4f;
    LogF(0, "quay sky: %d frames, sun set at %.2f%s", QUAY_SKY_FRAMES, sunSet, ok ? ": ok" : "");
    if (result == 0 && !ok)
        result = Fail("the quay's sky over a day");
    world->SetSkyRenderer(nullptr); // the world destroys its sky
    g_pWorldManager = saved;
    return result;
}

// The quay's night sky: a star catalogue written in the layout of
// "stars.data" into the profile folder (mounted beside the data folder, so
// that the data folder stays as it was), read by the star catalogue through
// the engine's file system, and placed for an observer at the default place
// at midnight and at noon (UTC) of a fixed date. About half the sky is above
// the horizon at either time, and the sky has turned between them.
constexpr unsigned QUAY_STARS = 2000;

int RunQuayStars(const std::string& profile)
{
    const std::vector<unsigned char> bytes = stars_writer::Field(QUAY_STARS, QUAY_STARS, 7.5f).Bytes();
    const std::string path = profile + "/" + SkyCatalog::FILE_NAME;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        std::fclose(file);
    SkyCatalog& catalog = SkyCatalog::Get();
    catalog.Clear();
    const uint n = written ? catalog.Load(QUAY_STARS) : 0;
    std::remove(path.c_str());
    if (n != QUAY_STARS)
        return Fail("loading the quay's star catalogue");
    StarsObserver observer;
    uint above[2] = {0, 0};
    std::vector<bool> midnight(n);
    bool placed = true, turned = false;
    for (int half = 0; half < 2; ++half) {
        observer.currentDate = AstroJulianDate(2026, 12, 21, half ? 12.0 : 0.0);
        for (uint i = 0; i < n && placed; ++i) {
            Vector3 d;
            placed = SkyDomeStars::PlaceStar(observer, catalog[i], d);
            const bool up = d.z > 0.0f;
            above[half] += up ? 1u : 0u;
            if (half == 0)
                midnight[i] = up;
            else
                turned = turned || up != midnight[i];
        }
        LogF(0, "quay stars at %s: %u of %u above the horizon", half ? "noon" : "midnight", above[half], n);
    }
    catalog.Clear();
    const auto about_half = [n](uint m) { return m > n * 3 / 10 && m < n * 7 / 10; };
    const bool ok = placed && turned && about_half(above[0]) && about_half(above[1]);
    LogF(0, "quay stars: %u catalogue stars, %u above the horizon%s", n, above[0], ok ? ": ok" : "");
    return ok ? 0 : Fail("placing the quay's stars");
}

int RunQuay(WinEngine* engine, DefaultPipeline* pipeline, int frames, const std::string& profile)
{
    Renderer* renderer = engine->GetRender();
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    MaterialSystem* materials = MaterialSystem::SafeCast(engine->GetMaterialSystem());
    if (!renderer || !device || !materials || !pipeline)
        return Fail("the quay world's renderer, materials and pipeline");
    LogF(0, "quay world: %u material classes registered, pipeline %s", materials->GetMaterialClassList().Count(),
         pipeline->GetTypeName());

    auto* manager = new EntityManager();
    manager->SetCurrent();
    int result = 0;
    EntityData* data = nullptr;
    World* world = nullptr;
    std::vector<MeshObject*> models;
    OcclusionQuery* probe = nullptr;
    WorldOccluder* wall = nullptr;
    uint props = 0;
    if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")))
        result = Fail("loading scripts/entities.xml");
    else if (!(data = manager->LoadEntityData(CStr("worlds/quay.ent"), EntityManager::MODE_RUNTIME, nullptr)))
        result = Fail("loading worlds/quay.ent");
    if (result == 0) {
        world = new World();
        world->SetCurrent();
        BaseWorld::SetRenderer(renderer);
        if (!world->Load(CStr("worlds/quay.ent"), data, false) || !world->GetWorldEntity())
            result = Fail("World::Load of worlds/quay.ent");
    }
    // The sources give the props their models, the wall and the probe
    // their places.
    for (uint i = 0; result == 0 && i < data->GetNumEntities(); ++i) {
        const EntitySource* source = data->GetEntity(i);
        const char* cls = source ? source->GetClass().cstr() : nullptr;
        if (!cls)
            continue;
        const Vector3 at = source->GetVectorDef(CStr("coords"), Vector3(0, 0, 0));
        if (std::strcmp(cls, "Prop") == 0) {
            const std::string name = source->GetName().cstr() ? source->GetName().cstr() : "";
            Entity* entity = nullptr;
            for (Entity* e = world->GetNextEntity(nullptr, nullptr); e && !entity; e = world->GetNextEntity(e, nullptr))
                if (e->GetName() && name == e->GetName())
                    entity = e;
            // Read at once (the quay's materials were read at start-up); the
            // props of one model share it.
            const CStr modelKey = source->GetStringDef(CStr("model"), CStr(""));
            VObjectResource* object =
                g_pResources && modelKey.cstr() && *modelKey.cstr() ? g_pResources->GetVObject(modelKey, 0) : nullptr;
            MeshObject* model = MeshObject::SafeCast(object);
            if (!model) {
                if (object)
                    object->Release(true);
                result = Fail("loading a prop's model");
                break;
            }
            models.push_back(model);
            bool lit = model->GetNumLODs() != 0 && model->GetNumMaterials() != 0;
            for (uint m = 0; lit && m < model->GetNumMaterials(); ++m) {
                const Material* material = AsMaterial(model->GetMaterial(m));
                const MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
                lit = cls && std::strcmp(cls->GetName(), "GenericVertexlit") == 0;
            }
            if (!lit) {
                result = Fail("the props' models in GenericVertexlit materials");
                break;
            }
            if (!entity) {
                result = Fail("finding a prop's entity");
                break;
            }
            if (entity->GetOrigin() != at) {
                result = Fail("a prop standing away from its coords");
                break;
            }
            entity->SetFlags(TFL_VISIBLE | TFL_STATIC);
            entity->SetObject(model, "");
            entity->DirtyFlags(TFL_RELINK);
            entity->Update(); // linked into the tree at its place
            ++props;
        } else if (std::strcmp(cls, "Occluder") == 0) {
            const Vector3 size = source->GetVectorDef(CStr("size"), Vector3(0, 0, 0)) * 0.5f;
            Matrix43 placement(true);
            placement.m[3] = at;
            wall = world->AddOccluder(placement, AAB(-size.x, -size.y, -size.z, size.x, size.y, size.z));
        } else if (std::strcmp(cls, "OcclusionProbe") == 0) {
            probe = world->CreateOcclusionQuery(at, source->GetFloatDef(CStr("size"), 1.0f));
        }
    }
    if (result == 0 && (!wall || !probe || props != QUAY_VISIBLE_PROPS + 1))
        result = Fail("the quay's props, occluder and probe");

    FrameCounts total;
    uint64_t framesDrawn = 0;
    int firstAnswer = 0, lastAnswer = -1;
    uint visibleFirst = 0, visibleLast = 0;
    if (result == 0) {
        // Camera 0 at the water's edge looking along +x (camera rows keep
        // their z components negated).
        Matrix43 camera(true);
        camera.m[2] = Vector3(0, 0, -1);
        camera.m[3] = Vector3(0, 0, 40);
        world->SetCamera(0, camera);
        device->SetSnapshotCapacity(64);
        const uint64_t misusesBefore = device->GetCounters().flags[uint32_t(plat::gfx9::Flag::UnboundInput)] +
                                       device->GetCounters().flags[uint32_t(plat::gfx9::Flag::DrawRange)] +
                                       device->GetCounters().flags[uint32_t(plat::gfx9::Flag::OutsideScene)] +
                                       device->GetCounters().flags[uint32_t(plat::gfx9::Flag::InstancedDraw)];
        for (int frame = 0; frame < frames; ++frame) {
            world->UpdateTimer(1.0 / 60.0, frame / 60.0);
            device->ClearRecords();
            if (renderer->BeginScene() != 0) {
                result = Fail("beginning a quay frame");
                break;
            }
            renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
            const int answer = probe->GetResult(0);
            if (frame == 0)
                firstAnswer = answer;
            lastAnswer = answer;
            if (!world->Render(pipeline, 0))
                result = Fail("rendering the quay");
            uint64_t litDraws = 0;
            const uint64_t lit = VertexLitInstances(device, &litDraws);
            const uint visible = world->GetVisibleEntities().Count();
            if (frame == 0)
                visibleFirst = visible;
            visibleLast = visible;
            renderer->EndScene();
            if (frame == frames - 1) {
                // The back buffer as the frame left it, before it is shown.
                FileSystem* fs = engine->GetFileSystem();
                char name[500];
                const char* free = fs ? fs->GetFreeFileName("$profile:screen%03d.tga", name, 1000) : nullptr;
                VFile* file = free ? fs->Open(free, FILEMODE_CREATE) : nullptr;
                if (file) {
                    CFileOutputStream out(file, false);
                    renderer->MakeScreenshot(nullptr, out);
                    out.Close();
                }
            }
            renderer->Present();
            FrameCounts f = CountFrame(device->GetLastFrameCounters());
            f.litInstances = lit;
            if (frame < 3 || frame == frames - 1)
                LogF(0, "quay frame %d: %llu draws, %llu state sets, %llu render-target sets, %llu vertex-lit "
                        "instances, %u visible entities, probe %d",
                     frame, (unsigned long long)f.draws, (unsigned long long)f.states,
                     (unsigned long long)f.targets, (unsigned long long)f.litInstances, visible, answer);
            total.draws += f.draws;
            total.states += f.states;
            total.targets += f.targets;
            total.litInstances += f.litInstances;
            if (lit == QUAY_VISIBLE_PROPS && litDraws == QUAY_VISIBLE_MODELS)
                ++framesDrawn;
        }
        const uint64_t misuses = device->GetCounters().flags[uint32_t(plat::gfx9::Flag::UnboundInput)] +
                                 device->GetCounters().flags[uint32_t(plat::gfx9::Flag::DrawRange)] +
                                 device->GetCounters().flags[uint32_t(plat::gfx9::Flag::OutsideScene)] +
                                 device->GetCounters().flags[uint32_t(plat::gfx9::Flag::InstancedDraw)] -
                                 misusesBefore;
        device->SetSnapshotCapacity(0);
        LogF(0, "quay frames: %d, %llu draws, %llu state sets, %llu render-target sets, %llu vertex-lit "
                "instances; %llu frames drew the %u visible props; %llu device misuses",
             frames, (unsigned long long)total.draws, (unsigned long long)total.states,
             (unsigned long long)total.targets, (unsigned long long)total.litInstances,
             (unsigned long long)framesDrawn, QUAY_VISIBLE_PROPS, (unsigned long long)misuses);
        if (result == 0 && (framesDrawn != uint64_t(frames) || misuses != 0 || visibleFirst != QUAY_VISIBLE_PROPS ||
                            visibleLast != QUAY_VISIBLE_PROPS))
            result = Fail("drawing the quay's props with the vertex-lit shaders");
        if (result == 0 && (firstAnswer != -1 || (frames > 2 && lastAnswer < 0)))
            result = Fail("the quay's occlusion probe");
    }
    if (result == 0) {
        uint64_t size = 0;
        const uint width = renderer->GetSetupWidth(), height = renderer->GetSetupHeight();
        const bool shot = CheckScreenshot(profile + "/screen000.tga", width, height, QUAY_CLEAR, &size);
        LogF(0, "quay screenshot screen000.tga: %llu bytes (%ux%u)%s", (unsigned long long)size, width, height,
             shot ? ", the clear colour" : "");
        if (!shot)
            result = Fail("the quay's screenshot");
    }
    if (result == 0)
        LogF(0, "quay world: %d frames drew %u props with GenericVertexlit, screen000.tga checked: ok", frames,
             QUAY_VISIBLE_PROPS);

    // The quay's sea for QUAY_SEA_FRAMES more frames: an ocean renderer made
    // by a world manager's factory with the sea's material, its waves
    // simulated by the headless device's pixel functions, and wakes added as
    // the frames go, which drift, fade and are drawn in batches.
    if (result == 0)
        result = RunQuayPostProcess(world, renderer, pipeline);
    if (result == 0)
        result = RunQuaySmartGamma(world, renderer, pipeline);
    if (result == 0)
        result = RunQuayOcclusion(world, renderer, pipeline);
    if (result == 0)
        result = RunQuayWeather(world, renderer, pipeline);
    if (result == 0)
        result = RunQuaySea(world, materials, renderer, pipeline);
    if (result == 0)
        result = RunQuaySky(world, pipeline, renderer);
    if (result == 0)
        result = RunQuayStars(profile);

    // A terrain built in code in the quay world (terrains do not read their
    // files yet): 64 x 64 quads of 4 units around the camera, rising one
    // height step a quad along x, linked into the world's leaves and let go
    // again.
    if (result == 0) {
        Terrain* terrain = Terrain::Create(world, TERRAIN_MODE_GAME);
        terrain->SetUnitScale(4.0f);
        terrain->SetTranslation(Vector3(-128.0f, -128.0f, 0.0f));
        std::vector<uint16_t> heights(65 * 65);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = static_cast<uint16_t>(Terrain::SAMPLE_ZERO + i % 65);
        float under = 0.0f;
        if (!terrain->SetSize(64, 64, 0) || !terrain->SetHeights(heights.data()))
            result = Fail("building the quay's terrain");
        else if (!terrain->GetHeightWC(0.0f, 0.0f, under))
            result = Fail("the height under the quay's camera");
        else {
            terrain->LinkToBSP();
            LogF(0, "quay terrain: %u blocks, height under the camera %.2f", terrain->GetBlockCount(),
                 static_cast<double>(under));
        }
        Terrain::Release(&terrain);
    }
    if (result == 0)
        result = RunQuaySprites(world, data, pipeline, renderer, frames);

    // The spray effect in a quay entity, drawn through the particle module.
    if (result == 0)
        result = RunQuayParticles(engine, world, pipeline);
    if (result == 0)
        result = RunCloth();

    if (probe)
        probe->Destroy();
    if (wall)
        world->RemoveOccluder(wall);
    if (world) {
        world->UnloadEntities();
        world->Cleanup();
        world->Release();
    }
    BaseWorld::SetRenderer(nullptr);
    for (MeshObject* m : models)
        m->Release(true);
    if (data)
        data->Release();
    delete manager;
    return result;
}

// The weather manager as the game runs it: inserted into the engine (which
// makes it the current one), one weather and one wind forecast randomised
// and advanced for 600 frames of a sixtieth of a second in milliseconds,
// their last values logged, then released and the manager removed.
int RunWeather(WinEngine* engine)
{
    auto* weather = new WeatherManager();
    if (!engine->InsertModule(weather) || g_pWeatherManager != weather) {
        weather->Release();
        return Fail("inserting the weather manager");
    }
    WeatherManager::Forecast sky = weather->Create(WeatherForecastDesc{8000, 4000, 3000, 2000, 0.5f, 0.5f, 0.2f}, true);
    WeatherManager::Forecast wind =
        weather->Create(WindForecastDesc{6000, 2000, 2000, 1000, 0.8f, 0.6f, 0.5f, 9.0f, 3.0f}, true);
    int result = 0;
    if (!sky || !wind)
        result = Fail("creating the forecasts");
    if (result == 0) {
        weather->Randomize(sky);
        weather->Randomize(wind);
        for (int frame = 0; frame < 600; ++frame)
            weather->Simulate(1000.0f / 60.0f);
        const float coef = weather->GetCurrentCoef(sky);
        const float angle = weather->GetCurrentWindAngle(wind);
        const float speed = weather->GetCurrentWindSpeed(wind);
        LogF(0, "weather: 600 frames, weather %.3f, wind angle %.3f, speed %.2f", double(coef), double(angle),
             double(speed));
        if (!(coef >= 0.0f && coef <= 1.0f) || !(angle >= 0.2f && angle <= 1.4f) || !std::isfinite(speed))
            result = Fail("the forecasts' values");
    }
    weather->Release(sky);
    weather->Release(wind);
    engine->RemoveModule(weather);
    weather->Release();
    return result;
}

// The shoal world: its terrain entity's keys describe a terrain whose data
// file and tile textures lie in the world's folder (worlds/shoal/shoal.data
// and worlds/shoal/shoal_<tile>_...); the world loads it, with its layer
// materials, and the height on the mound's top is read back.
int RunShoal(WinEngine* engine)
{
    Renderer* renderer = engine->GetRender();
    auto* manager = new EntityManager();
    manager->SetCurrent();
    int result = 0;
    // The grass material manager as the game inserts it, before the world's
    // terrains make their grass.
    auto* grass = dynamic_cast<GrassMaterialManager*>(MakeModule(MODULE_GRASSMATERIALMANAGER));
    if (!grass || !engine->InsertModule(grass) || g_pGrassMaterialManager != grass)
        result = Fail("inserting the grass material manager");
    EntityData* data = nullptr;
    World* world = nullptr;
    if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")))
        result = Fail("loading scripts/entities.xml for the shoal");
    else if (!(data = manager->LoadEntityData(CStr("worlds/shoal.ent"), EntityManager::MODE_RUNTIME, nullptr)))
        result = Fail("loading worlds/shoal.ent");
    if (result == 0) {
        world = new World();
        world->SetCurrent();
        BaseWorld::SetRenderer(renderer);
        if (!world->Load(CStr("worlds/shoal.ent"), data, false))
            result = Fail("World::Load of worlds/shoal.ent");
    }
    Terrain* terrain = result == 0 && world->GetTerrainsCount() == 1 ? world->GetTerrain(0) : nullptr;
    float top = 0.0f;
    if (result == 0 && (!terrain || !terrain->IsReady()))
        result = Fail("the shoal's terrain");
    else if (result == 0 && !terrain->GetHeightWC(64.0f, 64.0f, top))
        result = Fail("the height on the shoal's mound");
    if (result == 0) {
        uint textured = 0;
        for (uint tile = 0; tile < terrain->GetTilesCount(); ++tile)
            textured += terrain->GetMaterials()->GetNormalSet().IsSet(tile) &&
                        terrain->GetMaterials()->GetSuperSet().IsSet(tile) &&
                        terrain->GetMaterials()->GetLayerSet().IsSet(tile);
        LogF(0, "shoal terrain %s: %u x %u quads, %u blocks, %u layers, %u of %u tiles textured, top %.2f",
             terrain->GetName().cstr(), terrain->GetWidth() - 1, terrain->GetHeight() - 1, terrain->GetBlockCount(),
             terrain->GetMaterials()->GetLayersCount(), textured, terrain->GetTilesCount(), static_cast<double>(top));
        // The shared tile buffer the device was asked for, and a few frames
        // of the terrain's shadow map.
        plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
        const uint created = device ? uint(device->GetCallCount(plat::gfx9::Call::CreateVertexBuffer)) : 0;
        const TerrainTileBuffers::Entry* tiles = TerrainTileBuffers::Get().Find(terrain->GetTileBuffersKey());
        // The shadow map's draws as the device recorded them: the ray
        // caster into "TerrainShadowMap", then the blur into
        // "TerrainBlurShadow", for each band drawn.
        Vector4 mapping;
        uint casts = 0, blurs = 0;
        if (device) {
            device->SetSnapshotCapacity(16);
            device->ClearRecords();
            renderer->BeginScene();
        }
        for (uint frame = 0; frame < 4; ++frame)
            terrain->AdvanceShadowMap(nullptr, mapping);
        if (device) {
            renderer->EndScene();
            for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
                casts += shot->pixelShaderLabel.rfind("ps_terrain_raycaster", 0) == 0 ? 1 : 0;
                blurs += shot->pixelShaderLabel.rfind("ps_sggaussblur", 0) == 0 ? 1 : 0;
            }
            device->SetSnapshotCapacity(0);
        }
        const TerrainShadowMap* shadow = terrain->GetShadowMapObject();
        LogF(0, "shoal terrain buffers: %u blocks a tile, %u vertices of %s, %u vertex buffers on the device; shadow map %u, "
                "%u bands, %u passes, %u ray casts and %u blurs drawn",
             terrain->GetTileBuffersKey(), tiles ? TerrainTileBuffers::VertexCount(tiles->key) : 0,
             tiles && tiles->shortPositions ? "16-bit positions" : "float positions", created,
             shadow ? shadow->GetSize() : 0, shadow ? shadow->GetBands() : 0, shadow ? shadow->GetBandsRendered() : 0,
             casts, blurs);
        // One frame of the terrain seen from the south above the mound: its
        // blocks' levels, and its tile strips written into the index ring.
        Terrain::LODView view;
        view.eye = Vector3(64.0f, -400.0f, 300.0f);
        view.view = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -view.eye.x, -view.eye.z, -view.eye.y, 1);
        view.project = Matrix44::Perspective(1.0f, 1.333f, 5.0f, 160000.0f);
        const uint frame = terrain->GetVisFrame() + 1;
        terrain->BeginFrame();
        for (uint i = 0; i < terrain->GetBlockCount(); ++i)
            if (terrain->InsertVisibleBlock(terrain->GetBlock(i), frame, 2000.0f, 0))
                terrain->GetBlock(i)->SetVisFrame(frame);
        terrain->Prepare(view, frame);
        std::string levels;
        uint indices = 0;
        for (const BlockRenderInfo& info : terrain->GetVisibleBlocks())
            levels += (levels.empty() ? "" : " ") + std::to_string(info.lod);
        for (const Terrain::RenderTilePass& pass : terrain->GetTilePasses())
            indices += pass.indexCount;
        LogF(0, "shoal terrain frame: %u blocks at levels %s, %u tile strips of %u indices in the ring; %u terrain "
                "grass managers registered",
             terrain->GetVisibleBlocks().Count(), levels.c_str(), terrain->GetTilePasses().Count(), indices,
             grass ? grass->GetManagersCount() : 0);
        if (terrain->GetVisibleBlocks().Count() != terrain->GetBlockCount() || !terrain->GetFrameIndexBuffer() ||
            indices == 0)
            result = Fail("preparing the shoal terrain's frame");
    }
    if (world) {
        world->UnloadEntities();
        world->Cleanup();
        world->Release();
    }
    BaseWorld::SetRenderer(nullptr);
    if (data)
        data->Release();
    delete manager;
    if (grass) {
        engine->RemoveModule(grass);
        delete grass;
    }
    return result;
}

// The skinned-model scene: an entity of the script class "Sailor" shows the
// writer-made model "models/crew.xob" in a world of its own, in front of
// camera 0. Slot 1 loops the crew set's "idle" on every bone; slot 0 plays
// its "walk" once on the "upper" bone group, blending out at the end, and is
// set again on the frame after. The walk's hooks call the class's OnStep
// and its end reaches the class as EV_ANIMEND; the entity plays its slots in
// its frame event with the frame's time slice. Every frame is drawn through
// the world's render pass on the recording device and must draw the model
// with the skinning shaders. The hooks and ends must be what the walk's
// length, frame rate and hook frames give for the frames run; then the
// instance is saved, read into a fresh instance of the model and saved
// again, and the two saves must be equal.
constexpr int SKINNED_FRAMES = 300;
constexpr double SKINNED_SLICE = 1.0 / 60.0;
constexpr uint SKINNED_CLEAR = 0xFF20303Au;

struct OnceCounts {
    int hooks = 0;
    int hookParams = 0; // the sum of the fired hooks' int parameters
    int ends = 0;
};

// What a play-once slot that is set again on the frame after each end gives
// over a number of frames: its frame advances by fps x slice each frame, a
// hook fires when its frame lies within an advance (both ends included) and
// the first advance past the last frame ends the play.
OnceCounts ExpectedOnceCounts(const AnimRef& walk, float slice, int frames)
{
    OnceCounts counts;
    const float step = walk.GetFPS() * slice;
    const float last = static_cast<float>(walk.GetAnimation()->GetNumFrames() - 1);
    const Set<AnimHook>& hooks = walk.GetAnimHooks();
    bool playing = false;
    float frame = 0.0f;
    for (int f = 0; f < frames; ++f) {
        if (!playing) {
            playing = true;
            frame = 0.0f;
        }
        const float next = frame + step;
        for (uint k = 0; k < hooks.Count(); ++k)
            if (hooks[k].frame >= frame && hooks[k].frame <= next) {
                ++counts.hooks;
                counts.hookParams += hooks[k].param ? std::atoi(hooks[k].param) : 0;
            }
        frame = next;
        if (frame > last) {
            ++counts.ends;
            playing = false;
        }
    }
    return counts;
}

class InstanceReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    void* CreateObject(uint, uint, const char*) override { return nullptr; }
    void RestoreObject(void*, uint, const char*) override {}
};

constexpr uint INSTANCE_SAVE = MakeTypeCode('I', 'N', 'S', 'T');

std::string SaveInstance(MeshObjectAnimatedInstance& instance)
{
    IStaticBuffer pool(1 << 12, false);
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(INSTANCE_SAVE, 1, 0, &stream);
        out.SetStaticBuffer(&pool);
        instance.Serialize(out);
        if (!out.Close())
            return std::string();
    }
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

bool RestoreInstance(const std::string& bytes, MeshObjectAnimatedInstance& instance)
{
    IStaticBuffer pool(1 << 12, false);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    InstanceReader in(INSTANCE_SAVE, 1, 0, &stream, &pool);
    if (!in.IsValid())
        return false;
    instance.Serialize(in);
    return !in.HasReadError();
}

// Draws with the skinned vertex shaders among the recorded draws.
uint64_t SkinnedDraws(const plat::gfx9::Device* device)
{
    uint64_t draws = 0;
    for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
        if (shot->vertexShaderLabel.find("SKIN") != std::string::npos)
            ++draws;
    return draws;
}

uint64_t DeviceMisuses(const plat::gfx9::Device* device)
{
    using plat::gfx9::Flag;
    const plat::gfx9::Counters& c = device->GetCounters();
    return c.flags[uint32_t(Flag::UnboundInput)] + c.flags[uint32_t(Flag::DrawRange)] +
           c.flags[uint32_t(Flag::OutsideScene)] + c.flags[uint32_t(Flag::InstancedDraw)];
}

int RunSkinned(WinEngine* engine, QuellarScriptContext* script, DefaultPipeline* pipeline, Animset* crew,
               MeshObject* model)
{
    Renderer* renderer = engine->GetRender();
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    const AnimRef* walk = crew ? crew->GetAnimation(CStr("walk"), 0) : nullptr;
    const AnimRef* idle = crew ? crew->GetAnimation(CStr("idle"), 0) : nullptr;
    const BoneGroupDef* upper = g_pAnimationSystem ? g_pAnimationSystem->GetBoneGroup(CStr("upper")) : nullptr;
    if (!renderer || !device || !pipeline || !walk || !walk->GetAnimation() || !idle || !idle->GetAnimation() ||
        !upper || model->IsLoading() || !model->GetSkeleton().GetNumNodes())
        return Fail("the skinned model's renderer, animations and bone group");

    auto* world = new World();
    world->Create(CStr("worlds/skinned"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256),
                  0xFFFFFF, nullptr, 0, false);
    world->SetCurrent();
    BaseWorld::SetRenderer(renderer);
    script->CallFunction("CreateSailor");
    const Variable* global = script->GetVariable("sailor");
    auto* sailor = global ? static_cast<Entity*>(global->value.p) : nullptr;
    MeshObjectAnimatedInstance* instance = nullptr;
    int result = 0;
    if (sailor) {
        sailor->SetFlags(TFL_VISIBLE | TFL_ACTIVE);
        sailor->SetEventMask(EV_FRAME | EV_ANIMEND);
        sailor->SetObject(model, "");
        sailor->SetOrigin(Vector3(24, 0, 38));
        sailor->DirtyFlags(TFL_RELINK);
        sailor->Update();
        instance = MeshObjectAnimatedInstance::SafeCast(sailor->GetInstance());
    }
    if (!instance)
        result = Fail("the sailor's animated instance of models/crew.xob");

    uint64_t skinnedFrames = 0, misuses = 0;
    if (result == 0) {
        Matrix43 camera(true);
        camera.m[2] = Vector3(0, 0, -1);
        camera.m[3] = Vector3(0, 0, 40);
        world->SetCamera(0, camera);
        device->SetSnapshotCapacity(64);
        const uint64_t misusesBefore = DeviceMisuses(device);
        instance->SetAnimSlot(sailor, 1, idle->GetAnimation(), idle, 0.0f, 0.0f, nullptr, 0.0f, 0);
        for (int frame = 0; frame < SKINNED_FRAMES; ++frame) {
            if (!(instance->IsAnimSlotPlaying(1u << 0) & 1u))
                instance->SetAnimSlot(sailor, 0, walk->GetAnimation(), walk, walk->GetBlendIn(), walk->GetBlendOut(),
                                      &upper->GetMask(), 0.0f, AF_ONCE | AF_BLENDOUT);
            world->Play(SKINNED_SLICE, frame * SKINNED_SLICE);
            world->SetCurrent();
            device->ClearRecords();
            if (renderer->BeginScene() != 0) {
                result = Fail("beginning a frame of the skinned model");
                break;
            }
            renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, SKINNED_CLEAR, 1.0f, 0);
            if (!world->Render(pipeline, 0))
                result = Fail("rendering the skinned model");
            if (SkinnedDraws(device) > 0)
                ++skinnedFrames;
            renderer->EndScene();
            renderer->Present();
        }
        misuses = DeviceMisuses(device) - misusesBefore;
        device->SetSnapshotCapacity(0);
    }

    const OnceCounts expected = ExpectedOnceCounts(*walk, static_cast<float>(SKINNED_SLICE), SKINNED_FRAMES);
    auto number = [script](const char* name) {
        const Variable* v = script->GetVariable(name);
        return v ? v->value.i : -1;
    };
    const int steps = number("steps"), stepFrames = number("step_frames"), ends = number("walk_ends"),
              endSlot = number("end_slot");
    bool equal = false;
    if (result == 0) {
        LogF(0, "skinned model %s: %llu of %d frames drawn skinned, %llu device misuses; hooks %d (%d expected), "
                "hook frames %d (%d), animation ends %d (%d) on slot %d; idle frame %.2f",
             model->GetName().cstr(), (unsigned long long)skinnedFrames, SKINNED_FRAMES,
             (unsigned long long)misuses, steps, expected.hooks, stepFrames, expected.hookParams, ends, expected.ends,
             endSlot, instance->GetAnimSlotFrame(1));
        if (skinnedFrames != uint64_t(SKINNED_FRAMES) || misuses != 0)
            result = Fail("drawing the skinned model");
        if (expected.hooks == 0 || expected.ends == 0 || steps != expected.hooks ||
            stepFrames != expected.hookParams || ends != expected.ends || (ends > 0 && endSlot != 0) ||
            !(instance->IsAnimSlotPlaying(1u << 1) & 2u))
            result = Fail("the skinned model's hooks and animation ends");

        // Saved, read into a fresh instance of the model (shown, as the
        // sailor's is) and saved again.
        const std::string first = SaveInstance(*instance);
        auto* copy = MeshObjectAnimatedInstance::SafeCast(model->AllocInstance(nullptr, CStr()));
        if (copy)
            copy->SetVisible(true);
        const bool read = copy && !first.empty() && RestoreInstance(first, *copy);
        const AnimSlot* slot = copy ? copy->FindAnimSlot(0) : nullptr;
        const std::string second = copy ? SaveInstance(*copy) : std::string();
        equal = read && slot && slot->animation == walk->GetAnimation() && second == first;
        LogF(0, "skinned model %s: a save of %u bytes, read back %s", model->GetName().cstr(), uint(first.size()),
             equal ? "and saved again equal" : "unequal");
        if (copy)
            copy->Destroy();
        if (!equal)
            result = Fail("saving and reloading the skinned model's instance");
    }
    if (result == 0)
        LogF(0, "skinned model: %d frames, hooks %d, animation ends %d, save and reload equal: ok", SKINNED_FRAMES,
             steps, ends);

    world->UnloadEntities();
    world->Cleanup();
    world->Release();
    BaseWorld::SetRenderer(nullptr);
    return result;
}

// Mounts the data folder and, for the shader cache, the profile folder on
// the engine's file system. The renderer writes its shader cache into the
// first mount that has a "shadercache" folder: the temporary profile folder,
// so that the run leaves the data folder as it found it. Done before the
// video start-up, whose material classes build their shaders from the
// data's sources.
bool MountData(WinEngine* engine, const char* data, const char* profile)
{
    FileSystem* fs = engine->GetFileSystem();
    const std::string cache = std::string(profile) + "/shadercache";
    return fs && fs->Add(data, 1, "data", 0) && (mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) &&
           fs->Add(profile, 1, "cache", 1);
}

// What the start-up leaves for the scenes that follow: the script context,
// the animation system with the game's "script" handler, and the resources
// requested in the background (null when not requested).
struct StartUp {
    QuellarScriptContext* script = nullptr;
    AnimationSystem* animations = nullptr;
    ScriptAnimHandler* scriptHandler = nullptr;
    Animset* crew = nullptr;
    LipsyncDef* lips = nullptr;
    MeshObject* buoy = nullptr;
    MeshObject* sailorModel = nullptr;
};

// [data folder] [-worldframes n]: the quay world's frame count, 300 unless
// given (1 to 100000). Answers 0, or the failure.
int ReadArguments(int argc, char** argv, const char*& data, int& quayFrames)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-worldframes") == 0) {
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], nullptr, 10) : 0;
            if (n < 1 || n > 100000)
                return Fail("reading -worldframes (1 to 100000)");
            quayFrames = int(n);
            ++i;
        } else {
            data = argv[i];
        }
    }
    return 0;
}

// The settings file of the temporary profile: 1280 x 720, gamma 40, the
// menu as the start.
void WriteSettings(const std::string& settingsPath)
{
    if (FILE* file = std::fopen(settingsPath.c_str(), "w")) {
        std::fputs("<config version=\"1.0\">\n"
                   "  <video screenwidth=\"1280\" screenheight=\"720\" vsync=\"1\" gamma=\"40\"/>\n"
                   "  <gamemode start=\"menu\"/>\n"
                   "  <audio output=\"null\"/>\n"
                   "  <render postprocess=\"2\"/>\n"
                   "</config>\n",
                   file);
        std::fclose(file);
    }
}

// The widgets under a widget, itself included.
uint CountWidgets(const Widget* widget)
{
    uint count = widget ? 1 : 0;
    for (const Widget* child = widget ? widget->GetChildren() : nullptr; child; child = child->GetSibling())
        count += CountWidgets(child);
    return count;
}

// A panel drawn from the skin's images: its frame edges and centre tiled
// over the widget.
class SkinPanel : public Widget {
    QLR_TYPE_INFO(SkinPanel, Widget, 5401)
public:
    ImageSet* m_pSkin = nullptr;
    void Render(const DrawContext& ctx) override
    {
        if (!m_pSkin)
            return;
        const Rect2D r = GetPhysicalRect();
        BeginQuads();
        BeginImageSet(m_pSkin);
        const char* const pieces[] = {"Top", "Bottom", "Center"};
        const float tops[] = {r.y, r.y + r.height - 8, r.y + 8};
        const float heights[] = {8, 8, r.height - 16};
        for (int i = 0; i < 3; ++i)
            DrawTiled(ctx, Rect2D{r.x, tops[i], r.width, heights[i]}, m_pSkin->GetImageIndex(CStr(pieces[i])),
                      ctx.colour);
        Draw(ctx, Vector2(r.x, r.y), m_pSkin->GetImageIndex(CStr("LeftTop")), ctx.colour);
        EndQuads();
        EndImageSet();
    }
};

// The interface's art from "ui": the default font, the skin image set and
// the style file; then one frame of the widgets with a skin panel and a
// line of text, whose draw calls the device counts.
void StartInterfaceArt(WinEngine* engine, IWidgetManager* widgets, int& result)
{
    // The engine took the system font as the manager's default font.
    RenderFont* system = RenderFont::From(engine->GetSystemFont());
    if (!system || system != widgets->GetDefaultFont()) {
        result = Fail("loading the system font");
        return;
    }
    RenderFont* font = widgets->GetFont(CStr("ui/default"), 0.0f);
    if (!font || !widgets->LoadImageSet(CStr("ui/skin.xml"))) {
        result = Fail("loading the interface art of ui");
        if (font)
            font->Release();
        return;
    }
    widgets->LoadStyles(CStr("ui/styles.xml"));
    ImageSet* skin = widgets->FindImageSet(CStr("Skin"));
    LogF(0, "ui art: system font %s, font %s (%s, %u pixels high), image set %s with %u images, styles "
            "ui/styles.xml",
         system->GetName().cstr(), font->GetName().cstr(), font->GetFontName().cstr(), font->GetHeight(),
         skin->GetName().cstr(), skin->GetNumImages() - 1);
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device) {
        result = Fail("finding the renderer for the interface frame");
        font->Release();
        return;
    }
    static InstanceFactory<SkinPanel> factory("SkinPanel");
    widgets->GetFactories().Register(factory);
    auto* panel = static_cast<SkinPanel*>(widgets->Create(SkinPanel::TYPE_ID));
    panel->m_pSkin = skin;
    panel->SetColor(0xFFFFFFFFu);
    panel->SetPos(Rect2D{40, 40, 100, 60}, false);
    panel->SetFlags(WF_VISIBLE, false);
    widgets->AddChild(panel);
    panel->Update();
    const plat::gfx9::Counters before = device->GetCounters();
    if (renderer->BeginScene() != 0) {
        result = Fail("beginning the interface frame");
        font->Release();
        panel->Destroy();
        return;
    }
    widgets->RenderWidgets();
    const uint drawn = widgets->GetWidgetsDrawn();
    font->BeginDraw(0, nullptr);
    const char* const text = "Tidegame: the carrier is ready";
    font->DrawText(48, 120, text, uint(std::strlen(text)), 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f);
    font->EndDraw();
    renderer->EndScene();
    const plat::gfx9::Counters& after = device->GetCounters();
    auto delta = [&](plat::gfx9::Call call) {
        return (unsigned long long)(after.calls[uint32_t(call)] - before.calls[uint32_t(call)]);
    };
    unsigned long long misuses = 0;
    for (uint32_t f = 0; f < plat::gfx9::FLAG_COUNT; ++f)
        misuses += after.flags[f] - before.flags[f];
    LogF(0, "ui frame: %u widgets drawn, %llu draws from memory, %llu from the font buffer, %llu primitives, "
            "%llu device misuses",
         drawn, delta(plat::gfx9::Call::DrawPrimitiveUP), delta(plat::gfx9::Call::DrawPrimitive),
         (unsigned long long)(after.primitives - before.primitives), misuses);
    panel->Destroy();
    font->Release();
}

// The engine's console widget shown over one frame: the log lines since the
// widget manager came are its rows, drawn with the system font over its
// background "console01"; its newest row is logged, then it is hidden again.
void ShowConsole(WinEngine* engine, IWidgetManager* widgets, int& result)
{
    auto* console = dynamic_cast<ConsoleWidget*>(engine->GetConsoleWidget());
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!console || !device || !console->GetFont() || !console->GetImageTexture(0)) {
        result = Fail("finding the console widget, its font and its background");
        return;
    }
    console->Show(true);
    const bool shown = engine->GetConsoleWidget()->IsShown();
    const plat::gfx9::Counters before = device->GetCounters();
    if (renderer->BeginScene() != 0) {
        result = Fail("beginning the console frame");
        console->Show(false);
        return;
    }
    widgets->RenderWidgets();
    renderer->EndScene();
    console->Show(false);
    const plat::gfx9::Counters& after = device->GetCounters();
    const unsigned long long texts = after.calls[uint32_t(plat::gfx9::Call::DrawPrimitive)] -
                                     before.calls[uint32_t(plat::gfx9::Call::DrawPrimitive)];
    const int newest = console->GetNextRow() == 1 ? int(ConsoleWidget::MAX_LINES) - 1 : console->GetNextRow() - 1;
    char last[ConsoleWidget::MAX_ROW_LENGTH];
    std::snprintf(last, sizeof last, "%s", console->GetRow(uint(newest)));
    if (!shown || texts < 2 || console->GetStoredRows() < 2)
        result = Fail("drawing the console's rows");
    LogF(0, "console widget: shown %s, %d rows, %llu text draws, last row: %s", shown ? "yes" : "no",
         console->GetStoredRows(), texts, last);
}

// Counts the clicks a button hands its handler and lets them go on.
class ClickCounter : public WidgetEventHandler {
public:
    bool OnClick(const WidgetEventClick& event) override
    {
        if (event.m_pWidget)
            ++clicks;
        return false;
    }
    uint clicks = 0;
};

// A click of the left mouse button on the layout's "Start" button, reported
// to the manager as a frame's mouse state would be: pressed, then released
// over the same place.
void ClickStartButton(IWidgetManager* widgets, Widget* root, int& result)
{
    auto* button = ButtonWidget::SafeCast(widgets->FindRecursively(root, CStr("Start")));
    if (!button) {
        result = Fail("finding the Start button of ui/main.layout");
        return;
    }
    ClickCounter counter;
    button->SetHandler(&counter);
    const Rect2D& r = button->GetPhysicalRect();
    const int x = int(r.x + r.width / 2), y = int(r.y + r.height / 2);
    const uint pressed[3] = {0x80000000u, 0, 0}, released[3] = {0, 0, 0};
    widgets->ReportMouse(x, y, released, 0, nullptr);
    widgets->ReportMouse(x, y, pressed, 0, nullptr);
    widgets->ReportMouse(x, y, released, 0, nullptr);
    button->SetHandler(nullptr);
    LogF(0, "ui click: button %s at %d, %d, focus %s, %u click event", button->GetName().cstr(), x, y,
         widgets->GetFocus() ? widgets->GetFocus()->GetName().cstr() : "none", counter.clicks);
}

// Counts the changes an edit box hands its handler.
class ChangeCounter : public WidgetEventHandler {
public:
    bool OnChange(const WidgetEventChange&) override
    {
        ++changes;
        return true;
    }
    uint changes = 0;
};

// A line typed into the layout's edit box "Name" as the window would
// deliver it: the focus makes the box the input device's keyboard
// listener, each character arrives as a character message and Return as a
// key press; the box's text is logged, and the listener goes back when the
// focus leaves.
void TypeIntoEditBox(WinEngine* engine, IWidgetManager* widgets, Widget* root, int& result)
{
    auto* box = EditBoxWidget::SafeCast(widgets->FindRecursively(root, CStr("Name")));
    InputDeviceService* device = engine->GetInputDevice();
    auto* window = static_cast<plat::Window*>(engine->GetWindow());
    if (!box || !device) {
        result = Fail("finding the edit box of ui/main.layout and the input device");
        return;
    }
    const KeyboardListener* before = InputDevice::SafeCast(static_cast<BaseItem*>(device))->GetKeyboardListener();
    ChangeCounter counter;
    box->SetHandler(&counter);
    widgets->SetFocus(box, true);
    const char line[] = "Set sail at dawn";
    for (const char* p = line; *p; ++p)
        engine->MsgProc(window, plat::WM_CHAR, uintptr_t(uchar(*p)), 0);
    engine->MsgProc(window, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    engine->MsgProc(window, plat::WM_KEYUP, plat::VK_RETURN, 0);
    widgets->SetFocus(nullptr, true);
    box->SetHandler(nullptr);
    const bool back = InputDevice::SafeCast(static_cast<BaseItem*>(device))->GetKeyboardListener() == before;
    String typed;
    UTF8::ToUTF8(typed, box->GetText().cstr());
    if (std::strcmp(typed.cstr() ? typed.cstr() : "", line) != 0 || counter.changes != 1 || !back)
        result = Fail("typing into the edit box");
    LogF(0, "ui edit box: %s holds \"%s\", %u change event, listener given back: %s", box->GetName().cstr(),
         typed.cstr() ? typed.cstr() : "", counter.changes, back ? "yes" : "no");
}

// The layout's text list box "Fleet" filled with a row per ship, one of
// them selected with the mouse wheel; its columns, rows and selection are
// logged.
void FillTextList(IWidgetManager* widgets, Widget* root, int& result)
{
    auto* list = TextListboxWidget::SafeCast(widgets->FindRecursively(root, CStr("Fleet")));
    if (!list) {
        result = Fail("finding the text list box of ui/main.layout");
        return;
    }
    const char16_t* const ships[][2] = {{u"Gull", u"Patrol"}, {u"Heron", u"Escort"}, {u"Osprey", u"Blockade"}};
    for (const auto& ship : ships) {
        const int row = list->AddItem(WString(ship[0]), nullptr, 0);
        list->SetItem(static_cast<uint>(row), WString(ship[1]), nullptr, 1);
    }
    list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, -120));
    list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, -120));
    const int selected = list->GetSelectedRow();
    String ship, orders;
    UTF8::ToUTF8(ship, list->GetItem(static_cast<uint>(std::max(selected, 0)), 0).cstr());
    UTF8::ToUTF8(orders, list->GetItem(static_cast<uint>(std::max(selected, 0)), 1).cstr());
    if (list->GetNumColumns() != 2 || list->GetNumItems() != 3 || selected != 1)
        result = Fail("filling the text list box");
    LogF(0, "ui text list: %s has %u columns, %u rows, row %d selected: %s, %s", list->GetName().cstr(),
         list->GetNumColumns(), list->GetNumItems(), selected, ship.cstr() ? ship.cstr() : "",
         orders.cstr() ? orders.cstr() : "");
}

// The layout's render-target widget "Lookout" shows the world through its
// camera 0 with the engine's pipeline: first without a world (one black
// rectangle cleared), then with it (one pipeline frame); the material
// system's views and the renderer's targets end where they began.
// Answers the world's renders through the widget.
uint ShowWorldInView(WinEngine* engine, DefaultPipeline* pipeline, World* world, int& result)
{
    auto* widgets = dynamic_cast<IWidgetManager*>(engine->GetWidgetManager());
    Widget* found = nullptr;
    for (Widget* top = widgets ? widgets->GetFirstChild() : nullptr; top && !found; top = top->GetSibling())
        found = widgets->FindRecursively(top, CStr("Lookout"));
    auto* view = RenderTargetWidget::SafeCast(found);
    auto* materials = dynamic_cast<IMaterialSystem*>(MaterialSystem::SafeCast(engine->GetMaterialSystem()));
    auto* renderer = dynamic_cast<IRenderer*>(engine->GetRender());
    if (!view || !materials || !renderer || !pipeline) {
        result = Fail("finding the render-target widget of ui/main.layout");
        return 0;
    }
    plat::gfx9::Device* device = renderer->GetDXDevice();
    const uint views = materials->GetProjectionDepth();
    view->SetWorld(nullptr, 0, nullptr);
    view->Show(false);
    const uint64 before = device->GetCallCount(plat::gfx9::Call::Clear);
    widgets->RenderWidgets();
    const uint64 hidden = device->GetCallCount(plat::gfx9::Call::Clear);
    view->Show(true);
    widgets->RenderWidgets();
    // Both passes clear alike but for the widget's own black rectangle.
    const uint64 black = (device->GetCallCount(plat::gfx9::Call::Clear) - hidden) - (hidden - before);
    view->SetWorld(world, 0, nullptr);
    const uint frames = pipeline->GetFrameCount();
    widgets->RenderWidgets();
    const uint shown = pipeline->GetFrameCount() - frames;
    world->SetCurrent();
    const bool balanced = materials->GetProjectionDepth() == views && renderer->GetRenderTargetDepth(0) == 0;
    if (shown != 1 || !balanced || black != 1)
        result = Fail("showing the world through the render-target widget");
    LogF(0, "ui render target: %s shows %s through camera %u with the engine's pipeline, %u world frame, "
            "black without a world: %s, views and targets balanced: %s",
         view->GetName().cstr(), world->GetName().cstr(), view->GetCamera(), shown, black == 1 ? "yes" : "no",
         balanced ? "yes" : "no");
    return shown;
}

// The widget manager (its module maker's: an empty string table at 1280 x
// 720), and the layout "ui/main.layout" built into its top-level widgets.
void StartWidgets(WinEngine* engine, int& result)
{
    auto* widgets = dynamic_cast<IWidgetManager*>(MakeModule(MODULE_WIDGETMANAGER));
    if (!widgets || !engine->InsertModule(widgets) || engine->GetWidgetManager() != widgets) {
        result = Fail("inserting the widget manager");
        return;
    }
    FileSystem* fs = GetFileSystem();
    VFile* file = fs ? fs->OpenChecked("ui/main.layout", FILEMODE_READ) : nullptr;
    if (!file) {
        result = Fail("opening ui/main.layout");
        return;
    }
    WidgetSource* layout = nullptr;
    {
        CFileInputStream stream(file, false);
        layout = widgets->LoadLayout(stream, nullptr);
    }
    Widget* root = layout ? widgets->CreateWidgets(layout, nullptr) : nullptr;
    if (layout)
        layout->Release();
    if (!root) {
        result = Fail("building ui/main.layout");
        return;
    }
    widgets->AddChild(root);
    LogF(0, "layout ui/main.layout: %u widgets, root %s, %u live", CountWidgets(root), root->GetName().cstr(),
         widgets->GetNumLiveWidgets());
    StartInterfaceArt(engine, widgets, result);
    if (result == 0)
        ShowConsole(engine, widgets, result);
    if (result == 0)
        ClickStartButton(widgets, root, result);
    if (result == 0)
        TypeIntoEditBox(engine, widgets, root, result);
    if (result == 0)
        FillTextList(widgets, root, result);
}

// The shell's modules, the widget manager, the start parameter, and
// "scripts/main.c" with its Start.
void StartScripts(WinEngine* engine, StartUp& run, int& result)
{
    // The modules the shell created, in order.
    LogF(0, "shell modules: %s", GetShellModuleLog());
    StartWidgets(engine, result);
    engine->AppendParam(CStr("start"), engine->GetSettingsElement(CStr("gamemode"))->Attribute("start", ""));
    engine->SetRuntimeMode(true);
    LogF(0, "start parameter: %s", engine->GetParam(CStr("start")));
    QuellarScriptContext* script = engine->GetScriptContext();
    run.script = script;
    if (!script)
        result = Fail("the script context");
    else if (!script->LoadScript("scripts/main.c", true))
        result = Fail("loading scripts/main.c");
    else if (!script->GetFunction("Start") || !script->GetFunction("Frame"))
        result = Fail("finding Start and Frame");
    else
        script->CallFunction("Start");
}

// The animation system with the game's "script" handler, its four start-up
// files, a set and a lip-sync definition read in the background, and a
// camera animation.
void LoadAnimations(WinEngine* engine, StartUp& run, int& result)
{
    run.animations = new AnimationSystem();
    run.scriptHandler = new ScriptAnimHandler(run.script, "script");
    AnimationSystem* animations = run.animations;
    if (!engine->InsertModule(animations) || engine->GetAnimationSystem() != animations ||
        g_pAnimationSystem != animations)
        result = Fail("inserting the animation system");
    animations->AddActionHandler(run.scriptHandler);
    if (!animations->LoadAnimsetDefinitions("anm/animsetdef.xml") || !animations->LoadPivots("anm/pivots.xml") ||
        !animations->LoadSkeletons("anm/skeletons.xml") || !animations->LoadBoneGroups("anm/bonegroups.xml"))
        result = Fail("reading the animation files");
    LogF(0, "animation system: %u bones, %u skeletons, %u set definitions, %u bone groups",
         animations->GetNumBones(), animations->GetNumSkeletons(), animations->GetAnimsetDefs().Count(),
         animations->GetBoneGroups().Count());
    run.crew = Animset::SafeCast(g_pResources ? g_pResources->GetVObject("anm/crew.aset", VOBJ_ASYNC) : nullptr);
    if (!run.crew)
        result = Fail("requesting anm/crew.aset");
    run.lips =
        LipsyncDef::SafeCast(g_pResources ? g_pResources->GetVObject("sounds/hello.anno", VOBJ_ASYNC) : nullptr);
    if (!run.lips)
        result = Fail("requesting sounds/hello.anno");

    if (Animation* flyby = CreateAnimationFromXML("anm/flyby.xml")) {
        LogF(0, "camera animation %s: %u frames, %u channels", flyby->GetName().cstr(), flyby->GetNumFrames(),
             flyby->GetNumChannels());
        if (flyby->GetNumFrames() != 7)
            result = Fail("the camera animation's frames");
        flyby->Release(true);
    } else {
        result = Fail("reading anm/flyby.xml");
    }
}

// The material files, read at start-up as the game reads them.
void LoadMaterials(WinEngine* engine, QuellarScriptContext* script, int& result)
{
    MaterialSourceCollection materials(MaterialSystem::SafeCast(engine->GetMaterialSystem()), script);
    if (!materials.LoadMaterialsFromScript("materials/materials.h", true))
        result = Fail("Cannot load materials file materials/materials.h");
    LogF(0, "materials: %u from %u files", materials.GetMaterials().Count(), materials.GetNumFiles());
}

// The sky presets "worlds/sky.xml", read by a world manager as the game
// reads them once the materials (of the planets) exist: the presets by
// name, the sun's day, the turbidity at noon in fair and stormy weather,
// and how many planets found their materials.
void LoadSkyPresets(int& result)
{
    WorldManager manager;
    const SkyPresetManager* presets =
        manager.LoadSkyPresets("worlds/sky.xml", false) ? manager.GetSkyPresets() : nullptr;
    const AtmosphereSetting* fair = presets ? presets->FindPreset("default weather") : nullptr;
    if (!presets || !fair || presets->GetNumPresets() < 2) {
        result = Fail("reading the sky presets worlds/sky.xml");
        return;
    }
    std::string names;
    uint planets = 0, shown = 0;
    for (uint i = 0; i < presets->GetNumPresets(); ++i) {
        const AtmosphereSetting& preset = presets->GetPreset(i);
        names += std::string(i ? ", " : "") + preset.GetName();
        for (uint p = 0; p < preset.GetPlanets().Count(); ++p) {
            ++planets;
            shown += preset.GetPlanets()[p].GetMaterial() != nullptr;
        }
    }
    SkyDomeParameters calm, storm;
    SkyDomeLayerDynParams clouds;
    fair->GetCurrentSky(calm, clouds, fair->GetNoon(), 0.0f);
    fair->GetCurrentSky(storm, clouds, fair->GetNoon(), 1.0f);
    LogF(0,
         "sky presets worlds/sky.xml: %u (%s), sun %.2f to %.2f, noon %.2f, turbidity at noon %.2f fair, %.2f "
         "stormy, "
         "planets with materials %u of %u",
         presets->GetNumPresets(), names.c_str(), fair->GetSunRise(), fair->GetSunSet(), fair->GetNoon(),
         calm.values[SkyDomeParameters::Turbidity], storm.values[SkyDomeParameters::Turbidity], shown, planets);
}

// The sound start-up files, read in the game's order: the sound set
// definitions, then the shader file (with its includes) whose shaders the
// sound system makes.
void LoadSounds(WinEngine* engine, int& result)
{
    auto* sound = ISoundSystem::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem()));
    if (!sound) {
        result = Fail("finding the sound system");
        return;
    }
    if (!sound->LoadSoundsetDefinitions("sounds/soundsetdef.xml"))
        result = Fail("reading sounds/soundsetdef.xml");
    SoundShaderCollection* shaders = sound->LoadShaderSources("sounds/shaders2.h");
    if (!shaders || !sound->LoadShaders(shaders)) {
        result = Fail("Cannot load sound shaders file sounds/shaders2.h");
    } else {
        LogF(0, "sound shaders: %u from %u files, sound set definitions: %u", sound->GetNumShaders(),
             shaders->GetNumSourceFiles(), sound->GetNumSoundsetDefs());
    }
    delete shaders;
}

// The sound output: a generated tone plays once on the null output.
void PlayGeneratedTone(WinEngine* engine, int& result)
{
    std::string line;
    const bool heard = RunSoundCheck(XAudio2System::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem())), line);
    LogF(0, "%s", line.c_str());
    if (!heard)
        result = Fail("mixing the generated tone");
}

// The intro video of the data folder (written by tools/qlr_uiart.cpp)
// through a video widget, its sound through the shader "default_video" on
// the sound output; the widget is drawn a frame every 40 ms of its clock
// until the video unloads itself at its end.
void PlayIntroVideo(WinEngine* engine, const char* profile, int& result)
{
    XAudio2System* sound = XAudio2System::SafeCast(static_cast<BaseItem*>(engine->GetSoundSystem()));
    plat::AudioOutput* output = sound ? sound->GetOutput() : nullptr;
    auto* widgets = dynamic_cast<IWidgetManager*>(engine->GetWidgetManager());
    IRenderer* renderer = static_cast<IRenderer*>(g_pRender);
    if (!output || !widgets || !renderer) {
        result = Fail("finding the sound output and the widgets for the video");
        return;
    }
    const std::string shaderFile = std::string(profile) + "/video.h";
    if (FILE* f = std::fopen(shaderFile.c_str(), "wb")) {
        std::fputs("sound \"default_video\"\n{\n  \"$profile:generated_tone\"\n  type ambient\n}\n", f);
        std::fclose(f);
    }
    SoundShaderCollection* shaders = sound->LoadShaderSources("$profile:video.h");
    if (!shaders || !sound->LoadShaders(shaders)) {
        delete shaders;
        result = Fail("loading the video's sound shader");
        return;
    }
    delete shaders;
    struct FrameClock : VideoClock {
        double GetTimeSlice() const override { return 40.0; }
        void Sleep(uint) override {}
    } clock;
    auto* video = static_cast<VideoWidget*>(widgets->Create(VideoWidget::TYPE_ID));
    video->SetClock(&clock);
    video->SetPos(Rect2D{600, 40, 64, 32}, false);
    video->SetFlags(WF_VISIBLE | WF_STRETCH, false);
    widgets->AddChild(video);
    video->Update();
    if (!video->LoadVideo("videos/intro", 0)) {
        result = Fail("loading videos/intro.wmv");
        video->Destroy();
        return;
    }
    const bool withSound = video->GetSound() != 0;
    video->Play(VP_PLAY);
    uint shown = 0;
    unsigned long long mixed = 0;
    for (int pass = 0; pass < 40 && video->IsLoaded(); ++pass) {
        const int set = video->GetCurrentSet();
        if (renderer->BeginScene() == 0) {
            widgets->RenderWidgets();
            renderer->EndScene();
        }
        if (video->IsLoaded() && video->GetCurrentSet() != set)
            ++shown;
        sound->UpdateSounds(0);
        sound->StreamPass();
        std::vector<std::vector<float>> out;
        if (output->Pull(44100 / 25, out) && !out.empty())
            for (float v : out[0])
                mixed += v != 0.0f ? 1 : 0;
    }
    const bool ended = !video->IsLoaded() && !video->IsPlaying();
    video->Destroy();
    if (!ended || !withSound || shown == 0 || mixed == 0)
        result = Fail("playing videos/intro.wmv");
    LogF(0, "video videos/intro.wmv: %u frames shown, %llu audio values mixed, ended: %s", shown, mixed,
         ended ? "yes" : "no");
}

// A model read in the background, or null (a failure).
MeshObject* RequestModel(const char* name, const char* step, int& result)
{
    auto* model = MeshObject::SafeCast(g_pResources ? g_pResources->GetVObject(name, VOBJ_ASYNC) : nullptr);
    if (!model)
        result = Fail(step);
    return model;
}

// The pipeline, inserted as the game inserts it (the shell made the
// material system); the engine keeps it for GetPipeline.
DefaultPipeline* InsertPipeline(WinEngine* engine, int& result)
{
    PipelineDescription description;
    description.maxObjects = 8192;
    description.maxMeshes = 1536;
    description.maxMatrices = 7168;
    description.instancedMeshes = 2048;
    description.dynamicVertexBytes = 786432;
    description.dynamicIndexCount = 131072;
    description.dynamicPairs = 2;
    description.staticIndexCount = 131072;
    description.staticPairs = 2;
    description.lightLevel = 2;
    engine->InsertModule(new DefaultPipeline(engine->GetRender(), description));
    auto* pipeline = DefaultPipeline::SafeCast(engine->GetPipeline());
    if (!pipeline)
        result = Fail("inserting the pipeline");
    return pipeline;
}

// "scripts/world.c" and the world of "worlds/headless.ent" with its
// entities and threads; null when not made. instancesBefore: the script
// instances before the entities.
World* CreateWorld(WinEngine* engine, QuellarScriptContext* script, uint& instancesBefore, int& result)
{
    if (result == 0 && !script->LoadScript("scripts/world.c", true)) {
        result = Fail("loading scripts/world.c");
        return nullptr;
    }
    if (result != 0)
        return nullptr;
    // The run gives the world's bounds: 2048 x 2048 x 512 units in cells of
    // 256.
    auto* world = new World();
    world->Create(CStr("worlds/headless.ent"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256),
                  0xFFFFFF, nullptr, 0, false);
    world->SetCurrent();
    BaseWorld::SetRenderer(engine->GetRender());
    instancesBefore = script->GetStats()->instances;
    script->CallFunction("CreateEntities");
    script->CallFunction("StartThreads");
    if (Entity* worldEntity = world->GetWorldEntity())
        worldEntity->SetEventMask(EV_WORLDPROCESS);
    else
        result = Fail("the world entity");
    // The crates take part in the entity pass; the first ticks twice a
    // second.
    bool ticking = false;
    for (Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr)) {
        if (e == world->GetWorldEntity())
            continue;
        e->SetFlags(TFL_ACTIVE);
        e->SetEventMask(EV_FRAME);
        if (!ticking)
            e->SetTickEx(0.5f, 0.0f);
        ticking = true;
    }
    LogF(0, "world %s: %u leaves, %u nodes", world->GetName().cstr(), world->GetModel().GetNumLeafs(),
         world->GetModel().GetNumNodes());
    return world;
}

// The engine's frames: the script's Frame while all went well, the world's
// play step and render when there is a world, and a gamma change half-way.
// After the first frame, the time since the program started is printed.
void PlayFrames(WinEngine* engine, QuellarScriptContext* script, World* world, DefaultPipeline* pipeline,
                Clock::time_point started, int& result)
{
    for (int frame = 0; frame < FRAMES; ++frame) {
        engine->PumpMessages();
        engine->Input(7);
        engine->UpdateFrame(false);
        if (result == 0)
            script->CallFunction("Frame");
        if (world && pipeline) {
            world->Play(1.0 / 60.0, frame / 60.0);
            world->SetCurrent();
            if (!RenderFrame(world, pipeline))
                result = Fail("rendering the world");
        }
        if (frame == 0) {
            const std::chrono::duration<double, std::milli> startup = Clock::now() - started;
            // The processor time of all threads as well: on a busy machine it
            // varies less than the time on the clock.
            std::printf("start-up to the end of the first frame: %.1f ms (processor %.1f ms)\n", startup.count(),
                        1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
            std::fflush(stdout);
        }
        if (frame == FRAMES / 2) {
            engine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "100");
            engine->ChangeSettings();
        }
    }
}

// What the world's frames did (script events, ticks, threads), then its
// entities deleted and unloaded, each freed once; the world is let go.
void CloseWorld(QuellarScriptContext* script, World* world, uint instancesBefore, uint viewRenders, int& result)
{
    const Variable* seen = script->GetVariable("frames_seen");
    const Variable* ticks = script->GetVariable("ticks");
    const Variable* resumed = script->GetVariable("resumed");
    LogF(0, "world play: %d crate frame events, %d tick events, %d script thread resumed", seen ? seen->value.i : -1,
         ticks ? ticks->value.i : -1, resumed ? resumed->value.i : -1);
    if (!seen || seen->value.i != 3 * FRAMES || !ticks || ticks->value.i != FRAMES / 30 || !resumed ||
        resumed->value.i != 1)
        result = Fail("the world's play step");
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
    // The world entity's world-process event comes from the play step and
    // from the render of each frame, and of each view of the world through
    // the layout's render-target widget.
    if (entities != 4 || queued != 1 || !processed || processed->value.i != 2 * FRAMES + int(viewRenders))
        result = Fail("the world's entities and frames");
    if (!destroyed || destroyed->value.i != 3 || left != 0 || world->GetNumEntities() != 0)
        result = Fail("freeing each entity once");
    world->Cleanup();
    world->Release();
}

// The crew's animation set, read in the background and applied by the
// frames' updates; released.
void CheckCrew(Animset* crew, int& result)
{
    AnimsetDef* def = crew->GetAnimsetDef();
    if (!def || crew->IsLoading())
        result = Fail("loading anm/crew.aset");
    for (uint i = 0; def && i < def->GetDefs().Count(); ++i) {
        const char* id = def->GetDefs()[i].id;
        const AnimRef* ref = crew->GetAnimation(CStr(id), 0);
        const Animation* animation = ref ? ref->GetAnimation() : nullptr;
        if (!animation || !animation->GetNumFrames())
            result = Fail("the set's animations");
        LogF(0, "anim-ID %s: %u frames, %u channels, %d hooks", id, animation ? animation->GetNumFrames() : 0,
             animation ? animation->GetNumChannels() : 0, ref ? static_cast<int>(ref->GetAnimHooks().Count()) : -1);
    }
    crew->Release(true);
}

// The lip-sync definition, read in the background and swapped in by the
// frames' updates; released.
void CheckLips(LipsyncDef* lips, int& result)
{
    LogF(0, "lip-sync %s: %u channels, time length %u ms", lips->GetName().cstr(), lips->GetNumChannels(),
         lips->GetTimeLength());
    if (lips->IsLoading() || lips->GetNumChannels() != 3 || lips->GetTimeLength() != 2600)
        result = Fail("loading sounds/hello.anno");
    lips->Release(true);
}

// The buoy, read in the background and swapped in by the frames' updates
// (the materials were read before): an entity shows it with its material
// remapped and lets it go again; released.
void CheckBuoy(MeshObject* buoy, int& result)
{
    auto* holder = new Entity();
    VObjectInstance* instance =
        buoy->IsLoading() ? nullptr
                          : holder->SetObject(buoy, "$remap 'materials/harbour/pier' 'materials/harbour/water'");
    const Material* shown = instance ? AsMaterial(instance->GetMaterial(0)) : nullptr;
    LogF(0, "model %s: %u levels, %u skins, the remapped instance on skin %u shows %s", buoy->GetName().cstr(),
         buoy->GetNumLODs(), buoy->GetNumSkins(), instance ? instance->GetSkinIndex() : 0xFFFFu,
         shown && shown->GetName() ? shown->GetName() : "");
    if (!instance || buoy->GetNumLODs() != 1 || buoy->GetNumSkins() != 2 || instance->GetSkinIndex() != 1 ||
        !shown || !shown->GetName() || std::strcmp(shown->GetName(), "materials/harbour/water") != 0)
        result = Fail("loading models/buoy.xob and remapping its material");
    holder->SetObject(nullptr, nullptr);
    delete holder;
    if (buoy->RefCount() != 1 || buoy->GetNumInstances() != 0)
        result = Fail("letting go of the instance of models/buoy.xob");
    buoy->Release(true);
}

// The engine's frame count and time, the pipeline, the renderer and the
// device calls of the last frame (into frameCalls), the error log's line,
// and the frames the script counted.
void ReportEngine(WinEngine* engine, QuellarScriptContext* script, DefaultPipeline* pipeline,
                  std::string& frameCalls, int& result)
{
    LogF(0, "%u frames, engine time %.1f ms", engine->GetFrameCount(), engine->GetTime());
    if (RenderTarget* map = pipeline ? pipeline->GetShadowMapRT() : nullptr)
        LogF(0, "pipeline: %s, %u views, shadow map %ux%u, depth texture %s", pipeline->GetTypeName(),
             pipeline->GetFrameCount(), map->GetWidth(), map->GetHeight(),
             pipeline->GetDepthTexture() ? "lent" : "none");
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

// Every scene on the started engine, in order: the scripts, the animations,
// materials and models read at start-up, the headless world with its
// frames, the harbour and quay worlds, the skinned model, and what the
// background reads brought.
void RunScenes(WinEngine* engine, int quayFrames, const char* profile, Clock::time_point started,
               std::string& frameCalls, int& result)
{
    StartUp run;
    StartScripts(engine, run, result);
    QuellarScriptContext* script = run.script;
    if (result == 0)
        LoadAnimations(engine, run, result);
    if (result == 0)
        LoadMaterials(engine, script, result);
    if (result == 0)
        LoadSkyPresets(result);
    if (result == 0)
        LoadSounds(engine, result);
    if (result == 0)
        PlayGeneratedTone(engine, result);
    if (result == 0)
        PlayIntroVideo(engine, profile, result);
    // A model whose skin names those materials, read in the background once
    // they exist.
    if (result == 0)
        run.buoy = RequestModel("models/buoy.xob", "requesting models/buoy.xob", result);
    // The sailor of the skinned-model scene, read in the background as well.
    if (result == 0)
        run.sailorModel = RequestModel("models/crew.xob", "requesting models/crew.xob", result);
    DefaultPipeline* pipeline = InsertPipeline(engine, result);
    uint instancesBefore = 0;
    World* world = CreateWorld(engine, script, instancesBefore, result);
    PlayFrames(engine, script, world, pipeline, started, result);
    uint viewRenders = 0;
    if (world && result == 0)
        viewRenders = ShowWorldInView(engine, pipeline, world, result);
    if (world) {
        CloseWorld(script, world, instancesBefore, viewRenders, result);
        if (result == 0)
            result = RunHarbour(script, pipeline);
        if (result == 0)
            result = RunQuay(engine, pipeline, quayFrames, profile);
        if (result == 0)
            result = RunShoal(engine);
        if (result == 0)
            result = RunWeather(engine);
        BaseWorld::SetRenderer(nullptr);
    }
    if (run.sailorModel) {
        if (result == 0)
            result = RunSkinned(engine, script, pipeline, run.crew, run.sailorModel);
        run.sailorModel->Release(true);
    }
    if (run.crew)
        CheckCrew(run.crew, result);
    if (run.lips)
        CheckLips(run.lips, result);
    if (run.buoy)
        CheckBuoy(run.buoy, result);
    if (run.animations)
        run.animations->RemoveActionHandler(run.scriptHandler);
    delete run.scriptHandler;
    if (result == 0)
        result = RunNetworkScene();
    ReportEngine(engine, script, pipeline, frameCalls, result);
}

// The console's messages (each followed by its zero byte, blank lines
// dropped), the device calls, the error log and the saved settings, and the
// verdict; the profile folder is removed.
int PrintReport(const MemoryBuffer& consoleBuffer, const std::string& frameCalls, const char* profile,
                const std::string& settingsPath, int result)
{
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

} // namespace

int main(int argc, char** argv)
{
    const Clock::time_point started = Clock::now();
    const char* data = QLR_GAME_DATA_DIR;
    int quayFrames = 300;
    if (const int failed = ReadArguments(argc, argv, data, quayFrames))
        return failed;
    plat::SetHeadless(true);
    char pattern[] = "/tmp/qlr_headless_XXXXXX";
    const char* profile = mkdtemp(pattern);
    if (!profile)
        return Fail("making the profile folder");
    const std::string settingsPath = std::string(profile) + "/vhsettings.xml";
    WriteSettings(settingsPath);

    int result = 0;
    std::string frameCalls;
    MemoryBuffer consoleBuffer;
    CMemoryOutputStream console(&consoleBuffer);
    {
        WinEngine* engine = CreateWinEngine(CStr("Quellar headless"),
                                            CStr("-alwaysupdate -password secret"), nullptr, false);
        if (!engine)
            return Fail("CreateWinEngine");
        engine->SetOutputStream(&console);
        if (engine->Create(nullptr, CStr("vhsettings.xml"), CStr(profile)) != 1)
            result = Fail("Create (settings)");
        else if (!MountData(engine, data, profile))
            result = Fail("mounting the data folder and the shader cache");
        else if (engine->Create(0, 1280, 720, true) != 1)
            result = Fail("Create (video)");
        else
            RunScenes(engine, quayFrames, profile, started, frameCalls, result);
        engine->SetOutputStream(nullptr);
        engine->Destroy(); // also deletes the engine
    }
    return PrintReport(consoleBuffer, frameCalls, profile, settingsPath, result);
}
