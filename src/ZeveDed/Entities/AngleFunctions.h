// Angles in degrees and directions, as the characters, the Roridu, the
// cutscenes, the projectiles and the unit AI share them. Headings grow
// counter-clockwise from +x: the heading of (x, y) is atan2(y, x).
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

// a moved into [0, 360) by whole turns. An infinity or not a number gives 0.
// Degrees to radians, as the units' angle arithmetic takes it.
constexpr float RadiansPerDegree = 0.017453292519943295f;

float WrapAngle360(float a);

// a moved into [-180, 180]: WrapAngle360, then a whole turn off above 180.
float WrapAngle180(float a);

// The turn from b to a, in (-180, 180]: half a turn is +180.
float AngleDifference(float a, float b);

// The angle of (x, y) in degrees: atan2(y, x) moved into [0, 360); 0 for
// the zero vector.
float AngleOf(float x, float y);

// out = (pitch, heading, 0) of v, each in degrees, a negative one moved up by
// 360. A vertical v has heading
// 0 and pitch 90 when it points down, else 270 (also for the zero vector).
void DirectionToAngles(const qlr::Vector3& v, qlr::Vector3& out);

// out looks along direction from position: the rotation of (roll 0,
// pitch + pitchOffset, heading) as DirectionToAngles finds them.
void LookAtMatrix(qlr::Matrix43& out, const qlr::Vector3& direction, const qlr::Vector3& position,
                  float pitchOffset);

// Each of x, y and z below 0.001 in magnitude.
bool IsSmallVector(const qlr::Vector3& v);

namespace Vector3Pair {
// Sets v[0] to v[3] to zero.
void SetZero(qlr::Vector3* v);
} // namespace Vector3Pair
