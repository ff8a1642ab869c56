#include "AILib/UnitAI/AimOutput.h"

void AimOutput::Reset()
{
    m_targetObject.Reset();
    m_hitZone = -1;
    m_direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_point = qlr::Vector3(0.0f, 0.0f, 0.0f);
}
