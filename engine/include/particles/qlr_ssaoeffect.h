// Screen-space ambient occlusion: drawn inside the scene. Its BeforeRender
// queues one draw item carrying the effect into the pipeline's sort group
// of its material (dynamic decals), after the opaque geometry; when the
// pipeline reaches the item, the material class hands the drawing back to
// the effect: the occlusion from the depth texture into a temporary target,
// the bilateral blur passes, and the result multiplied into the scene. Its
// pass after the scene draws nothing. Its material class is "SSAOEffect";
// it needs quality level 2.
#pragma once

#include "materials/qlr_matssao.h"
#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API SSAOEffect : public PostProcessEffectDX9, public SSAOPassSource {
    QLR_TYPE_INFO(SSAOEffect, PostProcessEffectDX9, TYPEID_SSAOEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 2;
    // The item's primitive (a triangle strip), sort value, vertex and
    // primitive counts and flags.
    static constexpr uint ITEM_PRIMITIVE = 5;
    static constexpr int ITEM_SORT_VALUE = 0x60000000;
    static constexpr int ITEM_COUNT = 4;
    static constexpr uint ITEM_FLAGS = 8;
    // The least strength ("intensity" times the user intensity) drawn.
    static constexpr float MIN_INTENSITY = 0.001f;

    SSAOEffect() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    bool IsMaterialCompatible(const Material* material) const override;
    // Queues the item, except in an environment-map view and for a
    // material of another class.
    void BeforeRender(Pipeline* pipeline, uint camera, BaseWorld* world, void* userData,
                      const Material* material) override;
    void Render(PPStage, Pipeline*, uint, BaseWorld*, void*, const Material*) override {}

    // Draws the occlusion into the current target of the pipeline that is
    // the host; nothing below the level, for a material of another class or
    // a strength below MIN_INTENSITY.
    void RenderOcclusion(const MaterialHost* host, const MatSSAO* cls, Material* material) override;
};

} // namespace qlr
