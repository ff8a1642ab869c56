#include "ZeveDed/Impacts/ImpactFalloff.h"

#include "datalib/generated/TemplateRecords.h"

ImpactFalloff::ImpactFalloff(const CImpactDamageTemplate& row)
    : rangeA(row.RangeA), rangeB(row.RangeB), valueA(row.ValueA), valueB(row.ValueB), valueC(row.ValueC),
      sphere(row.SphereDamage), buildingIndirect(row.BuildingDamageIndirect), m_damageRow(&row)
{
}

ImpactFalloff::ImpactFalloff(const CImpactPhysicsTemplate& row)
    : rangeA(row.RangeA), rangeB(row.RangeB), valueA(row.ValueA), valueB(row.ValueB), valueC(row.ValueC),
      sphere(row.SphereDamage), m_physicsRow(&row)
{
}

float ImpactFalloff::Evaluate(const qlr::Vector3& center, const qlr::Vector3& point, float radius) const
{
    return EvaluateAt(qlr::Vector3::Distance(center, point) - radius);
}

float ImpactFalloff::EvaluateAt(float distance) const
{
    const float d = distance > 0.0f ? distance : 0.0f;
    if (d > rangeA)
        return 0.0f;
    if (rangeA == 0.0f)
        return valueC;
    // With the outer radius not beyond the inner one there is no band to
    // run through (the slope would divide by zero): all of it is inside.
    if (d < rangeB || rangeA <= rangeB)
        return valueC;
    return valueA + (valueB - valueA) * (d - rangeB) / (rangeA - rangeB);
}
