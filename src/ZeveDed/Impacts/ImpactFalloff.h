// How a value falls off with distance from an impact: value C inside the
// inner radius (range B) and on a direct hit, value A at the inner radius
// running linearly to value B at the outer radius (range A), nothing beyond.
// Made from an ImpactDamage or an ImpactPhysics row, whose ranges are taken
// as they stand (they are not scaled to world units as other lengths are).
#pragma once

#include "math/qlr_vector.h"

struct CImpactDamageTemplate;
struct CImpactPhysicsTemplate;

class ImpactFalloff {
public:
    explicit ImpactFalloff(const CImpactDamageTemplate& row);
    explicit ImpactFalloff(const CImpactPhysicsTemplate& row);

    // The value at a point for an impact at center, the point's distance
    // less the radius (not below 0).
    float Evaluate(const qlr::Vector3& center, const qlr::Vector3& point, float radius) const;
    // The value at a distance (below 0 counts as 0).
    float EvaluateAt(float distance) const;

    // The row the falloff was made from: one of the two, the other null.
    const CImpactDamageTemplate* GetDamageRow() const { return m_damageRow; }
    const CImpactPhysicsTemplate* GetPhysicsRow() const { return m_physicsRow; }

    float rangeA = 0.0f; // outer radius
    float rangeB = 0.0f; // inner radius
    float valueA = 0.0f; // at the inner radius
    float valueB = 0.0f; // at the outer radius
    float valueC = 0.0f; // inside the inner radius, and a direct hit
    // The hit also deals area damage.
    bool sphere = false;
    // Handed to the area damage's line-of-sight trace (damage rows only).
    bool buildingIndirect = false;

private:
    const CImpactDamageTemplate* m_damageRow = nullptr;
    const CImpactPhysicsTemplate* m_physicsRow = nullptr;
};
