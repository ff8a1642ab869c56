// The stand-alone anti-aliasing effect: a camera slot may hold it, and it
// reads the "fxaa" setting (0 to 1) from quality level 1 up, but its pass
// draws nothing: smart gamma's final pass does the anti-aliasing. Its
// material class is "FXAAEffect".
#pragma once

#include "particles/qlr_postprocesseffectdx9.h"

namespace qlr {

class QLR_API FXAAEffect : public PostProcessEffectDX9 {
    QLR_TYPE_INFO(FXAAEffect, PostProcessEffectDX9, TYPEID_FXAAEFFECT)
public:
    static constexpr int REQUIRED_LEVEL = 1;
    static constexpr uint MAX_FXAA_LEVEL = 1;

    FXAAEffect() : PostProcessEffectDX9(REQUIRED_LEVEL) {}

    // Reads "fxaa" of the element "render" (written "0" when missing).
    bool OnChangeSettings(TiXmlElement* settingsRoot) override;
    // Draws nothing.
    void Render(PPStage, Pipeline*, uint, BaseWorld*, void*, const Material*) override {}
    bool IsMaterialCompatible(const Material* material) const override;

    int GetFXAALevel() const { return m_iFXAALevel; }

private:
    int m_iFXAALevel = 0;
};

} // namespace qlr
