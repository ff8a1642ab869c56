// Geometric questions a mesh model answers for the world, in the model's
// own space: the segment is carried out of world space by the entity's
// transform (in full when the entity's matrix is scaled).
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

class Entity;

// A world point in the entity's model space.
class QLR_API ModelSpace {
public:
    explicit ModelSpace(const Entity& entity);
    Vector3 operator()(const Vector3& p) const
    {
        return m_bFull ? m_Inverse.TransformPoint(p) : m_World.InverseTransformPoint(p);
    }
    const Matrix43& GetWorld() const { return m_World; }

private:
    const Matrix43& m_World;
    Matrix43 m_Inverse;
    bool m_bFull;
};

// The share of the segment s..e (in model space) that runs inside the
// ellipsoid of centre c and inverse half-extents k, times the weight, in
// [0, weight]. Volumes beyond the end add nothing; the chord of a volume
// behind the start still counts. A segment of length 0 gives 0.
QLR_API float OcclusionVolumeShare(const Vector3& s, const Vector3& e, const Vector3& c, const Vector3& k,
                                   float weight);

} // namespace qlr
