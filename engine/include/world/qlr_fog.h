// World fog: a linear distance fog combined with an exponential height fog
// (one unit of fall-off per 32 world units of height), with a colour, a back
// colour and a main direction; packed into four-float vectors for shaders,
// and asked how strongly it hides the line between two points.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

class BaseWorld;

enum FogType : int { FOG_NONE = 0, FOG_AERIAL = 1 };

class QLR_API Fog {
public:
    explicit Fog(FogType type) : m_Type(type), m_fValue(-1.0f) {}
    Fog(const Fog&) = default;
    Fog& operator=(const Fog&) = default;

    FogType m_Type;
    float m_fValue;
};

class QLR_API AerialFog : public Fog {
public:
    static constexpr float MIN_FALLOFF = 1e-6f;
    static constexpr float MAX_FALLOFF = 0.020001f;
    static constexpr float MIN_DENSITY = 0.0001f;
    static constexpr float MAX_DENSITY = 0.0501f;

    explicit AerialFog(BaseWorld* world = nullptr);
    AerialFog(const AerialFog&) = default;
    AerialFog& operator=(const AerialFog&) = default;

    void Set(const FColor& colour, const FColor& back, float linearScale, float linearOffset, const Vector3& direction,
             float value, float fallOff, float density, float bias);

    Vector4 GetLERPParams() const { return Vector4(m_fLinearScale, m_fLinearOffset, m_fFallOff, 0.0f); }
    static Vector4 GetInvalidLERPParams() { return Vector4(0.0f, 0.0f, 1e-6f, 0.0f); }
    Vector4 GetColorParams() const { return Vector4(m_Color.r, m_Color.g, m_Color.b, m_fBias); }
    Vector4 GetColorParams(float v) const { return Vector4(v, v, v, m_fBias); }
    static Vector4 GetInvalidColorParams() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    Vector4 GetBackColorParams() const { return Vector4(m_BackColor.r, m_BackColor.g, m_BackColor.b, 0.0f); }
    Vector4 GetBackColorParams(float h) const
    {
        return Vector4(m_BackColor.r, m_BackColor.g, m_BackColor.b, GetHeightFog(h));
    }
    Vector4 GetBackColorParams(float v, float h) const { return Vector4(v, v, v, GetHeightFog(h)); }
    const Vector4& GetMainDir() const { return m_MainDir; }
    float GetHeightFog(float h) const;
    // The fog between two points: 0 clear, 1 fully fogged.
    float GetVisibility(const Vector3& from, const Vector3& to) const;

    FColor m_Color;
    FColor m_BackColor;
    Vector4 m_MainDir;
    float m_fLinearScale;
    float m_fLinearOffset;
    float m_fFallOff;
    float m_fDensity;
    float m_fBias;
    BaseWorld* m_pWorld;

protected:
    friend class BaseWorld;
    // Resets everything but type and value.
    void Init(BaseWorld* world);
};

// The fog between two points from the height difference, the distance and
// the fog's parameters.
QLR_API float FogVisibility(float fromZ, float toZ, float dist, float linearScale, float linearOffset, float fallOff,
                            float density, float bias);

} // namespace qlr
