#include "AngleFunctions.h"

#include <cmath>

namespace {

// Past this magnitude adding or taking away whole turns one at a time would
// take too long (or never end, once 360 is below the float's step): the
// remainder is taken in one go, which is exact.
constexpr float kTurnsByLoop = 360.0f * 64.0f;

float Degrees(float radians)
{
    return radians * (180.0f / 3.14159265358979f);
}

} // namespace

float WrapAngle360(float a)
{
    if (!(std::fabs(a) < kTurnsByLoop)) {
        if (!std::isfinite(a))
            return 0.0f;
        a = std::fmod(a, 360.0f);
    }
    while (a >= 360.0f)
        a -= 360.0f;
    while (a < 0.0f)
        a += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 itself.
    return a >= 360.0f ? 0.0f : a;
}

float WrapAngle180(float a)
{
    const float wrapped = WrapAngle360(a);
    return wrapped > 180.0f ? wrapped - 360.0f : wrapped;
}

float AngleDifference(float a, float b)
{
    // Half a turn either way counts as +180.
    float d = WrapAngle360(a) - WrapAngle360(b);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d <= -180.0f)
        d += 360.0f;
    return d;
}

float AngleOf(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    return WrapAngle360(Degrees(std::atan2(y, x)));
}

void DirectionToAngles(const qlr::Vector3& v, qlr::Vector3& out)
{
    float pitch, heading;
    if (v.x != 0.0f || v.y != 0.0f) {
        heading = Degrees(std::atan2(v.y, v.x));
        pitch = Degrees(std::atan2(-v.z, std::sqrt(v.x * v.x + v.y * v.y)));
        if (heading < 0.0f)
            heading += 360.0f;
        if (pitch < 0.0f)
            pitch += 360.0f;
    } else {
        heading = 0.0f;
        pitch = v.z < 0.0f ? 90.0f : 270.0f;
    }
    out = qlr::Vector3(pitch, heading, 0.0f);
}

void LookAtMatrix(qlr::Matrix43& out, const qlr::Vector3& direction, const qlr::Vector3& position,
                  float pitchOffset)
{
    qlr::Vector3 angles;
    DirectionToAngles(direction, angles);
    out.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, angles.x + pitchOffset, angles.y, 1.0f));
    out.m[3] = position;
}

bool IsSmallVector(const qlr::Vector3& v)
{
    return std::fabs(v.x) < 0.001f && std::fabs(v.y) < 0.001f && std::fabs(v.z) < 0.001f;
}

namespace Vector3Pair {

void SetZero(qlr::Vector3* v)
{
    for (int i = 0; i < 4; ++i)
        v[i] = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace Vector3Pair
