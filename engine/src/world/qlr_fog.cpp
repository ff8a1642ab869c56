#include "world/qlr_fog.h"

#include <cmath>

namespace qlr {

namespace {

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float HeightFog(float density, float fallOff, float h)
{
    h = Clamp(h, -64000.0f, 64000.0f);
    return density * std::exp(-fallOff * h / 32.0f);
}

} // namespace

AerialFog::AerialFog(BaseWorld* world) : Fog(FOG_AERIAL)
{
    Init(world);
}

void AerialFog::Init(BaseWorld* world)
{
    m_Color = FColor{0.0f, 0.0f, 0.0f, 0.0f};
    m_BackColor = FColor{0.0f, 0.0f, 0.0f, 0.0f};
    m_MainDir = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_fLinearScale = 0.0f;
    m_fLinearOffset = 0.0f;
    m_fFallOff = 1e-6f;
    m_fDensity = 1e-6f;
    m_fBias = 0.0f;
    m_pWorld = world;
}

void AerialFog::Set(const FColor& colour, const FColor& back, float linearScale, float linearOffset,
                    const Vector3& direction, float value, float fallOff, float density, float bias)
{
    m_Type = FOG_AERIAL;
    m_Color = colour;
    m_BackColor = back;
    m_MainDir = Vector4(-direction.x, -direction.y, -direction.z, 0.0f);
    m_fLinearScale = linearScale;
    m_fLinearOffset = linearOffset;
    m_fValue = value;
    m_fFallOff = Clamp(fallOff, MIN_FALLOFF, MAX_FALLOFF);
    m_fDensity = Clamp(density, MIN_DENSITY, MAX_DENSITY);
    m_fBias = Clamp(bias, -5.0f, 5.0f);
}

float AerialFog::GetHeightFog(float h) const
{
    return HeightFog(m_fDensity, m_fFallOff, h);
}

float AerialFog::GetVisibility(const Vector3& from, const Vector3& to) const
{
    const Vector3 d = from - to;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return FogVisibility(from.z, to.z, dist, m_fLinearScale, m_fLinearOffset, m_fFallOff, m_fDensity, m_fBias);
}

float FogVisibility(float fromZ, float toZ, float dist, float linearScale, float linearOffset, float fallOff,
                    float density, float bias)
{
    if (fallOff <= 1e-6f || density <= 1e-6f)
        return 0.0f;
    const float hf = HeightFog(density, fallOff, fromZ);
    // Only the starting height is scaled by 1/32 here.
    const float g = toZ - fromZ * 0.03125f;
    float a = g * fallOff;
    if (a < -60.0f)
        a = -60.0f;
    float k = 1.0f;
    if (g > 0.1f)
        k = (1.0f - std::exp(-a)) / a;
    const float m = Clamp(std::exp2(bias - k * hf * dist * 0.03125f), 0.0f, 1.0f);
    const float l = Clamp(linearScale * dist + linearOffset, 0.0f, 1.0f);
    return Clamp(l * l + (1.0f - m), 0.0f, 1.0f);
}

} // namespace qlr
