// The smart gamma a camera entity shows: a material given to it, and the
// blend from the camera's own picture (the material's class defaults)
// towards that material, drawn by the post-process manager's
// "SmartGammaEffect" in slot 3 of the camera's world (priority -3).
#pragma once

#include <string>

namespace qlr {
class BaseWorld;
class Material;
} // namespace qlr

namespace game {

class CameraSmartGamma {
public:
    // The blend material's name.
    static constexpr const char* BLEND_MATERIAL = "_cameraSmartGamma";

    CameraSmartGamma() = default;
    CameraSmartGamma(const CameraSmartGamma&) = delete;
    CameraSmartGamma& operator=(const CameraSmartGamma&) = delete;
    ~CameraSmartGamma();

    // The material of the material system by name; an empty or unknown
    // name, or a material without a class, leaves the picture as it is.
    // The camera's world (none: nothing drawn) shows the blend.
    void SetMaterial(qlr::BaseWorld* world, const char* name);
    // The blend, clamped to [0, 1] (1 when made: the material as it is).
    void SetLerp(qlr::BaseWorld* world, float value);

    const std::string& GetMaterialName() const { return m_name; }
    float GetLerp() const { return m_lerp; }
    // The material the effect draws with; null before a material was
    // given.
    qlr::Material* GetBlend() const { return m_blend; }

private:
    void Apply(qlr::BaseWorld* world);
    void Drop();

    std::string m_name;
    float m_lerp = 1.0f;
    qlr::Material* m_target = nullptr;
    qlr::Material* m_own = nullptr;
    qlr::Material* m_blend = nullptr;
};

} // namespace game
