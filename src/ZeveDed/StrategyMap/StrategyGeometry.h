// Geometry and colour helpers the strategic map's entities and meshes share
// (and the HUD radar too): angle arithmetic in degrees, circle
// intersection, the gaps of the island circles, colour packing and blends,
// and the steps of filling one mesh-builder descriptor from several parts.
#pragma once

#include <cstdint>

#include "math/qlr_matrix.h"
#include "math/qlr_meshbuilder.h"
#include "math/qlr_vector.h"

namespace strategymap {

// a - b moved into [-180, 180).
float WrapAngleDelta(float a, float b);
// atan2(y, x) moved into [0, 2 pi).
float Atan2Positive(float x, float y);

// Where two circles meet. Answers -1 for the same circle, 0 for concentric
// circles of different radii, -2 when they lie apart, -3 when one lies
// inside the other, 1 when they touch (p = q) and 2 when they cross at p
// and q. mid (optional) receives the foot of the common chord.
int CircleIntersection(const qlr::Vector2& c1, float r1, const qlr::Vector2& c2, float r2, qlr::Vector2& p,
                       qlr::Vector2& q, qlr::Vector2* mid = nullptr);

// The island circles leave gaps of `gap` degrees centred at 0 and 180
// degrees: a point whose direction from the centre falls into one is moved
// onto the circle 4 degrees past the gap's nearer edge.
void AvoidCircleGap(qlr::Vector2& point, const qlr::Vector2& centre, float radius, float gap);

// True when any component differs (exactly).
bool Vector3Differs(const qlr::Vector3& a, const qlr::Vector3& b);

// 0xAARRGGBB from four floats, each truncated to a byte.
std::uint32_t ArgbFromBytes(float r, float g, float b, float a);
// The colour with its alpha byte replaced: alpha truncated, held to 0..255.
std::uint32_t WithAlpha(std::uint32_t argb, float alpha);
// A child's matrix: the parent's, its three axes scaled by s.
qlr::Matrix43 ScaledUnder(const qlr::Matrix43& parent, float s);
// p + (q - p) * (3t^2 - 2t^3).
float SmoothBlend(float p, float q, float t);
// Rises from 0 to 1 up to the peak and falls back to 0 at 1; 0 past a peak
// of 1.
float PeakCurve(float t, float peak);

// Points the descriptor at caller buffers: both starts and write cursors
// and the stride.
void SetBuffers(qlr::MeshBuilderDesc& desc, void* vertices, qlr::uint stride, qlr::ushort* indices);
void SetCounts(qlr::MeshBuilderDesc& desc, qlr::uint vertices, qlr::uint indices, qlr::uint primitives);
// A descriptor for one part: it starts at the main descriptor's write
// cursors, with its layout, and counts nothing yet.
qlr::MeshBuilderDesc BeginPart(const qlr::MeshBuilderDesc& main);
// Takes a finished part into the main descriptor: with offsetIndices and
// vertices already in the main one, the part's indices are moved past them;
// then the main cursors move to the part's and its counts add up.
void MergePart(qlr::MeshBuilderDesc& main, const qlr::MeshBuilderDesc& part, bool offsetIndices);

} // namespace strategymap
