#include "qlr_headless_scenes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/qlr_resourcemanager.h"
#include "shell/qlr_log.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_occlusionquery.h"

using namespace qlr;

namespace headless {

namespace {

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
    for (Call call :
         {Call::DrawPrimitive, Call::DrawIndexedPrimitive, Call::DrawPrimitiveUP, Call::DrawIndexedPrimitiveUP})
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

} // namespace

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
            for (Entity* e = world->GetNextEntity(nullptr, nullptr); e && !entity;
                 e = world->GetNextEntity(e, nullptr))
                if (e->GetName() && name == e->GetName())
                    entity = e;
            // Read at once (the quay's materials were read at start-up); the
            // props of one model share it.
            const CStr modelKey = source->GetStringDef(CStr("model"), CStr(""));
            VObjectResource* object = g_pResources && modelKey.cstr() && *modelKey.cstr()
                                          ? g_pResources->GetVObject(modelKey, 0)
                                          : nullptr;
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
        const uint64_t misusesBefore = DeviceMisuses(device);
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
                LogF(0,
                     "quay frame %d: %llu draws, %llu state sets, %llu render-target sets, %llu vertex-lit "
                     "instances, %u visible entities, probe %d",
                     frame, (unsigned long long)f.draws, (unsigned long long)f.states, (unsigned long long)f.targets,
                     (unsigned long long)f.litInstances, visible, answer);
            total.draws += f.draws;
            total.states += f.states;
            total.targets += f.targets;
            total.litInstances += f.litInstances;
            if (lit == QUAY_VISIBLE_PROPS && litDraws == QUAY_VISIBLE_MODELS)
                ++framesDrawn;
        }
        const uint64_t misuses = DeviceMisuses(device) - misusesBefore;
        device->SetSnapshotCapacity(0);
        LogF(0,
             "quay frames: %d, %llu draws, %llu state sets, %llu render-target sets, %llu vertex-lit "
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

    if (result == 0)
        result = RunQuayTerrain(world);
    if (result == 0)
        result = RunQuayGrass(engine, manager, world, pipeline, renderer, frames);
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

} // namespace headless
