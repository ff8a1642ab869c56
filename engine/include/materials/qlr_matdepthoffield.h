// The material class of depth of field ("DepthOfFieldEffect"): its
// variables (focus, blur lengths and the simple mode's size and Gaussian
// passes) and the "ps_depthoffield" set over the flags "LOW", "CLAMPUV" and
// "SIMPLE", with the screen quad, down-size, blur and screen-space shaders
// of the base.
#pragma once
#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class QLR_API MatDepthOfField : public MatPostprocess {
public:
    static uint MV_FOCAL_DISTANCE, MV_FOCAL_LENGTH, MV_BLUR_FACTOR, MV_SIMPLE_DOF, MV_SIMPLE_SIZE, MV_SIMPLE_GAUSS,
        MV_FOCAL_LENGTH_NEAR;

    explicit MatDepthOfField(MaterialSystem* system);
    MatDepthOfField(const MatDepthOfField& other);
    MatDepthOfField& operator=(const MatDepthOfField& other);
    ~MatDepthOfField() override;
    const char* GetName() const override { return "DepthOfFieldEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;

    // The permutation with the flags "LOW", "CLAMPUV" and "SIMPLE".
    PixelShader* GetPixelShader(bool low, bool clamp, bool simple) const
    {
        return PixelAt(m_Shader.Get(), low ? 1u : 0u, clamp ? 1u : 0u, simple ? 1u : 0u);
    }

protected:
    SharedRef<ISuperShader> m_Shader;
};

} // namespace qlr
