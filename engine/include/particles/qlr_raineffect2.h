// Rain and snow drawn over a camera's scene. Its material class is
// "RainEffect2"; it draws from quality level 0. Each pass draws up to
// 40,000 triangles of the class's static quads, which the vertex shader
// moves from the time, speed, direction and wind; in rain mode and above
// quality level 0 a second pass draws drops fallen on the scene's surfaces
// from a window of quads that moves with the time. The game reads the
// visibility weight (0 to 1) and sets how it shows: fading out, at once,
// not at all, or (any other state, and at first) fading in.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class MatRain;
class Renderer;
struct AmbientLight;

class QLR_API RainEffect2 : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(RainEffect2, PostProcessEffectDX9, TYPEID_RAINEFFECT2)
public:
    static constexpr int REQUIRED_LEVEL = 0;
    enum VisibilityState : int {
        VISIBILITY_FADE_IN = 0,
        VISIBILITY_FADE_OUT = 1,
        VISIBILITY_SHOW = 2,
        VISIBILITY_HIDE = 3,
    };

    RainEffect2() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    void Render(PPStage, Pipeline* pipeline, uint, BaseWorld* world, void*, const Material* material) override;
    bool IsMaterialCompatible(const Material* material) const override;

    float GetTime() const { return m_fTime; }
    float GetVisibilityWeight() const { return m_fVisibilityWeight; }
    int GetVisibilityState() const { return m_iVisibilityState; }
    void SetVisibilityState(int state) { m_iVisibilityState = state; }

    // Draws `primitives` triangles of the quads from `baseVertex` on, split
    // where the 16-bit indices would wrap: each part of at most 16,384
    // quads starts at its own base vertex.
    static void DrawQuads(Renderer* renderer, uint baseVertex, uint primitives);

private:
    void RenderParticles(Renderer* r, Pipeline* pipeline, BaseWorld* world, const Material* material,
                         const MatRain* cls, const AmbientLight& light, uint n, float opacity);
    void RenderDrops(Renderer* r, Pipeline* pipeline, const Material* material, const MatRain* cls, uint d);

    float m_fTime = 0.0f;             // the world's elapsed milliseconds at the last pass
    float m_fVisibilityWeight = 1.0f; // multiplies the particles
    int m_iVisibilityState = VISIBILITY_FADE_IN;
};

} // namespace qlr
