// A triangle mesh animated as cloth: every vertex a point mass, every
// distinct triangle edge a distance spring. Each update integrates the
// points by position Verlet under an acceleration, pushes them out of
// spheres and relaxes the springs twice. Pinned points (weight 0) stay
// where they are unless moved by hand.
#pragma once

#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "particles/qlr_clothcollider.h"

namespace qlr {

class QLR_API ClothSimulator {
public:
    QLR_MEMORY_OPERATORS
    // Indices are 16-bit: a larger mesh builds an empty simulator.
    static constexpr uint MAX_POINTS = 65536;

    struct Spring {
        ushort a, b;
        float rest;
    };

    // Points from positions read every stride bytes (three floats each),
    // springs from the 3 × triangle count indices. A triangle naming a
    // point past the count is skipped with a log line.
    ClothSimulator(const float* positions, uint count, uint stride, const ushort* indices, uint triangles);
    ~ClothSimulator();
    ClothSimulator(const ClothSimulator&) = delete;
    ClothSimulator& operator=(const ClothSimulator&) = delete;

    // The current position of point i (x, y, z).
    float* Point(uint i) { return m_pCurrent + 4 * i; }
    const float* Point(uint i) const { return m_pCurrent + 4 * i; }
    // Pins point i; an index past the count is ignored.
    void FixPoint(uint i);
    void SetStiffness(float s) { m_fStiffness = s; }
    float GetStiffness() const { return m_fStiffness; }
    // A spring of the points' present distance, unless one joins them
    // already (either order) or they are one point; false when none was
    // added.
    bool AddSpring(uint a, uint b);
    // Drops the springs between two pinned points; Update does nothing
    // before this ran.
    void Optimize();
    // One step of 6 × dt, clamped to [0.05, 0.2]; bounds receives the box
    // of the integrated points, before collisions and springs.
    void Update(float dt, float ax, float ay, float az, const ClothCollider* colliders, uint count, AAB& bounds);
    // Kicks the triangle's points where the line from the origin along the
    // impulse crosses it; nothing when it misses or an index is past the
    // count.
    void ApplyImpact(const uint triangle[3], const Vector3& origin, const Vector3& impulse);

    uint GetNumPoints() const { return m_iNumPoints; }
    uint GetNumSprings() const { return m_iNumSprings; }
    const Spring& GetSpring(uint i) const { return m_pSprings[i]; }
    float GetWeight(uint i) const { return m_pWeights[i]; }
    bool IsOptimized() const { return m_bOptimized; }
    // The step an update of dt takes.
    static float StepFor(float dt);

private:
    void AddSpringFast(uint a, uint b);
    void Collide(const ClothCollider* colliders, uint count);
    void Relax();

    float* m_pCurrent = nullptr;
    float* m_pPrevious = nullptr;
    float* m_pWeights = nullptr;
    uint m_iNumPoints = 0;
    float m_fStiffness = 0.9f;
    Spring* m_pSprings = nullptr;
    uint m_iNumSprings = 0;
    uint m_iSpringCapacity = 0;
    bool m_bOptimized = false;
};

} // namespace qlr
