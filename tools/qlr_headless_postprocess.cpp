#include "qlr_headless_scenes.h"

#include <string>

#include "shell/qlr_log.h"
#include "world/qlr_postprocessmanagerbase.h"

using namespace qlr;

namespace headless {

namespace {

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

} // namespace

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
    for (uint i = 0; i < count; ++i) {
        if (i)
            stages += ' ';
        stages += std::to_string(BaseWorld::GetPostProcessStage(i, count));
    }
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

} // namespace headless
