#include "ZeveDed/Entities/Interactive/UnitFirepower.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

qlr::Vector3 UnitFirepower::GetPosition() const
{
    qlr::Matrix43 matrix;
    m_entity.GetMatrix(matrix);
    return matrix[3];
}

float UnitFirepower::GetFirepower() const
{
    return float(m_entity.GetAttackPower());
}

} // namespace game
