#include "ZeveDed/StrategyMap/StrategyGeometry.h"

#include <cmath>

namespace strategymap {

namespace {
constexpr float Pi = 3.14159265358979f;
}

float WrapAngleDelta(float a, float b)
{
    float value = a - b;
    while (value >= 180.0f)
        value -= 360.0f;
    while (value < -180.0f)
        value += 360.0f;
    return value;
}

float Atan2Positive(float x, float y)
{
    float angle = std::atan2(y, x);
    if (angle < 0.0f)
        angle += 2.0f * Pi;
    return angle;
}

int CircleIntersection(const qlr::Vector2& c1, float r1, const qlr::Vector2& c2, float r2, qlr::Vector2& p,
                       qlr::Vector2& q, qlr::Vector2* mid)
{
    const float epsilon = 1e-8f;
    const float dx = c2.x - c1.x, dy = c2.y - c1.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < epsilon)
        return r1 == r2 ? -1 : 0;
    if (d > r1 + r2)
        return -2;
    if (std::fabs(r1 - r2) > d)
        return -3;
    if (std::fabs(d - (r1 + r2)) < epsilon) {
        p = qlr::Vector2(c1.x + dx * r1 / d, c1.y + dy * r1 / d);
        q = p;
        return 1;
    }
    const float a = (r1 * r1 - r2 * r2 + d * d) / (2.0f * d);
    const float ux = dx / d, uy = dy / d;
    const qlr::Vector2 m(c1.x + ux * a, c1.y + uy * a);
    if (mid)
        *mid = m;
    const float h2 = r1 * r1 - a * a;
    if (h2 < epsilon) {
        p = m;
        q = m;
        return 1;
    }
    const float h = std::sqrt(h2);
    p = qlr::Vector2(m.x - uy * h, m.y + ux * h);
    q = qlr::Vector2(m.x + uy * h, m.y - ux * h);
    return 2;
}

void AvoidCircleGap(qlr::Vector2& point, const qlr::Vector2& centre, float radius, float gap)
{
    float vx = point.x - centre.x, vy = point.y - centre.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    if (length <= 0.0f)
        return;
    vx /= length;
    vy /= length;
    const float half = gap * 0.5f * Pi / 180.0f;
    const float limit = std::cos(half);
    const struct {
        float x, y, angle;
    } references[2] = {{-1.0f, 0.0f, Pi}, {1.0f, 0.0f, 0.0f}};
    for (const auto& reference : references) {
        if (vx * reference.x + vy * reference.y < limit)
            continue;
        const float theta = Atan2Positive(vx, vy);
        const float past = half + 4.0f * Pi / 180.0f;
        const float w = theta > reference.angle ? reference.angle + past : reference.angle - past;
        point = qlr::Vector2(centre.x + std::cos(w) * radius, centre.y + std::sin(w) * radius);
        return;
    }
}

bool Vector3Differs(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

namespace {
std::uint32_t ByteOf(float value)
{
    // Truncated as the packing always did; values outside a byte keep their
    // low eight bits.
    return std::uint32_t(int(value)) & 0xFFu;
}
} // namespace

std::uint32_t ArgbFromBytes(float r, float g, float b, float a)
{
    return (ByteOf(a) << 24) | (ByteOf(r) << 16) | (ByteOf(g) << 8) | ByteOf(b);
}

float SmoothBlend(float p, float q, float t)
{
    return p + (q - p) * (3.0f * t * t - 2.0f * t * t * t);
}

float PeakCurve(float t, float peak)
{
    if (peak > t)
        return t / peak;
    if (peak == 1.0f)
        return 0.0f;
    return (1.0f - t) / (1.0f - peak);
}

void SetBuffers(qlr::MeshBuilderDesc& desc, void* vertices, qlr::uint stride, qlr::ushort* indices)
{
    desc.vertexStart = vertices;
    desc.vertexWrite = vertices;
    desc.indexStart = indices;
    desc.indexWrite = indices;
    desc.vertexStride = stride;
}

void SetCounts(qlr::MeshBuilderDesc& desc, qlr::uint vertices, qlr::uint indices, qlr::uint primitives)
{
    desc.vertexCount = vertices;
    desc.indexCount = indices;
    desc.triangleCount = primitives;
}

qlr::MeshBuilderDesc BeginPart(const qlr::MeshBuilderDesc& main)
{
    qlr::MeshBuilderDesc part;
    part.vertexStride = main.vertexStride;
    part.texCoordOffset = main.texCoordOffset;
    part.normalOffset = main.normalOffset;
    part.flags = main.flags;
    part.vertexStart = main.vertexWrite;
    part.vertexWrite = main.vertexWrite;
    part.indexStart = main.indexWrite;
    part.indexWrite = main.indexWrite;
    part.vertexEnd = main.vertexEnd;
    part.indexEnd = main.indexEnd;
    return part;
}

void MergePart(qlr::MeshBuilderDesc& main, const qlr::MeshBuilderDesc& part, bool offsetIndices)
{
    if (offsetIndices && main.vertexCount > 0 && part.indexStart)
        for (qlr::uint i = 0; i < part.indexCount; ++i)
            part.indexStart[i] = qlr::ushort(part.indexStart[i] + main.vertexCount);
    main.vertexWrite = part.vertexWrite;
    main.indexWrite = part.indexWrite;
    main.vertexCount += part.vertexCount;
    main.indexCount += part.indexCount;
    main.triangleCount += part.triangleCount;
}

std::uint32_t WithAlpha(std::uint32_t argb, float alpha)
{
    const std::uint32_t a = alpha > 0.0f ? std::uint32_t(alpha < 255.0f ? alpha : 255.0f) : 0u;
    return (argb & 0x00FFFFFFu) | (a << 24);
}

qlr::Matrix43 ScaledUnder(const qlr::Matrix43& parent, float s)
{
    qlr::Matrix43 local(true);
    local.m[0] = local.m[0] * s;
    local.m[1] = local.m[1] * s;
    local.m[2] = local.m[2] * s;
    return local * parent;
}

} // namespace strategymap
