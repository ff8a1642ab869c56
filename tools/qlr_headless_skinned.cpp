#include "qlr_headless_scenes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/qlr_memorybuffer.h"
#include "models/qlr_meshanimatedinstance.h"
#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

namespace {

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

} // namespace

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
    world->Create(CStr("worlds/skinned"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256), 0xFFFFFF,
                  nullptr, 0, false);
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
        LogF(0,
             "skinned model %s: %llu of %d frames drawn skinned, %llu device misuses; hooks %d (%d expected), "
             "hook frames %d (%d), animation ends %d (%d) on slot %d; idle frame %.2f",
             model->GetName().cstr(), (unsigned long long)skinnedFrames, SKINNED_FRAMES, (unsigned long long)misuses,
             steps, expected.hooks, stepFrames, expected.hookParams, ends, expected.ends, endSlot,
             instance->GetAnimSlotFrame(1));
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

} // namespace headless
