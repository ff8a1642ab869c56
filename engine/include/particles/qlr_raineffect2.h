// Rain and snow drawn over a camera's scene. Its material class is
// "RainEffect2"; it draws from quality level 0. The game reads its
// visibility weight (0 to 1) and sets how it shows: fading out, at once, not
// at all, or (any other state) fading in.
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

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

    bool IsMaterialCompatible(const Material* material) const override;

    float GetTime() const { return m_fTime; }
    float GetVisibilityWeight() const { return m_fVisibilityWeight; }
    int GetVisibilityState() const { return m_iVisibilityState; }
    void SetVisibilityState(int state) { m_iVisibilityState = state; }

private:
    float m_fTime = 0.0f;             // the world's elapsed milliseconds at the last pass
    float m_fVisibilityWeight = 1.0f; // multiplies the particles
    int m_iVisibilityState = VISIBILITY_FADE_IN;
};

} // namespace qlr
