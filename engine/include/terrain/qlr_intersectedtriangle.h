// What a terrain's ray, segment and sight queries answer: the hit point, the
// fraction of the tested segment, the plane and the corners of the hit
// triangle, the quad's material and the quad. The flags choose what a query
// fills and how it treats holes; the results tell a miss, a hit and a hit
// in a hole apart, and a sight line blocked from a visible one.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {

class Material;

// Bits of the flags a terrain query takes.
enum TerrainIntersFlag : uint {
    // Fill the plane (normal and distance).
    TERRINTERS_PLANE = 2,
    // Fill the triangle's corners.
    TERRINTERS_CORNERS = 4,
    // Fill the quad's material.
    TERRINTERS_MATERIAL = 8,
    // A hit in a hole quad answers TERRINTERS_HOLE.
    TERRINTERS_HOLES = 32,
    // On the way to world coordinates: a segment that does not run down
    // into the plane moves the point to its start.
    TERRINTERS_START_ON_PLANE = 64,
};

enum TerrainIntersection { TERRINTERS_NONE = 0, TERRINTERS_HIT = 1, TERRINTERS_HOLE = 2 };

// 0: the line never reaches the terrain's rectangle; 1: the terrain lies
// between the points (or the first is under the surface); 2: visible.
enum TerrainVisiblePoint { TERRVIS_OUTSIDE = 0, TERRVIS_HIDDEN = 1, TERRVIS_VISIBLE = 2 };

struct IntersectedTriangle {
    Vector3 point = Vector3(0.0f, 0.0f, 0.0f);
    float fraction = 0.0f;
    MPlane plane;
    Material* material = nullptr;
    Vector3 corners[3] = {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)};
    int quadX = 0;
    int quadY = 0;
};

} // namespace qlr
