#include "qlr_headless_scenes.h"

#include <algorithm>
#include <cstdint>

#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

namespace {

// The quay's ambient occlusion and depth of field on camera 0 for
// QUAY_OCCLUSION_FRAMES frames at the settings' post-process level 2: the
// occlusion is queued into the scene's group of dynamic decals and drawn
// there, before the depth of field runs after the scene. The draws of each
// frame are told apart by their pixel shaders (labelled by file name).
constexpr int QUAY_OCCLUSION_FRAMES = 300;
constexpr size_t QUAY_OCCLUSION_SNAPSHOTS = 1024;

} // namespace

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

} // namespace headless
