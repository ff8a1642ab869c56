// Two vertices of a widened line on the strategic map: the centre point,
// the sideways offset of each side, and each side's texture coordinates.
// The line meshes put the centre into the position and the offset into the
// normal slot; their materials widen the line by the offset times the
// entity's screen scale. The band generators write the two records of one
// straight stretch from p to q.
#pragma once

#include "math/qlr_vector.h"

namespace strategymap {

struct StripRecord {
    qlr::Vector2 centre;
    qlr::Vector2 offset[2];
    float u[2];
    float v[2];

    // A band centred on p -> q, half-width a at p and b at q: with n the
    // unit vector (dy, -dx) of q - p, the record at p has the offsets -n*a
    // and +n*a, the one at q -n*b and +n*b; u is 0 and 1 across, v is
    // vStart at p and vEnd at q. Writes out[0] and out[1].
    static void CentredBand(const qlr::Vector2& p, const qlr::Vector2& q, float a, float b, float vStart,
                            float vEnd, StripRecord* out);
    // The same band on one side of the line only: side 0 lies on it (offset
    // zero), side 1 at +n*a and +n*b.
    static void OneSidedBand(const qlr::Vector2& p, const qlr::Vector2& q, float a, float b, float vStart,
                             float vEnd, StripRecord* out);
};

} // namespace strategymap
