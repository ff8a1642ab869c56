// "VolumetricLight": the visible beam of a spot light, an additively
// blended cone that fades with distance, angle and scene depth. Per mesh
// the class works out on the processor where the cone lies for the camera
// (its nearest and farthest points in view depth, where slicing starts,
// the span the slices cover, a plane through the axis that faces the eye
// and the cone's rectangle on screen) and hands these to the shaders.
// Dark lights and cones behind the near plane or off screen draw nothing.
// Draws in the two ambient passes only.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class ISuperShader;

class QLR_API MatVolLight : public MaterialClass {
public:
    enum Shader : uint { SS_VS, SS_PS, SS_PS_STEREO, SS_COLOR_PS, NUM_SHADERS };
    static constexpr uint MAX_VOLUME_POINTS = 9;

    // The cone as seen from the camera (points relative to the eye).
    struct Slices {
        Vector3 points[MAX_VOLUME_POINTS];
        uint numPoints = 0;
        Vector3 nearest, farthest;
        Vector4 facingPlane; // normal, distance
        bool inside = false;
        Vector3 start; // world position where slicing starts
        Vector3 boxMin, boxMax;
        float span = 0.0f;
    };

    explicit MatVolLight(MaterialSystem* system);

    const char* GetName() const override { return "VolumetricLight"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    bool IsCompatible(uint flags) const override { return (flags & (1u << 11)) != 0; }
    bool IsCompatible(const MaterialDescription& description) override;

    // The last BeginPass found the light too dark: its meshes draw nothing.
    bool IsSkipping() const { return m_bSkip; }
    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }
    uint GetDeclaration() const { return m_iDeclaration; }

    // The cone geometry for the current light matrix and pass values;
    // answers the span (0: nothing to draw). The screen box is widened
    // from the box given in `out`.
    float CreateSlicesDirLCS(Slices& out);
    // The eye-relative origin and the axis of the current light matrix,
    // then the cone geometry with the screen box started empty.
    Slices ComputeSlices();
    // Computes and uploads the per-mesh constants; false: draw nothing.
    bool SetGeometryData();

    // What BeginPass and RenderPass set up, for callers that drive the
    // geometry themselves.
    void SetLightMatrix(const Matrix34& light) { m_LightMatrix = light; }
    const Matrix34& GetLightMatrix() const { return m_LightMatrix; }
    void SetCone(float length, float fovDegrees, float distBias)
    {
        m_fConeLength = length;
        m_fConeAngle = fovDegrees * 3.1415927f / 180.0f;
        m_fDistBias = distBias;
    }

    static uint MV_LIGHT_MAP, MV_EMISSIVE, MV_INTENSITY, MV_FOV, MV_DIST_ATT, MV_ANGLE_ATT, MV_DIST_BIAS,
        MV_DIST_BIAS_SOFT, MV_SOFT_DIST, MV_SOFT_BIAS, MV_SOFTSLICE;

private:
    Matrix34 m_ContextMatrix = Matrix34(Matrix43(true));
    Matrix34 m_LightMatrix = Matrix34(Matrix43(true));
    Vector3 m_EyeOrigin = Vector3(0, 0, 0);
    Vector3 m_Axis = Vector3(1, 0, 0);
    float m_fConeLength = 320.0f;
    float m_fConeAngle = 0.0f;
    float m_fDistBias = 0.0f;
    float m_fInvBiasSoft = 1.0f;
    int m_iSoftBias = 0;
    int m_iSoftDistance = 0;
    bool m_bSkip = false;
    uint m_iDeclaration = 0;
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

} // namespace qlr
