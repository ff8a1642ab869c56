#include "math/qlr_viewfrustum.h"

namespace qlr {

void ViewFrustum::InitPerspective(uint flags, const Matrix43& view, float angleA, float angleB, float, float zFar)
{
    const Vector3 &r0 = view[0], &r1 = view[1], &r2 = view[2], &P = view[3];
    // The complement of each half angle: c = sin(A/2), s = cos(A/2).
    float h = 1.5707964f - angleA * 0.5f, hb = 1.5707964f - angleB * 0.5f;
    float c = Cos(h), s = Sin(h), cb = Cos(hb), sb = Sin(hb);
    numPlanes = 0;
    auto add = [&](const Vector3& n) { Add(n, Vector3::Dot(n, P)); };
    if (flags & PLANE_NEAR)
        add(r0);
    if (flags & PLANE_FAR)
        Add(r0.Negated(), Vector3::Dot(r0.Negated(), P) - zFar);
    if (flags & PLANE_RIGHT)
        add(r0 * c - r1 * s);
    if (flags & PLANE_LEFT)
        add(r0 * c + r1 * s);
    if (flags & PLANE_TOP)
        add(r0 * cb - r2 * sb);
    if (flags & PLANE_BOTTOM)
        add(r0 * cb + r2 * sb);
}

void ViewFrustum::InitOrthographic(uint flags, const Matrix43& view, float width, float height, float, float zFar)
{
    const Vector3 &r0 = view[0], &r1 = view[1], &r2 = view[2], &P = view[3];
    numPlanes = 0;
    if (flags & PLANE_NEAR)
        Add(r0, Vector3::Dot(r0, P));
    if (flags & PLANE_FAR)
        Add(r0.Negated(), Vector3::Dot(r0.Negated(), P) - zFar);
    if (flags & PLANE_RIGHT)
        Add(r1.Negated(), Vector3::Dot(r1.Negated(), P) - width * 0.5f);
    if (flags & PLANE_LEFT)
        Add(r1, Vector3::Dot(r1, P) - width * 0.5f);
    if (flags & PLANE_TOP)
        Add(r2.Negated(), Vector3::Dot(r2.Negated(), P) - height * 0.5f);
    if (flags & PLANE_BOTTOM)
        Add(r2, Vector3::Dot(r2, P) - height * 0.5f);
}

uint ViewFrustum::EnlargeByDirectionalLight(const Vector3& light, float dist)
{
    uint moved = 0;
    for (uint i = 0; i < numPlanes; ++i) {
        Vector4& p = planes[i];
        if (!(p.x * light.x + p.y * light.y + p.z * light.z > 0.0f))
            continue;
        float d = p.w;
        p.w = p.x * (d * p.x - dist * light.x) + p.y * (d * p.y - dist * light.y) + p.z * (d * p.z - dist * light.z);
        moved |= 1u << i;
    }
    return moved;
}

} // namespace qlr
