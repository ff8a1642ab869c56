#include "environment/qlr_skylightningglow.h"

#include <cmath>

#include "environment/qlr_skydomerenderer.h"

namespace qlr {

namespace {

Vector3 GlowDirection(float azimuth, float zenith)
{
    const float sz = std::sin(zenith);
    return Vector3(std::cos(azimuth) * sz, std::sin(azimuth) * sz, std::cos(zenith));
}

} // namespace

SkyLightningGlow::SkyLightningGlow(const SkyLightningDesc& desc, SkyDomeRenderer* renderer)
    : SkyLightningBolt(desc, renderer)
{
    // A rhombus around the direction d at the size's distance: p is the
    // point of d's line nearest to q (the same distance at zenith plus the
    // glow's angle), u runs from q to p; it flattens towards the horizon.
    const float alpha = desc.angle * 3.14159265f / 180.0f;
    const Vector3 d = GlowDirection(desc.azimuth, desc.zenith);
    const Vector3 q = GlowDirection(desc.azimuth, desc.zenith + alpha) * desc.size;
    const float along = q.x * d.x + q.y * d.y + q.z * d.z;
    const Vector3 p = d * along;
    const Vector3 u = p - q;
    const float w = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    const float f = 1.0f - std::fabs(desc.zenith) / 1.5707964f;
    const Vector3 uh = w > 0.0f ? u * (1.0f / w) : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 side(d.y * uh.z - d.z * uh.y, d.z * uh.x - d.x * uh.z, d.x * uh.y - d.y * uh.x);
    const Vector3 corners[4] = {p + u * f, p - side * w, p + side * w, p - u * f};
    for (int i = 0; i < 4; ++i) {
        m_Quad[4 * i] = corners[i].x;
        m_Quad[4 * i + 1] = corners[i].y;
        m_Quad[4 * i + 2] = corners[i].z;
        m_Quad[4 * i + 3] = 1.0f;
    }
    SetImage(desc.image, renderer ? int(renderer->GetGlowsCountInTexture()) : 8);
}

} // namespace qlr
